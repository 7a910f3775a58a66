#pragma once
#include <stdexcept>
#include <string>

#include "serial/steps.h"

namespace tirn {

// The serial link's error, as values: the step that failed on the port named
// portName(), kind() in terms every platform shares, device() the device it
// concerns, and reason() why in the system's words (or the program's own
// where the system gave none), naming the device; empty when nothing is
// known. The words users see are chosen above this layer; what() only names
// the step, for a log.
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

    SerialError(SerialStep step, std::string portName, Kind kind = Kind::Unknown, std::string device = {},
                std::string reason = {});
    SerialStep step() const noexcept { return step_; }
    const std::string& portName() const noexcept { return portName_; }
    Kind kind() const noexcept { return kind_; }
    const std::string& device() const noexcept { return device_; }
    const std::string& reason() const noexcept { return reason_; }

private:
    SerialStep step_;
    std::string portName_;
    Kind kind_;
    std::string device_;
    std::string reason_;
};

// A second line for a report of error: its reason and, where there is one,
// the fix. Empty when the error carries no reason. byComNumber: the device was
// found from a COM number, not given by path.
std::string explainSerialError(const SerialError& error, bool byComNumber = true);

}  // namespace tirn
