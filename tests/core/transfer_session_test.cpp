// One transfer session with no face around it: a line that records, a clock
// the test moves, and the events in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/transfer_session.h"
#include "protocol/frames.h"
#include "testkit/fakes.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using protocol::kAck;
using protocol::kChecksumError;
using protocol::kEnq;

struct SessionRig : TransferLine, TransferEvents {
    SessionRig() { clock.onWake = [this] { session.timeReached(); }; }

    void write(std::span<const std::uint8_t> bytes) override {
        if (refuse) throw SerialError(SerialStep::Writing, "COM1");
        writes.emplace_back(bytes.begin(), bytes.end());
    }
    void progressed(int position) override { events.push_back("at " + std::to_string(position)); }
    void checksumErrorsCounted(int count) override { events.push_back("errors " + std::to_string(count)); }
    void finished(const TransferEnd& e) override { end = e; }

    void start(int size = 512, int baud = 115200, std::optional<TransferSession::Seconds> patience = {}) {
        session.start(LoadedImage{patternBytes(std::size_t(size)), size}, "F.ROM", 0x01, baud, patience);
    }
    void reply(Bytes bytes) { session.received(bytes); }
    // Starts at baud and lets the line be quiet: the sync burst goes out.
    void startQuietly(int size = 512, std::optional<TransferSession::Seconds> patience = {}) {
        start(size, 115200, patience);
        clock.advance(quietTimeAt(115200));
        ASSERT_EQ(writes, std::vector<Bytes>{Bytes(3, protocol::kSync)});
    }

    FakeClock clock;
    TransferSession session{*this, *this, clock};
    std::vector<Bytes> writes;
    std::vector<std::string> events;
    std::optional<TransferEnd> end;
    bool refuse = false;
};

TEST(TransferSession, TheLineIsQuietForTwoFramesTimeBeforeTheSyncBurst) {
    const std::pair<int, std::chrono::microseconds> times[] = {
        {1200, 600ms}, {9600, 75ms}, {38400, 20ms}, {56000, 20ms}, {115200, 20ms}};
    for (auto [baud, quiet] : times) EXPECT_EQ(quietTimeAt(baud), quiet) << baud;
    // 2 x 36 bytes of 10 bits at 14400 baud: 50 ms.
    EXPECT_EQ(quietTimeAt(14400), 50ms);
}

// A stopped transfer's last frame may still be on its way to the controller,
// which answers it after the next start: those answers are dropped, and the
// burst waits until the line has been quiet.
TEST(TransferSession, WhatTheLineBringsBeforeTheSyncBurstIsDropped) {
    SessionRig rig;
    rig.start(512, 1200);
    rig.clock.advance(200ms);
    rig.reply({kAck});
    rig.clock.advance(10ms);
    rig.reply({kEnq});
    rig.clock.advance(599ms);
    EXPECT_TRUE(rig.writes.empty()) << "not quiet for long enough yet";
    EXPECT_TRUE(rig.session.waitingForQuiet());
    rig.clock.advance(1ms);
    ASSERT_EQ(rig.writes, std::vector<Bytes>{Bytes(3, protocol::kSync)});
    // The transfer then begins as ever: its own ENQ asks for the first frame.
    rig.reply({kEnq});
    ASSERT_EQ(rig.writes.size(), 2u);
    EXPECT_EQ(rig.writes[1][protocol::kNumberAt], 0);
    EXPECT_FALSE(rig.end);
}

TEST(TransferSession, AStopBeforeTheSyncBurstSendsNothing) {
    SessionRig rig;
    rig.start();
    rig.session.stop();
    ASSERT_TRUE(rig.end);
    EXPECT_EQ(rig.end->outcome, TransferOutcome::Stopped);
    EXPECT_FALSE(rig.session.active());
    EXPECT_FALSE(rig.clock.wake) << "no time asked for any more";
    rig.clock.advance(1s);
    EXPECT_TRUE(rig.writes.empty());
}

// The time-out counts time without a frame acknowledged, from the sync burst on.
TEST(TransferSession, PatienceRunsOutOnlyWithoutAnAcknowledgedFrame) {
    struct Case {
        const char* what;
        std::vector<Bytes> replies;  // 200 ms apart; patience 1 s
        bool outAfterOneSecond;
    };
    const Case cases[] = {
        {"silence", {}, true},
        {"ENQ answered, frame never acknowledged", {{kEnq}}, true},
        {"checksum errors are no progress", {{kEnq}, {kChecksumError}, {kEnq}, {kChecksumError}}, true},
        {"an acknowledged service frame restarts the clock", {{kEnq}, {kAck}}, false},
        {"so does an acknowledged data frame", {{kEnq}, {kAck}, {kEnq}, {kAck}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SessionRig rig;
        rig.startQuietly(512, TransferSession::Seconds(1));
        auto elapsed = 0ms;
        for (const Bytes& r : c.replies) {
            rig.clock.advance(200ms);
            elapsed += 200ms;
            rig.reply(r);
        }
        rig.clock.advance(1s - elapsed);
        EXPECT_EQ(rig.end.has_value(), c.outAfterOneSecond);
        rig.clock.advance(1s);
        ASSERT_TRUE(rig.end) << "a second after the last progress";
        EXPECT_EQ(rig.end->outcome, TransferOutcome::TimedOut);
        EXPECT_FALSE(rig.session.active());
    }
}

TEST(TransferSession, ALineThatNeverFallsQuietTimesOutToo) {
    SessionRig rig;
    rig.start(512, 115200, TransferSession::Seconds(0.5));
    for (int i = 0; i < 30 && !rig.end; ++i) {
        rig.clock.advance(19ms);
        rig.reply({0x00});
    }
    ASSERT_TRUE(rig.end);
    EXPECT_EQ(rig.end->outcome, TransferOutcome::TimedOut);
    EXPECT_TRUE(rig.writes.empty());
}

TEST(TransferSession, ARefusedWriteEndsItWithTheLinesReason) {
    SessionRig rig;
    rig.startQuietly();
    rig.reply({kEnq});
    rig.reply({kAck});
    rig.refuse = true;
    rig.reply({kEnq});
    ASSERT_TRUE(rig.end);
    EXPECT_EQ(rig.end->outcome, TransferOutcome::LinkFailed);
    ASSERT_TRUE(rig.end->lineError);
    EXPECT_EQ(rig.end->lineError->step(), SerialStep::Writing);
    EXPECT_FALSE(rig.session.active());
}

}  // namespace
}  // namespace tirn::test
