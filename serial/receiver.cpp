#include "serial/receiver.h"

#include <string>
#include <utility>
#include <vector>

#include "serial/serial_error.h"

namespace tirn {

Receiver::Receiver(SerialLine& line, Dispatcher& dispatcher, std::shared_ptr<DeliveryTarget> target)
    : line_(line), dispatcher_(dispatcher), target_(std::move(target)) {
    thread_ = std::thread(&Receiver::run, this);
}

// The port owns its receiver and waits for it here, so the receiver never sees
// a closed device or a freed port. The wait cannot hang: the receiver's only
// sleep, on the line, also ends on the wake, which stays raised. One told to
// stop before its first pass ends at the top of its loop; one that has ended
// after an error is simply joined. What it posted and has not yet run finds
// the target closed and does nothing.
Receiver::~Receiver() {
    target_->closed = true;
    stopping_ = true;
    platform::wake(line_.waiter());
    thread_.join();
}

void Receiver::run() {
    try {
        // More than 256 waiting: the rest stays in the driver for the next
        // passes, in order. Nothing read: woken, perhaps to stop.
        while (!stopping_)
            if (const std::size_t got = line_.read(buffer_); got > 0) post(got);
    } catch (const SerialError& e) {
        // The line has failed: the transfer would wait for ever, so say why.
        reportError(e);
    }
}

// The posted call carries its own copy of the bytes. On the main thread the
// handler may destroy the port (a window's event loop run inside it can run
// "close"); afterwards nothing of the receiver or the port is touched.
void Receiver::post(std::size_t count) {
    dispatcher_.post([target = target_, bytes = std::vector<std::uint8_t>(buffer_.begin(), buffer_.begin() + count)] {
        if (target->closed || !target->onReceive) return;
        const Port::ReceiveHandler handler = target->onReceive;  // the handler may replace or free the original
        handler(bytes);
    });
}

// Posted once, as the receiver's last act.
void Receiver::reportError(const SerialError& error) {
    // As values: the exception object's text is shared by its copies, and a
    // copy freed on the other thread would race with this one.
    dispatcher_.post([target = target_, step = error.step(), port = std::string(error.portName()), kind = error.kind(),
                      device = std::string(error.device()), reason = std::string(error.reason()),
                      facts = error.facts()] {
        if (target->closed || !target->onError) return;
        const Port::ErrorHandler handler = target->onError;
        handler(SerialError(step, port, kind, device, reason, facts));
    });
}

}  // namespace tirn
