/*
 * Takes a program that watches a file through a fixed series of changes. Each round alters the
 * file, compares the lines the program prints, and, where a transfer is due, checks the
 * simulator's summary and the image it received. Every round starts from the file the one before
 * left behind, so their order matters.
 */
#include "testkit/watch_rounds.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace tirn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const kName = "prog.rom";
// Every round has content of its own, so an image left from an earlier one cannot pass. Size alone
// would not do: 600 and 700 bytes both pad to 768.
const Bytes kFirst = patternBytes(1000, 1), kInPlace = patternBytes(3000, 2), kRenamed = patternBytes(300, 3),
            kBack = patternBytes(600, 4), kBeside = patternBytes(700, 5);

}  // namespace

// The file is written here because the first round changes nothing and expects kFirst to be sent.
WatchRounds::WatchRounds(const TempDir& dir) : dir_(dir), file_(dir.write(kName, kFirst)) {}

void WatchRounds::play(Sim& sim, const std::string& image, const std::string& shown,
                       const std::function<std::string()>& nextLine,
                       const std::function<void()>& afterNothingSent) const {
    const std::string sent = "Отправка Завершена. КС: 0", changed = "<time> " + shown + " изменён: повторная отправка";
    struct Round {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> lines;
        std::optional<Bytes> received;  // nothing when nothing is sent
    };
    // An emptied file is announced as a change and then refused, so two lines come but no image; a
    // deleted one gives a single line.
    const Round rounds[] = {
        {"first", [] {}, {sent}, kFirst},
        {"in place", [&] { dir_.rewriteInPieces(kName, kInPlace, 4, 120ms); }, {changed, sent}, kInPlace},
        {"by rename", [&] { dir_.replace(kName, kRenamed); }, {changed, sent}, kRenamed},
        {"emptied", [&] { dir_.write(kName, {}); }, {changed, "Файл НЕ прочитан!"}, std::nullopt},
        {"deleted", [&] { std::filesystem::remove(file_); },
         {"<time> " + shown + " исчез: ожидание его возвращения"}, std::nullopt},
        {"back", [&] { dir_.write(kName, kBack); }, {changed, sent}, kBack},
        // Taken for a change of the file, a write beside it would send the
        // version before this one.
        {"beside it",
         [&] {
             dir_.write("other.rom", kFirst);
             // The pause gives a mistaken resend time to begin. With both writes together, one
             // transfer of kBeside could answer for both and hide it.
             std::this_thread::sleep_for(700ms);
             dir_.write(kName, kBeside);
         },
         {changed, sent}, kBeside},
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.what);
        round.change();
        // A wrong line ends play() at once, as later rounds would be reading lines out of step.
        for (const auto& line : round.lines) ASSERT_EQ(withTimeMasked(nextLine()), line);
        if (!round.received) {
            if (afterNothingSent) afterNothingSent();
            continue;
        }
        // Taken once for each transfer, which keeps summaries and rounds in step. If none comes in
        // time the map is empty and at() throws.
        const auto s = sim.summary();
        EXPECT_EQ(s.at("violations"), "0");
        EXPECT_EQ(readFile(image), padded(*round.received));
    }
}

std::string withTimeMasked(const std::string& line) {
    const auto digits = [&](std::size_t at) {
        // The casts matter: the bytes of Russian text in UTF-8 can be negative as char, which
        // isdigit does not accept.
        return std::isdigit(static_cast<unsigned char>(line[at])) && std::isdigit(static_cast<unsigned char>(line[at + 1]));
    };
    // The length is tested first, so the indexes up to 8 exist. "12:34:56 prog.rom" becomes
    // "<time> prog.rom", and a line without a leading time comes back unchanged.
    if (line.size() < 9 || !digits(0) || line[2] != ':' || !digits(3) || line[5] != ':' || !digits(6) || line[8] != ' ')
        return line;
    return "<time>" + line.substr(8);
}

}  // namespace tirn::test
