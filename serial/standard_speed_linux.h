#pragma once
// The rates that have a termios code of their own. Any other goes through
// termios2 by number.
#include <termios.h>

namespace tirn::platform::posix {

// The code for baud, or B0 when it has none.
speed_t standardSpeed(int baud);

}  // namespace tirn::platform::posix
