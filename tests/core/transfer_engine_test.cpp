// The engine on its own, with no window: fed byte arrays, it returns the bytes
// to write, what changed and the outcome.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "protocol/frames.h"
#include "testkit/tempfile.h"
#include "transfer/transfer.h"

namespace tirn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using protocol::kAck;
using protocol::kChecksumError;
using protocol::kEnq;

TransferPlan planOf(int size) { return TransferPlan{patternBytes(std::size_t(size)), 0x01, std::uint8_t(size / 256), {}}; }

// Plays the caller: writes and events recorded in order, proceeding after each pause.
struct Caller {
    Transfer t;
    std::vector<Bytes> sent;
    std::vector<std::string> events;
    std::optional<UnexpectedReply> unexpected;

    // Writes and shows what r asks, without going on after a pause.
    void take(const Reaction& r) {
        if (r.outSize) sent.emplace_back(r.toWrite().begin(), r.toWrite().end());
        if (r.checksumErrors) events.push_back("errors " + std::to_string(*r.checksumErrors));
        if (r.position) events.push_back("at " + std::to_string(*r.position));
        if (r.unexpected) unexpected = r.unexpected;
        if (r.outcome)
            events.push_back(*r.outcome == TransferOutcome::Sent      ? "sent"
                             : *r.outcome == TransferOutcome::Stopped ? "stopped"
                                                                      : "other end");
    }
    void follow(Reaction r) {
        for (;;) {
            take(r);
            if (!r.paused) return;
            events.push_back("paused");
            r = t.proceed();
        }
    }
    void feed(Bytes bytes) { follow(t.received(bytes)); }
};

TEST(TransferEngine, ReportsEveryStepOfAOneBlockTransfer) {
    Caller c;
    c.follow(c.t.start(planOf(256)));
    // ENQ, service frame, ACK; the first data frame refused once; then the rest.
    for (std::uint8_t reply : {kEnq, kAck, kEnq, kChecksumError}) c.feed({reply});
    while (c.t.active()) {
        c.feed({kEnq});
        c.feed({kAck});
    }
    std::vector<std::string> want = {"errors 1"};
    for (int pos = 32; pos <= 256; pos += 32) {
        want.push_back("at " + std::to_string(pos));
        want.push_back("paused");
    }
    want.push_back("sent");
    EXPECT_EQ(c.events, want);
    ASSERT_EQ(c.sent.size(), 1u + 1 + 9);  // sync, service, the refused frame again, eight data frames
    EXPECT_EQ(c.sent[0], Bytes(3, protocol::kSync));
    ASSERT_EQ(c.sent[1].size(), protocol::kFrameSize);
    EXPECT_EQ(c.sent[1][protocol::kStartPageAt], 0x01);
    EXPECT_EQ(c.sent[2], c.sent[3]);
    EXPECT_EQ(c.t.checksumErrors(), 1);
}

TEST(TransferEngine, AStopEndsItAndLaterRepliesSendNothing) {
    Caller c;
    c.follow(c.t.start(planOf(512)));
    c.feed({kEnq});
    c.follow(c.t.stop());
    EXPECT_EQ(c.t.state(), Transfer::State::Idle);
    ASSERT_FALSE(c.events.empty());
    EXPECT_EQ(c.events.back(), "stopped");
    const auto sent = c.sent.size();
    for (std::uint8_t reply : {kAck, kEnq, kAck}) c.feed({reply});
    EXPECT_EQ(c.sent.size(), sent);
    EXPECT_FALSE(c.t.stop().outcome) << "a stop when idle ends nothing";
}

TEST(TransferEngine, NothingToSendAnswersNoEnq) {
    Caller c;
    c.follow(c.t.start(planOf(0)));
    for (int i = 0; i < 5; ++i) c.feed({kEnq});
    EXPECT_EQ(c.sent.size(), 1u);  // the sync burst alone
    EXPECT_EQ(c.t.state(), Transfer::State::AwaitEnqForService);
}

