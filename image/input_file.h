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

// What was being done to a file when it failed.
enum class FileStep { Opening, Sizing, Reading, Closing };

// A file that exists could not be opened, sized, read or closed: the step,
// and why in the system's words. what() is the system's words.
class FileError : public std::runtime_error {
public:
    FileError(FileStep step, std::string reason) : std::runtime_error(reason), step_(step), reason_(std::move(reason)) {}
    FileStep step() const noexcept { return step_; }
    const std::string& reason() const noexcept { return reason_; }

private:
    FileStep step_;
    std::string reason_;
};

// The last component of path, the file's own name, by this system's separators.
std::string fileNameOf(const std::string& path);

class InputFile {
public:
    // Why path is not a regular file that exists, in the system's words, or
    // nothing; empty when it is there but is no regular file.
    static std::optional<std::string> checkRegular(const std::string& path);

    // All of these throw FileError.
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
