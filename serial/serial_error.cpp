/*
 * Carries a failed serial step as plain values and builds such errors from a platform status.
 * errorOf() turns the status into a kind, a reason text and facts. Where the device was found is
 * added later by withOrigin(), which makes a new error and keeps the other facts.
 */
#include "serial/serial_error.h"

#include "serial/platform.h"

namespace tirn {

// The base class is built first, so the message reads portName before the member's initialiser
// moves it away.
SerialError::SerialError(SerialStep step, std::string portName, Kind kind, std::string device, std::string reason,
                         Facts facts)
    : std::runtime_error("serial step " + std::to_string(int(step)) + " failed on " + portName),  // i18n: keep (a log's)
      step_(step),
      portName_(std::move(portName)),
      kind_(kind),
      device_(std::move(device)),
      reason_(std::move(reason)),
      facts_(std::move(facts)) {}

std::string SerialError::shownDevice() const {
    const std::string prefix = "\\\\.\\";
    return device_.rfind(prefix, 0) == 0 ? device_.substr(prefix.size()) : device_;
}

SerialError SerialError::withOrigin(const Facts& origin) const {
    Facts facts = facts_;
    facts.comNumber = origin.comNumber;
    facts.setBy = origin.setBy;
    facts.portsFile = origin.portsFile;
    facts.portsFileLine = origin.portsFileLine;
    return SerialError(step_, portName_, kind_, device_, reason_, std::move(facts));
}

namespace platform {

SerialError errorOf(const Status& status, const std::string& portName, const std::string& devicePath) {
    // With reason 0 there is nothing to translate: the kind is Unknown, and reason and facts stay
    // empty.
    if (status.reason == 0) return SerialError(status.step, portName, SerialError::Kind::Unknown, devicePath);
    const SerialError::Kind kind = errorKind(status.reason);
    // The system's words for it speak of ioctls or invalid names: the kind says it.
    std::string why = kind == SerialError::Kind::NoHardware ? std::string() : describe(status.reason);
    return SerialError(status.step, portName, kind, devicePath, std::move(why), factsFor(kind, devicePath));
}

}  // namespace platform

}  // namespace tirn
