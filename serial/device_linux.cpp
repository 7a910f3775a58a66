// Serial devices over POSIX termios, with the Linux ioctls for exclusivity and
// low latency.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "serial/low_latency_linux.h"
#include "serial/platform.h"
#include "serial/standard_speed_linux.h"
#include "serial/terminals_linux.h"
#include "serial/termios2_linux.h"

namespace tirn::platform {

// The kernel's speed field must be the one termios2.h assumes.
static_assert(posix::kCbaud == CBAUD);

struct Device {
    int fd;
    int interrupt = -1;  // an eventfd that ends waits for room to write
    bool exclusive = false;  // this handle set TIOCEXCL
    bool settingsSaved = false;
    termios settings{};  // the line as the device had it when opened, given back on close
    LowLatency lowLatency = LowLatency::NotAsked;
    bool lowLatencySet = false;  // this handle set the driver's flag, and clears it
};

struct Waiter {
    int device;
    int stop;       // an eventfd: closing a descriptor does not wake another thread's poll
    int watch = -1;  // an epoll set of both, made once: no waiting list to join again at every wait
};

namespace {

// A call to make again: interrupted, or nothing to do without waiting.
bool isRetry(int error) { return error == EINTR || error == EAGAIN || error == EWOULDBLOCK; }

// The group that owns path, by name; empty when unknown.
std::string deviceGroup(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    std::vector<char> buf(16384);
    group g{};
    group* found = nullptr;
    if (::getgrgid_r(st.st_gid, &g, buf.data(), buf.size(), &found) != 0 || !found) return {};
    return found->gr_name;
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

// 0, or the reason the line could not be set.
int setLine(int fd, int baud) {
    if (baud <= 0) return EINVAL;  // 0 would mean "hang up"
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return errno;
    makeRaw(t);
    const speed_t code = posix::standardSpeed(baud);
    if (code != B0 && (::cfsetispeed(&t, code) != 0 || ::cfsetospeed(&t, code) != 0)) return errno;
    if (::tcsetattr(fd, TCSANOW, &t) != 0) return errno;
    if (code == B0) {
        if (const int e = posix::setCustomSpeed(fd, unsigned(baud)); e != 0) return e;
    }

    // tcsetattr succeeds when any part of the change took, so look again.
    termios now{};
    if (::tcgetattr(fd, &now) != 0) return errno;
    unsigned actual = 0;
    if (const int e = posix::readSpeed(fd, actual); e != 0) return e;
    if (!isRaw8N1(now) || !posix::isCloseEnoughRate(actual, baud)) return EINVAL;
    return 0;
}

}  // namespace

void DeviceCloser::operator()(Device* device) const noexcept {
    // Another program finds the line as it was: a terminal left raw would not echo.
    if (device->settingsSaved) (void)::tcsetattr(device->fd, TCSANOW, &device->settings);
    if (device->lowLatencySet) posix::giveBackLowLatency(device->fd, posix::kernelFlags());
    // A pseudo-terminal keeps TIOCEXCL after the last close and would refuse the
    // next opening. Only the handle that set it clears it: a refused second
    // opener must not take the first one's hold away.
    if (device->exclusive) (void)::ioctl(device->fd, TIOCNXCL);
    (void)::flock(device->fd, LOCK_UN);
    ::close(device->fd);
    if (device->interrupt >= 0) ::close(device->interrupt);
    delete device;
}

void WaiterCloser::operator()(Waiter* waiter) const noexcept {
    if (waiter->watch >= 0) ::close(waiter->watch);
    ::close(waiter->stop);
    delete waiter;
}

Status openDevice(const std::string& path, DeviceHandle& device) {
    constexpr auto step = SerialStep::OpeningDevice;
    // Only a character device may be opened at all, so a wrong path never gets
    // an open file (or a FIFO's side effects); isatty then rules out /dev/null.
    // A node that stands for another terminal is no line either: /dev/tty is
    // the user's own terminal, and opening /dev/ptmx makes a new one.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return failure(step, errno);
    if (!S_ISCHR(st.st_mode) || posix::terminalKind(st.st_rdev) == posix::TerminalKind::StandIn)
        return failure(step, ENOTTY);

    // Non-blocking so a modem line cannot hold the open, and so a read never
    // sleeps outside the receiver's wait.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return failure(step, errno);
    DeviceHandle opened(new Device{fd});
    // /dev/random answers isatty with EINVAL: not a terminal either way.
    if (!::isatty(fd)) return failure(step, ENOTTY);
    // flock holds against root, whom TIOCEXCL lets through.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A held lock is the device being busy, not a call to repeat.
        return failure(step, isRetry(errno) ? EBUSY : errno);
    }
    opened->exclusive = ::ioctl(fd, TIOCEXCL) == 0;
    opened->settingsSaved = ::tcgetattr(fd, &opened->settings) == 0;
    opened->interrupt = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (opened->interrupt < 0) return failure(SerialStep::PreparingWrites, errno);
    device = std::move(opened);
    return success();
}

Status configure(Device& device, int baud) {
    if (const int e = setLine(device.fd, baud); e != 0) return failure(SerialStep::Configuring, e);
    // A second configuring (another speed) finds the flag set by the first.
    if (!device.lowLatencySet) {
        const posix::LowLatencyAsked asked = posix::askLowLatency(device.fd, posix::kernelFlags());
        device.lowLatency = asked.result;
        device.lowLatencySet = asked.set;
    }
    if (::tcflush(device.fd, TCIOFLUSH) != 0) return failure(SerialStep::EmptyingQueues, errno);
    // poll wakes on every byte by itself: no event mask, no write event.
    return success();
}

Status write(Device& device, std::span<const std::uint8_t> bytes) {
    // The driver copies what it takes. It takes less only when its queue is
    // full: then wait for room (not for the line to drain), but only so long.
    // Replies pace the transfer, so a full queue means the output is stopped.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteRoomLimitMs);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(device.fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        const int e = n < 0 ? errno : EAGAIN;
        if (!isRetry(e)) return failure(SerialStep::Writing, e);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return failure(SerialStep::Writing, ETIMEDOUT);
        pollfd p[2] = {{device.fd, POLLOUT, 0}, {device.interrupt, POLLIN, 0}};
        if (::poll(p, 2, int(left)) < 0 && !isRetry(errno)) return failure(SerialStep::Writing, errno);
        if (p[1].revents & POLLIN) return success();
    }
    return success();
}

