// The window over the real Win32 serial link, with tirn-sim on a
// pseudo-terminal as a COM port of the Wine prefix.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>

#include "app/texts/texts.h"
#include "serial/port_directory.h"
#include "serial/threaded_port.h"
#include "sim.h"
#include "window.h"

namespace tirn::win32ui::test {
namespace {

struct RealPort : Window {
    RealPort() {
        openPort = [this](int comNumber, int baud) {
            return std::make_unique<ThreadedPort>(PortDirectory(), comNumber, baud, windowDispatcher);
        };
    }
};

// tirn-sim as COM1 and a window that has opened it. The window goes first,
// while the simulator still holds the line.
struct SimOnCom1 {
    explicit SimOnCom1(std::vector<std::string> args) : sim(1, std::move(args)) {
        if (sim.running()) w.click(C::PortButton);
    }
    void send(const std::string& file) {
        w.pickFile(file);
        w.click(C::SendButton);
    }
    Sim sim;
    RealPort w;
};

TEST(RealPort, AMissingPortIsReportedAndChangesNothing) {
    RealPort w;
    SendMessageW(w.get(C::ComUpDown), UDM_SETPOS32, 0, 17);
    const std::vector<std::string> before = state(w);
    w.click(C::PortButton);
    ASSERT_EQ(w.errorBoxes.size(), 1u);
    // The message as it always was; the system's reason may follow on a second line.
    EXPECT_EQ(w.errorBoxes[0].substr(0, w.errorBoxes[0].find('\n')), "Error opening port COM17.");
    EXPECT_EQ(state(w), before);
    EXPECT_FALSE(w.mainWindow.logic().portOpen());
}

TEST(RealPort, WholeTransfersWithChecksumErrorsCounted) {
    SKIP_WITHOUT_SIM();
    const struct {
        const char* name;
        std::size_t size;
        const char* summaryName;  // as the controller received it
        const char* errorRate;    // of the controller's checksum errors
    } files[] = {{"demo.rom", 3000, "-", "0.2"}, {"game.edd", 262144, "GAME.EDD", "0"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        const std::vector<std::uint8_t> content = patternBytes(f.size);
        SimOnCom1 s({"--checksum-errors", f.errorRate, "--seed", "7", "-o", dir.unixPath() + "/received.bin"});
        Sim* simulator = &s.sim;
        ASSERT_TRUE(simulator->running()) << simulator->errors();
        auto& w = s.w;
        ASSERT_EQ(w.panel(StatusPanel::Port), texts::kPortOpened) << (w.errorBoxes.empty() ? "" : w.errorBoxes[0]);
        s.send(dir.write(f.name, content));
        // Wine's serial layer takes some 12 ms a frame: about 110 s for the
        // image's 9,216 frames on an idle machine, more on a busy one. The
        // limit only catches a transfer that never ends.
        ASSERT_TRUE(waitUntil([&] { return w.panel(StatusPanel::Outcome) != texts::kSending; }, 300000));
        EXPECT_EQ(w.panel(StatusPanel::Outcome), texts::kSendDone);
        EXPECT_TRUE(w.errorBoxes.empty());

        const auto summary = simulator->summary();
        EXPECT_EQ(summary.count("name") ? summary.at("name") : "", f.summaryName) << simulator->errors();
        if (f.errorRate != std::string("0")) {
            EXPECT_NE(summary.count("checksum-errors") ? summary.at("checksum-errors") : "0", "0");
        }
        EXPECT_EQ(w.text(C::ChecksumErrorsEdit), summary.count("checksum-errors") ? summary.at("checksum-errors") : "");
        EXPECT_EQ(readFile(dir.path() + "\\received.bin"), padded(content));
    }
}

// A modal box runs a loop of its own, and the receiver's posts reach the
// window through it: the transfer goes on to its end while the About box is up.
struct CloseWhen {
    HWND box = nullptr;
    std::function<bool()> done;
    ULONGLONG giveUpAt = 0;
    UINT_PTR timer = 0;
    bool doneInsideTheBox = false;
};
CloseWhen closeWhen;

void CALLBACK pollTheBox(HWND, UINT, UINT_PTR, DWORD) {
    const bool done = closeWhen.done();
    if (!done && GetTickCount64() < closeWhen.giveUpAt) return;
    KillTimer(nullptr, closeWhen.timer);
    closeWhen.doneInsideTheBox = done;
    PostMessageW(closeWhen.box, WM_COMMAND, IDOK, 0);
}

TEST(RealPort, ATransferGoesOnWhileAModalBoxIsUp) {
    SKIP_WITHOUT_SIM();
    SimOnCom1 s({});
    ASSERT_TRUE(s.sim.running()) << s.sim.errors();
    auto& w = s.w;
    TempDir dir;
    s.send(dir.write("a.rom", patternBytes(8192)));
    closeWhen = {};
    closeWhen.done = [&] { return w.panel(StatusPanel::Outcome) != texts::kSending; };
    whenModal(w.mainWindow.hwnd(), [&](HWND box) {
        closeWhen.box = box;
        closeWhen.giveUpAt = GetTickCount64() + 60000;
        closeWhen.timer = SetTimer(nullptr, 0, 20, &pollTheBox);
    });
    w.click(C::AboutButton);
    EXPECT_TRUE(closeWhen.doneInsideTheBox);
    EXPECT_EQ(w.panel(StatusPanel::Outcome), texts::kSendDone);
    closeWhen = {};
}

TEST(RealPort, StopMidway) {
    SKIP_WITHOUT_SIM();
    SimOnCom1 s({"--silent-after-frames", "5"});
    ASSERT_TRUE(s.sim.running()) << s.sim.errors();
    auto& w = s.w;
    TempDir dir;
    s.send(dir.write("a.rom", patternBytes(1024)));
    auto position = [&] { return int(SendMessageW(w.get(C::ProgressBar), PBM_GETPOS, 0, 0)); };
    ASSERT_TRUE(waitUntil([&] { return position() == 4 * 32; }));
    EXPECT_FALSE(w.enabled(C::OpenFileButton));

    w.click(C::SendButton);
    EXPECT_EQ(w.text(C::SendButton), texts::kSend);
    EXPECT_TRUE(w.enabled(C::SendButton));
    EXPECT_EQ(w.panel(StatusPanel::Outcome), texts::kSendStopped);
    EXPECT_EQ(w.panel(StatusPanel::Port), texts::kPortOpened);
    EXPECT_EQ(shownColour(w), "red");
    EXPECT_TRUE(w.errorBoxes.empty());
}

}  // namespace
}  // namespace tirn::win32ui::test
