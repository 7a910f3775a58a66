#include "ui/win32/HolderWindow.h"

#include <commdlg.h>

#include <vector>

#include "app/view.h"
#include "app/window_design.h"
#include "win32/text.h"
#include "ui/win32/WindowDispatcher.h"

namespace tirn::win32ui {

namespace {

constexpr wchar_t kClassName[] = L"TIRN.Holder";
constexpr UINT_PTR kStatusTimerId = 1;

// Label and pattern pairs, each ended by a NUL, the list by a second one.
std::wstring filterList(const i18n::Catalogue& catalogue) {
    std::wstring list;
    for (const auto& [label, patterns] : design::fileFilters()) {
        list += win32::widen(catalogue.text(label)) + L'\0';
        for (std::size_t i = 0; i < patterns.size(); ++i) list += (i ? L";" : L"") + win32::widen(patterns[i]);
        list += L'\0';
    }
    return list;
}

}  // namespace

HolderWindow::HolderWindow(const i18n::Catalogue& catalogue)
    : filters_(filterList(catalogue)), filterIndex_(DWORD(design::kFirstFilter + 1)) {
    static const ATOM registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &HolderWindow::windowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc);
    }();
    (void)registered;
    // A top-level window that is never shown: a message-only window would not
    // be a window of the program in its own right.
    hwnd_ = CreateWindowExW(0, kClassName, win32::widen(design::kHolderTitle).c_str(), WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

HolderWindow::~HolderWindow() {
    if (dispatcher_) dispatcher_->detach();
    DestroyWindow(hwnd_);
}

void HolderWindow::serve(WindowDispatcher& dispatcher) {
    dispatcher_ = &dispatcher;
    dispatcher.attach(hwnd_);
}

LRESULT CALLBACK HolderWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<HolderWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && message == WindowDispatcher::kRunPosted) {
        if (self->dispatcher_) self->dispatcher_->runNext();
        return 0;
    }
    if (self && message == WM_TIMER && wParam == kStatusTimerId) {
        if (self->onTimer) self->onTimer();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void HolderWindow::startTimer() {
    // The same id replaces the running timer, so the interval starts again.
    timerInterval_ = kStatusSignalMs;
    SetTimer(hwnd_, kStatusTimerId, timerInterval_, nullptr);
    timerRunning_ = true;
}

void HolderWindow::stopTimer() {
    KillTimer(hwnd_, kStatusTimerId);
    timerRunning_ = false;
}

void HolderWindow::setDialogStart(const DialogStart& start) {
    folder_ = start.folder;
    if (start.filter >= 0 && start.filter < int(design::fileFilters().size())) filterIndex_ = DWORD(start.filter + 1);
}

std::optional<std::string> HolderWindow::chooseFile(HWND owner) {
    std::optional<std::string> path = chooser_ ? chooser_() : runDialog(owner);
    if (const std::size_t slash = path ? path->find_last_of("\\/") : std::string::npos; slash != std::string::npos)
        folder_ = path->substr(0, slash);
    return path;
}

std::optional<std::string> HolderWindow::runDialog(HWND owner) {
    // Long paths fit; the name starts empty at every use.
    std::vector<wchar_t> name(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filters_.c_str();
    dialog.nFilterIndex = filterIndex_;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = DWORD(name.size());
    // A folder that has gone leaves the system to choose.
    const std::wstring folder = win32::widen(folder_);
    if (!folder.empty()) dialog.lpstrInitialDir = folder.c_str();
    // No check that the file exists: loading says so. The current folder stays
    // as it was, so that no folder is held open by the program.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog)) return std::nullopt;
    filterIndex_ = dialog.nFilterIndex;
    return win32::narrow(name.data());
}

}  // namespace tirn::win32ui
