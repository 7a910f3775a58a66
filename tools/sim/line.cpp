#include "tools/sim/line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tirn::sim {

namespace {

using Clock = std::chrono::steady_clock;

// The one place that turns errno into a message: what failed, with the line
// as {path} and the speed as {baud}, then the system's reason.
[[noreturn]] void fail(const i18n::Catalogue& c, const char* message, const std::string& path, unsigned baud = 0) {
    const int error = errno;
    throw LineError(c.format(message, {{"path", path}, {"baud", baud}}) + ": " + std::strerror(error));
}

bool makeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

}  // namespace

Line::Line(int fd, int peer, int watch, std::string path, const i18n::Catalogue& catalogue)
    : fd_(fd), peer_(peer), watch_(watch), path_(std::move(path)), catalogue_(catalogue) {}

void Line::fail(const char* message) const { sim::fail(catalogue_, message, path_); }

Line::~Line() {
    if (watch_ >= 0) close(watch_);
    if (peer_ >= 0) close(peer_);
    close(fd_);
}

std::unique_ptr<Line> Line::createPty(const i18n::Catalogue& c) {
    const int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m < 0) sim::fail(c, "cannot create a pseudo-terminal", {});
    char name[256];
    if (grantpt(m) != 0 || unlockpt(m) != 0 || ptsname_r(m, name, sizeof name) != 0) {
        const int e = errno;
        close(m);
        errno = e;
        sim::fail(c, "cannot prepare the pseudo-terminal", {});
    }
    // Holding the slave side open keeps its settings and its queue alive
    // while no PC has it open, lets us see what the PC has not read yet, and
    // lets us clear the exclusive use a dead PC left behind, which would refuse
    // even our own reopening. The price: the master never sees the PC hang up,
    // so the slave's node is watched for the PC's opens and closes instead.
    const int s = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (s < 0) {
        const int e = errno;
        close(m);
        errno = e;
        sim::fail(c, "cannot open {path}", name);
    }
    const int w = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    auto line = std::unique_ptr<Line>(new Line(m, s, w, name, c));
    if (w < 0 || inotify_add_watch(w, name, IN_OPEN | IN_CLOSE) < 0) line->fail("cannot watch {path}");
    if (!makeRaw(s)) line->fail("cannot set up {path}");
    if (!makeRaw(m) || fcntl(m, F_SETFL, O_NONBLOCK) != 0) sim::fail(c, "cannot set up the pseudo-terminal", {});
    return line;
}

std::unique_ptr<Line> Line::openDevice(const std::string& path, unsigned baud, const i18n::Catalogue& c) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) sim::fail(c, "cannot open {path}", path);
    auto line = std::unique_ptr<Line>(new Line(fd, -1, -1, path, c));
    if (ioctl(fd, TIOCEXCL) != 0) line->fail("cannot take {path} for exclusive use");
    if (!makeRaw(fd)) line->fail("cannot set up {path}");
    if (!setLineSpeed(fd, baud)) sim::fail(c, "cannot set {path} to {baud} baud", path, baud);
    tcflush(fd, TCIOFLUSH);
    return line;
}

unsigned Line::pcSpeed() const { return isPty() ? lineSpeed(peer_) : 0; }

Line::Input Line::read(std::span<std::uint8_t> buf, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (hungUp_) {
            hungUp_ = false;
            return {0, true, std::exchange(unread_, 0)};
        }
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return {};
            wait = int(left);
        }
        pollfd p[2] = {{fd_, POLLIN, 0}, {watch_, POLLIN, 0}};
        const int r = poll(p, 2, wait);
        if (r < 0 && errno != EINTR) fail("cannot wait on {path}");
        if (r <= 0) continue;
        // Opens before bytes: a PC's open is seen before anything it sends.
        if (p[1].revents & POLLIN) {
            watchPc();
            continue;
        }
        const ssize_t n = ::read(fd_, buf.data(), buf.size());
        if (n > 0) {
            // Bytes prove a PC is there, should its open have been merged with another.
            if (watch_ >= 0 && pcOpens_ == 0) pcOpens_ = 1;
            return {std::size_t(n)};
        }
        if (n == 0) throw LineError(catalogue_.format("{path}: the line hung up", {{"path", path_}}));
        if (errno != EAGAIN && errno != EINTR) fail("cannot read {path}");
    }
}

