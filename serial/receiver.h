#pragma once
// The receiver of one open port: sleeps until bytes arrive, reads at most 256
// of them and hands them to the main thread, waiting until they are handled.
// It only reads: what the main thread does with the bytes, writes included,
// stays there.
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "runtime/dispatcher.h"
#include "serial/port.h"
#include "serial/serial_line.h"

namespace tirn {

// What a port shares with its receiver and with the calls both have queued for
// the main thread. Queued calls hold it, never the port, so they can outlive it.
struct Handover {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;      // the port is going: stop, and drop what is queued
    bool handedOver = false;  // the main thread has run the latest delivery
    Port::ReceiveHandler onReceive;
    Port::ErrorHandler onError;
};

class Receiver {
public:
    static constexpr std::size_t kBufferSize = 256;

    // Starts reading line at once; the main thread keeps writing to it.
    Receiver(SerialLine& line, Dispatcher& dispatcher, std::shared_ptr<Handover> handover);
    // Stops the receiver and waits for it to end; safe on the main thread in the
    // middle of a delivery.
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

private:
    void run();
    void receive();
    bool handOver(std::size_t count);
    void reportError(const SerialError& error);
    static void deliver(Handover& handover, std::span<const std::uint8_t> bytes);
    bool stopRequested();

    std::array<std::uint8_t, kBufferSize> buffer_{};
    SerialLine& line_;
    Dispatcher& dispatcher_;
    const std::shared_ptr<Handover> handover_;
    std::thread thread_;  // last: starts with everything above in place
};

}  // namespace tirn
