#pragma once
// One open COM device read by a thread of its own, which posts each read to
// the main thread and goes on reading. For a face whose event loop cannot
// watch the line itself. Used from the main thread.
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "serial/port.h"
#include "serial/port_directory.h"
#include "serial/serial_error.h"

namespace tirn {

// Hands calls from other threads to the main thread; each face brings its own.
class Dispatcher {
public:
    virtual ~Dispatcher() = default;
    // Thread-safe. The call runs later on the main thread, in posting order.
    virtual void post(std::function<void()> call) = 0;
};

class ThreadedPort final : public Port {
public:
    // Opens COM comNumber, as directory finds it now, at baud; "COMn" names it
    // in messages. Deliveries and the reading thread's failure reach the main
    // thread through dispatcher. Throws SerialError.
    ThreadedPort(const PortDirectory& directory, int comNumber, int baud, Dispatcher& dispatcher);
    // Opens a device by path; the path is the port's name in messages. With a
    // directory, a device it knows to be empty is refused unopened.
    ThreadedPort(const std::string& devicePath, int baud, Dispatcher& dispatcher,
                 const PortDirectory* directory = nullptr);
    // Stops the reading thread and waits for it; safe in the middle of a delivery.
    ~ThreadedPort() override;
    ThreadedPort(const ThreadedPort&) = delete;
    ThreadedPort& operator=(const ThreadedPort&) = delete;

    // Throws SerialError, also when the line takes nothing for a while (its
    // output stopped): a write never holds the program for long. Only the
    // main thread writes.
    void write(std::span<const std::uint8_t> bytes) override;
    void onReceive(ReceiveHandler handler) override;
    void onError(ErrorHandler handler) override;
    std::optional<AdapterLatency> latency() const override;

    const std::string& name() const;

private:
    struct Reading;
    std::unique_ptr<Reading> reading_;
};

}  // namespace tirn
