#include "tools/sim/replies.h"

#include <gtest/gtest.h>

#include <sstream>

#include "sim/test_pc.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;
using sim::Action;
using sim::Controller;
using sim::Faults;
using sim::ReplyClock;

template <class Case>
    requires requires(const Case& c) { c.label; }
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.label;
}

// The frames of a clean one-block transfer, in order.
std::vector<Bytes> framesOf(const Bytes& image) {
    TestPc pc(image, 1);
    std::vector<Bytes> frames;
    for (Bytes f; !(f = pc.onReply(ENQ)).empty(); pc.onReply(ACK)) frames.push_back(f);
    return frames;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// "05 06+05 Pause": each write as its bytes, every other step as its kind.
std::string shown(const std::vector<sim::Step>& steps) {
    static const char* const kinds[] = {"Reply", "Started", "Completed", "Violation", "Note", "Vanish", "Pause"};
    std::ostringstream s;
    for (const auto& st : steps) {
        if (s.tellp() > 0) s << ' ';
        if (st.action) {
            s << kinds[int(st.action->kind)];
            continue;
        }
        for (std::size_t i = 0; i < st.size; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", st.bytes[i]);
            s << (i ? "+" : "") << hex;
        }
    }
    return s.str();
}

// --- Which replies go out, and which together --------------------------------

struct StepsCase {
    const char* label;
    Faults faults;
    std::function<Bytes(const std::vector<Bytes>&)> before;  // fed first; its steps are not looked at
    std::function<Bytes(const std::vector<Bytes>&)> read;    // the read whose steps are looked at
    const char* separate;
    const char* merged;
};

class LineSteps : public ::testing::TestWithParam<StepsCase> {};

TEST_P(LineSteps, FollowTheRepliesOfOneRead) {
    const auto& tc = GetParam();
    const auto frames = framesOf(patternBytes(256, 4));
    for (const bool merge : {false, true}) {
        Controller c(tc.faults);
        c.feed(tc.before(frames));
        const auto actions = c.feed(tc.read(frames));
        EXPECT_EQ(shown(sim::lineSteps(actions, merge)), merge ? tc.merged : tc.separate) << "merge " << merge;
    }
}

Bytes badChecksum(Bytes f) {
    ++f[35];
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Reads, LineSteps,
    ::testing::Values(
        StepsCase{"AFrameAcknowledged", {}, [](auto&) { return kSyncBurst; }, [](auto& f) { return f[0]; },
                  "06 05", "06+05"},
        StepsCase{"AFrameRefused", {}, [](auto&) { return kSyncBurst; },
                  [](auto& f) { return badChecksum(f[0]); }, "F4 05", "F4+05"},
        StepsCase{"TheLastFrame", {}, [](auto& f) { return cat({kSyncBurst, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]}); },
                  [](auto& f) { return f[8]; }, "06 Completed", "06 Completed"},
        // The ACK goes before the controller's pause; only the ENQ is held.
        StepsCase{"APauseBetween", Faults{.pauseAfterFrames = 1}, [](auto&) { return kSyncBurst; },
                  [](auto& f) { return f[0]; }, "06 Pause 05", "06 Pause 05"},
        // The ENQ answers the sync burst, the ACK the frame: not a pair.
        StepsCase{"SyncAndFrameInOneRead", {}, [](auto&) { return Bytes{}; },
                  [](auto& f) { return cat({kSyncBurst, f[0]}); }, "Started 05 06 05", "Started 05 06+05"},
        StepsCase{"FrameThenSyncInOneRead", {}, [](auto&) { return kSyncBurst; },
                  [](auto& f) { return cat({f[0], kSyncBurst}); }, "Note Started 05", "Note Started 05"}),
    [](const auto& info) { return info.param.label; });

// --- When each reply is due ----------------------------------------------------

struct ReadCase {
    int atUs;                     // when the bytes were read
    std::size_t bytes;
    std::vector<std::size_t> at;  // the byte each reply answers
};

struct ClockCase {
    const char* label;
    bool lineRate;
    int gapUs;
    std::vector<ReadCase> reads;
    std::vector<int> dueUs;  // every reply's, in order
};

class ReplyTimes : public ::testing::TestWithParam<ClockCase> {};

// Each reply is written 5 us after it is due; off line rate the gap counts from there.
TEST_P(ReplyTimes, FollowTheLineAndTheGap) {
    const auto& tc = GetParam();
    // 100 us a byte.
    ReplyClock clock(tc.lineRate, 100000, std::chrono::microseconds(tc.gapUs));
    const sim::Clock::time_point t0{};
    std::vector<int> due;
    for (const auto& r : tc.reads) {
        clock.received(t0 + std::chrono::microseconds(r.atUs), r.bytes);
        for (std::size_t at : r.at) {
            const auto d = clock.due(at);
            due.push_back(int(std::chrono::duration_cast<std::chrono::microseconds>(d - t0).count()));
            clock.sent(d + 5us);
        }
    }
    EXPECT_EQ(due, tc.dueUs);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReplyTimes,
    ::testing::Values(
        ClockCase{"AtOnce", false, 0, {{0, 36, {36, 36}}}, {0, 5}},
        ClockCase{"GapAfterTheAck", false, 2000, {{0, 36, {36, 36}}}, {0, 2005}},
        ClockCase{"NoGapBeforeTheAnswerToNewBytes", false, 2000, {{0, 36, {36, 36}}, {3000, 3, {3}}}, {0, 2005, 3000}},
        ClockCase{"NoGapBetweenAnswersToDifferentBytes", false, 2000, {{0, 39, {3, 39, 39}}}, {0, 0, 2005}},
        // 36 bytes in, then one out for each reply.
        ClockCase{"LineRate", true, 0, {{0, 36, {36, 36}}}, {3700, 3800}},
        ClockCase{"LineRateAndGap", true, 2000, {{0, 36, {36, 36}}}, {3700, 5800}},
        // Bytes read while earlier ones would still be on the line arrive after them.
        ClockCase{"LineRateQueuesTheBytes", true, 0, {{0, 36, {36, 36}}, {1, 3, {3}}}, {3700, 3800, 4000}}),
    [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace tirn::test
