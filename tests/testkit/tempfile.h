#pragma once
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

private:
    std::string path_;
};

std::vector<std::uint8_t> readFile(const std::string& path);
// Deterministic non-trivial content.
std::vector<std::uint8_t> patternBytes(std::size_t n, unsigned seed = 1);

}  // namespace tirn::test
