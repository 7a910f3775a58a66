/*
 * Registers a window class once, creates one window of it and routes two messages from its
 * procedure: the dispatcher's private message runs one queued call, and the timer's message calls
 * onTimer. The procedure finds its object through the pointer the constructor stores in
 * GWLP_USERDATA. Both kinds of callback run on the thread that made the window, as its messages
 * are delivered there.
 */
#include "ui/win32/MessageWindow.h"

#include "app/window/view.h"
#include "app/window/window_design.h"
#include "ui/win32/WindowDispatcher.h"
#include "win32/text.h"

namespace tirn::win32ui {

namespace {

constexpr wchar_t kClassName[] = L"TIRN.Messages";
constexpr UINT_PTR kStatusTimerId = 1;

}  // namespace

MessageWindow::MessageWindow() {
    static const ATOM registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &MessageWindow::windowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc);
    }();
    (void)registered;
    // A top-level window that is never shown: a message-only window would not
    // be a window of the program in its own right.
    hwnd_ = CreateWindowExW(0, kClassName, win32::widen(design::kMessageWindowTitle).c_str(), WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    // Messages sent while CreateWindowExW runs arrive before this pointer is stored: windowProc
    // then finds null and leaves them to DefWindowProcW.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MessageWindow::~MessageWindow() {
    // Detaching comes first, so that no later post aims at a destroyed window. The dispatcher must
    // therefore outlive this object.
    if (dispatcher_) dispatcher_->detach();
    DestroyWindow(hwnd_);
}

void MessageWindow::serve(WindowDispatcher& dispatcher) {
    dispatcher_ = &dispatcher;
    dispatcher.attach(hwnd_);
}

LRESULT CALLBACK MessageWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && message == WindowDispatcher::kRunPosted) {
        // One message runs one call, since the dispatcher posts a message for each call it queues.
        if (self->dispatcher_) self->dispatcher_->runNext();
        return 0;
    }
    if (self && message == WM_TIMER && wParam == kStatusTimerId) {
        if (self->onTimer) self->onTimer();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void MessageWindow::startTimer() {
    // The same id replaces the running timer, so the interval starts again.
    timerInterval_ = kStatusSignalMs;
    SetTimer(hwnd_, kStatusTimerId, timerInterval_, nullptr);
    timerRunning_ = true;
}

void MessageWindow::stopTimer() {
    KillTimer(hwnd_, kStatusTimerId);
    timerRunning_ = false;
}

}  // namespace tirn::win32ui
