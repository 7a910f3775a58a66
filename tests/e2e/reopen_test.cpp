// The window's rules over the real serial link: closing and reopening the port
// in the middle of a transfer, while the controller is busy, loses nothing.
#include "e2e.h"
#include "app/texts.h"
#include "runtime/dispatcher.h"
#include "serial/serial_port.h"
#include "testkit/fakes.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(Reopen, TransferGoesOnOverTheReopenedPort) {
    TempDir dir;
    const auto content = patternBytes(1000, 4);
    const std::string image = dir.path() + "/received.bin";
    // The controller holds its ENQ after the 5th frame (the 4th data frame) for a while.
    Sim sim({"--once", "-o", image, "--pause-after-frames", "5", "--pause-ms", "400"});

    QueueDispatcher dispatcher;
    RecordingView view;
    FakeTimer timer;
    MainWindowLogic logic(view, timer, [&](int, int baud) { return std::make_unique<SerialPort>(sim.device, baud, dispatcher); });
    view.onProcessEvents = [&] { dispatcher.runPending(); };
    auto runUntil = [&](auto done) {
        const auto deadline = Clock::now() + 20s;
        while (!done() && view.errors.empty() && Clock::now() < deadline) dispatcher.waitAndRun(Clock::now() + 50ms);
        return done();
    };

    logic.portButtonClicked();
    view.chosen = dir.write("f.rom", content);
    logic.openFileClicked();
    ASSERT_TRUE(logic.fileLoaded());
    logic.sendButtonClicked();

    ASSERT_TRUE(runUntil([&] { return logic.transfer().position() == 4 * 32; })) << view.errors.size();
    logic.portButtonClicked();
    EXPECT_EQ(view.captions[Button::Send], texts::kStop);
    EXPECT_FALSE(view.enabled[Button::Send]);
    logic.portButtonClicked();
    EXPECT_TRUE(view.enabled[Button::Send]);

    ASSERT_TRUE(runUntil([&] { return !logic.transfer().active(); }));
    EXPECT_TRUE(view.errors.empty()) << view.errors.front();
    EXPECT_EQ(view.panels[1], texts::kSendDone);
    EXPECT_EQ(sim.summary().at("violations"), "0");
    ASSERT_EQ(sim.proc.wait(10s), 0);
    EXPECT_EQ(readFile(image), padded(content));
}

}  // namespace
}  // namespace tirn::test
