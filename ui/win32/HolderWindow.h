#pragma once
// The hidden holder window ("Form2", never shown): it runs the dispatcher's
// posted calls, owns the status signal's timer and runs the file-open dialog.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "app/view.h"
#include "app/i18n.h"

namespace tirn::win32ui {

class WindowDispatcher;

class HolderWindow {
public:
    // The dialog's filters are named in the catalogue's language.
    explicit HolderWindow(const i18n::Catalogue& catalogue);
    ~HolderWindow();
    HolderWindow(const HolderWindow&) = delete;
    HolderWindow& operator=(const HolderWindow&) = delete;

    HWND hwnd() const { return hwnd_; }

    // Runs the dispatcher's calls from now until this window goes.
    void serve(WindowDispatcher& dispatcher);

    // The status signal's timer: (re)starts its interval, or stops it.
    void startTimer();
    void stopTimer();
    bool timerRunning() const { return timerRunning_; }
    UINT timerInterval() const { return timerInterval_; }
    std::function<void()> onTimer;

    // Runs the open dialog over owner: the chosen path in UTF-8, or nothing when cancelled.
    std::optional<std::string> chooseFile(HWND owner);
    // The filter the next dialog opens with, counted from 1.
    DWORD filterIndex() const { return filterIndex_; }
    // Where the next dialog starts: the folder of the file last chosen, and its filter.
    DialogStart dialogStart() const { return {folder_, int(filterIndex_) - 1}; }
    void setDialogStart(const DialogStart& start);

    // Replaces the dialog (tests); it may pick a filter with setDialogStart, as a user would in the dialog.
    using Chooser = std::function<std::optional<std::string>()>;
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

private:
    std::optional<std::string> runDialog(HWND owner);
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    WindowDispatcher* dispatcher_ = nullptr;
    bool timerRunning_ = false;
    UINT timerInterval_ = 0;
    std::wstring filters_;  // as the dialog takes them
    DWORD filterIndex_;     // counted from 1
    std::string folder_;    // UTF-8; empty: where the system starts the dialog
    Chooser chooser_;
};

}  // namespace tirn::win32ui
