// The window's rules over the real serial link: closing and reopening the port
// in the middle of a transfer, while the controller is busy, loses nothing.
#include "app/texts/texts.h"
#include "e2e.h"
#include "serial/threaded_port.h"
#include "testkit/fakes.h"
#include "testkit/queue_dispatcher.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(Reopen, TransferGoesOnOverTheReopenedPort) {
    TempDir dir;
    const auto content = patternBytes(1000, 4);
    const std::string image = dir.path() + "/received.bin";
    // The controller holds its ENQ after the 5th frame (the 4th data frame) for
    // a while. It stays on the line afterwards, as a real one does: one that
    // ended would hang the line up, and the window would rightly say so.
    Sim sim({"-o", image, "--pause-after-frames", "5", "--pause-ms", "400"});

    QueueDispatcher dispatcher;
    RecordingView view;
    FakeTimer timer;
    struct : TransferClock {
        void wakeAt(TimePoint when) override { wake = when; }
        void cancelWake() override { wake.reset(); }
        std::optional<TimePoint> wake;
    } clock;
    MainWindowLogic logic(originalCatalogue(), view, timer, clock, [&](int, int baud) { return std::make_unique<ThreadedPort>(sim.device, baud, dispatcher); });
    view.onProcessEvents = [&] { dispatcher.runPending(); };
    auto runUntil = [&](auto done) {
        const auto deadline = Clock::now() + 20s;
        while (!done() && view.errors.empty() && Clock::now() < deadline) {
            dispatcher.waitAndRun(std::min(Clock::now() + 50ms, clock.wake.value_or(Clock::time_point::max())));
            if (clock.wake && Clock::now() >= *clock.wake) {
                clock.wake.reset();
                logic.transferTimeReached();
            }
        }
        return done();
    };

    logic.portButtonClicked();
    view.chosen = dir.write("f.rom", content);
    logic.openFileClicked();
    ASSERT_TRUE(logic.fileLoaded());
    logic.sendButtonClicked();

    ASSERT_TRUE(runUntil([&] { return logic.session().position() == 4 * 32; })) << view.errors.size();
    logic.portButtonClicked();
    EXPECT_EQ(view.captions[Button::Send], texts::kStop);
    EXPECT_FALSE(view.enabled[Button::Send]);
    logic.portButtonClicked();
    EXPECT_TRUE(view.enabled[Button::Send]);

    ASSERT_TRUE(runUntil([&] { return !logic.session().active(); }));
    EXPECT_TRUE(view.errors.empty()) << view.errors.front();
    EXPECT_EQ(view.panels[1], texts::kSendDone);
    EXPECT_EQ(sim.summary().at("violations"), "0");
    EXPECT_EQ(readFile(image), padded(content));
}

}  // namespace
}  // namespace tirn::test
