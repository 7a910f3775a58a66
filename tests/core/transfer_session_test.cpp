// One transfer session with no face around it: a line that records, a clock
// the test moves, and the events in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session/transfer_session.h"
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

struct SessionRig : TransferEvents {
    SessionRig() { clock.onWake = [this] { session.timeReached(); }; }

    void write(std::span<const std::uint8_t> bytes) {
        if (refuse) throw SerialError(SerialStep::Writing, "COM1");
        writes.emplace_back(bytes.begin(), bytes.end());
    }
    void progressed(const TransferProgress& p) override {
        events.push_back("at " + std::to_string(p.position));
        shown.push_back(p);
    }
    void checksumErrorsCounted(const TransferProgress& p) override {
        events.push_back("errors " + std::to_string(p.checksumErrors));
    }
    void lineBusy(const TransferProgress&) override { busyToldAt.push_back(clock.now()); }
    void syncBurstSent(const TransferProgress& p) override { shown.push_back(p); }
    void controllerSilence(const TransferProgress& p) override {
        events.push_back(p.silentFor ? "silent " + std::to_string(p.silentFor->count()) : "heard");
    }
    void finished(const TransferEnd& e) override { end = e; }

    void start(int size = 512, int baud = 115200, std::optional<TransferSession::Seconds> patience = {}) {
        session.start(LoadedImage{patternBytes(std::size_t(size)), size}, "F.ROM", 0x01, baud, patience);
    }
    void reply(Bytes bytes) { session.received(bytes); }
    // Starts at baud and lets the line be quiet: the sync burst goes out.
    void startQuietly(int size = 512, std::optional<TransferSession::Seconds> patience = {}, int baud = 115200) {
        start(size, baud, patience);
        clock.advance(quietTimeAt(baud));
        ASSERT_EQ(writes, std::vector<Bytes>{Bytes(3, protocol::kSync)});
    }

