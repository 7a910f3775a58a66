/*
 * Joins one open line to a receiver that reads it, keeping both behind a pointer. Either
 * constructor builds an Impl, which opens the line and then makes the receiver on it. Writes go
 * straight to the line, while handlers are stored in a target the receiver also holds.
 */
#include "serial/serial_port.h"

#include "serial/receiver.h"
#include "serial/serial_line.h"

namespace tirn {

struct SerialPort::Impl {
    // The dispatcher comes first so that the remaining arguments can pass as they are to the
    // matching SerialLine constructor; if that throws, no receiver is made.
    template <class... Opening>
    Impl(Dispatcher& dispatcher, Opening&&... opening)
        : line(std::forward<Opening>(opening)...),
          receiver(std::make_unique<Receiver>(line, dispatcher, target)) {}
    // The receiver ends before the line it waits on closes.
    ~Impl() { receiver.reset(); }

    SerialLine line;
    // Must stay declared before receiver: members are built in declaration order, and the
    // receiver's constructor is given this pointer.
    std::shared_ptr<DeliveryTarget> target = std::make_shared<DeliveryTarget>();
    std::unique_ptr<Receiver> receiver;
};

SerialPort::SerialPort(const PortDirectory& directory, int comNumber, int baud, Dispatcher& dispatcher)
    : impl_(std::make_unique<Impl>(dispatcher, directory, comNumber, baud)) {}

SerialPort::SerialPort(const std::string& devicePath, int baud, Dispatcher& dispatcher, const PortDirectory* directory)
    : impl_(std::make_unique<Impl>(dispatcher, devicePath, baud, directory)) {}

// Defined here because unique_ptr can delete Impl only where the type is complete.
SerialPort::~SerialPort() = default;

void SerialPort::write(std::span<const std::uint8_t> bytes) { impl_->line.write(bytes); }

void SerialPort::interruptWrites() noexcept { impl_->line.interruptWrites(); }

void SerialPort::onReceive(ReceiveHandler handler) { impl_->target->onReceive = std::move(handler); }

void SerialPort::onError(ErrorHandler handler) { impl_->target->onError = std::move(handler); }

std::optional<AdapterLatency> SerialPort::latency() const { return impl_->line.latency(); }

const std::string& SerialPort::name() const { return impl_->line.name(); }

}  // namespace tirn
