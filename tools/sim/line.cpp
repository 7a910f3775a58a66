#include "tools/sim/line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace tirn::sim {

namespace {

using Clock = std::chrono::steady_clock;

// The one place that turns errno into a message.
[[noreturn]] void fail(const std::string& what) {
    throw LineError(what + ": " + std::strerror(errno));
}

void makeRaw(int fd, const std::string& what) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) fail("cannot read the settings of " + what);
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &t) != 0) fail("cannot set up " + what);
}

}  // namespace

Line::Line(int fd, int peer, std::string path) : fd_(fd), peer_(peer), path_(std::move(path)) {}

Line::~Line() {
    if (peer_ >= 0) close(peer_);
    close(fd_);
}

std::unique_ptr<Line> Line::createPty() {
    const int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m < 0) fail("cannot create a pseudo-terminal");
    char name[256];
    if (grantpt(m) != 0 || unlockpt(m) != 0 || ptsname_r(m, name, sizeof name) != 0) {
        const int e = errno;
        close(m);
        errno = e;
        fail("cannot prepare the pseudo-terminal");
    }
    // Holding the slave side open keeps its settings and its queue alive
    // while no PC has it open, and lets us see what the PC has not read yet.
    const int s = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (s < 0) {
        const int e = errno;
        close(m);
        errno = e;
        fail(std::string("cannot open ") + name);
    }
    auto line = std::unique_ptr<Line>(new Line(m, s, name));
    makeRaw(s, name);
    makeRaw(m, "the pseudo-terminal");
    if (fcntl(m, F_SETFL, O_NONBLOCK) != 0) fail("cannot set up the pseudo-terminal");
    return line;
}

std::unique_ptr<Line> Line::openDevice(const std::string& path, unsigned baud) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) fail("cannot open " + path);
    auto line = std::unique_ptr<Line>(new Line(fd, -1, path));
    if (ioctl(fd, TIOCEXCL) != 0) fail("cannot take " + path + " for exclusive use");
    makeRaw(fd, path);
    if (!setLineSpeed(fd, baud)) fail("cannot set " + path + " to " + std::to_string(baud) + " baud");
    tcflush(fd, TCIOFLUSH);
    return line;
}

std::size_t Line::read(std::span<std::uint8_t> buf, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return 0;
            wait = int(left);
        }
        pollfd p{fd_, POLLIN, 0};
        const int r = poll(&p, 1, wait);
        if (r < 0 && errno != EINTR) fail("cannot wait on " + path_);
        if (r <= 0) continue;
        const ssize_t n = ::read(fd_, buf.data(), buf.size());
        if (n > 0) return std::size_t(n);
        if (n == 0) throw LineError(path_ + ": the line hung up");
        if (errno != EAGAIN && errno != EINTR) fail("cannot read " + path_);
    }
}

Line::Sent Line::writeReplies(std::span<const std::uint8_t> bytes) {
    if (isPty()) {
        // Looked at, not waited for: the PC reads in its own time.
        pollfd p[2] = {{peer_, POLLIN, 0}, {fd_, POLLIN, 0}};
        if (poll(p, 2, 0) < 0 && errno != EINTR) fail("cannot wait on " + path_);
        if ((p[0].revents & POLLIN) && (p[1].revents & POLLIN)) return Sent::Moot;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += std::size_t(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            if (poll(&p, 1, -1) < 0 && errno != EINTR) fail("cannot wait on " + path_);
        } else if (!(n < 0 && errno == EINTR)) {
            fail("cannot write " + path_);
        }
    }
    if (!isPty() && tcdrain(fd_) != 0) fail("cannot write " + path_);
    return Sent::Yes;
}

void Line::settle(int limitMs) {
    if (!isPty()) {
        tcdrain(fd_);
        return;
    }
    const auto until = Clock::now() + std::chrono::milliseconds(limitMs);
    while (peerUnread() && Clock::now() < until) poll(nullptr, 0, 1);
}

// Polling our own slave descriptor makes the kernel first finish moving what
// was written to the master into the slave's queue, so "not readable" proves
// the PC has read it, not merely that it is still on its way.
bool Line::peerUnread() {
    pollfd p{peer_, POLLIN, 0};
    if (poll(&p, 1, 0) < 0 && errno != EINTR) fail("cannot wait on " + path_);
    return p.revents & POLLIN;
}

}  // namespace tirn::sim
