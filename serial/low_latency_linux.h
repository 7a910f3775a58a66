#pragma once
// A serial driver's low-latency flag: asked for while the program holds a
// line, so that each received byte is passed on at once, and given back as
// it was when the line is let go, as the line's other settings are. The
// driver's two requests go through DriverFlags: no pseudo-terminal has them,
// so a test plays the driver.
#include <optional>

#include "serial/port_directory.h"

namespace tirn::platform::posix {

class DriverFlags {
public:
    virtual ~DriverFlags() = default;
    // The driver's serial flags; nothing where the line has none.
    virtual std::optional<int> read(int fd) const = 0;
    // The driver may take the call and keep its old flags: read them again.
    virtual void write(int fd, int flags) const = 0;
};

// TIOCGSERIAL and TIOCSSERIAL.
const DriverFlags& kernelFlags();

struct LowLatencyAsked {
    LowLatency result = LowLatency::NotAsked;
    bool set = false;  // this program set the flag: it clears it when it lets the line go
};
LowLatencyAsked askLowLatency(int fd, const DriverFlags& flags);
// Clears the flag that askLowLatency set.
void giveBackLowLatency(int fd, const DriverFlags& flags);

}  // namespace tirn::platform::posix
