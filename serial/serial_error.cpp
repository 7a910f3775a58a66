#include "serial/serial_error.h"

#include "serial/platform.h"

namespace tirn {

SerialError::SerialError(SerialStep step, std::string portName, Kind kind, std::string device, std::string reason)
    : std::runtime_error("serial step " + std::to_string(int(step)) + " failed on " + portName),
      step_(step),
      portName_(std::move(portName)),
      kind_(kind),
      device_(std::move(device)),
      reason_(std::move(reason)) {}

namespace {

// Shown as the user names it: "\\.\COM7" is COM7.
std::string shownName(const std::string& devicePath) {
    const std::string prefix = "\\\\.\\";
    return devicePath.rfind(prefix, 0) == 0 ? devicePath.substr(prefix.size()) : devicePath;
}

std::string remedy(const SerialError& error, bool byComNumber) {
    using Kind = SerialError::Kind;
    switch (error.kind()) {
    case Kind::NotFound:
    case Kind::PermissionDenied: return platform::remedy(error.kind(), error.device(), byComNumber);
    case Kind::Busy: return "Another program has the port open; close it and try again";
    case Kind::Gone: return "Check that the adapter is still plugged in";
    case Kind::TimedOut: return "The line does not take the bytes: check the cable and the port's flow control";
    case Kind::UnsupportedSetting: return "The device does not take this speed: choose another";
    case Kind::NoHardware:
    case Kind::Unknown:
    case Kind::Other: return {};
    }
    return {};
}

}  // namespace

std::string explainSerialError(const SerialError& error, bool byComNumber) {
    if (error.reason().empty()) return {};
    const std::string fix = remedy(error, byComNumber);
    return fix.empty() ? error.reason() : error.reason() + ". " + fix;
}

namespace platform {

SerialError errorOf(const Status& status, const std::string& portName, const std::string& devicePath) {
    if (status.reason == 0) return SerialError(status.step, portName, SerialError::Kind::Unknown, devicePath);
    const SerialError::Kind kind = errorKind(status.reason);
    // The system's words for it speak of ioctls or invalid names.
    const std::string why = kind == SerialError::Kind::NoHardware ? "not a serial port" : describe(status.reason);
    return SerialError(status.step, portName, kind, devicePath, shownName(devicePath) + ": " + why);
}

}  // namespace platform

}  // namespace tirn
