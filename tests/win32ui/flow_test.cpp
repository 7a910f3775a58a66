// Whole flows through the real controls, with a controller behind a fake port.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include "app/texts.h"
#include "files.h"
#include "window.h"

namespace tirn::win32ui::test {
namespace {

int progress(const Window& w) { return int(SendMessageW(w.get(C::ProgressBar), PBM_GETPOS, 0, 0)); }

struct Transfer : ::testing::Test {
    // Port open, a 1000-byte file loaded.
    void SetUp() override {
        w.click(C::PortButton);
        ASSERT_NE(w.port, nullptr);
        w.load(dir.write("demo.rom", file));
        ASSERT_EQ(w.panel(1), texts::kFileRead);
    }
    // Starts and lets the controller answer `frames` frames, then fall silent.
    void startAndStallAfter(int frames) {
        w.port->framesToAnswer = frames;
        w.click(C::SendButton);
        ASSERT_TRUE(waitUntil([&] { return w.port->frames > frames; }));
    }

    std::vector<std::uint8_t> file = patternBytes(1000);
    TempDir dir;
    Window w;
};

TEST_F(Transfer, LoadedFileIsShown) {
    EXPECT_EQ(w.panel(2), "1024 Байт.");
    EXPECT_EQ(w.text(C::BlockCountEdit), "4");
    EXPECT_EQ(w.text(C::FileNameEdit), "demo.rom");
    EXPECT_TRUE(w.enabled(C::SendButton));
    EXPECT_EQ(w.statusColour(), kGreen);
}

TEST_F(Transfer, RunsToTheEndBetweenTheWindowsMessages) {
    w.click(C::SendButton);
    EXPECT_EQ(w.text(C::SendButton), texts::kStop);
    EXPECT_FALSE(w.enabled(C::OpenFileButton));
    // Each reply is a message to the holder window, handled by the loop like a click.
    ASSERT_TRUE(waitUntil([&] { return w.panel(1) == texts::kSendDone; }));
    EXPECT_EQ(w.port->frames, 4 + 32);
    EXPECT_EQ(w.port->image, padded(file));
    EXPECT_EQ(progress(w), 0);
    EXPECT_EQ(w.text(C::SendButton), texts::kSend);
    EXPECT_TRUE(w.enabled(C::OpenFileButton));
    EXPECT_EQ(w.statusColour(), kGreen);
}

TEST_F(Transfer, StopMidway) {
    startAndStallAfter(10);
    EXPECT_EQ(w.text(C::SendButton), texts::kStop);
    EXPECT_FALSE(w.enabled(C::OpenFileButton));
    EXPECT_GT(progress(w), 0);

    w.click(C::SendButton);
    EXPECT_EQ(w.text(C::SendButton), texts::kSend);
    EXPECT_EQ(w.panel(1), texts::kSendStopped);
    EXPECT_EQ(progress(w), 0);
    EXPECT_EQ(w.statusColour(), kRed);
    EXPECT_TRUE(w.enabled(C::OpenFileButton));

    // A late reply finds nothing to answer.
    const int writes = w.port->writes;
    w.port->reply(0x06);
    w.port->reply(0x05);
    pump(50);
    EXPECT_EQ(w.port->writes, writes);
}

TEST_F(Transfer, ClosingThePortMidway) {
    startAndStallAfter(10);
    w.click(C::PortButton);
    EXPECT_EQ(w.port, nullptr);
    EXPECT_EQ(w.panel(0), texts::kPortClosed);
    EXPECT_EQ(w.text(C::PortButton), texts::kOpen);
    EXPECT_FALSE(w.enabled(C::SendButton));
    EXPECT_EQ(w.text(C::SendButton), texts::kStop);
    EXPECT_EQ(w.statusColour(), kRed);
}

TEST_F(Transfer, ButtonsRestWhileAFileIsReadAndTheFocusMovesOn) {
    // Runs inside the load, at its first letting-events-run.
    std::vector<bool> during;
    SetFocus(w.get(C::OpenFileButton));
    w.dispatcher.post([&] { during = {w.enabled(C::OpenFileButton), w.enabled(C::SendButton)}; });
    w.load(dir.write("big.rom", patternBytes(4096)));
    EXPECT_EQ(during, (std::vector{false, false}));
    EXPECT_TRUE(w.enabled(C::OpenFileButton));
    EXPECT_TRUE(w.enabled(C::SendButton));
    // The keyboard focus left the grey button for the next control rather than vanish.
    EXPECT_NE(GetFocus(), nullptr);
}

TEST_F(Transfer, A256KImageSwitchesTheStartAddressWithoutAWarning) {
    w.load(dir.write("game.edd", patternBytes(262144)));
    EXPECT_EQ(w.text(C::StartAddressBox), "0000h");
    EXPECT_EQ(w.panel(1), texts::kFileRead);
    EXPECT_EQ(w.text(C::BlockCountEdit), "1024");
}

TEST_F(Transfer, NoLoadDuringATransfer) {
    startAndStallAfter(3);
    EXPECT_FALSE(w.enabled(C::OpenFileButton));
    bool asked = false;
    w.holder.setChooser([&] {
        asked = true;
        return std::optional<std::string>();
    });
    // Even a click that reaches the button does nothing.
    SendMessageW(w.get(C::OpenFileButton), BM_CLICK, 0, 0);
    pump();
    EXPECT_FALSE(asked);
    EXPECT_EQ(w.text(C::FileNameEdit), "demo.rom");
}

}  // namespace
}  // namespace tirn::win32ui::test
