#pragma once
#include <stdexcept>
#include <string>

namespace tirn {

// The serial link's error. what() is the message users see; reason() keeps the
// operating system's own error code, 0 when there is none.
class SerialError : public std::runtime_error {
public:
    explicit SerialError(const std::string& message, int reason = 0) : std::runtime_error(message), reason_(reason) {}
    int reason() const noexcept { return reason_; }

private:
    int reason_;
};

}  // namespace tirn
