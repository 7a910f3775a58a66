/*
 * Checks when a simulated serial adapter hands on the bytes it has gathered: at ticks spaced by
 * its latency, or at once when 62 bytes fill a packet. Each table row feeds arrivals through one
 * adapter, drains it as time passes and compares the times and sizes that come out. No real clock
 * runs; all times are offsets from a start point passed in.
 */
#include "tools/sim/adapter.h"

#include <gtest/gtest.h>

#include <vector>

namespace tirn::test {
namespace {

using namespace std::chrono_literals;
using sim::Adapter;
using Us = std::chrono::microseconds;

// Bytes at a time, in microseconds from the adapter's start.
struct Bunch {
    long long us;
    std::size_t bytes;
    bool operator==(const Bunch&) const = default;
};

void PrintTo(const Bunch& b, std::ostream* os) { *os << b.bytes << "@" << b.us; }

struct ReleaseCase {
    const char* label;
    Us latency;
    std::vector<Bunch> arrivals;
    std::vector<Bunch> releases;
};

void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.label; }

// Feeds the arrivals in order and takes each release at its own time, as the
// simulator's loop does.
std::vector<Bunch> releases(const ReleaseCase& c) {
    const Adapter::Clock::time_point start{};
    Adapter adapter(c.latency, start);
    std::vector<Bunch> out;
    const auto releaseUntil = [&](Adapter::Clock::time_point until) {
        // The limit is inclusive, so a release due at the moment of an arrival goes out first: a
        // byte at 16'000 misses that tick and leaves at 32'000.
        for (auto at = adapter.nextRelease(); at && *at <= until; at = adapter.nextRelease())
            out.push_back({std::chrono::duration_cast<Us>(*at - start).count(), adapter.release(*at)});
    };
    for (const Bunch& a : c.arrivals) {
        const auto at = start + Us(a.us);
        releaseUntil(at);
        adapter.arrive(at, a.bytes);
    }
    // With no more arrivals, runs on until the adapter has nothing left to release.
    releaseUntil(Adapter::Clock::time_point::max());
    return out;
}

class AdapterReleases : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(AdapterReleases, AtItsTicksOrWhenAPacketIsFull) { EXPECT_EQ(releases(GetParam()), GetParam().releases); }

// A full packet moves the ticks: after 62 bytes at 5'000 they fall at 21'000, 37'000 and 53'000,
// so a byte from 40'000 leaves at 53'000. Of 130 bytes at once, two packets of 62 go and 6 wait.
INSTANTIATE_TEST_SUITE_P(
    Table, AdapterReleases,
    ::testing::Values(
        ReleaseCase{"a reply waits for the next tick", 16ms, {{3'200, 1}}, {{16'000, 1}}},
        ReleaseCase{"an ACK and its ENQ go in one packet", 16ms, {{3'200, 1}, {3'300, 1}}, {{16'000, 2}}},
        ReleaseCase{"a frame's wait is the beat, whatever the line's time",
                    16ms,
                    {{3'300, 2}, {16'100, 2}, {35'000, 2}},
                    {{16'000, 2}, {32'000, 2}, {48'000, 2}}},
        // Empty packets keep the beat while nothing waits.
        ReleaseCase{"the beat goes on through a quiet while", 16ms, {{100'000, 1}}, {{112'000, 1}}},
        ReleaseCase{"a byte on a tick waits for the next", 16ms, {{15'000, 1}, {16'000, 1}}, {{16'000, 1}, {32'000, 1}}},
        ReleaseCase{"62 bytes go at once", 16ms, {{5'000, 62}}, {{5'000, 62}}},
        ReleaseCase{"a full packet sets a new beat",
                    16ms,
                    {{5'000, 62}, {10'000, 1}, {40'000, 1}},
                    {{5'000, 62}, {21'000, 1}, {53'000, 1}}},
        ReleaseCase{"what fills a packet takes the bytes before it along",
                    16ms,
                    {{2'000, 30}, {4'000, 40}},
                    {{4'000, 62}, {20'000, 8}}},
        ReleaseCase{"whole packets at once, the rest a beat later", 16ms, {{1'000, 130}}, {{1'000, 124}, {17'000, 6}}},
        ReleaseCase{"one millisecond", 1ms, {{3'200, 1}, {3'300, 1}, {4'100, 2}}, {{4'000, 2}, {5'000, 2}}},
        ReleaseCase{"no adapter passes everything at once", 0ms, {{3'200, 1}, {3'300, 1}}, {{3'200, 1}, {3'300, 1}}}),
    [](const auto& info) {
        // GoogleTest allows no spaces or punctuation in a case name, so only letters and digits
        // stay; labels must still differ after that.
        std::string name;
        for (const char* p = info.param.label; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

TEST(Adapter, AClosedPortLosesWhatWaits) {
    Adapter adapter(16ms, {});
    adapter.arrive(Adapter::Clock::time_point{} + 3ms, 70);
    // Both the full packet of 62 and the 8 bytes still waiting count as lost.
    EXPECT_EQ(adapter.drop(), 70u);
    EXPECT_EQ(adapter.nextRelease(), std::nullopt);
    EXPECT_EQ(adapter.release(Adapter::Clock::time_point{} + 1s), 0u);
}

}  // namespace
}  // namespace tirn::test
