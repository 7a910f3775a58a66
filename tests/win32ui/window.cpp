#include "window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "ui/win32/Layout.h"
#include "win32/text.h"

namespace tirn::win32ui::test {

std::string textOf(HWND window) { return win32::narrow(windowText(window)); }

Window::Window()
    : mainWindow(
          [this](int comNumber, int baud) -> std::unique_ptr<Port> {
              opened.emplace_back(comNumber, baud);
              if (openPort) return openPort(comNumber, baud);
              return std::make_unique<ControllerPort>(dispatcher, &port);
          },
          [this](int comNumber) {
              PortInfo nothing;
              nothing.comNumber = comNumber;
              return describePort ? describePort(comNumber) : nothing;
          }),
      aboutBox(mainWindow.hwnd()) {
    holder.serve(dispatcher);
    mainWindow.attach(aboutBox, holder);
    mainWindow.setErrorBox([this](const std::string& text) { errorBoxes.push_back(text); });
    ShowWindow(mainWindow.hwnd(), SW_SHOW);
    SetForegroundWindow(mainWindow.hwnd());
    UpdateWindow(mainWindow.hwnd());
    pump();
}

std::string Window::panel(int i) const {
    HWND bar = get(C::StatusBar);
    std::wstring text(std::size_t(LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, WPARAM(i), 0))) + 1, L'\0');
    text.resize(LOWORD(SendMessageW(bar, SB_GETTEXTW, WPARAM(i), LPARAM(text.data()))));
    return win32::narrow(text);
}

std::vector<std::string> Window::state() const {
    std::vector<std::string> s;
    for (int i = 0; i < 3; ++i) s.push_back(panel(i));
    for (C b : {C::PortButton, C::OpenFileButton, C::SendButton}) {
        s.push_back(text(b));
        s.push_back(enabled(b) ? "enabled" : "disabled");
    }
    s.push_back(std::to_string(statusColour()));
    s.push_back(holder.timerRunning() ? "timing" : "still");
    return s;
}

COLORREF Window::statusColour() const {
    HWND bar = get(C::StatusBar);
    RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT r;
    GetClientRect(bar, &r);
    HDC dc = GetDC(bar);
    const COLORREF c = GetPixel(dc, r.right - 10, r.bottom / 2);
    ReleaseDC(bar, dc);
    return c;
}

void Window::click(C button) {
    if (!enabled(button)) return;
    SendMessageW(get(button), BM_CLICK, 0, 0);
}

void Window::type(C combo, const std::wstring& text) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(get(combo), &info);
    SetFocus(info.hwndItem);
    for (wchar_t ch : text) SendMessageW(info.hwndItem, WM_CHAR, WPARAM(ch), 1);
    pump();
}

void Window::retype(C combo, const std::wstring& text) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(get(combo), &info);
    SendMessageW(info.hwndItem, EM_SETSEL, 0, -1);
    SendMessageW(info.hwndItem, WM_CHAR, VK_BACK, 1);
    type(combo, text);
}

void Window::load(const std::string& path) {
    holder.setChooser([path] { return std::optional(path); });
    click(C::OpenFileButton);
}

std::string hintOf(const Window& w, HWND control) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = GetParent(control);
    tool.uId = UINT_PTR(control);
    std::wstring text(1024, L'\0');
    tool.lpszText = text.data();
    SendMessageW(w.mainWindow.tooltip(), TTM_GETTEXTW, text.size(), LPARAM(&tool));
    return win32::narrow(text.c_str());
}

void pump(int ms) {
    const ULONGLONG end = GetTickCount64() + ULONGLONG(ms);
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (ms > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (GetTickCount64() < end);
}

bool waitUntil(const std::function<bool()>& done, int limitMs) {
    const ULONGLONG end = GetTickCount64() + ULONGLONG(limitMs);
    while (!done()) {
        if (GetTickCount64() > end) return false;
        pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

namespace {

struct ModalWatch {
    HWND owner = nullptr;
    std::function<void(HWND)> check;
    UINT_PTR timer = 0;
};
ModalWatch watch;

BOOL CALLBACK findModal(HWND hwnd, LPARAM found) {
    if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) && GetWindow(hwnd, GW_OWNER) == watch.owner) {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK pollModal(HWND, UINT, UINT_PTR, DWORD) {
    HWND modal = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &findModal, LPARAM(&modal));
    // Active too: until then the focus it sets is not yet its own.
    if (!modal || GetActiveWindow() != modal) return;
    KillTimer(nullptr, watch.timer);
    auto check = std::move(watch.check);
    watch = {};
    check(modal);
}

}  // namespace

void whenModal(HWND owner, std::function<void(HWND modal)> check) {
    watch.owner = owner;
    watch.check = std::move(check);
    watch.timer = SetTimer(nullptr, 0, 20, &pollModal);
}

const char* controlName(C c) { return design::control(c).name; }

std::string focusedName(const Window& w) {
    for (HWND f = GetFocus(); f; f = GetParent(f))
        for (std::size_t i = 0; i < std::size_t(C::Count); ++i)
            if (w.get(C(i)) == f) return controlName(C(i));
    return "(none)";
}

}  // namespace tirn::win32ui::test
