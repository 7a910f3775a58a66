#pragma once
#include <stdexcept>
#include <string>

namespace tirn {

// The serial link's error. what() is the message users see; kind() says what
// went wrong in terms every platform shares, device() names the device it
// concerns, and reason() says why in the system's words (or the program's own
// where the system gave none), naming the device; empty when nothing is known.
class SerialError : public std::runtime_error {
public:
    enum class Kind {
        Unknown,             // no reason known
        NotFound,            // no such device
        Busy,                // another program has it
        PermissionDenied,    // this user may not open it
        NoHardware,          // a device node with no serial hardware behind it, or no serial device at all
        Gone,                // unplugged, or its far end closed
        TimedOut,            // the line took nothing for too long
        UnsupportedSetting,  // the device refused the speed or the line format
        Other,
    };

    explicit SerialError(const std::string& message, Kind kind = Kind::Unknown, std::string device = {},
                         std::string reason = {})
        : std::runtime_error(message), kind_(kind), device_(std::move(device)), reason_(std::move(reason)) {}
    Kind kind() const noexcept { return kind_; }
    const std::string& device() const noexcept { return device_; }
    const std::string& reason() const noexcept { return reason_; }

private:
    Kind kind_;
    std::string device_;
    std::string reason_;
};

// A second line for a report of error: its reason and, where there is one,
// the fix. Empty when the error carries no reason. byComNumber: the device was
// found from a COM number, not given by path.
std::string explainSerialError(const SerialError& error, bool byComNumber = true);

}  // namespace tirn
