// Rates by number through the kernel's termios2. This file must not see
// <termios.h>: glibc's struct termios and the kernel's headers clash.
#include <sys/ioctl.h>

#include <cerrno>

#include "serial/termios2_linux.h"

namespace {

// The kernel's struct termios2 (asm-generic layout). TCGETS2/TCSETS2 encode its
// size, so the layout must match to the byte.
struct termios2 {
    unsigned c_iflag;
    unsigned c_oflag;
    unsigned c_cflag;
    unsigned c_lflag;
    unsigned char c_line;
    unsigned char c_cc[19];
    unsigned c_ispeed;
    unsigned c_ospeed;
};
static_assert(sizeof(termios2) == 44);

}  // namespace

namespace tirn::platform::posix {

int setCustomSpeed(int device, unsigned baud) {
    termios2 t{};
    if (::ioctl(device, TCGETS2, &t) != 0) return errno;
    // Input speed field left empty: the input runs at the output rate.
    t.c_cflag &= ~(kCbaud | (kCbaud << kInputSpeedShift));
    t.c_cflag |= kBother;
    t.c_ispeed = baud;
    t.c_ospeed = baud;
    if (::ioctl(device, TCSETS2, &t) != 0) return errno;
    return 0;
}

int readSpeed(int device, unsigned& baud) {
    termios2 t{};
    if (::ioctl(device, TCGETS2, &t) != 0) return errno;
    baud = t.c_ospeed;
    return 0;
}

}  // namespace tirn::platform::posix
