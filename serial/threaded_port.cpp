#include "serial/threaded_port.h"

#include <array>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "serial/serial_line.h"

namespace tirn {

namespace {

// Where the deliveries go: touched on the main thread only, by the port and by
// the calls its thread has posted. Posted calls hold it, never the port, so
// they can outlive the port and find it closed.
struct Handlers {
    bool closed = false;  // the port has gone: drop what is still posted
    Port::ReceiveHandler onReceive;
    Port::ErrorHandler onError;
};

}  // namespace

// The line, and the thread that sleeps until bytes arrive on it, reads them,
// posts them and goes on. The thread only reads: what the main thread does
// with the bytes, writes included, stays there.
struct ThreadedPort::Reading {
    static constexpr std::size_t kReadSize = 256;

    template <class... Opening>
    Reading(Dispatcher& dispatcher, Opening&&... opening)
        : line(std::forward<Opening>(opening)...), dispatcher(dispatcher) {
        thread = std::thread(&Reading::run, this);
    }
    ~Reading();

    void run();
    void post(std::size_t count);
    void reportError(const SerialError& error);

    SerialLine line;
    Dispatcher& dispatcher;
    const std::shared_ptr<Handlers> handlers = std::make_shared<Handlers>();
    std::array<std::uint8_t, kReadSize> buffer{};
    std::atomic<bool> stopping{false};
    std::thread thread;  // last: starts with everything above in place
};

// The thread is waited for here, before the line closes, so it never sees a
// closed device or a freed port. The wait cannot hang: the thread's only
// sleep, on the line, also ends on the wake, which stays raised. One told to
// stop before its first pass ends at the top of its loop; one that has ended
// after an error is simply joined. What it posted and has not yet run finds
// the handlers closed and does nothing.
ThreadedPort::Reading::~Reading() {
    handlers->closed = true;
    stopping = true;
    line.wake();
    thread.join();
}

void ThreadedPort::Reading::run() {
    try {
        // More than kReadSize waiting: the rest stays in the driver for the
        // next passes, in order. Nothing read: woken, perhaps to stop.
        while (!stopping)
            if (const std::size_t got = line.read(buffer); got > 0) post(got);
    } catch (const SerialError& e) {
        // The line has failed: the transfer would wait for ever, so say why.
        reportError(e);
    }
}

// The posted call carries its own copy of the bytes. On the main thread the
// handler may destroy the port (a window's event loop run inside it can run
// "close"); afterwards nothing of the thread or the port is touched.
void ThreadedPort::Reading::post(std::size_t count) {
    dispatcher.post([handlers = handlers, bytes = std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + count)] {
        if (handlers->closed || !handlers->onReceive) return;
        const Port::ReceiveHandler handler = handlers->onReceive;  // the handler may replace or free the original
        handler(bytes);
    });
}

// Posted once, as the thread's last act.
void ThreadedPort::Reading::reportError(const SerialError& error) {
    // As values: the exception object's text is shared by its copies, and a
    // copy freed on the other thread would race with this one.
    dispatcher.post([handlers = handlers, step = error.step(), port = std::string(error.portName()),
                     kind = error.kind(), device = std::string(error.device()), reason = std::string(error.reason()),
                     facts = error.facts()] {
        if (handlers->closed || !handlers->onError) return;
        const Port::ErrorHandler handler = handlers->onError;
        handler(SerialError(step, port, kind, device, reason, facts));
    });
}

ThreadedPort::ThreadedPort(const PortDirectory& directory, int comNumber, int baud, Dispatcher& dispatcher)
    : reading_(std::make_unique<Reading>(dispatcher, directory, comNumber, baud)) {}

ThreadedPort::ThreadedPort(const std::string& devicePath, int baud, Dispatcher& dispatcher,
                           const PortDirectory* directory)
    : reading_(std::make_unique<Reading>(dispatcher, devicePath, baud, directory)) {}

ThreadedPort::~ThreadedPort() = default;

void ThreadedPort::write(std::span<const std::uint8_t> bytes) { reading_->line.write(bytes); }

void ThreadedPort::onReceive(ReceiveHandler handler) { reading_->handlers->onReceive = std::move(handler); }

void ThreadedPort::onError(ErrorHandler handler) { reading_->handlers->onError = std::move(handler); }

std::optional<AdapterLatency> ThreadedPort::latency() const { return reading_->line.latency(); }

const std::string& ThreadedPort::name() const { return reading_->line.name(); }

}  // namespace tirn
