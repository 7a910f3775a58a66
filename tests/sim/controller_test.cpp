/*
 * Exercises the receiving end of a framed upload protocol by feeding it bytes and checking the
 * actions it returns and the upload state it keeps. A transfer is three sync bytes, then for each
 * 256-byte block one service frame and eight data frames of 36 bytes; the controller answers a
 * frame with ACK or an error byte and asks for the next with ENQ. Tests let a PC model and the
 * controller talk, or replay a recorded stream, altered or cut, to a fresh controller. In a replay
 * the PC cannot react, so replies compare one by one with the clean run.
 */
#include "tools/sim/controller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sim/test_pc.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

using sim::Action;
using sim::Controller;
using sim::Faults;
using sim::FaultPoint;

// Cases print as their label in test listings, not as raw bytes.
template <class Case>
    requires requires(const Case& c) { c.label; }
// The constraint keeps this overload to case types with a label; BadReplyCase has none and brings
// its own.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.label;
}

// A reply and the stream position of the byte it answers.
using Placed = std::vector<std::pair<std::size_t, std::uint8_t>>;

struct Talk {
    Bytes stream;   // everything the PC sent
    Bytes replies;  // everything the controller answered
    std::vector<Action> actions;
};

Bytes repliesOf(const std::vector<Action>& actions) {
    Bytes r;
    for (const auto& a : actions)
        if (a.kind == Action::Kind::Reply) r.push_back(a.byte);
    return r;
}

// The PC and the controller talk until the PC has nothing more to say, or
// past the longest transfer here, resends and all: a PC out of step with the
// controller would resend for ever.
Talk converse(Controller& c, TestPc& pc, Bytes first = kSyncBurst) {
    // Far above the need: 1024 blocks of 9 frames, each sent twice at 36 bytes, come to 663'552
    // bytes. Reaching the cap ends the loop without an error, so a caller that needs a finished
    // transfer checks pc.done().
    constexpr std::size_t kLongest = 4'000'000;
    Talk run;
    Bytes out = std::move(first);
    while (!out.empty() && run.stream.size() < kLongest) {
        run.stream.insert(run.stream.end(), out.begin(), out.end());
        const auto actions = c.feed(out);
        // One batch may hold several replies; the PC's answers to all of them are joined and go
        // out as the next batch.
        out.clear();
        for (const auto& a : actions) {
            run.actions.push_back(a);
            if (a.kind != Action::Kind::Reply) continue;
            run.replies.push_back(a.byte);
            const Bytes more = pc.onReply(a.byte);
            out.insert(out.end(), more.begin(), more.end());
        }
    }
    return run;
}

Placed feedInCuts(Controller& c, const Bytes& stream, const std::vector<std::size_t>& cuts) {
    Placed placed;
    std::size_t from = 0;
    auto feedTo = [&](std::size_t to) {
        // An action's position counts from the start of the piece fed, so adding from gives its
        // place in the whole stream. Cuts must not decrease, or to - from would wrap.
        for (const auto& a : c.feed({stream.data() + from, to - from}))
            if (a.kind == Action::Kind::Reply) placed.emplace_back(from + a.at, a.byte);
        from = to;
    };
    for (std::size_t cut : cuts) feedTo(cut);
    feedTo(stream.size());
    return placed;
}

// Byte 32 is the start page, 33 and 34 are two copies of the block count, and 35 is the checksum,
// the low byte of the sum of bytes 1 to 34. Here the name adds 615 and the counts 256, which makes
// 871, or 0x67 modulo 256.
Bytes gameEddFrame() {
    Bytes f{0xE6, 0x00, 0x00, 'G', 'A', 'M', 'E', ' ', ' ', ' ', ' ', 'E', 'D', 'D'};
    f.resize(32, 0x00);
    f.insert(f.end(), {0x00, 0x80, 0x80, 0x67});
    return f;
}

// The same layout with an empty name: page 1 and twice a count of 4 add up to 9. The count stands
// for 4 blocks of 256 bytes.
Bytes ram1024Frame() {
    Bytes f{0xE6, 0x00, 0x00};
    f.resize(32, 0x00);
    f.insert(f.end(), {0x01, 0x04, 0x04, 0x09});
    return f;
}

Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// --- The two worked examples, typed from the document -----------------------

