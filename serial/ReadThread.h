#pragma once
// The receiver of one open port: sleeps until bytes arrive, reads at most 256
// of them and hands them to the main thread, waiting until they are handled.
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "form/dispatcher.h"
#include "transfer/port.h"

namespace tirn {

// What a port shares with its receiver and with the calls both have queued for
// the main thread. Queued calls hold it, never the port, so they can outlive it.
struct PortLink {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;     // the port is going: stop, and drop what is queued
    bool handedOver = false;  // the main thread has run the latest delivery
    // How the receive handler ended. Kept as values: an exception object passed
    // between threads would be freed by whichever lets go last.
    enum class Outcome { Returned, PortError, OtherError } handlerOutcome = Outcome::Returned;
    std::string handlerMessage;
    int handlerSysError = 0;
    IPort::ReceiveEvent onReceive;
    IPort::ErrorEvent onError;
};

class TReadThread {
public:
    static constexpr std::size_t kBufferSize = 256;

    // Starts receiving from device at once. Throws EComPortError.
    TReadThread(int device, const std::string& portName, IDispatcher& dispatcher, std::shared_ptr<PortLink> link);
    // Stops the receiver and waits for it to end; safe on the main thread in the
    // middle of a delivery.
    ~TReadThread();
    TReadThread(const TReadThread&) = delete;
    TReadThread& operator=(const TReadThread&) = delete;

private:
    void Execute();
    void Receive();
    bool HandOver();
    void ReportError(const std::string& message);
    static void SyncRead(PortLink& link, TReadThread* sender, std::span<const std::uint8_t> data);
    bool StopRequested();

    std::array<std::uint8_t, kBufferSize> FBuffer{};
    std::size_t FCount = 0;
    const int device_;
    const std::string portName_;
    IDispatcher& dispatcher_;
    const std::shared_ptr<PortLink> link_;
    int waker_ = -1;
    std::thread thread_;  // last: starts with everything above in place
};

}  // namespace tirn
