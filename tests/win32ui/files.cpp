/*
 * Makes uniquely named scratch folders that Windows code reaches through Z: and Linux programs
 * through /tmp, writes test files into them and removes them with their contents at the end. It
 * also pads file content with zeros to whole 256-byte blocks.
 */
#include "files.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "win32/text.h"

namespace tirn::win32ui::test {

TempDir::TempDir(const std::string& name) {
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        const std::string leaf = name + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(GetTickCount64() % 100000) + "-" + std::to_string(attempt);
        const std::string candidate = "Z:\\tmp\\" + leaf;
        // Creation fails when the name is taken, so success means the folder is new; the next
        // attempt number gives another name.
        if (CreateDirectoryW(win32::widen(candidate).c_str(), nullptr)) {
            path_ = candidate;
            unixPath_ = "/tmp/" + leaf;
            return;
        }
    }
    throw std::runtime_error("cannot make a folder in Z:\\tmp");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code form reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(std::filesystem::path(win32::widen(path_)), ec);
}

std::string TempDir::write(const std::string& name, const std::vector<std::uint8_t>& content) const {
    const std::string p = path_ + "\\" + name;
    std::ofstream out(std::filesystem::path(win32::widen(p)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    if (!out) throw std::runtime_error("cannot write " + p);
    return p;
}

std::vector<std::uint8_t> padded(std::vector<std::uint8_t> content) {
    // Rounds up: 1000 bytes become 1024, 300 become 512, and empty content stays empty.
    content.resize((content.size() + 255) / 256 * 256, 0);
    return content;
}

}  // namespace tirn::win32ui::test