struct WorkedExample {
    const char* label;
    Bytes frame;
    std::uint8_t seq;
    bool image256;
    unsigned blocks;
    std::uint8_t startPage;
    const char* name;
};

class WorkedExamples : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(WorkedExamples, FirstServiceFrameIsAcceptedAndItsChecksumBecomesTheSequenceByte) {
    const auto& ex = GetParam();
    ASSERT_EQ(sum1to34(ex.frame), ex.seq);
    Controller c;
    // The first ENQ answers the sync burst; the ACK accepts the frame and the second ENQ asks for
    // the next.
    EXPECT_EQ(repliesOf(c.feed(cat(kSyncBurst, ex.frame))), (Bytes{ENQ, ACK, ENQ}));
    const auto& t = c.upload();
    EXPECT_EQ(t.image256, ex.image256);
    EXPECT_EQ(t.blocks, ex.blocks);
    EXPECT_EQ(t.image.size(), ex.blocks * 256u);
    EXPECT_EQ(t.startPage, ex.startPage);
    EXPECT_EQ(sim::displayName(t), ex.name);

    // The first data frame carries number 8, and its third byte repeats the service frame's
    // checksum; a mismatch would be counted as a violation below.
    Bytes data{0xE6, 8, ex.seq};
    data.resize(36, 0x5A);
    const auto actions = c.feed(sealed(data));
    EXPECT_EQ(repliesOf(actions), (Bytes{ACK, ENQ}));
    EXPECT_EQ(c.upload().violations, 0u);
    EXPECT_EQ(c.upload().image[0], 0x5A);
}

INSTANTIATE_TEST_SUITE_P(
    Document, WorkedExamples,
    ::testing::Values(WorkedExample{"Ram1024To0100h", ram1024Frame(), 0x09, false, 4, 0x01, "-"},
                      WorkedExample{"GameEdd", gameEddFrame(), 0x67, true, 1024, 0x00, "GAME.EDD"}),
    [](const auto& info) { return info.param.label; });

// --- What the first service frame announces ---------------------------------

struct FirstServiceCase {
    const char* label;
    Bytes frame;
    bool image256;
    unsigned blocks;
    std::uint64_t violations;
};

class FirstService : public ::testing::TestWithParam<FirstServiceCase> {};

// The replies are the same in every row: a breach of the rules raises the counter but does not
// make the controller refuse the frame.
TEST_P(FirstService, SizeAndKindAreLearnedAndBreachesCounted) {
    const auto& tc = GetParam();
    Controller c;
    EXPECT_EQ(repliesOf(c.feed(cat(kSyncBurst, tc.frame))), (Bytes{ENQ, ACK, ENQ}));
    EXPECT_EQ(c.upload().image256, tc.image256);
    EXPECT_EQ(c.upload().blocks, tc.blocks);
    EXPECT_EQ(c.upload().violations, tc.violations);
}

// Computes the checksum anew after the change, so the controller sees a breach of the rules and
// not a damaged frame.
Bytes withByte(Bytes f, std::size_t i, std::uint8_t v) {
    f[i] = v;
    return sealed(f);
}

const std::string kGame = "GAME    EDD";

// A count byte cannot hold 256, so 0 stands for it. 0x80 means 128 blocks, or 32 KB, without a
// name, but 1024 blocks, or 256 KB, with one. If the two copies differ, as 4 and 5 do, the first
// is used and one violation is counted.
INSTANTIATE_TEST_SUITE_P(
    Frames, FirstService,
    ::testing::Values(
        FirstServiceCase{"Count0Means256Blocks", firstService("", 0, 0, 0), false, 256, 0},
        FirstServiceCase{"Count80WithoutNameIs32KbOfRam", firstService("", 1, 0x80, 0x80), false, 128, 0},
        FirstServiceCase{"Count80WithNameIsTheImage", firstService(kGame, 0, 0x80, 0x80), true, 1024, 0},
        FirstServiceCase{"NameWithAnotherCountIsRam", firstService(kGame, 0, 0x04, 0x04), false, 4, 1},
        FirstServiceCase{"CountCopiesDiffer", firstService("", 1, 0x04, 0x05), false, 4, 1},
        FirstServiceCase{"SequenceByteNotZero", withByte(firstService("", 1, 4, 4), 2, 1), false, 4, 1},
        FirstServiceCase{"PaddingNotZero", withByte(firstService("", 1, 4, 4), 20, 1), false, 4, 1}),
    [](const auto& info) { return info.param.label; });