Line::Sent Line::writeReplies(std::span<const std::uint8_t> bytes) {
    if (isPty()) {
        watchPc();
        if (pcOpens_ == 0) return Sent::NoPc;
        // Looked at, not waited for: the PC reads in its own time.
        pollfd p[2] = {{peer_, POLLIN, 0}, {fd_, POLLIN, 0}};
        if (poll(p, 2, 0) < 0 && errno != EINTR) fail("cannot wait on {path}");
        if ((p[0].revents & POLLIN) && (p[1].revents & POLLIN)) return Sent::Moot;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += std::size_t(n);
        } else if (n < 0 && errno == EAGAIN) {
            // A PC that never reads leaves no room; once it has gone, the rest
            // would only greet the next one.
            pollfd p[2] = {{fd_, POLLOUT, 0}, {watch_, POLLIN, 0}};
            if (poll(p, 2, -1) < 0 && errno != EINTR) fail("cannot wait on {path}");
            if (p[1].revents & POLLIN) {
                watchPc();
                if (hungUp_) return Sent::NoPc;
            }
        } else if (!(n < 0 && errno == EINTR)) {
            fail("cannot write {path}");
        }
    }
    if (!isPty() && tcdrain(fd_) != 0) fail("cannot write {path}");
    return Sent::Yes;
}

void Line::settle(int limitMs) {
    if (!isPty()) {
        tcdrain(fd_);
        return;
    }
    const auto until = Clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        watchPc();
        if (pcOpens_ == 0 || !peerUnread() || Clock::now() >= until) return;
        // A close wakes us at once; a read is seen at the next look.
        pollfd w{watch_, POLLIN, 0};
        if (poll(&w, 1, 1) < 0 && errno != EINTR) fail("cannot wait on {path}");
    }
}

// Polling our own slave descriptor makes the kernel first finish moving what
// was written to the master into the slave's queue, so "not readable" proves
// the PC has read it, not merely that it is still on its way.
bool Line::peerUnread() {
    pollfd p{peer_, POLLIN, 0};
    if (poll(&p, 1, 0) < 0 && errno != EINTR) fail("cannot wait on {path}");
    return p.revents & POLLIN;
}

// Identical events in a row are merged while unread, so two opens in a row may
// count as one; they are read as they come, and bytes from the PC mend the count.
void Line::watchPc() {
    if (watch_ < 0) return;
    alignas(inotify_event) char buf[4096];
    bool gone = false;
    for (;;) {
        const ssize_t n = ::read(watch_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        if (n <= 0) fail("cannot watch {path}");
        for (ssize_t off = 0; off < n;) {
            inotify_event e;
            std::memcpy(&e, buf + off, sizeof e);
            if (e.mask & IN_OPEN) ++pcOpens_;
            if ((e.mask & IN_CLOSE) && pcOpens_ > 0 && --pcOpens_ == 0) gone = true;
            off += ssize_t(sizeof e + e.len);
        }
    }
    if (gone) pcGone(pcOpens_ == 0);
}

// The PC's last descriptor is closed (or it was killed): what it left unread
// would greet the next PC, and the exclusive use it took would refuse it.
void Line::pcGone(bool nobodyLeft) {
    int unread = 0;
    if (peerUnread() && ioctl(peer_, FIONREAD, &unread) != 0) unread = 0;
    tcflush(peer_, TCIFLUSH);
    // Unless another PC is there already: then it is its own, and so are its bytes.
    if (nobodyLeft) {
        // Bytes it sent that we have not read: no one would take the answer.
        tcflush(fd_, TCIFLUSH);
        ioctl(peer_, TIOCNXCL);
    }
    hungUp_ = true;
    unread_ += std::size_t(unread);
}

}  // namespace tirn::sim
