#pragma once
// The program's three Qt windows on the offscreen platform, a controller at the
// far end of a fake port, driven through the real widgets: the Qt face's driver.
#include <QColor>
#include <QString>
#include <QTest>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "testkit/face_driver.h"
#include "testkit/tempfile.h"
#include "ui/qt/AboutBox.h"
#include "ui/qt/MainWindow.h"
#include "QtDispatcher.h"
#include "ui/qt/SettingsFile.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tirn::ui::test {

using tirn::test::ControllerPort;
using design::Control;

// Where a test window keeps its settings: a folder of the test's own, and the file there.
struct SettingsHome {
    tirn::test::TempDir folder;
    SettingsFileName name{folder.path() + "/tirn.conf"};
};

struct Window : tirn::test::FaceDriver {
    // The settings file is home's; a new one, nothing in it, when none is given.
    explicit Window(std::shared_ptr<SettingsHome> home = nullptr,
                    std::string_view language = i18n::kOriginalLanguage);

    template <class T = QWidget>
    T* get(Control c) const {
        return static_cast<T*>(mainWindow.control(c));
    }
    QString panelText(StatusPanel p) const { return QString::fromStdString(panel(p)); }

    // FaceDriver
    void click(Control c) override;
    void clickArrow(bool up) override;
    void arrowKey(Control c, bool up) override;
    void type(Control combo, const std::string& text) override;
    void retype(Control combo, const std::string& text) override;
    void focusFirst() override;
    void pressTab() override;
    void pickFile(std::optional<std::string> path) override;
    std::optional<bool> drop(const std::vector<std::string>& items) override;
    tirn::test::AboutBoxSeen showAbout() override;
    std::optional<tirn::test::ErrorBoxSeen> withRealErrorBox(const std::function<void()>& action) override;
    void pickFileUnder(int filter, const std::string& path) override;
    void closeWindow() override { mainWindow.close(); }
    void workElsewhere() override;
    std::string text(Control c) const override;
    std::string accessibleName(Control c) const override;
    std::string hint(Control c) const override;
    bool enabled(Control c) const override { return get(c)->isEnabled(); }
    design::Place place(Control c) const override;
    std::vector<std::string> items(Control combo) const override;
    Control focused() const override;
    std::string panel(StatusPanel p) const override;
    std::string panelHint(StatusPanel p) const override;
    std::string panelDescription(StatusPanel p) const override;
    std::string description(Control c) const override;
    std::pair<int, int> panelSpan(StatusPanel p) const override;
    int progress() const override;
    std::string windowTitle() const override { return mainWindow.windowTitle().toStdString(); }
    std::pair<int, int> clientSize() const override { return {mainWindow.width(), mainWindow.height()}; }
    design::Rgb statusPixel() const override;
    design::Rgb restingFace() const override;
    bool statusTimerRunning() const override;
    int statusTimerInterval() const override;
    void tickStatusTimer() override;
    void letEventsRun() override { QCoreApplication::processEvents(); }
    bool waitUntil(const std::function<bool()>& done, int limitMs = 10000) override;
    std::string writeFile(const std::string& name, const std::vector<std::uint8_t>& content) override {
        return folder.write(name, content);
    }
    Dispatcher& dispatcher() override { return qtDispatcher; }
    View& view() override { return mainWindow; }
    MainWindowLogic& logic() override { return mainWindow.logic(); }
    std::string settingsPlace() const override { return settings.place(); }
    std::string settingsContents() const override;

    std::shared_ptr<SettingsHome> settingsHome;
    ui::SettingsFile settings;  // outlives the window, which keeps its settings there
    QtDispatcher qtDispatcher;
    tirn::test::TempDir folder;
    ui::MainWindow mainWindow;
    ui::AboutBox aboutBox;
    std::unique_ptr<QWidget> elsewhere;  // the window of "another program"
};

// Runs the event loop until done() holds or a generous limit passes.
bool waitUntil(const std::function<bool()>& done, int limitMs = 10000);

// Runs check once a modal window is up, then closes it.
void whenModal(const std::function<void(QWidget* modal)>& check);

}  // namespace tirn::ui::test
