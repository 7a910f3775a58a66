// The window's logic over the real serial link: closing and reopening the port
// in the middle of a transfer, while the controller is busy, loses nothing.
#include "e2e.h"
#include "form/dispatcher.h"
#include "form/texts.h"
#include "serial/ComPort.h"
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
    TForm1 form(view, timer, [&](int, int baud) { return std::make_unique<TComPort>(sim.device, baud, dispatcher); });
    view.onProcessEvents = [&] { dispatcher.runPending(); };
    auto runUntil = [&](auto done) {
        const auto deadline = Clock::now() + 20s;
        while (!done() && view.errors.empty() && Clock::now() < deadline) dispatcher.waitAndRun(Clock::now() + 50ms);
        return done();
    };

    form.BtnComClick();
    view.chosen = dir.write("f.rom", content);
    form.FileOpen1Execute();
    ASSERT_TRUE(form.FileLoaded);
    form.Btn_z_tirnClick();

    ASSERT_TRUE(runUntil([&] { return form.SendPos == 4 * 32; })) << view.errors.size();
    form.BtnComClick();
    EXPECT_EQ(view.captions[Button::Btn_z_tirn], texts::kStop);
    EXPECT_FALSE(view.enabled[Button::Btn_z_tirn]);
    form.BtnComClick();
    EXPECT_TRUE(view.enabled[Button::Btn_z_tirn]);

    ASSERT_TRUE(runUntil([&] { return form.SendState == 0; }));
    EXPECT_TRUE(view.errors.empty()) << view.errors.front();
    EXPECT_EQ(view.panels[1], texts::kSendDone);
    EXPECT_EQ(sim.summary().at("violations"), "0");
    ASSERT_EQ(sim.proc.wait(10s), 0);
    EXPECT_EQ(readFile(image), padded(content));
}

}  // namespace
}  // namespace tirn::test