// --- Whole transfers ----------------------------------------------------------

struct TransferCase {
    const char* label;
    std::size_t size;
    std::uint8_t page;
    std::string name;
    unsigned failFirst;
};

class WholeTransfer : public ::testing::TestWithParam<TransferCase> {};

TEST_P(WholeTransfer, CompletesWithTheImageSent) {
    const auto& tc = GetParam();
    const Bytes image = patternBytes(tc.size, 3);
    Controller c(Faults{.failFirst = tc.failFirst});
    TestPc pc(image, tc.page, tc.name);
    const Talk run = converse(c, pc);

    ASSERT_TRUE(pc.done());
    const auto& t = c.upload();
    EXPECT_TRUE(t.complete);
    EXPECT_EQ(t.image, image);
    EXPECT_EQ(t.startPage, tc.page);
    EXPECT_EQ(t.image256, !tc.name.empty());
    // Each block takes one service frame and eight data frames of 32 payload bytes. With 1024
    // bytes and two failures per frame, that is 4 * 9 = 36 frames, 108 received and 72 of them
    // answered as errors.
    const std::uint64_t frames = tc.size / 256 * 9;
    EXPECT_EQ(t.frames, frames * (tc.failFirst + 1));
    EXPECT_EQ(t.checksumErrors, frames * tc.failFirst);
    EXPECT_EQ(pc.checksumErrors(), t.checksumErrors);
    EXPECT_EQ(t.violations, 0u);
    // No ENQ follows the last ACK: nothing is left for the PC to send.
    EXPECT_EQ(run.replies.size(), 2 * t.frames);
    EXPECT_EQ(run.replies.back(), ACK);
    EXPECT_EQ(run.actions.back().kind, Action::Kind::Completed);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WholeTransfer,
    ::testing::Values(TransferCase{"OneBlock", 256, 0x01, "", 0},
                      // Each later service frame comes back two lower before its ACK.
                      TransferCase{"EveryFrameFailedTwice", 1024, 0x01, "", 2},
                      TransferCase{"Ram64Kb", 65536, 0x00, "", 0},
                      TransferCase{"Ram32Kb", 32768, 0x3F, "", 0},
                      TransferCase{"Image256Kb", 262144, 0x00, "GAME    EDD", 0},
                      TransferCase{"Image256KbFailedOnce", 262144, 0x01, "ABCDEFGHXYZ", 1}),
    [](const auto& info) { return info.param.label; });

TEST(Controller, OneBlockRepliesInOrder) {
    Controller c;
    TestPc pc(Bytes(256, 7), 1);
    Bytes expected{ENQ, ACK, ENQ};
    // The service frame's pair is already in the list and the last data frame gets no ENQ, so
    // seven of the eight data frames add a pair: 3 + 14 + 1 = 18 replies.
    for (int i = 0; i < 7; ++i) expected.insert(expected.end(), {ACK, ENQ});
    expected.push_back(ACK);
    EXPECT_EQ(converse(c, pc).replies, expected);
}

TEST(Controller, RepliesDoNotDependOnHowTheBytesAreCut) {
    TestPc pc(patternBytes(512, 5), 1);
    Controller first(Faults{.failFirst = 1});
    const Bytes stream = converse(first, pc).stream;

    Controller whole(Faults{.failFirst = 1});
    const Placed expected = feedInCuts(whole, stream, {});
    // 18 frames, each sent twice because the first try is failed, with two replies per sending:
    // 72. This rules out two empty lists matching below.
    ASSERT_EQ(expected.size(), 2u * 18 * 2);

    std::vector<std::size_t> everyByte(stream.size());
    std::iota(everyByte.begin(), everyByte.end(), 0);
    Controller oneByOne(Faults{.failFirst = 1});
    EXPECT_EQ(feedInCuts(oneByOne, stream, everyByte), expected);

    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        Controller c(Faults{.failFirst = 1});
        ASSERT_EQ(feedInCuts(c, stream, {cut}), expected) << "cut at " << cut;
    }
}

