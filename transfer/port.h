#pragma once
// The open serial port as the transfer sees it; TComPort implements it.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace tirn {

class TReadThread;

class IPort {
public:
    // Runs on the main thread with the bytes of one read (1..256 of them).
    using ReceiveEvent = std::function<void(TReadThread* Sender, std::span<const std::uint8_t> Data)>;
    // Runs on the main thread once, when the receiver has ended because of an error.
    using ErrorEvent = std::function<void(const std::string& message)>;

    virtual ~IPort() = default;
    // Starts sending all bytes and returns; throws EComPortError when refused.
    virtual void Write(std::span<const std::uint8_t> Data) = 0;
    virtual void setOnReceive(ReceiveEvent handler) = 0;
    virtual void setOnError(ErrorEvent handler) = 0;
};

}  // namespace tirn
