#include "serial/serial_port.h"

#include <mutex>

#include "serial/receiver.h"
#include "serial/serial_line.h"

namespace tirn {

struct SerialPort::Impl {
    template <class... Opening>
    Impl(Dispatcher& dispatcher, Opening&&... opening)
        : line(std::forward<Opening>(opening)...),
          receiver(std::make_unique<Receiver>(line, dispatcher, handover)) {}
    // The receiver ends before the line it waits on closes.
    ~Impl() { receiver.reset(); }

    SerialLine line;
    std::shared_ptr<Handover> handover = std::make_shared<Handover>();
    std::mutex writing;  // keeps concurrent writes whole
    std::unique_ptr<Receiver> receiver;
};

SerialPort::SerialPort(const PortDirectory& directory, int comNumber, int baud, Dispatcher& dispatcher)
    : impl_(std::make_unique<Impl>(dispatcher, directory, comNumber, baud)) {}

SerialPort::SerialPort(const std::string& devicePath, int baud, Dispatcher& dispatcher, const PortDirectory* directory)
    : impl_(std::make_unique<Impl>(dispatcher, devicePath, baud, directory)) {}

SerialPort::~SerialPort() = default;

void SerialPort::write(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(impl_->writing);
    impl_->line.write(bytes);
}

void SerialPort::interruptWrites() noexcept { impl_->line.interruptWrites(); }

void SerialPort::onReceive(ReceiveHandler handler) {
    std::lock_guard lock(impl_->handover->mutex);
    impl_->handover->onReceive = std::move(handler);
}

void SerialPort::onError(ErrorHandler handler) {
    std::lock_guard lock(impl_->handover->mutex);
    impl_->handover->onError = std::move(handler);
}

const std::string& SerialPort::name() const { return impl_->line.name(); }

}  // namespace tirn