TEST(Controller, BadFramesAreAnsweredF4AndTheResendIsStoredOnce) {
    const Bytes image = patternBytes(256, 9);
    Controller c;
    TestPc pc(image, 1);
    // The PC is stepped by hand here: its first ENQ yields the service frame, and ACK then ENQ
    // yields the first data frame.
    Bytes good = pc.onReply(ENQ);
    ASSERT_EQ(repliesOf(c.feed(cat(kSyncBurst, good))), (Bytes{ENQ, ACK, ENQ}));
    pc.onReply(ACK);
    good = pc.onReply(ENQ);

    Bytes badHeader = good;
    // The checksum does not cover byte 0, so this frame's sum still holds and the header itself
    // must be checked.
    badHeader[0] = 0xE5;
    Bytes badChecksum = good;
    ++badChecksum[35];
    Bytes badPayload = good;
    ++badPayload[10];
    for (const Bytes& bad : {badHeader, badChecksum, badPayload})
        EXPECT_EQ(repliesOf(c.feed(bad)), (Bytes{kChecksumError, ENQ}));
    EXPECT_EQ(repliesOf(c.feed(good)), (Bytes{ACK, ENQ}));

    EXPECT_EQ(c.upload().checksumErrors, 3u);
    // Rejected frames count too: one service frame, three bad ones and the resend.
    EXPECT_EQ(c.upload().frames, 5u);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 32, c.upload().image.begin()));
    EXPECT_EQ(c.upload().image[32], 0);
}

TEST(Controller, ChecksumErrorsFollowTheSeed) {
    const Bytes image = patternBytes(2048, 4);
    auto runWith = [&](std::uint64_t seed) {
        Controller c(Faults{.checksumErrors = 0.3, .seed = seed});
        TestPc pc(image, 1);
        const Talk run = converse(c, pc);
        EXPECT_TRUE(pc.done());
        EXPECT_EQ(c.upload().image, image);
        EXPECT_EQ(pc.checksumErrors(), c.upload().checksumErrors);
        // The replies hold each error byte in its place, so they record which sendings failed and
        // serve to compare seeds.
        return run.replies;
    };
    const Bytes a = runWith(11);
    EXPECT_EQ(runWith(11), a);
    EXPECT_NE(runWith(12), a);
    const double errors = double(std::count(a.begin(), a.end(), kChecksumError));
    // 8 blocks need 72 good frames, and each error adds one more reception. The bounds let 13 to
    // 58 errors pass, wide around the configured 0.3.
    const double share = errors / (72 + errors);  // of all frames received
    EXPECT_GT(share, 0.15);
    EXPECT_LT(share, 0.45);
}

// --- Order and sequence breaches: counted, yet accepted ------------------------

struct Breach {
    const char* label;
    std::size_t frame;  // 0 is the first service frame; 9 the second group's
    std::size_t byte;
    std::uint8_t delta;
    std::uint64_t violations = 1;
};

class Breaches : public ::testing::TestWithParam<Breach> {};

TEST_P(Breaches, AreCountedAndStillAcknowledged) {
    const auto& b = GetParam();
    const Bytes image = patternBytes(512, 6);
    Controller clean;
    TestPc pc(image, 1);
    const Talk run = converse(clean, pc);

    Bytes stream = run.stream;
    // The burst is 3 bytes long, so frame 9 starts at 3 + 36 * 9 = 327.
    const std::size_t at = kSyncBurst.size() + 36 * b.frame;
    Bytes frame(stream.begin() + long(at), stream.begin() + long(at + 36));
    // The addition wraps at 256; resealing then hides the change from the checksum, so the frame
    // is accepted and only the rule check can notice it.
    frame[b.byte] = std::uint8_t(frame[b.byte] + b.delta);
    frame = sealed(frame);
    std::copy(frame.begin(), frame.end(), stream.begin() + long(at));

    Controller c;
    EXPECT_EQ(repliesOf(c.feed(stream)), run.replies);
    EXPECT_TRUE(c.upload().complete);
    EXPECT_EQ(c.upload().violations, b.violations);
    EXPECT_EQ(c.upload().image, image);
}

