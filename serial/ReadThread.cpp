#include "serial/ReadThread.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "serial/EComPortError.h"
#include "serial/messages.h"
#include "serial/tty.h"

namespace tirn {

TReadThread::TReadThread(int device, const std::string& portName, IDispatcher& dispatcher, std::shared_ptr<PortLink> link)
    : device_(device), portName_(portName), dispatcher_(dispatcher), link_(std::move(link)) {
    if (const tty::Status s = tty::makeWaker(waker_); !s.ok())
        throw EComPortError(ComStepMessage(ComStep::CreatingReadEvent, portName_), s.error);
    try {
        thread_ = std::thread(&TReadThread::Execute, this);
    } catch (...) {
        tty::closeWaker(waker_);
        throw;
    }
}

// The port owns its receiver and waits for it here, so the receiver never sees
// a closed device or a freed port. The wait cannot hang: the receiver's every
// sleep (the line, a hand-over) also ends on the stop request, and none needs
// the main thread to go on. A receiver told to stop before its first pass ends
// at the top of its loop; one that has already ended after an error is
// simply joined, and the error it posted is dropped if it has not yet run.
TReadThread::~TReadThread() {
    {
        std::lock_guard lock(link_->mutex);
        link_->closed = true;
    }
    link_->changed.notify_all();
    tty::wake(waker_);
    thread_.join();
    tty::closeWaker(waker_);
}

bool TReadThread::StopRequested() {
    std::lock_guard lock(link_->mutex);
    return link_->closed;
}

void TReadThread::Execute() {
    try {
        Receive();
    } catch (const EComPortError& e) {
        // Covers the line failing and a write refused while a delivery was
        // handled: either way the transfer would wait for ever, so say why.
        ReportError(e.what());
    } catch (...) {
        // Anything else the receive handler threw ends deliveries quietly.
    }
}

void TReadThread::Receive() {
    while (!StopRequested()) {
        tty::Readiness ready;
        if (const tty::Status s = tty::waitInput(device_, waker_, ready); !s.ok()) {
            if (tty::classify(s.error) == tty::Fault::Retry) continue;
            throw EComPortError(ComStepMessage(ComStep::Waiting, portName_), s.error);
        }
        if (ready.woken) continue;
        // Bytes that came before a hang-up are read first; the read then finds
        // the end of the line.
        if (ready.input) {
            std::size_t got = 0;
            if (const tty::Status s = tty::read(device_, FBuffer.data(), FBuffer.size(), got); !s.ok()) {
                if (tty::classify(s.error) == tty::Fault::Retry) continue;
                throw EComPortError(ComStepMessage(ComStep::Reading, portName_), s.error);
            }
            // Readable yet empty: an unplugged adapter or a closed far end.
            if (got == 0) throw EComPortError(ComStepMessage(ComStep::Reading, portName_));
            // More than 256 waiting: the rest stays in the driver for the next
            // passes, in order.
            FCount = got;
            if (!HandOver()) return;
        } else if (ready.hungUp) {
            throw EComPortError(ComStepMessage(ComStep::Waiting, portName_));
        }
    }
}

// Posts the delivery and sleeps until the main thread has run it or the port
// is going. Returns false on the latter; raises again what the handler raised.
bool TReadThread::HandOver() {
    {
        std::lock_guard lock(link_->mutex);
        link_->handedOver = false;
    }
    // The posted call carries its own copy of the bytes and the shared link: a
    // call that runs after the port has gone finds closed set and does nothing.
    dispatcher_.post([link = link_, sender = this, data = std::vector<std::uint8_t>(FBuffer.begin(), FBuffer.begin() + FCount)] {
        SyncRead(*link, sender, data);
    });
    std::unique_lock lock(link_->mutex);
    link_->changed.wait(lock, [this] { return link_->handedOver || link_->closed; });
    if (link_->closed) return false;
    switch (link_->handlerOutcome) {
    case PortLink::Outcome::Returned:
        return true;
    case PortLink::Outcome::PortError:
        throw EComPortError(link_->handlerMessage, link_->handlerSysError);
    case PortLink::Outcome::OtherError:
        break;
    }
    throw std::runtime_error(link_->handlerMessage);
}

// Main thread. The handler may destroy the port (a nested event loop inside it
// can run "close"); afterwards only the link is touched, never sender or port.
void TReadThread::SyncRead(PortLink& link, TReadThread* sender, std::span<const std::uint8_t> data) {
    IPort::ReceiveEvent handler;
    {
        std::lock_guard lock(link.mutex);
        if (link.closed) return;
        handler = link.onReceive;  // a copy: the handler may replace or free the original
    }
    PortLink::Outcome outcome = PortLink::Outcome::Returned;
    std::string message;
    int sysError = 0;
    try {
        if (handler) handler(sender, data);
    } catch (const EComPortError& e) {
        outcome = PortLink::Outcome::PortError;
        message = e.what();
        sysError = e.sysError();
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
        link.handlerSysError = sysError;
    }
    link.changed.notify_all();
}

// Posted once, as the receiver's last act; dropped if the port has gone by the
// time it runs.
void TReadThread::ReportError(const std::string& message) {
    dispatcher_.post([link = link_, message] {
        IPort::ErrorEvent handler;
        {
            std::lock_guard lock(link->mutex);
            if (link->closed) return;
            handler = link->onError;
        }
        if (handler) handler(message);
    });
}

}  // namespace tirn
