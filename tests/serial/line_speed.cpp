// Reads the rate the way the kernel holds it, which <termios.h> cannot show for
// rates without a constant. Kept apart from <termios.h>, which clashes with it.
#include <sys/ioctl.h>

#include "pty.h"

namespace {

struct termios2 {
    unsigned c_iflag, c_oflag, c_cflag, c_lflag;
    unsigned char c_line;
    unsigned char c_cc[19];
    unsigned c_ispeed, c_ospeed;
};
static_assert(sizeof(termios2) == 44);

}  // namespace

namespace tirn::test {

unsigned lineSpeed(int master) {
    termios2 t{};
    if (::ioctl(master, TCGETS2, &t) != 0) return 0;
    return t.c_ospeed;
}

}  // namespace tirn::test
