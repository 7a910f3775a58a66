#pragma once
// The operating system's side of a serial device, as the port and its receiver
// use it. Each platform supplies these functions in its own source files; nothing
// above this header branches on the platform.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tirn::tty {

// The outcome of a call: 0, or the system's reason captured at the failing call.
struct [[nodiscard]] Status {
    int error = 0;
    bool ok() const { return error == 0; }
};

// What a system reason means to the program. The only place that interprets one.
enum class Fault { None, Retry, Denied, Missing, Busy, NotTerminal, Other };
Fault classify(int error);
std::string describe(int error);  // the system's own wording

// Opens a terminal device read/write, exclusively; refuses anything that is not
// a terminal before touching it.
Status openDevice(const std::string& path, int& device);
// Releases the exclusivity and closes; never fails.
void closeDevice(int device);

// Raw binary line, 8N1, receiver on, modem lines ignored, hardware flow control
// as it was, at baud; confirms the settings by reading them back.
Status setLine(int device, int baud);
// Baud rates the common constants do not name, and reading back the real rate.
// These live apart: the kernel's termios2 cannot share a file with <termios.h>.
Status setCustomSpeed(int device, unsigned baud);
Status readSpeed(int device, unsigned& baud);

Status purge(int device);
// Asks the driver to pass each received byte on at once; a refusal is ignored.
void askLowLatency(int device);

// Hands every byte to the driver in order, waiting only for room in its queue.
Status writeAll(int device, std::span<const std::uint8_t> data);
// One read of what is waiting; got 0 means the line has hung up.
Status read(int device, std::uint8_t* buffer, std::size_t size, std::size_t& got);

// A stop signal that wakes a waiting receiver.
Status makeWaker(int& waker);
void wake(int waker);
void closeWaker(int waker);

struct Readiness {
    bool woken = false;   // the waker has fired
    bool input = false;   // bytes can be read
    bool hungUp = false;  // the line hung up or failed
};
// Sleeps until input arrives, the line hangs up, or the waker fires.
Status waitInput(int device, int waker, Readiness& ready);

// The group that owns path, by name; empty when unknown.
std::string deviceGroup(const std::string& path);

// The speed field of the kernel's c_cflag (asm-generic layout), and its value
// for a rate given in c_ispeed/c_ospeed.
inline constexpr unsigned kCbaud = 0010017;
inline constexpr unsigned kBother = 0010000;
inline constexpr unsigned kInputSpeedShift = 16;

}  // namespace tirn::tty
