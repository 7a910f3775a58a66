/*
 * Judges each write by its length alone, 3 bytes as the sync burst and 36 as a frame, and posts
 * the replies through the dispatcher. Posted calls share alive_, so they do nothing once the port
 * is gone.
 */
#include "testkit/controller_port.h"

namespace tirn::test {

ControllerPort::ControllerPort(Dispatcher& dispatcher, ControllerPort** owner) : dispatcher_(dispatcher), owner_(owner) {
    *owner_ = this;
}

ControllerPort::~ControllerPort() {
    *alive_ = false;
    // A newer port may already have taken the owner's slot, which must then stay.
    if (*owner_ == this) *owner_ = nullptr;
}

void ControllerPort::write(std::span<const std::uint8_t> data) {
    ++writes;
    if (data.size() == 3) {
        reply(0x05);
    } else if (data.size() == 36) {
        // A frame past the limit is counted, but neither stored nor answered.
        if (++frames > framesToAnswer) return;
        if (data[1] != 0) image.insert(image.end(), data.begin() + 3, data.begin() + 35);
        reply(0x06);
        if (afterAck)
            dispatcher_.post([this, frame = frames, alive = alive_] {
                if (!*alive || !afterAck) return;
                const auto hook = afterAck;  // it may close the port
                hook(frame);
            });
        reply(0x05);
    }
}

void ControllerPort::reply(std::uint8_t byte) {
    // The handler may close the port: the call holds only what outlives it.
    dispatcher_.post([this, byte, alive = alive_] {
        if (!*alive || !onReceive_) return;
        const ReceiveHandler handler = onReceive_;
        handler(std::span(&byte, 1));
    });
}

}  // namespace tirn::test
