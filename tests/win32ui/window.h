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
#include "ui/win32/MessageWindow.h"
#include "ui/win32/MainWindow.h"
#include "ui/win32/RegistrySettings.h"
#include "ui/win32/WindowDispatcher.h"

namespace tirn::win32ui::test {

using C = MainWindow::Control;
using tirn::test::ControllerPort;

// A window's text in UTF-8.
std::string textOf(HWND window);

// A registry key of its own under HKEY_CURRENT_USER, removed with everything in it when the object goes.
struct SettingsKey {
    SettingsKey();
    ~SettingsKey();
    SettingsKey(const SettingsKey&) = delete;
    SettingsKey& operator=(const SettingsKey&) = delete;
    std::string name;  // UTF-8, under HKEY_CURRENT_USER
    std::string windowKey;  // the one the window keeps its settings under: name, or one below it
};

// Every value and subkey of key under HKEY_CURRENT_USER, with its kind and bytes; "(none)" when there is no key.
std::string keyContents(const std::string& key);

struct Window : tirn::test::FaceDriver {
    // The window's settings live under settingsKey; a new key when none is given.
    explicit Window(std::shared_ptr<SettingsKey> settingsKey = nullptr,
                    std::string_view language = i18n::kOriginalLanguage);
    ~Window() override;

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
    void pickFileUnder(int filter, const std::string& path) override;
    void closeWindow() override;
    void workElsewhere() override;
    std::string text(C c) const override;
    std::string accessibleName(C c) const override;
    std::string hint(C c) const override;
    bool enabled(C c) const override { return IsWindowEnabled(get(c)) != FALSE; }
    design::Place place(C c) const override;
    std::vector<std::string> items(C combo) const override;
    C focused() const override;
    std::string panel(StatusPanel p) const override;
    std::string panelHint(StatusPanel p) const override;
    std::string panelDescription(StatusPanel p) const override;
    std::string description(C c) const override;
    std::pair<int, int> panelSpan(StatusPanel p) const override;
    int progress() const override;
    std::string windowTitle() const override { return textOf(mainWindow.hwnd()); }
    std::pair<int, int> clientSize() const override;
    design::Rgb statusPixel() const override;
    design::Rgb restingFace() const override;
    bool statusTimerRunning() const override { return messages.timerRunning(); }
    int statusTimerInterval() const override { return int(messages.timerInterval()); }
    void tickStatusTimer() override;
    void letEventsRun() override;
    bool waitUntil(const std::function<bool()>& done, int limitMs = 10000) override;
    std::string writeFile(const std::string& name, const std::vector<std::uint8_t>& content) override {
        return folder.write(name, content);
    }
    Dispatcher& dispatcher() override { return windowDispatcher; }
    View& view() override { return mainWindow; }
    MainWindowLogic& logic() override { return mainWindow.logic(); }
    std::string settingsPlace() const override { return settings.place(); }
    std::string settingsContents() const override;

    std::shared_ptr<SettingsKey> settingsKey;
    RegistrySettings settings;  // outlives the window, which keeps its settings there
    WindowDispatcher windowDispatcher;
    TempDir folder;
    MainWindow mainWindow;
    AboutBox aboutBox;
    MessageWindow messages;
    HWND elsewhere = nullptr;  // the window of "another program"
};

// What a screen reader calls a window, asked through its accessible object.
std::string accessibleNameOf(HWND window);
// What it reads for a window's child (counted from 1) beside its text.
std::string accessibleDescriptionOf(HWND window, long child);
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
