#pragma once
// The receiver of one open port: a thread that sleeps until bytes arrive,
// reads at most 256 of them, posts them to the main thread and goes on
// reading. It only reads: what the main thread does with the bytes, writes
// included, stays there.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "runtime/dispatcher.h"
#include "serial/port.h"
#include "serial/serial_line.h"

namespace tirn {

// Where a port's deliveries go: touched on the main thread only, by the port
// and by the calls its receiver has posted. Posted calls hold it, never the
// port, so they can outlive the port and find it closed.
struct DeliveryTarget {
    bool closed = false;  // the port has gone: drop what is still posted
    Port::ReceiveHandler onReceive;
    Port::ErrorHandler onError;
};

class Receiver {
public:
    static constexpr std::size_t kBufferSize = 256;

    // Starts reading line at once; the main thread keeps writing to it.
    Receiver(SerialLine& line, Dispatcher& dispatcher, std::shared_ptr<DeliveryTarget> target);
    // Main thread: closes the target, stops the receiver and waits for it to
    // end; safe in the middle of a delivery.
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

private:
    void run();
    void post(std::size_t count);
    void reportError(const SerialError& error);

    std::array<std::uint8_t, kBufferSize> buffer_{};
    SerialLine& line_;
    Dispatcher& dispatcher_;
    const std::shared_ptr<DeliveryTarget> target_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;  // last: starts with everything above in place
};

}  // namespace tirn
