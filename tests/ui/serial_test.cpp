// The window over the real serial link: a device that is not there, and whole
// transfers to tirn-sim on a pseudo-terminal as COM1.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <cstdlib>

#include "app/texts/texts.h"
#include "testkit/sim.h"
#include "testkit/tempfile.h"
#include "ui/qt/NotifiedPort.h"
#include "ui/qt/UpDown.h"
#include "window.h"

namespace tirn::ui::test {
namespace {

using tirn::test::padded;
using tirn::test::patternBytes;
using tirn::test::Sim;
using tirn::test::readFile;
using tirn::test::TempDir;

// Sets an environment variable for the life of the object.
struct ScopedEnv {
    ScopedEnv(const char* name, const std::string& value) : name(name) { ::setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { ::unsetenv(name); }
    const char* name;
};

// The window's own port: the line read in Qt's loop.
struct RealPort : Window {
    RealPort() {
        openPort = [](int portNo, int baud) { return std::make_unique<NotifiedPort>(PortDirectory(), portNo, baud); };
    }
};

// tirn-sim on a pseudo-terminal as COM1, and a window that has opened it.
// The window goes first, while the simulator still holds the line.
std::vector<std::string> merged(std::vector<std::string> args) {
    args.push_back("--merge-replies");
    return args;
}

struct SimOnCom1 {
    // The controller answers as one behind a USB adapter does: the ACK and the ENQ in one write.
    explicit SimOnCom1(std::vector<std::string> args) : sim(merged(std::move(args))), com1("TIRN_COM1", sim.device) {
        if (!sim.device.empty()) w.click(Control::PortButton);
    }
    void send(const std::string& file) {
        w.pickFile(file);
        w.click(Control::SendButton);
    }
    Sim sim;
    ScopedEnv com1;
    RealPort w;
};

TEST(RealPort, AMissingDeviceIsReportedAndChangesNothing) {
    TempDir dir;
    ScopedEnv com7("TIRN_COM7", dir.path() + "/no-such-tty");
    RealPort w;
    for (int i = 1; i < 7; ++i) w.clickArrow(true);
    const std::vector<std::string> before = state(w);
    w.click(Control::PortButton);
    // The message as it always was, then why and what to do.
    const QString device = QString::fromStdString(dir.path() + "/no-such-tty");
    EXPECT_EQ(w.errorBoxes, std::vector<std::string>{"Error opening port COM7.\n" + device.toStdString() +
                                                     ": No such file or directory. В переменной TIRN_COM7 указано "
                                                     "устройство, которого нет: укажите в ней устройство адаптера или "
                                                     "удалите её."});
    EXPECT_EQ(state(w), before);
}

TEST(RealPort, WholeTransfersToTheSimulator) {
    const struct {
        const char* name;
        std::size_t size;
        const char* summaryName;  // as the controller received it
    } files[] = {{"demo.rom", 3000, "-"}, {"game.edd", 262144, "GAME.EDD"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        const std::vector<std::uint8_t> content = patternBytes(f.size);
        const std::string received = dir.path() + "/received.bin";
        // Kept running after the transfer: its leaving would end our receiver.
        SimOnCom1 s({"-o", received});
        ASSERT_FALSE(s.sim.device.empty());
        auto& w = s.w;
        ASSERT_EQ(w.panel(StatusPanel::Port), texts::kPortOpened) << (w.errorBoxes.empty() ? "" : w.errorBoxes[0]);
        s.send(dir.write(f.name, content));
        ASSERT_TRUE(waitUntil([&] { return w.panel(StatusPanel::Outcome) != texts::kSending; }, 120000));
        EXPECT_EQ(w.panel(StatusPanel::Outcome), texts::kSendDone);
        EXPECT_EQ(w.progress(), 0);
        EXPECT_TRUE(w.errorBoxes.empty());

        EXPECT_EQ(s.sim.summary()["name"], f.summaryName) << s.sim.proc.err();
        EXPECT_EQ(readFile(received), padded(content));
    }
}

// A modal box runs a loop of its own: the line is read in it too, and the
// transfer goes on to its end while the About box is up.
TEST(RealPort, ATransferGoesOnWhileAModalBoxIsUp) {
    TempDir dir;
    SimOnCom1 s({});
    ASSERT_FALSE(s.sim.device.empty());
    auto& w = s.w;
    s.send(dir.write("a.rom", patternBytes(8192)));
    auto done = [&] { return w.panel(StatusPanel::Outcome) != texts::kSending; };
    QElapsedTimer clock;
    clock.start();
    bool doneInsideTheBox = false;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !(done() || clock.elapsed() > 20000)) return;
        doneInsideTheBox = done();
        poll->stop();
        poll->deleteLater();
        modal->close();
    });
    poll->start(10);
    w.click(Control::AboutButton);
    EXPECT_TRUE(doneInsideTheBox);
    EXPECT_EQ(w.panel(StatusPanel::Outcome), texts::kSendDone);
}

// A controller that falls silent mid-transfer; the user stops, or closes the
// port (and the window then goes with the port still open, or closed).
TEST(RealPort, StopOrCloseMidway) {
    for (Control button : {Control::SendButton, Control::PortButton}) {
        SCOPED_TRACE(design::control(button).name);
        SimOnCom1 s({"--silent-after-frames", "5"});
        ASSERT_FALSE(s.sim.device.empty());
        auto& w = s.w;
        TempDir dir;
        s.send(dir.write("a.rom", patternBytes(1024)));
        ASSERT_TRUE(waitUntil([&] { return w.progress() == 4 * 32; }));
        EXPECT_FALSE(w.enabled(Control::OpenFileButton));

        w.click(button);
        const bool stopped = button == Control::SendButton;
        EXPECT_EQ(w.text(Control::SendButton), stopped ? texts::kSend : texts::kStop);
        EXPECT_EQ(w.enabled(Control::SendButton), stopped);
        EXPECT_EQ(w.panel(StatusPanel::Port), stopped ? texts::kPortOpened : texts::kPortClosed);
        EXPECT_TRUE(w.errorBoxes.empty());
    }
}

TEST(RealPort, AReceiverEndedByTheLineIsReported) {
    SimOnCom1 s({"--vanish-after-bytes", "3"});
    ASSERT_FALSE(s.sim.device.empty());
    auto& w = s.w;
    TempDir dir;
    s.send(dir.write("a.rom", patternBytes(256)));
    ASSERT_TRUE(waitUntil([&] { return !w.errorBoxes.empty(); }));
    // The first line as it always was; the second says what to do.
    EXPECT_TRUE(QRegularExpression("^Error (reading port COM1|waiting port COM1 event)\\.\n"
                                   "[^\n]*проверьте контроллер и отправьте файл ещё раз\\.$")
                    .match(QString::fromStdString(w.errorBoxes.front()))
                    .hasMatch())
        << w.errorBoxes.front();
    // No reply can come any more: the transfer has failed and the port is closed.
    EXPECT_EQ(w.text(Control::SendButton), texts::kSend);
    EXPECT_FALSE(w.enabled(Control::SendButton));
    EXPECT_EQ(w.panel(StatusPanel::Outcome), texts::kSendError);
    EXPECT_EQ(w.panel(StatusPanel::Port), texts::kPortClosed);
    EXPECT_EQ(w.text(Control::PortButton), texts::kOpen);
    EXPECT_EQ(shownColour(w), "red");
}

}  // namespace
}  // namespace tirn::ui::test
