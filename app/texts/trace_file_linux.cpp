#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "app/texts/trace_file.h"

namespace tirn {

struct TraceFile::Handle {
    int fd = -1;
};

TraceFile::TraceFile(const std::string& path) : path_(path), handle_(std::make_unique<Handle>()) {
    handle_->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (handle_->fd < 0) throw std::runtime_error(std::strerror(errno));
}

TraceFile::~TraceFile() {
    if (handle_->fd >= 0) ::close(handle_->fd);
}

// Unbuffered: a line is the system's as soon as it is written.
std::optional<std::string> TraceFile::write(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(handle_->fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::strerror(n < 0 ? errno : EIO);
        text.remove_prefix(std::size_t(n));
    }
    return std::nullopt;
}

bool TraceFile::sameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace tirn
