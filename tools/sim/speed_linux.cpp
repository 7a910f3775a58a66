/*
 * Uses termios2 with BOTHER so that any number can be a baud rate, not just the fixed constants;
 * lineSpeed returns 0 on failure.
 */
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace tirn::sim {

bool setLineSpeed(int fd, unsigned baud) {
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = baud;
    t.c_ospeed = baud;
    return ioctl(fd, TCSETS2, &t) == 0;
}

unsigned lineSpeed(int fd) {
    struct termios2 t;
    return ioctl(fd, TCGETS2, &t) == 0 ? t.c_ospeed : 0;
}

}  // namespace tirn::sim
