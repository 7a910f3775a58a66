#pragma once
// The program's three windows under Wine, a controller at the far end of a
// fake port, and small helpers that drive the real controls with the messages
// a user's actions send.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testkit/controller_port.h"
#include "ui/win32/AboutBox.h"
#include "ui/win32/HolderWindow.h"
#include "ui/win32/MainWindow.h"
#include "ui/win32/WindowDispatcher.h"

namespace tirn::win32ui::test {

using C = MainWindow::Control;
using tirn::test::ControllerPort;

// A window's text in UTF-8.
std::string textOf(HWND window);

struct Window {
    Window();

    HWND get(C c) const { return mainWindow.control(c); }
    std::string text(C c) const { return textOf(get(c)); }
    bool enabled(C c) const { return IsWindowEnabled(get(c)) != FALSE; }
    std::string panel(int i) const;
    // Panels, buttons and the status signal, to see that an action changed none of them.
    std::vector<std::string> state() const;
    // The colour the status bar shows, read from its pixels right of the last panel.
    COLORREF statusColour() const;
    // The bar's own face.
    static COLORREF normalColour() { return GetSysColor(COLOR_BTNFACE); }
    // Presses a button as a click does; a disabled one takes no click.
    void click(C button);
    // Empties a combo box's field and types text into it, one key at a time.
    void retype(C combo, const std::wstring& text);
    void type(C combo, const std::wstring& text);
    // Loads a file through the open-file button with the dialog replaced.
    void load(const std::string& path);

    WindowDispatcher dispatcher;
    std::vector<std::string> errorBoxes;
    std::vector<std::pair<int, int>> opened;  // port number, baud
    ControllerPort* port = nullptr;           // the open one; owned by the logic
    // Replaces the controller port (tests of failing opens, the real port).
    std::function<std::unique_ptr<Port>(int comNumber, int baud)> openPort;
    // What the COM number's hint shows; no device unless a test says otherwise.
    std::function<PortInfo(int comNumber)> describePort;
    MainWindow mainWindow;
    AboutBox aboutBox;
    HolderWindow holder;
};

// What the tooltip shows for a control, asked of it as it asks the window for a hint made when shown.
std::string hintOf(const Window& w, HWND control);
// Handles the thread's messages as the program's loop does, for ms milliseconds.
void pump(int ms = 0);
// Handles messages until done() holds or a generous limit passes.
bool waitUntil(const std::function<bool()>& done, int limitMs = 10000);
// Runs check on the first window of this thread that is shown, enabled and
// owned by owner, from inside whatever modal loop shows it; check closes it.
void whenModal(HWND owner, std::function<void(HWND modal)> check);
// The focused control's name, an inner part (a combo box's field) standing for its control.
std::string focusedName(const Window& w);
const char* controlName(C c);

inline constexpr COLORREF kGreen = RGB(0, 128, 0);
inline constexpr COLORREF kRed = RGB(255, 0, 0);

}  // namespace tirn::win32ui::test
