#pragma once
// A plain queue standing in for a face's loop: the test's thread drains it
// with runPending or waitAndRun.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "serial/threaded_port.h"

namespace tirn::test {

class QueueDispatcher final : public Dispatcher {
public:
    void post(std::function<void()> call) override;

    // Runs the calls queued so far; returns how many ran.
    int runPending();

    // Sleeps until a call is queued or the deadline passes, then runs what is queued.
    int waitAndRun(std::chrono::steady_clock::time_point deadline);

    // Wakes a waitAndRun without queuing anything (signal handlers may not call this).
    void wake();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    bool woken_ = false;
};

}  // namespace tirn::test
