#include "testkit/watch_rounds.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace tirn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const kName = "prog.rom";
const Bytes kFirst = patternBytes(1000, 1), kInPlace = patternBytes(3000, 2), kRenamed = patternBytes(300, 3),
            kFixed = patternBytes(600, 4);

}  // namespace

WatchRounds::WatchRounds(const TempDir& dir) : dir_(dir), file_(dir.write(kName, kFirst)) {}

void WatchRounds::play(Sim& sim, const std::string& image, const std::string& announced,
                       const std::function<std::string()>& nextLine,
                       const std::function<void()>& afterRefusal) const {
    const std::string sent = "Отправка Завершена. КС: 0";
    struct Round {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> lines;
        std::optional<Bytes> received;  // nothing when the version does not load
    };
    const Round rounds[] = {
        {"first", [] {}, {sent}, kFirst},
        {"in place", [&] { dir_.rewriteInPieces(kName, kInPlace, 50ms); }, {announced, sent}, kInPlace},
        {"by rename", [&] { dir_.replace(kName, kRenamed); }, {announced, sent}, kRenamed},
        {"emptied", [&] { dir_.write(kName, {}); }, {announced, "Файл НЕ прочитан!"}, std::nullopt},
        {"fixed", [&] { dir_.write(kName, kFixed); }, {announced, sent}, kFixed},
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.what);
        round.change();
        for (const auto& line : round.lines) ASSERT_EQ(nextLine(), line);
        if (!round.received) {
            if (afterRefusal) afterRefusal();
            continue;
        }
        const auto s = sim.summary();
        EXPECT_EQ(s.at("violations"), "0");
        EXPECT_EQ(readFile(image), padded(*round.received));
    }
}

}  // namespace tirn::test
