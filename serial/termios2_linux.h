#pragma once
// Rates by number through the kernel's termios2. Its file must not see
// <termios.h>: glibc's struct termios and the kernel's headers clash.
namespace tirn::platform::posix {

// Sets both directions to baud, any rate the driver can make.
int setCustomSpeed(int fd, unsigned baud);  // 0 or errno
int readSpeed(int fd, unsigned& baud);      // 0 or errno

// Whether the rate a driver made, actual, serves for the baud asked: a driver
// may name the nearest rate it can make, and within 2 % a UART still frames
// correctly.
constexpr bool isCloseEnoughRate(unsigned actual, int baud) {
    const long diff = long(actual) - long(baud);
    return diff * 50 <= baud && -diff * 50 <= baud;
}

// The speed field of the kernel's c_cflag (asm-generic layout), and its value
// for a rate given in c_ispeed/c_ospeed.
inline constexpr unsigned kCbaud = 0010017;
inline constexpr unsigned kBother = 0010000;
inline constexpr unsigned kInputSpeedShift = 16;

}  // namespace tirn::platform::posix
