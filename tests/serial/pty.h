#pragma once
// Pseudo-terminal pairs standing in for a serial line: the port opens the
// terminal side by path, the test holds the controller side (the master).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testkit/queue_dispatcher.h"

namespace tirn::test {

using namespace std::chrono_literals;

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& terminalPath() const { return path_; }
    int master() const { return master_; }

    void send(const std::vector<std::uint8_t>& bytes);
    // Up to n bytes, or fewer once the limit passes.
    std::vector<std::uint8_t> receive(std::size_t n, std::chrono::milliseconds limit = 5s);
    // Hangs up the line, as pulling out a USB adapter does.
    void closeMaster();

private:
    int master_ = -1;
    std::string path_;
};

// The terminal side's baud rate as the kernel holds it (read through the master).
unsigned lineSpeed(int master);

// A QueueDispatcher that counts what was posted to it.
class CountingDispatcher final : public Dispatcher {
public:
    void post(std::function<void()> call) override {
        queue.post(std::move(call));
        ++posted;  // after: a test that saw the count may run the call
    }
    int runPending() { return queue.runPending(); }
    // Runs queued calls until done() holds; false if the limit passed first.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s);
    // Waits, without running anything, until n calls have been posted in all.
    bool waitPosted(int n, std::chrono::milliseconds limit = 5s);

    std::atomic<int> posted{0};
    QueueDispatcher queue;
};

// Aborts the test program if a test hangs (a deadlock in a destructor cannot be
// failed any other way).
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit = 15s);
    ~Watchdog();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace tirn::test
