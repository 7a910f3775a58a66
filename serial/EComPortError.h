#pragma once
#include <stdexcept>
#include <string>

namespace tirn {

// The serial link's error. what() is the message users see; sysError() keeps the
// operating system's reason (an errno value, 0 when there is none).
class EComPortError : public std::runtime_error {
public:
    explicit EComPortError(const std::string& message, int sysError = 0)
        : std::runtime_error(message), sysError_(sysError) {}
    int sysError() const noexcept { return sysError_; }

private:
    int sysError_;
};

}  // namespace tirn