LowLatency lowLatency(const Device& device) { return device.lowLatency; }

void interruptWrites(Device& device) noexcept {
    const std::uint64_t one = 1;
    (void)!::write(device.interrupt, &one, sizeof one);
}

Status makeWaiter(Device& device, WaiterHandle& waiter) {
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return failure(SerialStep::PreparingReads, errno);
    WaiterHandle made(new Waiter{device.fd, fd});
    made->watch = ::epoll_create1(EPOLL_CLOEXEC);
    if (made->watch < 0) return failure(SerialStep::PreparingReads, errno);
    for (const int watched : {made->device, made->stop}) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = watched;
        if (::epoll_ctl(made->watch, EPOLL_CTL_ADD, watched, &e) != 0) return failure(SerialStep::PreparingReads, errno);
    }
    waiter = std::move(made);
    return success();
}

void wake(Waiter& waiter) noexcept {
    const std::uint64_t one = 1;
    // A full counter is still readable, so a failed write loses nothing.
    (void)!::write(waiter.stop, &one, sizeof one);
}

Status waitInput(Waiter& waiter, int limitMs, WaitEnd& end) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(limitMs, 0));
    for (int left = limitMs;;) {
        epoll_event ready[2];
        const int count = ::epoll_wait(waiter.watch, ready, 2, left);
        if (count < 0 && !isRetry(errno)) return failure(SerialStep::WaitingForInput, errno);
        if (count == 0) {
            end = WaitEnd::TimedOut;
            return success();
        }
        std::uint32_t line = 0;
        bool woken = false;
        for (int i = 0; i < count; ++i) {
            if (ready[i].data.fd == waiter.stop) woken = true;
            if (ready[i].data.fd == waiter.device) line = ready[i].events;
        }
        // Bytes that came before a hang-up are read first; the read then
        // finds the end of the line.
        if (woken) {
            end = WaitEnd::Woken;
            return success();
        }
        if (line & EPOLLIN) {
            end = WaitEnd::Input;
            return success();
        }
        if (line & (EPOLLHUP | EPOLLERR)) return failure(SerialStep::WaitingForInput, 0);
        if (limitMs >= 0)
            left = int(std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    }
}

Status readWaiting(Waiter& waiter, std::span<std::uint8_t> buffer, std::size_t& got) {
    got = 0;
    const ssize_t n = ::read(waiter.device, buffer.data(), buffer.size());
    if (n < 0) return isRetry(errno) ? success() : failure(SerialStep::Reading, errno);
    // Readable yet empty: an unplugged adapter or a closed far end, when the
    // line says it has hung up; otherwise what was there went before the read
    // (a terminal's queue emptied meanwhile), and the wait goes on.
    if (n == 0) {
        pollfd line{waiter.device, POLLIN, 0};
        if (::poll(&line, 1, 0) < 0 || (line.revents & (POLLHUP | POLLERR | POLLNVAL)))
            return failure(SerialStep::Reading, 0);
        return success();
    }
    got = std::size_t(n);
    return success();
}

Status discardInput(Waiter& waiter) {
    if (::tcflush(waiter.device, TCIFLUSH) != 0) return failure(SerialStep::EmptyingQueues, errno);
    return success();
}

int readinessDescriptor(const Waiter& waiter) noexcept { return waiter.device; }

SerialError::Kind errorKind(int reason) {
    using Kind = SerialError::Kind;
    switch (reason) {
    case 0: return Kind::Unknown;
    case ENOENT:
    case ENODEV:
    case ENXIO: return Kind::NotFound;
    case EBUSY: return Kind::Busy;
    case EACCES:
    case EPERM: return Kind::PermissionDenied;
    case ENOTTY: return Kind::NoHardware;
    case EIO:
    case EPIPE: return Kind::Gone;
    case ETIMEDOUT: return Kind::TimedOut;
    case EINVAL: return Kind::UnsupportedSetting;
    default: return Kind::Other;
    }
}

std::string describe(int reason) {
    char buf[256];
    // GNU strerror_r: the text may or may not be in buf.
    return ::strerror_r(reason, buf, sizeof buf);
}

SerialError::Facts factsFor(SerialError::Kind kind, const std::string& devicePath) {
    SerialError::Facts facts;
    if (kind == SerialError::Kind::PermissionDenied) facts.group = deviceGroup(devicePath);
    return facts;
}

}  // namespace tirn::platform
