#include "serial/serial_port.h"

#include <mutex>

#include "serial/platform.h"
#include "serial/receiver.h"
#include "serial/steps.h"

namespace tirn {

struct SerialPort::Impl {
    Impl(const std::string& devicePath, std::string portName, int baud, Dispatcher& dispatcher,
         const PortDirectory* directory);
    ~Impl();

    const std::string name;
    const std::string path;
    platform::DeviceHandle device;
    std::shared_ptr<Handover> handover = std::make_shared<Handover>();
    std::mutex writing;  // keeps concurrent writes whole
    std::unique_ptr<Receiver> receiver;

    void check(const platform::Status& s) const;
};

void SerialPort::Impl::check(const platform::Status& s) const {
    if (!s.ok()) throw platform::errorOf(s, name, path);
}

// A failure on the way closes whatever was opened before the error leaves.
SerialPort::Impl::Impl(const std::string& devicePath, std::string portName, int baud, Dispatcher& dispatcher,
                       const PortDirectory* directory)
    : name(std::move(portName)), path(devicePath) {
    // Opened, such a node takes every byte and answers none: the transfer would wait for ever.
    if (directory)
        if (auto why = directory->refusal(path))
            throw SerialError(stepMessage(SerialStep::OpeningDevice, name), SerialError::Kind::NoHardware, path, *why);
    check(platform::openDevice(path, device));
    check(platform::configure(*device, baud));
    receiver = std::make_unique<Receiver>(*device, name, path, dispatcher, handover);
}

// The receiver ends before the device it waits on closes.
SerialPort::Impl::~Impl() { receiver.reset(); }

SerialPort::SerialPort(const PortDirectory& directory, int comNumber, int baud, Dispatcher& dispatcher)
    : impl_(std::make_unique<Impl>(directory.devicePath(comNumber), "COM" + std::to_string(unsigned(comNumber)), baud,
                                   dispatcher, &directory)) {}

SerialPort::SerialPort(const std::string& devicePath, int baud, Dispatcher& dispatcher, const PortDirectory* directory)
    : impl_(std::make_unique<Impl>(devicePath, devicePath, baud, dispatcher, directory)) {}

SerialPort::~SerialPort() = default;

void SerialPort::write(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(impl_->writing);
    impl_->check(platform::write(*impl_->device, bytes));
}

void SerialPort::interruptWrites() noexcept { platform::interruptWrites(*impl_->device); }

void SerialPort::onReceive(ReceiveHandler handler) {
    std::lock_guard lock(impl_->handover->mutex);
    impl_->handover->onReceive = std::move(handler);
}

void SerialPort::onError(ErrorHandler handler) {
    std::lock_guard lock(impl_->handover->mutex);
    impl_->handover->onError = std::move(handler);
}

const std::string& SerialPort::name() const { return impl_->name; }

}  // namespace tirn
