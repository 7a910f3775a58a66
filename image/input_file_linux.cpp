/*
 * Reads one file through a POSIX descriptor; opening, sizing, reading and closing report a failed
 * call as a FileError with the step and errno's text, while checkRegular returns its finding
 * instead of throwing.
 */
#include "image/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tirn {

struct InputFile::Handle {
    int fd = -1;
};

namespace {

[[noreturn]] void fail(FileStep step, int err) { throw FileError(step, std::strerror(err)); }

}  // namespace

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the name.
std::string fileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::optional<std::string> InputFile::checkRegular(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return std::string();
    return std::nullopt;
}

InputFile::InputFile(const std::string& path) : path_(path), handle_(std::make_unique<Handle>()) {
    handle_->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle_->fd < 0) fail(FileStep::Opening, errno);
}

InputFile::~InputFile() {
    if (handle_->fd >= 0) ::close(handle_->fd);
}

long long InputFile::size() {
    struct stat st {};
    if (::fstat(handle_->fd, &st) != 0) fail(FileStep::Sizing, errno);
    return st.st_size;
}

std::size_t InputFile::read(std::span<std::uint8_t> buffer) {
    for (;;) {
        const ssize_t got = ::read(handle_->fd, buffer.data(), buffer.size());
        if (got >= 0) return std::size_t(got);
        // A signal that interrupts the call before a byte arrives is no failure, so the loop reads
        // again.
        if (errno != EINTR) fail(FileStep::Reading, errno);
    }
}

void InputFile::close() {
    const int fd = handle_->fd;
    // Cleared before the call: if fail throws, the destructor finds -1 and does not close the same
    // number twice.
    handle_->fd = -1;
    if (::close(fd) != 0) fail(FileStep::Closing, errno);
}

}  // namespace tirn