// Altered padding changes the service frame's checksum as well, yet counts once: in later groups
// the data frames are held against its sequence byte, not its checksum.
INSTANTIATE_TEST_SUITE_P(Frames, Breaches,
                         ::testing::Values(Breach{"DataFrameNumberOutOfOrder", 2, 1, 1},
                                           Breach{"DataFrameSequenceByte", 3, 2, 1},
                                           // The group's eight data frames then disagree with it too.
                                           Breach{"ServiceSequenceByteNotSteppedDown", 9, 2, 1, 9},
                                           Breach{"ServicePaddingNotZero", 9, 20, 1},
                                           Breach{"ServiceFrameWithAFrameNumber", 9, 1, 3}),
                         [](const auto& info) { return info.param.label; });

// --- Fault options ------------------------------------------------------------

struct BadReplyCase {
    FaultPoint point;
    std::size_t reply;  // index in the two-block transfer's replies
};

void PrintTo(const BadReplyCase& c, std::ostream* os) { *os << "reply " << c.reply; }

class BadReply : public ::testing::TestWithParam<BadReplyCase> {};

TEST_P(BadReply, ReplacesOneReplyAtItsPointOnly) {
    TestPc pc(patternBytes(512, 2), 1);
    Controller clean;
    const Talk run = converse(clean, pc);

    Controller c(Faults{.badReply = 0x42, .badReplyAt = GetParam().point});
    Bytes expected = run.replies;
    // Points such as AckData recur in the stream, so equality everywhere else shows that the fault
    // strikes the first time only.
    expected[GetParam().reply] = 0x42;
    EXPECT_EQ(repliesOf(c.feed(run.stream)), expected);
}

// Index 0 answers the burst, then frame k, from 0, has its ACK at 1 + 2k and its ENQ at 2 + 2k.
// The ENQ after the ninth frame, k = 8, is therefore 18.
INSTANTIATE_TEST_SUITE_P(Points, BadReply,
                         ::testing::Values(BadReplyCase{FaultPoint::Sync, 0},
                                           BadReplyCase{FaultPoint::AckService, 1},
                                           BadReplyCase{FaultPoint::Data, 2},
                                           BadReplyCase{FaultPoint::AckData, 3},
                                           // After the ACK of the first group's eighth data frame.
                                           BadReplyCase{FaultPoint::Service, 18}));

TEST(Controller, VanishesOnTheNthByteWithoutAnsweringIt) {
    TestPc pc(patternBytes(256, 2), 1);
    Controller clean;
    const Talk run = converse(clean, pc);
    // The service frame ends at byte 3 + 36 = 39. Vanishing on 39 leaves it unanswered, with just
    // the sync ENQ sent; one byte later its ACK and ENQ are out too, which makes 3.
    const std::pair<int, int> cases[] = {{3, 0}, {20, 1}, {39, 1}, {40, 3}};  // bytes, replies before
    for (const auto& [n, replies] : cases) {
        Controller c(Faults{.vanishAfterBytes = std::uint64_t(n)});
        const auto actions = c.feed(run.stream);
        ASSERT_FALSE(actions.empty());
        EXPECT_EQ(actions.back().kind, Action::Kind::Vanish);
        EXPECT_EQ(actions.back().at, std::size_t(n));
        EXPECT_EQ(repliesOf(actions), Bytes(run.replies.begin(), run.replies.begin() + replies)) << n;
    }
}

