// Serial devices over POSIX termios, with the Linux ioctls for exclusivity and
// low latency.
#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "serial/tty.h"

namespace tirn::tty {

static_assert(kCbaud == CBAUD, "the kernel's speed field differs from the one tty.h assumes");

Fault classify(int error) {
    switch (error) {
    case 0:
        return Fault::None;
    case EINTR:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
        return Fault::Retry;
    case EACCES:
    case EPERM:
        return Fault::Denied;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return Fault::Missing;
    case EBUSY:
        return Fault::Busy;
    case ENOTTY:
        return Fault::NotTerminal;
    default:
        return Fault::Other;
    }
}

std::string describe(int error) {
    char buf[256];
    // GNU strerror_r: the text may or may not be in buf.
    return ::strerror_r(error, buf, sizeof buf);
}

Status openDevice(const std::string& path, int& device) {
    // Only a character device may be opened at all, so a wrong path never gets
    // an open file (or a FIFO's side effects); isatty then rules out /dev/null.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {errno};
    if (!S_ISCHR(st.st_mode)) return {ENOTTY};

    // Non-blocking so a modem line cannot hold the open, and so a read never
    // sleeps outside the receiver's wait.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {errno};
    if (!::isatty(fd)) {
        const int e = errno;
        ::close(fd);
        return {e};
    }
    // flock holds against root, whom TIOCEXCL lets through.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A held lock is the device being busy, not a call to repeat.
        const int e = classify(errno) == Fault::Retry ? EBUSY : errno;
        ::close(fd);
        return {e};
    }
    (void)::ioctl(fd, TIOCEXCL);
    device = fd;
    return {};
}

void closeDevice(int device) {
    // A pseudo-terminal keeps TIOCEXCL after the last close and would refuse the
    // next opening.
    (void)::ioctl(device, TIOCNXCL);
    (void)::flock(device, LOCK_UN);
    ::close(device);
}

namespace {

speed_t standardSpeed(int baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
    }
}

void makeRaw(termios& t) {
    // No byte is translated or acted on: XON, XOFF, ^C, CR and LF are all data.
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK | IUCLC |
                   IMAXBEL | IUTF8);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    // CRTSCTS stays as the device had it.
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | HUPCL);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

bool isRaw8N1(const termios& t) {
    return (t.c_cflag & (CSIZE | PARENB | CSTOPB | CREAD | CLOCAL)) == (CS8 | CREAD | CLOCAL) &&
           (t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0 && (t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR)) == 0 &&
           (t.c_oflag & OPOST) == 0;
}

}  // namespace

Status setLine(int device, int baud) {
    if (baud <= 0) return {EINVAL};  // 0 would mean "hang up"
    termios t{};
    if (::tcgetattr(device, &t) != 0) return {errno};
    makeRaw(t);
    const speed_t code = standardSpeed(baud);
    if (code != B0 && (::cfsetispeed(&t, code) != 0 || ::cfsetospeed(&t, code) != 0)) return {errno};
    if (::tcsetattr(device, TCSANOW, &t) != 0) return {errno};
    if (code == B0) {
        if (const Status s = setCustomSpeed(device, unsigned(baud)); !s.ok()) return s;
    }

    // tcsetattr succeeds when any part of the change took, so look again.
    // A driver may name the nearest rate it can make; within 2 % a UART still
    // frames correctly.
    termios now{};
    if (::tcgetattr(device, &now) != 0) return {errno};
    unsigned actual = 0;
    if (const Status s = readSpeed(device, actual); !s.ok()) return s;
    const long diff = long(actual) - long(baud);
    if (!isRaw8N1(now) || diff * 50 > baud || -diff * 50 > baud) return {EINVAL};
    return {};
}

Status purge(int device) {
    if (::tcflush(device, TCIOFLUSH) != 0) return {errno};
    return {};
}

void askLowLatency(int device) {
    serial_struct ss{};
    if (::ioctl(device, TIOCGSERIAL, &ss) != 0) return;
    ss.flags |= ASYNC_LOW_LATENCY;
    (void)::ioctl(device, TIOCSSERIAL, &ss);
}

Status writeAll(int device, std::span<const std::uint8_t> data) {
    // The driver copies what it takes, so the caller's bytes are free on return.
    // It takes less only when its queue is full; then wait for room (not for
    // the line to drain). Replies pace the transfer, so its queue never fills.
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(device, data.data() + done, data.size() - done);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        const int e = n < 0 ? errno : EAGAIN;
        if (classify(e) != Fault::Retry) return {e};
        pollfd p{device, POLLOUT, 0};
        if (::poll(&p, 1, -1) < 0 && classify(errno) != Fault::Retry) return {errno};
    }
    return {};
}

Status read(int device, std::uint8_t* buffer, std::size_t size, std::size_t& got) {
    const ssize_t n = ::read(device, buffer, size);
    if (n < 0) return {errno};
    got = std::size_t(n);
    return {};
}

// An eventfd, because closing a descriptor does not wake another thread's poll.
Status makeWaker(int& waker) {
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return {errno};
    waker = fd;
    return {};
}

void wake(int waker) {
    const std::uint64_t one = 1;
    // A full counter is still readable, so a failed write loses nothing.
    (void)!::write(waker, &one, sizeof one);
}

void closeWaker(int waker) { ::close(waker); }

Status waitInput(int device, int waker, Readiness& ready) {
    pollfd p[2] = {{device, POLLIN, 0}, {waker, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) return {errno};
    ready.woken = (p[1].revents & POLLIN) != 0;
    ready.input = (p[0].revents & POLLIN) != 0;
    ready.hungUp = (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    return {};
}

std::string deviceGroup(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    std::vector<char> buf(16384);
    group g{};
    group* found = nullptr;
    if (::getgrgid_r(st.st_gid, &g, buf.data(), buf.size(), &found) != 0 || !found) return {};
    return found->gr_name;
}

}  // namespace tirn::tty
