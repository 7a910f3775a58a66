/*
 * Turns a serial driver's low-latency flag on and off by reading the flags, changing one bit and
 * writing them back. Asking then reads once more, because only that shows whether the driver kept
 * the bit.
 */
#include "serial/low_latency_linux.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

namespace tirn::platform::posix {

namespace {

class KernelFlags final : public DriverFlags {
public:
    std::optional<int> read(int fd) const override {
        serial_struct ss{};
        if (::ioctl(fd, TIOCGSERIAL, &ss) != 0) return std::nullopt;
        return ss.flags;
    }
    void write(int fd, int flags) const override {
        serial_struct ss{};
        // The request below sets the whole structure, so the current one is fetched first and only
        // its flags change.
        if (::ioctl(fd, TIOCGSERIAL, &ss) != 0) return;
        ss.flags = flags;
        (void)::ioctl(fd, TIOCSSERIAL, &ss);
    }
};

}  // namespace

const DriverFlags& kernelFlags() {
    static const KernelFlags kernel;
    return kernel;
}

// The transfer works either way, only slower.
LowLatencyAsked askLowLatency(int fd, const DriverFlags& flags) {
    const auto before = flags.read(fd);
    if (!before) return {};
    // The flag was on already, so set stays false: there is nothing to give back.
    if (*before & ASYNC_LOW_LATENCY) return {LowLatency::Granted, false};
    flags.write(fd, *before | ASYNC_LOW_LATENCY);
    const auto now = flags.read(fd);
    if (!now || !(*now & ASYNC_LOW_LATENCY)) return {LowLatency::Refused, false};
    return {LowLatency::Granted, true};
}

void giveBackLowLatency(int fd, const DriverFlags& flags) {
    // Starts from the flags as they are now, so other bits changed since the request survive.
    if (const auto now = flags.read(fd); now && (*now & ASYNC_LOW_LATENCY)) flags.write(fd, *now & ~ASYNC_LOW_LATENCY);
}

}  // namespace tirn::platform::posix
