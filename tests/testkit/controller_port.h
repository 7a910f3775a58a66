#pragma once
// A controller at the far end of a fake port, for the windows' tests: it
// answers as the controller does, ENQ to the sync burst, ACK then ENQ to each
// frame. Each reply is one delivery posted through the dispatcher as soon as
// it is due, as a reader that goes on reading posts them: the ENQ behind an
// ACK may arrive while the window's events run after that ACK.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "serial/port.h"
#include "serial/threaded_port.h"

namespace tirn::test {

class ControllerPort : public Port {
public:
    // *owner points at the port while it lives.
    ControllerPort(Dispatcher& dispatcher, ControllerPort** owner);
    ~ControllerPort() override;

    void write(std::span<const std::uint8_t> bytes) override;
    void onReceive(ReceiveHandler h) override { onReceive_ = std::move(h); }
    void onError(ErrorHandler h) override { onError_ = std::move(h); }
    std::optional<AdapterLatency> latency() const override { return adapter; }

    void reply(std::uint8_t byte);
    // The receiver ends with a failure; the handler may close the port.
    void receiverFailed(SerialStep step) {
        const ErrorHandler handler = onError_;
        handler(SerialError(step, "COM1"));
    }

    std::optional<AdapterLatency> adapter;  // what opening found
    int framesToAnswer = 1 << 30;  // after these the controller falls silent
    // Posted after the ACK to the frame-th frame (from 1), before the ENQ: it
    // runs while the window's events run after that ACK.
    std::function<void(int frame)> afterAck;
    int frames = 0;
    int writes = 0;
    std::vector<std::uint8_t> image;  // the data frames' payloads, in order

private:
    Dispatcher& dispatcher_;
    ControllerPort** owner_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    ReceiveHandler onReceive_;
    ErrorHandler onError_;
};

}  // namespace tirn::test