TEST(Controller, FallsSilentAfterNFramesForTheRestOfTheRun) {
    TestPc pc(patternBytes(256, 2), 1);
    Controller clean;
    const Talk run = converse(clean, pc);
    // The sync burst is no frame, so 0 still gives its ENQ; 2 gives that one plus two pairs of ACK
    // and ENQ.
    const std::pair<int, int> cases[] = {{0, 1}, {2, 5}};  // frames, replies
    for (const auto& [n, replies] : cases) {
        Controller c(Faults{.silentAfterFrames = std::uint64_t(n)});
        EXPECT_EQ(repliesOf(c.feed(run.stream)), Bytes(run.replies.begin(), run.replies.begin() + replies));
        EXPECT_TRUE(repliesOf(c.feed(cat(kSyncBurst, run.stream))).empty());
    }
}

TEST(Controller, HoldsTheEnqAfterTheNthFrameOnce) {
    TestPc pc(patternBytes(256, 2), 1);
    Controller clean;
    const Talk run = converse(clean, pc);
    Controller c(Faults{.pauseAfterFrames = 2, .pauseMs = 300});
    const auto actions = c.feed(run.stream);
    EXPECT_EQ(repliesOf(actions), run.replies);
    std::vector<std::size_t> pauses;
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (actions[i].kind == Action::Kind::Pause) pauses.push_back(i);
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(actions[pauses[0]].ms, 300u);
    // Sync ENQ, then ACK and ENQ for each frame: the held ENQ is the fifth reply.
    ASSERT_LT(pauses[0] + 1, actions.size());
    EXPECT_EQ(actions[pauses[0] + 1].kind, Action::Kind::Reply);
    EXPECT_EQ(actions[pauses[0] + 1].byte, ENQ);
    EXPECT_EQ(repliesOf({actions.begin(), actions.begin() + std::ptrdiff_t(pauses[0])}).size(), 4u);
}

// --- Restarts and pauses --------------------------------------------------------

TEST(Controller, SyncBurstInMidTransferStartsAfresh) {
    Controller c;
    TestPc first(patternBytes(512, 1), 1);
    Bytes partial = kSyncBurst;
    partial = cat(partial, first.onReply(ENQ));
    first.onReply(ACK);
    partial = cat(partial, first.onReply(ENQ));
    c.feed(partial);

    const Bytes image = patternBytes(256, 8);
    TestPc second(image, 0x20);
    const Talk run = converse(c, second);
    ASSERT_TRUE(second.done());
    EXPECT_EQ(run.actions.front().kind, Action::Kind::Note);
    EXPECT_EQ(c.upload().image, image);
    EXPECT_EQ(c.upload().startPage, 0x20);
    EXPECT_EQ(c.upload().violations, 0u);
}

// Only three 0x55 in a row start a transfer: the same bytes scattered, as a
// frame may hold them, start nothing, nor does a frame that comes late, after
// the transfer it belonged to has completed.
struct Between {
    const char* label;
    bool afterATransfer;
    Bytes bytes;
    Bytes replies;
};

class BetweenTransfers : public ::testing::TestWithParam<Between> {};

TEST_P(BetweenTransfers, OnlyThreeSyncBytesInARowStartOne) {
    const auto& tc = GetParam();
    Controller c;
    if (tc.afterATransfer) {
        TestPc pc(patternBytes(256, 4), 1);
        converse(c, pc);
        ASSERT_TRUE(c.upload().complete);
    }
    const auto actions = c.feed(tc.bytes);
    EXPECT_EQ(repliesOf(actions), tc.replies);
    const bool started =
        std::any_of(actions.begin(), actions.end(), [](const Action& a) { return a.kind == Action::Kind::Started; });
    EXPECT_EQ(started, !tc.replies.empty());
}

