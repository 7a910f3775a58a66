#include "serial/serial_line.h"

namespace tirn {

SerialLine::SerialLine(const PortDirectory& directory, int comNumber, int baud)
    : SerialLine(directory.lookUp(comNumber), "COM" + std::to_string(unsigned(comNumber)), baud, &directory) {}

SerialLine::SerialLine(const std::string& devicePath, int baud, const PortDirectory* directory)
    : SerialLine(PortLookup{devicePath, {}}, devicePath, baud, directory) {}

// A failure on the way closes whatever was opened before the error leaves.
SerialLine::SerialLine(const PortLookup& lookup, std::string name, int baud, const PortDirectory* directory)
    : name_(std::move(name)), path_(lookup.device), found_(lookup.found) {
    // Opened, such a node takes every byte and answers none: the transfer would wait for ever.
    if (directory)
        if (auto node = directory->emptyNode(path_)) {
            SerialError::Facts facts;
            facts.emptyNode = std::move(*node);
            throw SerialError(SerialStep::OpeningDevice, name_, SerialError::Kind::NoHardware, path_, {}, std::move(facts))
                .withOrigin(found_);
        }
    check(platform::openDevice(path_, device_));
    check(platform::configure(*device_, baud));
    // A line opened by path alone is looked up in the system's own directory.
    latency_ = (directory ? *directory : PortDirectory()).adapterLatency(path_, platform::lowLatency(*device_));
    check(platform::makeWaiter(*device_, waiter_));
}

SerialLine::~SerialLine() = default;

void SerialLine::check(const platform::Status& status) const {
    if (!status.ok()) throw platform::errorOf(status, name_, path_).withOrigin(found_);
}

void SerialLine::write(std::span<const std::uint8_t> bytes) { check(platform::write(*device_, bytes)); }

std::size_t SerialLine::read(std::span<std::uint8_t> buffer, int limitMs) {
    platform::WaitEnd end{};
    check(platform::waitInput(*waiter_, limitMs, end));
    if (end != platform::WaitEnd::Input) return 0;
    std::size_t got = 0;
    check(platform::readWaiting(*waiter_, buffer, got));
    return got;
}

void SerialLine::discardInput() { check(platform::discardInput(*waiter_)); }

void SerialLine::stop() noexcept {
    platform::interruptWrites(*device_);
    wake();
}

void SerialLine::wake() noexcept { platform::wake(*waiter_); }

}  // namespace tirn
