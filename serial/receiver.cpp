#include "serial/receiver.h"

#include <utility>
#include <vector>

#include "serial/serial_error.h"

namespace tirn {

Receiver::Receiver(SerialLine& line, Dispatcher& dispatcher, std::shared_ptr<Handover> handover)
    : line_(line), dispatcher_(dispatcher), handover_(std::move(handover)) {
    thread_ = std::thread(&Receiver::run, this);
}

// The port owns its receiver and waits for it here, so the receiver never sees
// a closed device or a freed port. The wait cannot hang: the receiver's every
// sleep (the line, a hand-over) also ends on the stop request, and none needs
// the main thread to go on. A receiver told to stop before its first pass ends
// at the top of its loop; one that has already ended after an error is
// simply joined, and the error it posted is dropped if it has not yet run.
Receiver::~Receiver() {
    {
        std::lock_guard lock(handover_->mutex);
        handover_->closed = true;
    }
    handover_->changed.notify_all();
    platform::wake(line_.waiter());
    thread_.join();
}

bool Receiver::stopRequested() {
    std::lock_guard lock(handover_->mutex);
    return handover_->closed;
}

void Receiver::run() {
    try {
        receive();
    } catch (const SerialError& e) {
        // The line has failed: the transfer would wait for ever, so say why.
        reportError(e);
    }
}

void Receiver::receive() {
    while (!stopRequested()) {
        // More than 256 waiting: the rest stays in the driver for the next
        // passes, in order. Nothing read: woken, perhaps to stop.
        const std::size_t got = line_.read(buffer_);
        if (got > 0 && !handOver(got)) return;
    }
}

// Posts the delivery and sleeps until the main thread has run it or the port
// is going. Returns false on the latter.
bool Receiver::handOver(std::size_t count) {
    {
        std::lock_guard lock(handover_->mutex);
        handover_->handedOver = false;
    }
    // The posted call carries its own copy of the bytes and the shared state: a
    // call that runs after the port has gone finds closed set and does nothing.
    dispatcher_.post([handover = handover_, bytes = std::vector<std::uint8_t>(buffer_.begin(), buffer_.begin() + count)] {
        deliver(*handover, bytes);
    });
    std::unique_lock lock(handover_->mutex);
    handover_->changed.wait(lock, [this] { return handover_->handedOver || handover_->closed; });
    return !handover_->closed;
}

// Main thread. The handler may destroy the port (a window's event loop run
// inside it can run "close"); afterwards only the shared state is touched,
// never the receiver or the port.
void Receiver::deliver(Handover& handover, std::span<const std::uint8_t> bytes) {
    Port::ReceiveHandler handler;
    {
        std::lock_guard lock(handover.mutex);
        if (handover.closed) return;
        handler = handover.onReceive;  // a copy: the handler may replace or free the original
    }
    // The receiver goes on however the handler ends.
    struct Done {
        Handover& h;
        ~Done() {
            {
                std::lock_guard lock(h.mutex);
                h.handedOver = true;
            }
            h.changed.notify_all();
        }
    } done{handover};
    if (handler) handler(bytes);
}

// Posted once, as the receiver's last act; dropped if the port has gone by the
// time it runs.
void Receiver::reportError(const SerialError& error) {
    // As values: the exception object's text is shared by its copies, and a
    // copy freed on the other thread would race with this one.
    dispatcher_.post([handover = handover_, message = std::string(error.what()), kind = error.kind(),
                      device = std::string(error.device()), reason = std::string(error.reason())] {
        Port::ErrorHandler handler;
        {
            std::lock_guard lock(handover->mutex);
            if (handover->closed) return;
            handler = handover->onError;
        }
        if (handler) handler(SerialError(message, kind, device, reason));
    });
}

}  // namespace tirn