// A late data frame whose payload holds 0x55 in runs of one and two.
Bytes lateFrameWithScatteredSyncBytes() {
    Bytes f{0xE6, 8, 0x09, 0x55, 0x00, 0x55, 0x55, 0x01, 0x55};
    f.resize(36, 0x55);
    // Zeros at 10, 13 and so on to 34 break the filler into pairs. The one at 34 also stands
    // before the checksum, which therefore cannot complete a run of three, whatever its value.
    for (std::size_t i = 10; i < 35; i += 3) f[i] = 0x00;
    return sealed(f);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, BetweenTransfers,
    ::testing::Values(Between{"ThreeInARow", false, {0x55, 0x55, 0x55}, {ENQ}},
                      Between{"ThreeInARowAfterOtherBytes", false, {0x00, 0x55, 0x55, 0xE6, 0x55, 0x55, 0x55}, {ENQ}},
                      Between{"TwoThenAnotherByteThenOne", false, {0x55, 0x55, 0x00, 0x55}, {}},
                      Between{"OneTwoOne", false, {0x55, 0x01, 0x55, 0x55, 0x02, 0x55}, {}},
                      Between{"ALateFrameAfterACompletedTransfer", true, lateFrameWithScatteredSyncBytes(), {}},
                      Between{"ASyncBurstAfterACompletedTransfer", true, {0x55, 0x55, 0x55}, {ENQ}}),
    [](const auto& info) { return info.param.label; });

TEST(Controller, PauseDropsAHalfReceivedFrame) {
    Controller c;
    const Bytes frame = ram1024Frame();
    // 20 of 36 bytes: without the drop, 16 bytes of the resend would complete this frame and spoil
    // it.
    c.feed(cat(kSyncBurst, Bytes(frame.begin(), frame.begin() + 20)));
    EXPECT_TRUE(c.midFrame());
    EXPECT_EQ(c.lineIdle().size(), 1u);
    EXPECT_FALSE(c.midFrame());
    // The transfer itself survives the idle line: the frame sent again from its first byte is
    // accepted without another sync burst.
    EXPECT_EQ(repliesOf(c.feed(frame)), (Bytes{ACK, ENQ}));
}

// --- A PC that closes the line --------------------------------------------------

struct LastWords {
    const char* label;
    Bytes bytes;  // what the PC sent before it went
};

class AfterAHangUp : public ::testing::TestWithParam<LastWords> {};

TEST_P(AfterAHangUp, TheNextPcsSyncBurstStartsClean) {
    Controller c;
    c.feed(GetParam().bytes);
    // Were two stray sync bytes kept, the first byte of the next burst would make three, and its
    // other two would be taken as the start of a frame.
    c.hangUp();

    const Bytes image = patternBytes(512, 8);
    TestPc next(image, 0x20);
    converse(c, next);
    ASSERT_TRUE(next.done());
    EXPECT_EQ(c.upload().image, image);
    EXPECT_EQ(c.upload().checksumErrors, 0u);
    EXPECT_EQ(c.upload().violations, 0u);
}

Bytes halfADataFrame() {
    TestPc pc(patternBytes(256, 1), 1);
    Bytes sent = cat(kSyncBurst, pc.onReply(ENQ));
    pc.onReply(ACK);
    const Bytes data = pc.onReply(ENQ);
    return cat(sent, Bytes(data.begin(), data.begin() + 20));
}

INSTANTIATE_TEST_SUITE_P(PcGone, AfterAHangUp,
                         ::testing::Values(LastWords{"TwoBytesOfASyncBurst", {0x55, 0x55}},
                                           LastWords{"HalfADataFrame", halfADataFrame()}),
                         [](const auto& info) { return info.param.label; });

// As over a real line: closing and reopening the port between frames loses nothing.
TEST(Controller, TheTransferGoesOnOverAReopenedPort) {
    const Bytes image = patternBytes(256, 3);
    Controller c;
    TestPc pc(image, 1);
    EXPECT_EQ(repliesOf(c.feed(cat(kSyncBurst, pc.onReply(ENQ)))), (Bytes{ENQ, ACK, ENQ}));
    pc.onReply(ACK);
    c.hangUp();

    // The data frame is passed as the opening bytes in place of the default sync burst, so the
    // transfer can only finish if hangUp() kept its state.
    converse(c, pc, pc.onReply(ENQ));
    ASSERT_TRUE(pc.done());
    EXPECT_TRUE(c.upload().complete);
    EXPECT_EQ(c.upload().image, image);
}

}  // namespace
}  // namespace tirn::test
