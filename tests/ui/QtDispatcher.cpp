/*
 * Carries callables from any thread to the one whose event loop serves the notifier. post() queues
 * the call first and only then adds one to the eventfd, so whoever takes a count finds a call
 * waiting. The notifier sees the descriptor readable and runOne() trades one count for one call,
 * in the order queued.
 */
#include "QtDispatcher.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QtGlobal>
#include <cstdint>
#include <exception>

namespace tirn::ui {

namespace {

int countingDescriptor() {
    // Each read takes one from the count: one call per readiness.
    const int fd = ::eventfd(0, EFD_SEMAPHORE | EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) qFatal("tirn: no eventfd for the dispatcher");
    return fd;
}

}  // namespace

QtDispatcher::QtDispatcher() : ready_(countingDescriptor()), notifier_(ready_, QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] { runOne(); });
}

QtDispatcher::~QtDispatcher() {
    // Switched off before the close, so the notifier never watches a descriptor number that is
    // closed or given out again.
    notifier_.setEnabled(false);
    ::close(ready_);
}

void QtDispatcher::post(std::function<void()> call) {
    {
        const std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    const std::uint64_t one = 1;
    if (::write(ready_, &one, sizeof one) != sizeof one) qFatal("tirn: the dispatcher's eventfd refused a call");
}

void QtDispatcher::runOne() {
    std::uint64_t one = 0;
    if (::read(ready_, &one, sizeof one) != sizeof one) return;
    std::function<void()> call;
    {
        // The lock ends with this block, before the call runs, so a call may itself post().
        const std::lock_guard lock(mutex_);
        if (calls_.empty()) return;
        call = std::move(calls_.front());
        calls_.pop_front();
    }
    // An exception must not unwind through Qt's event loop.
    try {
        call();
    } catch (const std::exception& e) {
        qWarning("tirn: posted call failed: %s", e.what());
    }
}

}  // namespace tirn::ui
