#pragma once
// Hands calls from any thread to the GUI thread: each post queues the call and
// posts one private message to the hidden message window, whose handler runs the
// oldest queued call. A delivery from the port's reading thread thus runs between
// window messages, as a click does.
#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "serial/threaded_port.h"

namespace tirn::win32ui {

class WindowDispatcher final : public Dispatcher {
public:
    // The message the target window answers with runNext().
    static constexpr UINT kRunPosted = WM_APP + 1;

    void post(std::function<void()> call) override;

    // On the GUI thread. Calls posted before this wait for it; after detach,
    // queued calls are dropped and later ones wait for the next attach.
    void attach(HWND target);
    void detach();

    // Runs the oldest queued call, if any.
    void runNext();

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    HWND target_ = nullptr;
};

}  // namespace tirn::win32ui
