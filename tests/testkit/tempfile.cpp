/*
 * Gives each test a folder of its own and the means to change files there in the ways a watching
 * program may meet: written at one go, replaced by a rename, or rewritten slowly in place. Paths
 * are kept as UTF-8 strings and turned into filesystem paths only where a file is touched.
 */
#include "testkit/tempfile.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

namespace tirn::test {

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 strings, as the program takes them, on every system.
fs::path pathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string utf8Of(const fs::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

}  // namespace

// A name nobody else has: creating a folder that exists fails.
TempDir::TempDir() {
    const auto now = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    // The clock is mixed in because random_device may give the same sequence on every run on some
    // systems.
    std::mt19937_64 random(std::random_device{}() ^ now);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("tirn-test-" + std::to_string(random() % 1000000000));
        // False means the folder was already there, so another number is tried, up to 100 times.
        if (fs::create_directory(candidate)) {
            path_ = utf8Of(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    // With an error code remove_all reports trouble instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(pathOf(path_), ec);
}

std::string TempDir::write(const std::string& name, const std::vector<std::uint8_t>& content) const {
    const std::string p = path_ + "/" + name;
    std::ofstream out(pathOf(p), std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    if (!out) throw std::runtime_error("cannot write " + p);
    return p;
}

std::string TempDir::replace(const std::string& name, const std::vector<std::uint8_t>& content) const {
    // Both names lie in one folder, so the rename stays within one file system and a reader finds
    // either the old content or the new, not a mixture.
    const std::string fresh = write(name + ".new", content), p = path_ + "/" + name;
    fs::rename(pathOf(fresh), pathOf(p));
    return p;
}

std::string TempDir::rewriteInPieces(const std::string& name, const std::vector<std::uint8_t>& content, int pieces,
                                     std::chrono::milliseconds pause) const {
    const std::string p = path_ + "/" + name;
    // Opening empties the file at once, so a reader can find it empty or partly written until the
    // last piece is in.
    std::ofstream out(pathOf(p), std::ios::binary);
    for (int i = 0; i < pieces; ++i) {
        if (i > 0) std::this_thread::sleep_for(pause);
        // Each piece starts where the one before ended, so no byte is lost or repeated: 10 bytes
        // in 4 pieces are cut at 0, 2, 5, 7 and 10.
        const std::size_t from = content.size() * std::size_t(i) / std::size_t(pieces),
                          to = content.size() * std::size_t(i + 1) / std::size_t(pieces);
        out.write(reinterpret_cast<const char*>(content.data()) + from, std::streamsize(to - from));
        // Without the flush the pieces could sit in the stream's buffer and reach the file
        // together.
        out.flush();
    }
    // Closed before the check, so that a failure of the last write is noticed too.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + p);
    return p;
}

std::vector<std::uint8_t> readFile(const std::string& path) {
    // A file that cannot be opened reads as empty, with no error.
    std::ifstream in(pathOf(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> patternBytes(std::size_t n, unsigned seed) {
    std::vector<std::uint8_t> v(n);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : v) {
        x = x * 1664525u + 1013904223u;
        // Takes the top byte, since the low bits of such a generator repeat after few steps. The
        // same seed gives the same bytes, and a shorter n gives a prefix of a longer one.
        b = std::uint8_t(x >> 24);
    }
    return v;
}

}  // namespace tirn::test
