#include <windows.h>

#include <stdexcept>

#include "app/texts/trace_file.h"
#include "win32/text.h"

namespace tirn {

struct TraceFile::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
};

// Others may read it while it grows.
TraceFile::TraceFile(const std::string& path) : path_(path), handle_(std::make_unique<Handle>()) {
    handle_->file = ::CreateFileW(win32::widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_->file == INVALID_HANDLE_VALUE) throw std::runtime_error(win32::systemMessage(::GetLastError()));
}

TraceFile::~TraceFile() {
    if (handle_->file != INVALID_HANDLE_VALUE) ::CloseHandle(handle_->file);
}

// Unbuffered: a line is the system's as soon as it is written.
std::optional<std::string> TraceFile::write(std::string_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        if (!::WriteFile(handle_->file, text.data(), DWORD(text.size()), &written, nullptr))
            return win32::systemMessage(::GetLastError());
        text.remove_prefix(written);
    }
    return std::nullopt;
}

namespace {

// The volume and the file's index: what tells one file from another, whatever its names.
std::optional<BY_HANDLE_FILE_INFORMATION> identity(const std::string& path) {
    const HANDLE file = ::CreateFileW(win32::widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(file, &info);
    ::CloseHandle(file);
    return known ? std::optional(info) : std::nullopt;
}

}  // namespace

bool TraceFile::sameFile(const std::string& a, const std::string& b) {
    const auto ia = identity(a), ib = identity(b);
    return ia && ib && ia->dwVolumeSerialNumber == ib->dwVolumeSerialNumber &&
           ia->nFileIndexHigh == ib->nFileIndexHigh && ia->nFileIndexLow == ib->nFileIndexLow;
}

}  // namespace tirn
