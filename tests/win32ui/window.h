#pragma once
// The program's three windows under Wine, a controller at the far end of a
// fake port, driven through the real controls with the messages a user's
// actions send: the Win32 face's driver.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files.h"
#include "testkit/face_driver.h"
#include "ui/win32/AboutBox.h"
#include "ui/win32/HolderWindow.h"
#include "ui/win32/MainWindow.h"
#include "ui/win32/WindowDispatcher.h"

namespace tirn::win32ui::test {

using C = MainWindow::Control;
using tirn::test::ControllerPort;

// A window's text in UTF-8.
std::string textOf(HWND window);

struct Window : tirn::test::FaceDriver {
    explicit Window(std::string_view language = i18n::kOriginalLanguage);

    HWND get(C c) const { return mainWindow.control(c); }
    // A combo box's field.
    HWND field(C combo) const;

    // FaceDriver
    void click(C c) override;
    void clickArrow(bool up) override;
    void arrowKey(C c, bool up) override;
    void type(C combo, const std::string& text) override;
    void retype(C combo, const std::string& text) override;
    void focusFirst() override;
    void pressTab() override;
    void pickFile(std::optional<std::string> path) override;
    std::optional<bool> drop(const std::vector<std::string>& items) override;
    tirn::test::AboutBoxSeen showAbout() override;
    std::optional<tirn::test::ErrorBoxSeen> withRealErrorBox(const std::function<void()>& action) override;
    std::string text(C c) const override;
    std::string accessibleName(C c) const override;
    std::string hint(C c) const override;
    bool enabled(C c) const override { return IsWindowEnabled(get(c)) != FALSE; }
    design::Place place(C c) const override;
    std::vector<std::string> items(C combo) const override;
    C focused() const override;
    std::string panel(StatusPanel p) const override;
    std::pair<int, int> panelSpan(StatusPanel p) const override;
    int progress() const override;
    std::string windowTitle() const override { return textOf(mainWindow.hwnd()); }
    std::pair<int, int> clientSize() const override;
    design::Rgb statusPixel() const override;
    design::Rgb restingFace() const override;
    bool statusTimerRunning() const override { return holder.timerRunning(); }
    int statusTimerInterval() const override { return int(holder.timerInterval()); }
    void tickStatusTimer() override;
    void letEventsRun() override;
    bool waitUntil(const std::function<bool()>& done, int limitMs = 10000) override;
    std::string writeFile(const std::string& name, const std::vector<std::uint8_t>& content) override {
        return folder.write(name, content);
    }
    Dispatcher& dispatcher() override { return windowDispatcher; }
    View& view() override { return mainWindow; }
    MainWindowLogic& logic() override { return mainWindow.logic(); }

    WindowDispatcher windowDispatcher;
    TempDir folder;
    MainWindow mainWindow;
    AboutBox aboutBox;
    HolderWindow holder;
};

// What a screen reader calls a window, asked through its accessible object.
std::string accessibleNameOf(HWND window);
// What the tooltip shows for a control, asked of it as it asks the window for a hint made when shown.
std::string hintOf(const Window& w, HWND control);
// Handles the thread's messages as the program's loop does, for ms milliseconds.
void pump(int ms = 0);
// Handles messages until done() holds or a generous limit passes.
bool waitUntil(const std::function<bool()>& done, int limitMs = 10000);
// Runs check on the first window of this thread that is shown, enabled and
// owned by owner, from inside whatever modal loop shows it; check closes it.
void whenModal(HWND owner, std::function<void(HWND modal)> check);

}  // namespace tirn::win32ui::test