// A stopped transfer's last frame may be answered after the next transfer's
// sync burst: until a frame of its own has gone out, a transfer drops such an
// answer, and what came with it, and waits on for its ENQ.
TEST(TransferEngine, ALateAnswerBeforeTheFirstFrameIsAnEarlierTransfers) {
    struct Case {
        const char* what;
        std::vector<Bytes> before;  // after the sync burst
        Bytes late;
        bool dropped;
    };
    const Case cases[] = {
        {"an ACK", {}, {kAck}, true},
        {"a 0xF4", {}, {kChecksumError}, true},
        {"an ACK and its ENQ", {}, {kAck, kEnq}, true},
        {"an ACK and noise", {}, {kAck, 0x15}, true},
        {"any other byte still ends it", {}, {0x15}, false},
        {"once the first service frame has gone, an ACK is no longer late", {{kEnq}, {kChecksumError}}, {kAck}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Caller c;
        c.follow(c.t.start(planOf(256)));
        for (const Bytes& d : k.before) c.feed(d);
        const auto sent = c.sent.size();
        c.feed(k.late);
        EXPECT_EQ(c.sent.size(), sent);
        EXPECT_EQ(c.t.active(), k.dropped);
        if (!k.dropped) continue;
        c.feed({kEnq});
        ASSERT_EQ(c.sent.size(), sent + 1);
        ASSERT_EQ(c.sent.back().size(), protocol::kFrameSize);
        EXPECT_EQ(c.sent.back()[protocol::kNumberAt], 0) << "the first service frame";
        EXPECT_EQ(c.t.checksumErrors(), 0);
    }
}

// After an acknowledged data frame the engine holds still until proceed():
// whatever the caller does meanwhile comes first, and what the line brings
// meanwhile waits its turn, each delivery meaning what it would have meant
// had it come after the pause.
TEST(TransferEngine, AnAcknowledgedDataFrameHoldsTheNextReplyUntilProceed) {
    struct Case {
        const char* what;
        Bytes delivery;
        std::vector<Bytes> whilePaused;
        bool stopWhilePaused;
        std::vector<int> frameNumbers;  // of the frames written from proceed on
        const char* end;                // the last event, or "" while it goes on
        // A delivery after the first proceed() has written a frame, before the next.
        std::optional<Bytes> betweenProceeds = std::nullopt;
    };
    const Case cases[] = {
        {"ACK then ENQ: the next frame after proceed", {kAck, kEnq}, {}, false, {1}, ""},
        {"ACK alone: nothing until the next ENQ", {kAck}, {}, false, {}, ""},
        {"an ENQ while paused: the next frame at proceed", {kAck}, {{kEnq}}, false, {1}, ""},
        {"in order: the frame, refused, sent again", {kAck}, {{kEnq}, {kChecksumError}, {kEnq}}, false, {1, 1}, "errors 1"},
        {"merged behind a refusal while paused", {kAck}, {{kEnq}, {kChecksumError, kEnq}}, false, {1, 1}, "errors 1"},
        {"a second ENQ is no reply to the frame it brought", {kAck, kEnq}, {{kEnq}}, false, {1}, "other end"},
        {"a stop while paused wins over the held ENQ", {kAck, kEnq}, {}, true, {}, "stopped"},
        {"and over what came meanwhile", {kAck}, {{kEnq}, {kEnq}}, true, {}, "stopped"},
        // The frame written, the ACK to it still waits: a newer ENQ waits behind it.
        {"a reply between two proceeds goes behind one still waiting",
         {kAck}, {{kEnq}, {kAck}}, false, {1, 2}, "", Bytes{kEnq}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Caller c;
        c.follow(c.t.start(planOf(512)));
        c.feed({kEnq});
        c.feed({kAck});
        c.feed({kEnq});
        const Reaction r = c.t.received(k.delivery);
        EXPECT_TRUE(r.paused);
        EXPECT_EQ(r.outSize, 0u);
        EXPECT_EQ(c.t.state(), Transfer::State::DataAcknowledged);
        for (const Bytes& d : k.whilePaused) {
            const Reaction later = c.t.received(d);
            EXPECT_EQ(later.outSize, 0u);
            EXPECT_FALSE(later.outcome);
        }
        if (k.stopWhilePaused) {
            EXPECT_EQ(c.t.stop().outcome, TransferOutcome::Stopped);
            c.events.push_back("stopped");
        }
        const auto before = c.sent.size();
        Reaction next = c.t.proceed();
        if (k.betweenProceeds) {
            c.take(next);
            EXPECT_TRUE(next.paused) << "a reply still waits its turn";
            c.feed(*k.betweenProceeds);
            next = c.t.proceed();
        }
        c.follow(next);
        std::vector<int> numbers;
        for (auto i = before; i < c.sent.size(); ++i) {
            ASSERT_EQ(c.sent[i].size(), protocol::kFrameSize) << i;
            numbers.push_back(c.sent[i][protocol::kNumberAt]);
        }
        EXPECT_EQ(numbers, k.frameNumbers);
        EXPECT_EQ(c.t.active(), *k.end == 0 || std::string(k.end) == "errors 1");
        if (*k.end) {
            ASSERT_FALSE(c.events.empty());
            EXPECT_EQ(c.events.back(), k.end);
        }
        EXPECT_FALSE(c.t.proceed().outSize) << "proceed goes on once";
    }
}

// The last acknowledgement ends it at proceed(); whatever ends the pause
// before that comes too late to undo a file that has arrived whole.
TEST(TransferEngine, TheLastAcknowledgementEndsItAsSentWhateverStopsThePause) {
    const struct {
        const char* what;
        std::optional<TransferOutcome> stop;  // in the pause; nothing: proceed
    } cases[] = {
        {"proceed", std::nullopt},
        {"a stop", TransferOutcome::Stopped},
        {"the line failing", TransferOutcome::LinkFailed},
        {"patience running out", TransferOutcome::TimedOut},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Caller c;
        c.follow(c.t.start(planOf(256)));
        c.feed({kEnq});
        c.feed({kAck});
        for (int i = 0; i < 7; ++i) {
            c.feed({kEnq});
            c.feed({kAck});
        }
        c.feed({kEnq});
        const Reaction last = c.t.received(Bytes{kAck, kEnq});
        EXPECT_FALSE(last.outcome);
        EXPECT_TRUE(c.t.active());
        const Reaction done = k.stop ? c.t.stop(*k.stop) : c.t.proceed();
        EXPECT_EQ(done.outcome, TransferOutcome::Sent);
        EXPECT_EQ(done.outSize, 0u) << "an ENQ after the last frame asks for nothing";
        EXPECT_FALSE(c.t.active());
        EXPECT_FALSE(c.t.proceed().outcome) << "it ends once";
    }
}

// A reply with no place ends the transfer, telling what was due and which
// frame it was about: the one an ENQ would have asked for, or the one being
// answered. Two blocks: 2 service frames, 16 data frames.
TEST(TransferEngine, AnUnexpectedReplyTellsWhatWasDueAndAtWhichFrame) {
    using Due = UnexpectedReply::Due;
    using Frame = UnexpectedReply::Frame;
    constexpr std::uint8_t kStray = 0xF8;
    // n frames asked for and acknowledged, then what follows.
    const auto acked = [](int n, std::vector<Bytes> then = {}) {
        std::vector<Bytes> script;
        for (int i = 0; i < n; ++i) script.insert(script.end(), {{kEnq}, {kAck}});
        script.insert(script.end(), then.begin(), then.end());
        return script;
    };
    const struct {
        const char* what;
        std::vector<Bytes> before;  // after the sync burst
        Bytes last;
        UnexpectedReply expected;
    } cases[] = {
        {"in answer to the sync burst", {}, {kStray}, {kStray, Due::Enq, Frame::None, 0, 0}},
        {"in answer to the first service frame", {{kEnq}}, {kStray}, {kStray, Due::FrameReply, Frame::Service, 1, 2}},
        {"an ENQ where a frame's reply was due", {{kEnq}}, {kEnq}, {kEnq, Due::FrameReply, Frame::Service, 1, 2}},
        {"before the first service frame sent again", {{kEnq}, {kChecksumError}}, {kStray},
         {kStray, Due::Enq, Frame::Service, 1, 2}},
        {"before the first data frame", acked(1), {kStray}, {kStray, Due::Enq, Frame::Data, 1, 16}},
        {"behind the service frame's ACK in one read", {{kEnq}}, {kAck, kStray}, {kStray, Due::Enq, Frame::Data, 1, 16}},
        {"in answer to the third data frame", acked(3, {{kEnq}}), {kStray}, {kStray, Due::FrameReply, Frame::Data, 3, 16}},
        {"behind a data frame's ACK, after the pause", acked(1, {{kEnq}}), {kAck, kStray},
         {kStray, Due::Enq, Frame::Data, 2, 16}},
        {"an ACK where a refused data frame's ENQ was due", acked(1, {{kEnq}, {kChecksumError}}), {kAck},
         {kAck, Due::Enq, Frame::Data, 1, 16}},
        {"an ACK where the second service frame's ENQ was due", acked(9), {kAck}, {kAck, Due::Enq, Frame::Service, 2, 2}},
        {"in answer to the second service frame", acked(9, {{kEnq}}), {kStray},
         {kStray, Due::FrameReply, Frame::Service, 2, 2}},
        {"in answer to the last data frame", acked(17, {{kEnq}}), {kStray}, {kStray, Due::FrameReply, Frame::Data, 16, 16}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Caller c;
        c.follow(c.t.start(planOf(512)));
        for (const Bytes& d : k.before) c.feed(d);
        ASSERT_TRUE(c.t.active());
        EXPECT_FALSE(c.unexpected);
        c.feed(k.last);
        EXPECT_FALSE(c.t.active());
        ASSERT_FALSE(c.events.empty());
        ASSERT_EQ(c.events.back(), "other end");
        EXPECT_EQ(c.unexpected, k.expected);
    }
}

}  // namespace
}  // namespace tirn::test
