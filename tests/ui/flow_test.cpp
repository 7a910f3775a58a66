// Whole flows through the real widgets, with a controller behind a fake port.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "app/texts.h"
#include "testkit/tempfile.h"
#include "window.h"

namespace tirn::ui::test {
namespace {

using tirn::test::patternBytes;
using tirn::test::TempDir;

QString caption(Window& w, const char* button) { return w.get<QPushButton>(button)->text(); }
bool enabled(Window& w, const char* button) { return w.get<QPushButton>(button)->isEnabled(); }
int progress(Window& w) { return w.get<QProgressBar>("progressBar")->value(); }

// The window is the last member and so is destroyed first, while the directory its file was loaded
// from still exists. Each test gets a new window, port and directory.
struct Transfer : ::testing::Test {
    // Port open, a 1000-byte file loaded.
    void SetUp() override {
        w.click("portButton");
        ASSERT_NE(w.port, nullptr);
        w.load(dir.write("demo.rom", file));
        ASSERT_EQ(w.panel(1), texts::kFileRead);
    }
    // Starts and lets the controller answer `frames` frames, then fall silent.
    void startAndStallAfter(int frames) {
        w.port->framesToAnswer = frames;
        w.click("sendButton");
        // The port counts frames it leaves unanswered too. With 10 to answer, the wait ends when
        // the eleventh has been written, and the transfer is then surely waiting for a reply.
        ASSERT_TRUE(waitUntil([&] { return w.port->frames > frames; }));
    }

