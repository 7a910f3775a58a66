#pragma once
// A file read from start to end: the loader's only contact with the file
// system. Each platform supplies it in its own folder.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace tirn {

// A file that exists could not be opened, sized, read or closed.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The last component of path, the file's own name, by this system's separators.
std::string fileNameOf(const std::string& path);

class InputFile {
public:
    // Why path is not a regular file that exists ("<path>: <reason>"), or nothing.
    static std::optional<std::string> checkRegular(const std::string& path);

    // All of these throw FileError, naming the step, the path and the system's reason.
    explicit InputFile(const std::string& path);
    ~InputFile();  // closes quietly if close() was not reached
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    long long size();
    // Up to buffer.size() bytes; 0 at the end of the file.
    std::size_t read(std::span<std::uint8_t> buffer);
    void close();

private:
    struct Handle;
    std::string path_;
    std::unique_ptr<Handle> handle_;
};

}  // namespace tirn
