// The window over the real serial link: a device that is not there, and whole
// transfers to tirn-sim on a pseudo-terminal as COM1.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QRegularExpression>
#include <cstdlib>

#include "form/texts.h"
#include "serial/ComPort.h"
#include "testkit/process.h"
#include "testkit/tempfile.h"
#include "ui/UpDown.h"
#include "window.h"

namespace tirn::ui::test {
namespace {

using tirn::test::binPath;
using tirn::test::patternBytes;
using tirn::test::Process;
using tirn::test::readFile;
using tirn::test::TempDir;

// Sets an environment variable for the life of the object.
struct ScopedEnv {
    ScopedEnv(const char* name, const std::string& value) : name(name) { ::setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { ::unsetenv(name); }
    const char* name;
};

struct RealPort : Window {
    RealPort() {
        openPort = [this](int portNo, int baud) { return std::make_unique<TComPort>(portNo, baud, dispatcher); };
    }
};

TEST(RealPort, AMissingDeviceIsReportedAndChangesNothing) {
    TempDir dir;
    ScopedEnv com7("TIRN_COM7", dir.path() + "/no-such-tty");
    RealPort w;
    for (int i = 1; i < 7; ++i) QTest::mouseClick(w.get<TUpDown>("UDCom")->upButton(), Qt::LeftButton);
    const QStringList before = w.state();
    w.click("BtnCom");
    EXPECT_EQ(w.errorBoxes, QStringList{"Error opening port COM7."});
    EXPECT_EQ(w.state(), before);
}

std::string readUntil(Process& p, const std::string& prefix) {
    while (auto line = p.readLine(std::chrono::seconds(30)))
        if (line->rfind(prefix, 0) == 0) return *line;
    return {};
}

TEST(RealPort, WholeTransfersToTheSimulator) {
    const struct {
        const char* name;
        std::size_t size;
        const char* summaryName;  // as the controller received it
    } files[] = {{"demo.rom", 3000, "name=-"}, {"game.edd", 262144, "name=GAME.EDD"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        const std::vector<std::uint8_t> content = patternBytes(f.size);
        const std::string received = dir.path() + "/received.bin";
        // Kept running after the transfer: its leaving would end our receiver.
        Process sim({binPath("tirn-sim"), "-o", received});
        const std::string device = sim.readLine().value_or("");
        ASSERT_FALSE(device.empty()) << sim.err();
        ScopedEnv com1("TIRN_COM1", device);

        RealPort w;
        w.click("BtnCom");
        ASSERT_EQ(w.panel(0), texts::kPortOpened) << w.errorBoxes.join("; ").toStdString();
        w.load(dir.write(f.name, content));
        w.click("Btn_z_tirn");
        ASSERT_TRUE(waitUntil([&] { return w.panel(1) != texts::kSending; }, 120000));
        EXPECT_EQ(w.panel(1), texts::kSendDone);
        EXPECT_EQ(w.get<QProgressBar>("PBar")->value(), 0);
        EXPECT_TRUE(w.errorBoxes.isEmpty());

        EXPECT_NE(readUntil(sim, "complete ").find(f.summaryName), std::string::npos) << sim.err();
        std::vector<std::uint8_t> padded = content;
        padded.resize((f.size + 255) / 256 * 256, 0);
        EXPECT_EQ(readFile(received), padded);
    }
}

// A controller that falls silent mid-transfer; the user stops, or closes the
// port (and the window then goes with the port still open, or closed).
TEST(RealPort, StopOrCloseMidway) {
    for (const char* button : {"Btn_z_tirn", "BtnCom"}) {
        SCOPED_TRACE(button);
        Process sim({binPath("tirn-sim"), "--silent-after-frames", "5"});
        const std::string device = sim.readLine().value_or("");
        ASSERT_FALSE(device.empty()) << sim.err();
        ScopedEnv com1("TIRN_COM1", device);
        TempDir dir;
        RealPort w;
        w.click("BtnCom");
        w.load(dir.write("a.rom", patternBytes(1024)));
        w.click("Btn_z_tirn");
        auto* bar = w.get<QProgressBar>("PBar");
        ASSERT_TRUE(waitUntil([&] { return bar->value() == 4 * 32; }));
        QTest::qWait(100);  // nothing more comes
        EXPECT_EQ(bar->value(), 4 * 32);
        EXPECT_FALSE(w.get<QPushButton>("Btn_z_open")->isEnabled());

        w.click(button);
        const bool stopped = button == std::string("Btn_z_tirn");
        EXPECT_EQ(w.get<QPushButton>("Btn_z_tirn")->text(), stopped ? texts::kSend : texts::kStop);
        EXPECT_EQ(w.get<QPushButton>("Btn_z_tirn")->isEnabled(), stopped);
        EXPECT_EQ(w.panel(0), stopped ? texts::kPortOpened : texts::kPortClosed);
        EXPECT_TRUE(w.errorBoxes.isEmpty());
    }
}

TEST(RealPort, AReceiverEndedByTheLineIsReported) {
    Process sim({binPath("tirn-sim"), "--vanish-after-bytes", "3"});
    const std::string device = sim.readLine().value_or("");
    ASSERT_FALSE(device.empty()) << sim.err();
    ScopedEnv com1("TIRN_COM1", device);
    TempDir dir;
    RealPort w;
    w.click("BtnCom");
    w.load(dir.write("a.rom", patternBytes(256)));
    w.click("Btn_z_tirn");
    ASSERT_TRUE(waitUntil([&] { return !w.errorBoxes.isEmpty(); }));
    EXPECT_TRUE(QRegularExpression("^Error (reading port COM1|waiting port COM1 event)\\.$")
                    .match(w.errorBoxes.constFirst())
                    .hasMatch())
        << w.errorBoxes.constFirst().toStdString();
    // The transfer waits for a reply that will not come, until stopped.
    EXPECT_EQ(w.get<QPushButton>("Btn_z_tirn")->text(), texts::kStop);
}

}  // namespace
}  // namespace tirn::ui::test
