#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tirn::test {

// A folder that is removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string write(const std::string& name, const std::vector<std::uint8_t>& content) const;
    // Writes content beside name, then renames it over name, as editors and linkers do.
    std::string replace(const std::string& name, const std::vector<std::uint8_t>& content) const;
    // Rewrites name in place as an assembler does: emptied, then written in
    // pieces pause apart.
    std::string rewriteInPieces(const std::string& name, const std::vector<std::uint8_t>& content, int pieces,
                                std::chrono::milliseconds pause) const;

private:
    std::string path_;
};

std::vector<std::uint8_t> readFile(const std::string& path);
// Deterministic non-trivial content.
std::vector<std::uint8_t> patternBytes(std::size_t n, unsigned seed = 1);

}  // namespace tirn::test
