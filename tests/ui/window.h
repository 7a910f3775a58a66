#pragma once
// The program's three windows on the offscreen platform, a controller at the far
// end of a fake port, and small helpers to drive the real widgets.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QTest>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ui/AboutBox.h"
#include "ui/HolderWindow.h"
#include "ui/MainWindow.h"
#include "testkit/controller_port.h"
#include "ui/QtDispatcher.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tirn::ui::test {

using tirn::test::ControllerPort;

struct Window {
    Window();

    template <class T = QWidget>
    T* get(const char* name) const {
        return mainWindow.findChild<T*>(name);
    }
    QString panel(int i) const;
    // Panels, buttons and the status signal, to see that an action changed none of them.
    QStringList state() const;
    // The colour the status bar shows, read from its pixels.
    QColor statusColour() const;
    void click(const char* button);
    // Empties the combo box's text and types text into it, one key at a time.
    void retype(const char* combo, const QString& text);
    // Loads a file through the open-file button with the dialog replaced.
    void load(const std::string& path);

    QtDispatcher dispatcher;
    QStringList errorBoxes;
    std::vector<std::pair<int, int>> opened;  // port number, baud
    ControllerPort* port = nullptr;           // the open one; owned by the logic
    // Replaces the controller port (tests of failing opens).
    std::function<std::unique_ptr<Port>(int portNo, int baud)> openPort;
    // What the COM number's hint shows; no device unless a test says otherwise.
    std::function<PortInfo(int comNumber)> describePort;
    ui::MainWindow mainWindow;
    ui::AboutBox aboutBox;
    ui::HolderWindow holder;
};

// Runs the event loop until done() holds or a generous limit passes.
bool waitUntil(const std::function<bool()>& done, int limit_ms = 10000);

// Runs check once the given kind of modal window is up, then closes it.
void whenModal(const std::function<void(QWidget* modal)>& check);

inline const QColor kGreen{0, 128, 0};
inline const char* const kPanelNames[3] = {"portPanel", "outcomePanel", "sizePanel"};
inline const QColor kRed{255, 0, 0};

}  // namespace tirn::ui::test
