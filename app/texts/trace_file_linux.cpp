#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "app/texts/trace_file.h"

namespace tirn {

struct TraceFile::Handle {
    int fd = -1;
};

// Never blocking: a pipe or a terminal whose reader has stopped fills up, and
// the transfer must go on. A pipe with no reader refuses at once (ENXIO)
// instead of waiting for one. O_NOCTTY: a terminal named here stays the
// user's, not this program's controlling one.
TraceFile::TraceFile(const std::string& path) : path_(path), handle_(std::make_unique<Handle>()) {
    handle_->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (handle_->fd < 0 && errno == ENXIO) throw NoReader();
    if (handle_->fd < 0) throw std::runtime_error(std::strerror(errno));
}

TraceFile::~TraceFile() {
    // The end line may still wait in pending_ for a reader taking its time.
    using namespace std::chrono;
    const auto until = steady_clock::now() + milliseconds(250);
    while (!failed_ && !pending_.empty() && flush() && !pending_.empty()) {
        const auto left = duration_cast<milliseconds>(until - steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{handle_->fd, POLLOUT, 0};
        if (::poll(&p, 1, int(left)) <= 0) break;
    }
    if (handle_->fd >= 0) ::close(handle_->fd);
}

bool TraceFile::flush() {
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t n = ::write(handle_->fd, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;  // the reader's turn
        if (n <= 0) {
            failed_ = std::strerror(n < 0 ? errno : EIO);
            pending_.clear();
            return false;
        }
        done += std::size_t(n);
    }
    pending_.erase(0, done);
    return true;
}

TraceFile::Place TraceFile::look(const std::string& path) {
    Place place;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return place;  // a link to nothing is created where it points
    if (S_ISDIR(st.st_mode)) place.kind = Place::Kind::Folder;
    else if (S_ISFIFO(st.st_mode)) place.kind = Place::Kind::Pipe;
    else if (S_ISCHR(st.st_mode)) place.kind = Place::Kind::Device;
    else if (!S_ISREG(st.st_mode)) place.kind = Place::Kind::Other;
    else {
        place.kind = Place::Kind::File;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            // Unreadable, so nothing says it is a trace.
            place.start = st.st_size > 0 ? "?" : "";
            return place;
        }
        char start[256];
        ssize_t n;
        do n = ::read(fd, start, sizeof start);
        while (n < 0 && errno == EINTR);
        ::close(fd);
        if (n > 0) place.start.assign(start, std::size_t(n));
    }
    return place;
}

namespace {

// Where a name leads once its links are followed, for a file that may not
// exist yet: the last link of a chain names what opening it creates.
std::filesystem::path destination(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::absolute(name, error);
    for (int links = 0; links < 40; ++links) {
        if (!fs::is_symlink(fs::symlink_status(path, error))) break;
        const fs::path target = fs::read_symlink(path, error);
        if (error) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return fs::weakly_canonical(path, error);
}

}  // namespace

bool TraceFile::sameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    const bool aIs = ::stat(a.c_str(), &sa) == 0, bIs = ::stat(b.c_str(), &sb) == 0;
    if (aIs && bIs) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (aIs || bIs) return false;
    return destination(a) == destination(b);
}

std::string TraceFile::reservedDevice(const std::string&) { return {}; }

}  // namespace tirn
