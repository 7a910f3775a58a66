#pragma once
// Hands calls from any thread to the Qt main thread's event loop: the tests'
// fake ports deliver through it, as the window's reading would.
#include <QObject>

#include "runtime/dispatcher.h"

namespace tirn::ui {

class QtDispatcher final : public Dispatcher {
public:
    // Create on the main thread; calls still queued when it goes are dropped.
    QtDispatcher() = default;
    void post(std::function<void()> call) override;

private:
    QObject context_;
};

}  // namespace tirn::ui
