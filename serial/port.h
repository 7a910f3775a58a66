#pragma once
// An open serial port as a window uses it: it hands each read to the main
// thread. ThreadedPort reads on a thread of its own; the Qt face's NotifiedPort
// is read by Qt's event loop.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "serial/port_directory.h"
#include "serial/serial_error.h"

namespace tirn {

class Port {
public:
    // Runs on the main thread with the bytes of one read (1..256 of them), in
    // order, also while the handler of an earlier read is still running (a
    // window's events run inside it). Reading goes on meanwhile: whatever the
    // handler writes, and how that fails, is the handler's own business.
    using ReceiveHandler = std::function<void(std::span<const std::uint8_t> bytes)>;
    // Runs on the main thread once, when reading has failed and ended.
    using ErrorHandler = std::function<void(const SerialError& error)>;

    virtual ~Port() = default;
    // Starts sending all bytes and returns; throws SerialError, on the caller's
    // thread, when refused.
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
    virtual void onReceive(ReceiveHandler handler) = 0;
    virtual void onError(ErrorHandler handler) = 0;
    // The adapter's latency timer as opening left it, when it has one.
    virtual std::optional<AdapterLatency> latency() const { return std::nullopt; }
};

}  // namespace tirn
