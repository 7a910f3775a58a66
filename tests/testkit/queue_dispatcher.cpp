/*
 * Carries calls from the threads that post them to the one that drains the queue, in the order
 * they were posted.
 */
#include "testkit/queue_dispatcher.h"

namespace tirn::test {

void QueueDispatcher::post(std::function<void()> call) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(call));
    }
    cv_.notify_one();
}

int QueueDispatcher::runPending() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // The batch runs outside the lock, so a call may itself post; what it posts waits for the
        // next run.
        batch.swap(queue_);
        woken_ = false;
    }
    int ran = 0;
    for (auto& call : batch) {
        call();
        ++ran;
    }
    return ran;
}

int QueueDispatcher::waitAndRun(std::chrono::steady_clock::time_point deadline) {
    {
        std::unique_lock lock(mutex_);
        // woken_ stays set until runPending, so a wake() that comes before the wait is not lost.
        cv_.wait_until(lock, deadline, [this] { return !queue_.empty() || woken_; });
    }
    return runPending();
}

void QueueDispatcher::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    cv_.notify_one();
}

}  // namespace tirn::test
