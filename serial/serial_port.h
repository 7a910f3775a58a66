#pragma once
// One open COM device: opening and line set-up, writing, and a Receiver that
// posts what it reads to the main thread and goes on reading. For a face
// whose event loop cannot watch the line itself. Used from the main thread.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "runtime/dispatcher.h"
#include "serial/port.h"
#include "serial/port_directory.h"
#include "serial/serial_error.h"

namespace tirn {

class SerialPort final : public Port {
public:
    // Opens COM comNumber, as directory finds it now, at baud; "COMn" names it
    // in messages. Deliveries and the receiver's failure reach the main thread
    // through dispatcher. Throws SerialError.
    SerialPort(const PortDirectory& directory, int comNumber, int baud, Dispatcher& dispatcher);
    // Opens a device by path; the path is the port's name in messages. With a
    // directory, a device it knows to be empty is refused unopened.
    SerialPort(const std::string& devicePath, int baud, Dispatcher& dispatcher, const PortDirectory* directory = nullptr);
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Throws SerialError, also when the line takes nothing for a while (its
    // output stopped): a write never holds the program for long. Only the
    // main thread writes.
    void write(std::span<const std::uint8_t> bytes) override;
    // Async-signal-safe: a write waiting for room, and every later one, returns
    // at once without sending the rest. For a program that is stopping.
    void interruptWrites() noexcept;
    void onReceive(ReceiveHandler handler) override;
    void onError(ErrorHandler handler) override;
    std::optional<AdapterLatency> latency() const override;

    const std::string& name() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tirn