    FakeClock clock;
    TransferSession session{[this](std::span<const std::uint8_t> bytes) { write(bytes); }, *this, clock};
    std::vector<Bytes> writes;
    std::vector<std::string> events;
    std::vector<TransferProgress> shown;  // at the sync burst and as bytes are acknowledged
    std::optional<TransferEnd> end;
    std::vector<TransferClock::TimePoint> busyToldAt;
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
        std::vector<Bytes> replies;  // 200 ms apart from the sync burst; patience 1 s
        bool outAfterOneSecond;
        int baud = 115200;
    };
    const Case cases[] = {
        {"silence", {}, true},
        // The burst goes 600 ms after the start: the controller's second begins then.
        {"silence at 1200 baud", {}, true, 1200},
        {"ENQ answered, frame never acknowledged", {{kEnq}}, true},
        {"checksum errors are no progress", {{kEnq}, {kChecksumError}, {kEnq}, {kChecksumError}}, true},
        {"an acknowledged service frame restarts the clock", {{kEnq}, {kAck}}, false},
        {"so does an acknowledged data frame", {{kEnq}, {kAck}, {kEnq}, {kAck}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SessionRig rig;
        rig.startQuietly(512, TransferSession::Seconds(1), c.baud);
        auto elapsed = 0ms;
        for (const Bytes& r : c.replies) {
            rig.clock.advance(200ms);
            elapsed += 200ms;
            rig.reply(r);
        }
        rig.clock.advance(1s - elapsed - 1ms);
        EXPECT_FALSE(rig.end) << "a second after the sync burst has not passed";
        rig.clock.advance(1ms);
        EXPECT_EQ(rig.end.has_value(), c.outAfterOneSecond);
        rig.clock.advance(1s);
        ASSERT_TRUE(rig.end) << "a second after the last progress";
        EXPECT_EQ(rig.end->outcome, TransferOutcome::TimedOut);
        EXPECT_FALSE(rig.end->beforeSyncBurst);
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
    EXPECT_TRUE(rig.end->beforeSyncBurst) << "the line, not the controller";
    EXPECT_TRUE(rig.writes.empty());
}

// A line that keeps the sync burst waiting (a wrong port, a wrong speed,
// another device talking) is told of once, 3 s after the start; the transfer
// waits on, and begins if the line falls quiet.
TEST(TransferSession, ALineThatKeepsTheSyncBurstWaitingIsToldOfOnce) {
    const struct {
        const char* what;
        int baud;
        std::chrono::milliseconds gap;   // between the line's bytes
        std::chrono::milliseconds until;  // when they stop
        bool told;
    } cases[] = {
        {"a byte every 19 ms at 115200", 115200, 19ms, 10s, true},
        {"a byte every half second at 1200", 1200, 500ms, 10s, true},
        {"quiet before 3 s", 115200, 10ms, 2950ms, false},
        {"quiet well before 3 s at 1200", 1200, 500ms, 2000ms, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SessionRig rig;
        rig.start(512, c.baud);
        const auto t0 = rig.clock.now();
        for (auto at = 0ms; at < c.until; at += c.gap) {
            rig.clock.advance(c.gap);
            rig.reply({0x00});
        }
        if (c.told)
            EXPECT_EQ(rig.busyToldAt, std::vector{t0 + TransferSession::kBusyLineNotice});
        else
            EXPECT_TRUE(rig.busyToldAt.empty());
        EXPECT_TRUE(rig.session.waitingForQuiet());
        EXPECT_TRUE(rig.writes.empty());
        // Quiet at last: the transfer begins as ever, and nothing more is told.
        rig.clock.advance(quietTimeAt(c.baud));
        EXPECT_EQ(rig.writes, std::vector<Bytes>{Bytes(3, protocol::kSync)});
        rig.clock.advance(60s);
        EXPECT_EQ(rig.busyToldAt.size(), c.told ? 1u : 0u);
        EXPECT_FALSE(rig.end);
    }
}

// The time that the pace is taken over starts with the sync burst, not with
// the wait for a quiet line before it.
TEST(TransferSession, TheProgressCountsTimeFromTheSyncBurst) {
    SessionRig rig;
    rig.start(512, 1200);
    rig.clock.advance(quietTimeAt(1200));
    ASSERT_EQ(rig.shown.size(), 1u);
    EXPECT_EQ(rig.shown[0].total, 512);
    EXPECT_EQ(rig.shown[0].elapsed, 0s);
    rig.clock.advance(1s);
    rig.reply({kEnq});
    rig.reply({kAck});
    rig.reply({kEnq});
    rig.reply({kChecksumError});
    rig.clock.advance(1s);
    rig.reply({kEnq});
    rig.reply({kAck});
    ASSERT_EQ(rig.shown.size(), 2u);
    const TransferProgress& p = rig.shown[1];
    EXPECT_EQ(p.position, rig.session.position());
    EXPECT_GT(p.position, 0);
    EXPECT_EQ(p.total, 512);
    EXPECT_EQ(p.checksumErrors, 1);
    EXPECT_EQ(p.elapsed, 2s);
    EXPECT_EQ(p.at, rig.clock.now());
    EXPECT_EQ(p.estimate().secondsLeft, int((512.0 - p.position) / (p.position / 2.0) + 0.5));
    EXPECT_FALSE(p.silentFor);
}

// Silence is told 3 s after the sync burst or the last reply, then every 30 s,
// until a reply ends it; the session asks its clock for each of those times.
TEST(TransferSession, TheControllersSilenceIsToldUntilAReply) {
    SessionRig rig;
    rig.startQuietly();
    rig.clock.advance(1s);
    rig.reply({kEnq});
    rig.clock.advance(2999ms);
    EXPECT_EQ(rig.events, std::vector<std::string>{});
    rig.clock.advance(1ms);
    EXPECT_EQ(rig.events, std::vector<std::string>{"silent 3"});
    rig.clock.advance(29999ms);
    rig.clock.advance(1ms);
    rig.clock.advance(7s);
    rig.reply({kAck});
    EXPECT_EQ(rig.events, (std::vector<std::string>{"silent 3", "silent 33", "heard"}));
    // The clock starts again at each reply; once it is over, nothing more is told.
    rig.events.clear();
    rig.clock.advance(3s);
    EXPECT_EQ(rig.events, std::vector<std::string>{"silent 3"});
    EXPECT_EQ(rig.session.progress().silentFor, 3s);
    rig.session.stop();
    EXPECT_FALSE(rig.clock.wake);
    rig.clock.advance(60s);
    EXPECT_EQ(rig.events, std::vector<std::string>{"silent 3"});
    EXPECT_FALSE(rig.session.progress().silentFor);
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
