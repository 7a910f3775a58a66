#pragma once
#include <stdexcept>
#include <string>

#include "serial/steps.h"

namespace tirn {

// What a fix for a serial error needs to know, where the system has it.
struct SerialErrorFacts {
    std::string group;        // PermissionDenied: the group that owns the device; empty when unknown
    std::string emptyNode;    // NoHardware: the UART node the driver made with no UART fitted behind it
    // Where the device was found, as PortDirectory::lookUp tells it.
    int comNumber = 0;        // the COM number it was found from; 0 when it was given by path
    std::string setBy;        // the environment variable (TIRN_COM3) that named it
    std::string portsFile;    // the ports file read for the number; empty where there is none
    int portsFileLine = 0;    // the line of portsFile that named it; 0 when none did
};

// The serial link's error, as values: the step that failed on the port named
// portName(), kind() in terms every platform shares, device() the device it
// concerns, reason() why in the system's own words (empty where it gave none
// or speaks of ioctls), and the facts a fix needs. The words users see are
// chosen above this layer; what() only names the step, for a log.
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

    using Facts = SerialErrorFacts;

    SerialError(SerialStep step, std::string portName, Kind kind = Kind::Unknown, std::string device = {},
                std::string reason = {}, Facts facts = {});
    SerialStep step() const noexcept { return step_; }
    const std::string& portName() const noexcept { return portName_; }
    Kind kind() const noexcept { return kind_; }
    const std::string& device() const noexcept { return device_; }
    const std::string& reason() const noexcept { return reason_; }
    const Facts& facts() const noexcept { return facts_; }
    // The device as the user names it: "\\.\COM7" is COM7.
    std::string shownDevice() const;
    // The same error, with where the device was found: origin's comNumber,
    // setBy, portsFile and portsFileLine.
    SerialError withOrigin(const Facts& origin) const;

private:
    SerialStep step_;
    std::string portName_;
    Kind kind_;
    std::string device_;
    std::string reason_;
    Facts facts_;
};

}  // namespace tirn
