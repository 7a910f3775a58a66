#include "serial/receiver.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "serial/serial_error.h"
#include "serial/steps.h"

namespace tirn {

void Receiver::check(const platform::Status& s) const {
    if (!s.ok()) throw SerialError(stepMessage(s.step, portName_), s.reason, devicePath_);
}

Receiver::Receiver(platform::Device& device, const std::string& portName, const std::string& devicePath,
                   Dispatcher& dispatcher, std::shared_ptr<PortLink> link)
    : portName_(portName), devicePath_(devicePath), dispatcher_(dispatcher), link_(std::move(link)) {
    check(platform::makeWaiter(device, waiter_));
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
        std::lock_guard lock(link_->mutex);
        link_->closed = true;
    }
    link_->changed.notify_all();
    platform::wake(*waiter_);
    thread_.join();
}

bool Receiver::stopRequested() {
    std::lock_guard lock(link_->mutex);
    return link_->closed;
}

void Receiver::run() {
    try {
        receive();
    } catch (const SerialError& e) {
        // Covers the line failing and a write refused while a delivery was
        // handled: either way the transfer would wait for ever, so say why.
        reportError(e);
    } catch (...) {
        // Anything else the receive handler threw ends deliveries quietly.
    }
}

void Receiver::receive() {
    while (!stopRequested()) {
        bool woken = false;
        check(platform::waitInput(*waiter_, woken));
        if (woken) continue;
        // More than 256 waiting: the rest stays in the driver for the next
        // passes, in order.
        std::size_t got = 0;
        check(platform::readWaiting(*waiter_, buffer_, got));
        if (got > 0 && !handOver(got)) return;
    }
}

// Posts the delivery and sleeps until the main thread has run it or the port
// is going. Returns false on the latter; raises again what the handler raised.
bool Receiver::handOver(std::size_t count) {
    {
        std::lock_guard lock(link_->mutex);
        link_->handedOver = false;
    }
    // The posted call carries its own copy of the bytes and the shared link: a
    // call that runs after the port has gone finds closed set and does nothing.
    dispatcher_.post([link = link_, bytes = std::vector<std::uint8_t>(buffer_.begin(), buffer_.begin() + count)] {
        deliver(*link, bytes);
    });
    std::unique_lock lock(link_->mutex);
    link_->changed.wait(lock, [this] { return link_->handedOver || link_->closed; });
    if (link_->closed) return false;
    switch (link_->handlerOutcome) {
    case PortLink::Outcome::Returned:
        return true;
    case PortLink::Outcome::PortError:
        throw SerialError(link_->handlerMessage, link_->handlerReason, link_->handlerDevice);
    case PortLink::Outcome::OtherError:
        break;
    }
    throw std::runtime_error(link_->handlerMessage);
}

// Main thread. The handler may destroy the port (a nested event loop inside it
// can run "close"); afterwards only the link is touched, never the receiver or
// the port.
void Receiver::deliver(PortLink& link, std::span<const std::uint8_t> bytes) {
    Port::ReceiveHandler handler;
    {
        std::lock_guard lock(link.mutex);
        if (link.closed) return;
        handler = link.onReceive;  // a copy: the handler may replace or free the original
    }
    PortLink::Outcome outcome = PortLink::Outcome::Returned;
    std::string message;
    int reason = 0;
    std::string device;
    try {
        if (handler) handler(bytes);
    } catch (const SerialError& e) {
        outcome = PortLink::Outcome::PortError;
        message = e.what();
        reason = e.reason();
        device = e.device();
    } catch (const std::exception& e) {
        outcome = PortLink::Outcome::OtherError;
        message = e.what();
    } catch (...) {
        outcome = PortLink::Outcome::OtherError;
    }
    {
        std::lock_guard lock(link.mutex);
        link.handedOver = true;
        link.handlerOutcome = outcome;
        link.handlerMessage = std::move(message);
        link.handlerReason = reason;
        link.handlerDevice = std::move(device);
    }
    link.changed.notify_all();
}

// Posted once, as the receiver's last act; dropped if the port has gone by the
// time it runs.
void Receiver::reportError(const SerialError& error) {
    // As values: the exception object's text is shared by its copies, and a
    // copy freed on the other thread would race with this one.
    dispatcher_.post([link = link_, message = std::string(error.what()), reason = error.reason(),
                      device = std::string(error.device()), detail = std::string(error.detail())] {
        Port::ErrorHandler handler;
        {
            std::lock_guard lock(link->mutex);
            if (link->closed) return;
            handler = link->onError;
        }
        if (handler) handler(SerialError(message, reason, device, detail));
    });
}

}  // namespace tirn
