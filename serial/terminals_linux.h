#pragma once
// Which character devices are terminals, as the kernel's own list of its
// terminal drivers (/proc/tty/drivers) says, read without opening them:
// opening a serial device raises its modem lines.
#include <sys/types.h>

namespace tirn::platform::posix {

enum class TerminalKind {
    Line,          // a terminal line: a serial port, an adapter, a pseudo-terminal
    StandIn,       // stands for another terminal: /dev/tty, /dev/console, /dev/ptmx, /dev/tty0
    NotATerminal,  // /dev/null, /dev/random and every other character device
    Unknown,       // the list cannot be read
};

TerminalKind terminalKind(dev_t device);

}  // namespace tirn::platform::posix
