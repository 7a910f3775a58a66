#pragma once
// The hidden window ("Form2", never shown) that takes the program's own
// messages: the dispatcher's posted calls and the status signal's timer.
#include <windows.h>

#include <functional>

namespace tirn::win32ui {

class WindowDispatcher;

class MessageWindow {
public:
    MessageWindow();
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    HWND hwnd() const { return hwnd_; }

    // Runs the dispatcher's calls from now until this window goes.
    void serve(WindowDispatcher& dispatcher);

    // The status signal's timer: (re)starts its interval, or stops it.
    void startTimer();
    void stopTimer();
    bool timerRunning() const { return timerRunning_; }
    UINT timerInterval() const { return timerInterval_; }
    std::function<void()> onTimer;

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    WindowDispatcher* dispatcher_ = nullptr;
    bool timerRunning_ = false;
    UINT timerInterval_ = 0;
};

}  // namespace tirn::win32ui
