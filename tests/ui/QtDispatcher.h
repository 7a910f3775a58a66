#pragma once
// Hands calls from any thread to the Qt main thread's event loop: the tests'
// fake ports deliver through it, as the window's reading would. The window
// reads its port when a socket notifier says it is readable, and so runs a
// call here: one call per readiness of a descriptor, which the window's
// letting events run (a nested processEvents) also takes, as it takes the
// port's. A posted event it would not take there.
#include <QObject>
#include <QSocketNotifier>
#include <deque>
#include <mutex>

#include "serial/threaded_port.h"

namespace tirn::ui {

class QtDispatcher final : public Dispatcher {
public:
    // Create on the main thread; calls still queued when it goes are dropped.
    QtDispatcher();
    ~QtDispatcher() override;
    QtDispatcher(const QtDispatcher&) = delete;
    QtDispatcher& operator=(const QtDispatcher&) = delete;

    void post(std::function<void()> call) override;

private:
    void runOne();

    int ready_ = -1;  // an eventfd counting the calls queued
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
    QSocketNotifier notifier_;
};

}  // namespace tirn::ui