    std::vector<std::uint8_t> file = patternBytes(1000);
    TempDir dir;
    Window w;
};

TEST_F(Transfer, LoadedFileIsShown) {
    // The sizes shown are those of the padded image: 1000 bytes fill up to 1024, which is 4 blocks
    // of 256.
    EXPECT_EQ(w.panel(2), "1024 Байт.");
    EXPECT_EQ(w.get<QLineEdit>("blockCountEdit")->text(), "4");
    EXPECT_EQ(w.get<QLineEdit>("fileNameEdit")->text(), "demo.rom");
    EXPECT_TRUE(enabled(w, "sendButton"));
    EXPECT_EQ(w.statusColour(), kGreen);
}

TEST_F(Transfer, RunsToTheEnd) {
    w.click("sendButton");
    EXPECT_EQ(caption(w, "sendButton"), texts::kStop);
    EXPECT_FALSE(enabled(w, "openFileButton"));
    ASSERT_TRUE(waitUntil([&] { return w.panel(1) == texts::kSendDone; }));
    EXPECT_EQ(w.port->frames, 4 + 32);
    std::vector<std::uint8_t> padded = file;
    // The controller must end up with the file's 1000 bytes followed by 24 zeros.
    padded.resize(1024, 0);
    EXPECT_EQ(w.port->image, padded);
    EXPECT_EQ(progress(w), 0);
    EXPECT_EQ(caption(w, "sendButton"), texts::kSend);
    EXPECT_TRUE(enabled(w, "openFileButton"));
    EXPECT_EQ(w.statusColour(), kGreen);
}

TEST_F(Transfer, StopMidway) {
    startAndStallAfter(10);
    EXPECT_EQ(caption(w, "sendButton"), texts::kStop);
    EXPECT_FALSE(enabled(w, "openFileButton"));
    EXPECT_GT(progress(w), 0);

    w.click("sendButton");
    EXPECT_EQ(caption(w, "sendButton"), texts::kSend);
    EXPECT_EQ(w.panel(1), texts::kSendStopped);
    EXPECT_EQ(progress(w), 0);
    EXPECT_EQ(w.statusColour(), kRed);
    EXPECT_TRUE(enabled(w, "openFileButton"));

    // A late reply finds nothing to answer.
    const int writes = w.port->writes;
    // The write count was taken after the stop. The wait below lets the event loop deliver both
    // replies, so an unchanged count means that neither set the transfer going again.
    w.port->reply(0x06);
    w.port->reply(0x05);
    QTest::qWait(50);
    EXPECT_EQ(w.port->writes, writes);
}

TEST_F(Transfer, ClosingThePortMidway) {
    startAndStallAfter(10);
    w.click("portButton");
    // The window has let go of the port, so nothing may be called through w.port from here on.
    // Unlike a stop by the send button, closing leaves that button disabled with its caption still
    // at kStop.
    EXPECT_EQ(w.port, nullptr);
    EXPECT_EQ(w.panel(0), texts::kPortClosed);
    EXPECT_EQ(caption(w, "portButton"), texts::kOpen);
    EXPECT_FALSE(enabled(w, "sendButton"));
    EXPECT_EQ(caption(w, "sendButton"), texts::kStop);
    EXPECT_EQ(w.statusColour(), kRed);
}

TEST_F(Transfer, ButtonsRestWhileAFileIsRead) {
    // Runs inside the load, at its first letting-events-run.
    std::vector<bool> during;
    // Queued before the load starts, so it fires as soon as the load lets events run. If that
    // never happened, the vector would stay empty and differ from the two expected values.
    QTimer::singleShot(0, &w.mainWindow, [&] { during = {enabled(w, "openFileButton"), enabled(w, "sendButton")}; });
    w.load(dir.write("big.rom", patternBytes(4096)));
    EXPECT_EQ(during, (std::vector{false, false}));
    EXPECT_TRUE(enabled(w, "openFileButton"));
    EXPECT_TRUE(enabled(w, "sendButton"));
}

// The real dialog: filter remembered from the last chosen file, a typed name of
// a missing file accepted (and then rejected by loading), the name not kept.
TEST(OpenDialog, FiltersAndTypedNames) {
    TempDir dir;
    const std::string game = dir.write("game.edd", patternBytes(300));
    Window w;
    QFileDialog* dlg = w.holder.openDialog.get();
    auto nameEdit = [dlg] { return dlg->findChild<QLineEdit*>("fileNameEdit"); };
    // The dialog shows, and names as selected, the labels without their patterns.
    auto choose = [&](const QString& expectedFilter, const QString& pick, const QString& name) {
        // The strings are captured by value, so the callback does not depend on choose()'s
        // arguments still being alive when the dialog appears.
        whenModal([&, expectedFilter, pick, name](QWidget* modal) {
            ASSERT_EQ(modal, dlg);
            EXPECT_EQ(dlg->selectedNameFilter(), expectedFilter);
            ASSERT_NE(nameEdit(), nullptr);
            EXPECT_EQ(nameEdit()->text(), "");
            dlg->selectNameFilter(pick);
            if (name.isEmpty()) return;  // closed: cancelled
            nameEdit()->setText(name);
            QTest::keyClick(nameEdit(), Qt::Key_Return);
        });
        w.click("openFileButton");
    };
    const QStringList filters = dlg->nameFilters();

    // Each call checks the filter left by the one before. Accepting game.edd under filters[3]
    // makes the next dialog open at EDD. That one picks filters[0] but is cancelled, so the third
    // still opens at EDD. The third is accepted with filters[0], and the last opens at All,
    // although the file named was missing.
    choose("rom, com", filters[3], QString::fromStdString(game));
    EXPECT_EQ(w.panel(1), texts::kFileRead);
    EXPECT_EQ(w.get<QLineEdit>("fileNameEdit")->text(), "game.edd");

    choose("EDD", filters[0], "");
    EXPECT_EQ(w.panel(1), texts::kFileNotRead);

    choose("EDD", filters[0], QString::fromStdString(dir.path() + "/missing.rom"));
    EXPECT_EQ(w.panel(1), texts::kFileNotRead);
    // A failed load leaves the name of the file loaded before it in the field.
    EXPECT_EQ(w.get<QLineEdit>("fileNameEdit")->text(), "game.edd");

    choose("All (*.*)", filters[0], "");
}

}  // namespace
}  // namespace tirn::ui::test
