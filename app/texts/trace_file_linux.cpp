#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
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
    struct stat before {};
    created_ = ::stat(path.c_str(), &before) != 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        const int error = errno;
        if (error == ENXIO && S_ISFIFO(before.st_mode)) throw NoReader();
        throw std::runtime_error(std::strerror(error));
    }
    handle_->fd = fd;
    // Held while this run writes it: two runs' lines would interleave, and
    // the second's emptying would leave holes in the first's.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);  // a constructor that throws runs no destructor
        handle_->fd = -1;
        throw InUse();
    }
}

TraceFile::~TraceFile() {
    if (handle_->fd < 0) return;
    // The end line may still wait for a reader taking its time.
    settle(std::chrono::milliseconds(250));
    struct stat ours {}, there {};
    const bool unwritten = created_ && !begun_ && ::fstat(handle_->fd, &ours) == 0 &&
                           ::stat(path_.c_str(), &there) == 0 && ours.st_dev == there.st_dev &&
                           ours.st_ino == there.st_ino;
    if (unwritten) ::unlink(path_.c_str());
    ::close(handle_->fd);
}

std::optional<std::string> TraceFile::begin() {
    struct stat st {};
    if (::fstat(handle_->fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(handle_->fd, 0) != 0)
        return std::strerror(errno);
    return std::nullopt;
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

// A signal ends the wait: Ctrl-C is not held up by a reader.
bool TraceFile::waitForReader(std::chrono::milliseconds limit) {
    pollfd p{handle_->fd, POLLOUT, 0};
    return ::poll(&p, 1, int(limit.count())) > 0;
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
