#pragma once
// The window's button on the taskbar, showing a transfer's progress. The
// shell's object behind it is made at the first use and released with this.
#include <windows.h>
#include <shobjidl.h>

#include "app/window/view.h"

namespace tirn::win32ui {

class TaskbarButton {
public:
    TaskbarButton() = default;
    ~TaskbarButton();
    TaskbarButton(const TaskbarButton&) = delete;
    TaskbarButton& operator=(const TaskbarButton&) = delete;

    // Where the shell has none, nothing shows and nothing fails.
    void showProgress(HWND window, TaskbarProgress state, double fraction);
    // What the shell answered last; S_OK before any call.
    HRESULT lastAnswer() const { return answer_; }

private:
    bool made();

    ITaskbarList3* taskbar_ = nullptr;
    HRESULT answer_ = S_OK;
};

}  // namespace tirn::win32ui
