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
#include "ui/QtDispatcher.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tirn::ui::test {

// Answers as the controller does: ENQ to the sync burst, ACK then ENQ to each
// frame. Each reply is one delivery through the dispatcher, and the next is
// posted only once the last has been handled, as the receiver's synchronous
// hand-over does.
class ControllerPort : public Port {
public:
    ControllerPort(Dispatcher& dispatcher, ControllerPort** owner);
    ~ControllerPort() override;

    void write(std::span<const std::uint8_t> bytes) override;
    void onReceive(ReceiveHandler h) override { onReceive_ = std::move(h); }
    void onError(ErrorHandler h) override { onError_ = std::move(h); }

    void reply(std::uint8_t byte);
    void receiverFailed(const std::string& message) { onError_(SerialError(message)); }

    int framesToAnswer = 1 << 30;  // after these the controller falls silent
    int frames = 0;
    int writes = 0;
    std::vector<std::uint8_t> image;  // the data frames' payloads, in order

private:
    void pump();

    Dispatcher& dispatcher_;
    ControllerPort** owner_;
    std::deque<std::uint8_t> pending_;
    bool delivering_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    ReceiveHandler onReceive_;
    ErrorHandler onError_;
};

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
