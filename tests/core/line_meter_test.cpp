// Each frame's wait beyond the line's own time: the meter on made-up timings,
// the session that feeds it, and what tirn-send's summary makes of it.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/session/line_meter.h"
#include "app/session/transfer_session.h"
#include "app/texts/transfer_summary.h"
#include "protocol/frames.h"
#include "testkit/fakes.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;
using Us = std::chrono::microseconds;
using Bytes = std::vector<std::uint8_t>;

// 380 bits at 38000 baud: 10 ms a frame on the line alone.
constexpr int kRoundBaud = 38000;

struct Written {
    long long letGoUs, writtenUs;
};

struct MeterCase {
    const char* label;
    int baud;
    std::vector<Written> frames;
    std::optional<Us> median;
};

void PrintTo(const MeterCase& c, std::ostream* os) { *os << c.label; }

class LineMeterMedian : public ::testing::TestWithParam<MeterCase> {};

TEST_P(LineMeterMedian, OfTheWaitsBeyondTheLinesTime) {
    const LineMeter::TimePoint t0{};
    LineMeter meter(GetParam().baud);
    for (const Written& w : GetParam().frames) meter.frameWritten(t0 + Us(w.letGoUs), t0 + Us(w.writtenUs));
    const auto median = meter.medianExcess();
    ASSERT_EQ(median.has_value(), GetParam().median.has_value());
    if (median) {
        EXPECT_EQ(std::chrono::duration_cast<Us>(*median), *GetParam().median);
    }
    EXPECT_EQ(meter.framesWritten(), GetParam().frames.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineMeterMedian,
    ::testing::Values(
        MeterCase{"no frame, no wait", kRoundBaud, {}, std::nullopt},
        MeterCase{"the last frame's wait never ends", kRoundBaud, {{0, 0}}, std::nullopt},
        MeterCase{"answered in the line's own time", kRoundBaud, {{0, 0}, {10'000, 10'000}, {20'000, 20'000}}, 0us},
        MeterCase{"a 16 ms adapter", kRoundBaud, {{0, 0}, {16'000, 16'100}, {32'100, 32'200}}, 6'000us},
        // The time between the read and the write is the PC's own, not the line's.
        MeterCase{"the wait ends with the read, not the next write",
                  kRoundBaud,
                  {{0, 0}, {13'000, 40'000}, {53'000, 53'000}},
                  3'000us},
        MeterCase{"the median, not the mean: one slow frame among quick ones",
                  kRoundBaud,
                  {{0, 0}, {11'000, 11'000}, {23'000, 23'000}, {523'000, 523'000}},
                  2'000us},
        MeterCase{"of an even count, the middle two's mean",
                  kRoundBaud,
                  {{0, 0}, {11'000, 11'000}, {24'000, 24'000}},
                  2'000us},
        MeterCase{"answers quicker than the line can be are below zero",
                  kRoundBaud,
                  {{0, 0}, {4'000, 4'000}},
                  -6'000us},
        MeterCase{"without a speed the whole wait counts", 0, {{0, 0}, {16'000, 16'000}}, 16'000us}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(LineMeter, AFramesOwnTimeIsItsBitsAndItsTwoRepliesAtTheSpeed) {
    EXPECT_EQ((protocol::kFrameSize + 2) * 10, 380u);
    const std::pair<int, LineMeter::Duration> cases[] = {
        {kRoundBaud, 10ms}, {115200, 3'298'611ns}, {9600, 39'583'333ns}, {0, 0ns}};
    for (const auto& [baud, time] : cases) EXPECT_EQ(LineMeter(baud).lineTime(), time) << baud;
}

// The session times each frame's write, and the read that let it go: the
// read carrying the ENQ, however long the face takes before the write.
struct MeteredSession : TransferEvents {
    MeteredSession() { clock.onWake = [this] { session.timeReached(); }; }
    void write(std::span<const std::uint8_t> bytes) { writes.emplace_back(bytes.begin(), bytes.end()); }
    void letEventsRun() override { clock.advance(faceTakes); }
    void finished(const TransferEnd&) override {}

    FakeClock clock;
    TransferSession session{[this](std::span<const std::uint8_t> bytes) { write(bytes); }, *this, clock};
    std::vector<Bytes> writes;
    Us faceTakes = 0us;
};

TEST(LineMeter, TheSessionMetersFromTheReadThatLetsTheNextFrameGo) {
    MeteredSession s;
    s.session.start(LoadedImage{patternBytes(512), 512}, "F.ROM", 0x01, kRoundBaud);
    s.clock.advance(quietTimeAt(kRoundBaud));
    ASSERT_EQ(s.writes.size(), 1u) << "the sync burst";
    s.session.received(Bytes{protocol::kEnq});
    ASSERT_EQ(s.writes.size(), 2u) << "the service frame";
    EXPECT_EQ(s.session.lineMeter().waits(), 0u) << "the burst's ENQ ends no frame's wait";

    // ACK and ENQ in reads of their own: the ENQ's ends the wait.
    s.clock.advance(3ms);
    s.session.received(Bytes{protocol::kAck});
    s.clock.advance(13ms);
    s.session.received(Bytes{protocol::kEnq});
    ASSERT_EQ(s.writes.size(), 3u) << "the first data frame";

    // Both in one read; the face then takes 30 ms before the frame goes.
    s.faceTakes = 30ms;
    s.clock.advance(16ms);
    s.session.received(Bytes{protocol::kAck, protocol::kEnq});
    ASSERT_EQ(s.writes.size(), 4u);

    EXPECT_EQ(s.session.lineMeter().framesWritten(), 3u);
    EXPECT_EQ(s.session.lineMeter().waits(), 2u);
    EXPECT_EQ(s.session.lineMeter().medianExcess(), LineMeter::Duration(6ms));
}

// The summary's threshold: above 2 ms beyond the line's time, the wait is told.
TEST(TransferSummary, TellsTheWaitOnlyAboveTwoMilliseconds) {
    const auto meterWithWaits = [](Us wait) {
        LineMeter meter(kRoundBaud);
        LineMeter::TimePoint t{};
        for (int i = 0; i < 101; ++i, t += wait) meter.frameWritten(t, t);
        return meter;
    };
    const i18n::Catalogue en("en"), ru("ru");
    const struct {
        Us wait;
        std::vector<std::string> english;
        std::string russianWait;  // the second line's start, when told
    } cases[] = {
        {12ms, {"Sent in 2.0 s at 16.0 KB/s."}, {}},
        {12'100us,
         {"Sent in 2.0 s at 16.0 KB/s.",
          "Each frame waited 12.1 ms for the controller's replies where the line needs 10.0 ms: the adapter or the "
          "controller held them. The line alone would have taken 1.0 s.",
          "A USB adapter with an FTDI chip holds what it receives for its latency timer, 16 ms unless set: set it to "
          "1 ms as \"A slow USB adapter\" in README.md says."},
         "Каждый кадр ждал ответов контроллера 12,1 мс, а линии нужно 10,0 мс"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wait.count());
        const LineMeter meter = meterWithWaits(c.wait);
        EXPECT_EQ(texts::transferSummary(en, 32768, 2s, meter), c.english);
        const auto russian = texts::transferSummary(ru, 32768, 2s, meter);
        ASSERT_EQ(russian.size(), c.english.size());
        EXPECT_EQ(russian[0], "Передано за 2,0 с, 16,0 КБ/с.");
        if (!c.russianWait.empty()) {
            EXPECT_EQ(russian[1].rfind(c.russianWait, 0), 0u) << russian[1];
        }
    }
}

// Where opening found an FTDI adapter with a high timer, the summary names it
// and gives its mend; one already at a short timer did not hold the replies,
// so the controller is named; no adapter leaves the cause open.
TEST(TransferSummary, NamesTheAdapterOpeningFoundSlow) {
    LineMeter meter(kRoundBaud);
    LineMeter::TimePoint t{};
    for (int i = 0; i < 101; ++i, t += 26ms) meter.frameWritten(t, t);
    const i18n::Catalogue en("en"), ru("ru");
    const AdapterLatency slow{"ftdi_sio", 16, false, "/sys/class/tty/ttyUSB0/device/latency_timer"};
    AdapterLatency fast = slow;
    fast.timerMs = 1;
    const struct {
        std::optional<AdapterLatency> adapter;
        std::vector<std::string> english;
        std::string russian;
    } cases[] = {
        {slow,
         {"Each frame waited 26.0 ms for the controller's replies where the line needs 10.0 ms: the FTDI adapter's "
          "latency timer of 16 ms held them. The line alone would have taken 1.0 s.",
          "<the mend>"},
         "Каждый кадр ждал ответов контроллера 26,0 мс, а линии нужно 10,0 мс: их держал адаптер FTDI по своему "
         "таймеру задержки, 16 мс. Одной линии хватило бы 1,0 с."},
        {fast,
         {"Each frame waited 26.0 ms for the controller's replies where the line needs 10.0 ms: the controller was "
          "slow to answer, since the FTDI adapter's latency timer is already 1 ms. The line alone would have taken "
          "1.0 s."},
         "Каждый кадр ждал ответов контроллера 26,0 мс, а линии нужно 10,0 мс: контроллер отвечал медленно, ведь "
         "таймер задержки адаптера FTDI уже 1 мс. Одной линии хватило бы 1,0 с."},
        {std::nullopt,
         {"Each frame waited 26.0 ms for the controller's replies where the line needs 10.0 ms: the adapter or the "
          "controller held them. The line alone would have taken 1.0 s.",
          "A USB adapter with an FTDI chip holds what it receives for its latency timer, 16 ms unless set: set it to "
          "1 ms as \"A slow USB adapter\" in README.md says."},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adapter ? c.adapter->timerMs : 0);
        auto english = texts::transferSummary(en, 32768, 2s, meter, c.adapter);
        ASSERT_EQ(english.size(), c.english.size() + 1);
        english.erase(english.begin());
        // The mend for this system, not the pointer to the README's section.
        if (c.english.back() == "<the mend>") {
            EXPECT_EQ(english.back().find("README"), std::string::npos) << english.back();
            english.back() = "<the mend>";
        }
        EXPECT_EQ(english, c.english);
        if (!c.russian.empty()) {
            EXPECT_EQ(texts::transferSummary(ru, 32768, 2s, meter, c.adapter)[1], c.russian);
        }
    }
}

}  // namespace
}  // namespace tirn::test
