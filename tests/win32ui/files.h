#pragma once
// Files for the tests under Wine: folders in the Linux /tmp, reached as Z:, so
// that Linux programs (the simulator) and the Windows tests share them.
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/tempfile.h"

namespace tirn::win32ui::test {

class TempDir {
public:
    // name: the folder's name without its unique ending; may be Cyrillic.
    explicit TempDir(const std::string& name = "tirn-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }          // Windows, UTF-8
    const std::string& unixPath() const { return unixPath_; }  // the same folder for Linux programs
    // Writes a file and returns its Windows path.
    std::string write(const std::string& name, const std::vector<std::uint8_t>& content) const;

private:
    std::string path_, unixPath_;
};

using tirn::test::patternBytes;
using tirn::test::readFile;

// The image the controller holds after receiving content: padded to whole blocks.
std::vector<std::uint8_t> padded(std::vector<std::uint8_t> content);

}  // namespace tirn::win32ui::test
