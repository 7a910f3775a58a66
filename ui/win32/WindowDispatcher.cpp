#include "ui/win32/WindowDispatcher.h"

#include <exception>
#include <string>

namespace tirn::win32ui {

void WindowDispatcher::post(std::function<void()> call) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(call));
    if (target_) PostMessageW(target_, kRunPosted, 0, 0);
}

void WindowDispatcher::attach(HWND target) {
    std::lock_guard lock(mutex_);
    target_ = target;
    for (std::size_t i = 0; i < queue_.size(); ++i) PostMessageW(target_, kRunPosted, 0, 0);
}

void WindowDispatcher::detach() {
    std::lock_guard lock(mutex_);
    target_ = nullptr;
    queue_.clear();
}

void WindowDispatcher::runNext() {
    std::function<void()> call;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        call = std::move(queue_.front());
        queue_.pop_front();
    }
    // An exception must not unwind through the system's message dispatch;
    // the window's rules catch the ones they expect.
    try {
        call();
    } catch (const std::exception& e) {
        // For a debugger, not the user; e.what() is no translated text either.
        OutputDebugStringA((std::string("tirn: posted call failed: ") + e.what() + "\n").c_str());  // i18n: keep
    }
}

}  // namespace tirn::win32ui
