#pragma once
#include <stdexcept>
#include <string>

namespace tirn {

// The serial link's error. what() is the message users see. reason() keeps the
// operating system's own error code (0 when there is none), device() the device
// it concerns, and detail() a reason of the program's own where the system gave
// none (a device with no hardware behind it).
class SerialError : public std::runtime_error {
public:
    explicit SerialError(const std::string& message, int reason = 0, std::string device = {}, std::string detail = {})
        : std::runtime_error(message), reason_(reason), device_(std::move(device)), detail_(std::move(detail)) {}
    int reason() const noexcept { return reason_; }
    const std::string& device() const noexcept { return device_; }
    const std::string& detail() const noexcept { return detail_; }

private:
    int reason_;
    std::string device_;
    std::string detail_;
};

}  // namespace tirn
