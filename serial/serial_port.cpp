#include "serial/serial_port.h"

#include <mutex>

#include "serial/platform.h"
#include "serial/receiver.h"
#include "serial/steps.h"

namespace tirn {

std::string comDevicePath(int portNo) { return platform::comDevicePath(portNo); }

std::string explainSerialError(const SerialError& error, const std::string& devicePath, bool byComNumber) {
    return platform::explain(error.reason(), devicePath, byComNumber);
}

namespace {

void check(const platform::Status& s, const std::string& portName) {
    if (!s.ok()) throw SerialError(stepMessage(s.step, portName), s.reason);
}

}  // namespace

struct SerialPort::Impl {
    Impl(const std::string& devicePath, std::string portName, int baud, Dispatcher& dispatcher);
    ~Impl();

    const std::string name;
    platform::DeviceHandle device;
    std::shared_ptr<PortLink> link = std::make_shared<PortLink>();
    std::mutex writing;  // keeps concurrent writes whole
    std::unique_ptr<Receiver> receiver;
};

// A failure on the way closes whatever was opened before the error leaves.
SerialPort::Impl::Impl(const std::string& devicePath, std::string portName, int baud, Dispatcher& dispatcher)
    : name(std::move(portName)) {
    check(platform::openDevice(devicePath, device), name);
    check(platform::configure(*device, baud), name);
    receiver = std::make_unique<Receiver>(*device, name, dispatcher, link);
}

// The receiver ends before the device it waits on closes.
SerialPort::Impl::~Impl() { receiver.reset(); }

SerialPort::SerialPort(int portNo, int baud, Dispatcher& dispatcher)
    : impl_(std::make_unique<Impl>(comDevicePath(portNo), "COM" + std::to_string(unsigned(portNo)), baud, dispatcher)) {}

SerialPort::SerialPort(const std::string& devicePath, int baud, Dispatcher& dispatcher)
    : impl_(std::make_unique<Impl>(devicePath, devicePath, baud, dispatcher)) {}

SerialPort::~SerialPort() = default;

void SerialPort::write(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(impl_->writing);
    check(platform::write(*impl_->device, bytes), impl_->name);
}

void SerialPort::interruptWrites() noexcept { platform::interruptWrites(*impl_->device); }

void SerialPort::onReceive(ReceiveHandler handler) {
    std::lock_guard lock(impl_->link->mutex);
    impl_->link->onReceive = std::move(handler);
}

void SerialPort::onError(ErrorHandler handler) {
    std::lock_guard lock(impl_->link->mutex);
    impl_->link->onError = std::move(handler);
}

const std::string& SerialPort::name() const { return impl_->name; }

}  // namespace tirn
