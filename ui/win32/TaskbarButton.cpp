/*
 * Shows a state and a fraction on a window's taskbar button through the shell's ITaskbarList3.
 * showProgress goes through made(), which creates the object or reuses it, and answer_ keeps the
 * latest result.
 */
#include "ui/win32/TaskbarButton.h"

#include <algorithm>

namespace tirn::win32ui {

TaskbarButton::~TaskbarButton() {
    if (taskbar_) taskbar_->Release();
}

bool TaskbarButton::made() {
    if (taskbar_) return true;
    answer_ = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&taskbar_));
    if (FAILED(answer_)) return false;
    if (FAILED(answer_ = taskbar_->HrInit())) {
        // Clearing the pointer lets the next call try again and keeps the destructor from
        // releasing twice.
        taskbar_->Release();
        taskbar_ = nullptr;
        return false;
    }
    return true;
}

void TaskbarButton::showProgress(HWND window, TaskbarProgress state, double fraction) {
    if (!made()) return;
    // A fraction of 0.25 is sent as 250 of 1000.
    constexpr ULONGLONG kSteps = 1000;
    const TBPFLAG flag = state == TaskbarProgress::Running  ? TBPF_NORMAL
                         : state == TaskbarProgress::Failed ? TBPF_ERROR
                                                            : TBPF_NOPROGRESS;
    answer_ = taskbar_->SetProgressState(window, flag);
    if (SUCCEEDED(answer_) && state != TaskbarProgress::None)
        answer_ = taskbar_->SetProgressValue(window, ULONGLONG(std::clamp(fraction, 0.0, 1.0) * kSteps), kSteps);
}

}  // namespace tirn::win32ui
