// What tirn-send says of a transfer, in each language. The outcome and
// time-out lines are the end-to-end tests' to check; the progress bar needs a
// terminal they do not give, and the silence line half a minute more.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/texts/command_line_texts.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;

// The bar has 30 cells and the percentage is padded to three places; the byte counts, the rate and
// the time take the width they need.
TEST(CommandLineTexts, TheProgressBarInEachLanguageKeepsItsColumns) {
    const i18n::Catalogue ru("ru"), en("en");
    const std::string empty(30, '.'), half = std::string(15, '#') + std::string(15, '.'), full(30, '#');
    struct Case {
        texts::ProgressShown shown;
        std::string russian, english;
    };
    // Each row gives the bytes sent, the bytes in all, the share done, the bytes a second, the
    // seconds left and the count shown after CS. In the middle row 1536 / 1024 is 1.5 KB/s, 83 s
    // is 1:23 and 0.5 of 30 cells is 15. The first row leaves rate and time empty, which prints
    // dashes; the last has a time of 0, which is known and prints 0:00.
    const Case cases[] = {
        {{0, 4096, 0, {}, {}, 0},
         "[" + empty + "]   0%  0/4096 Б  --,- КБ/с  осталось --:--  КС: 0",
         "[" + empty + "]   0%  0/4096 B  --.- KB/s  --:-- left  CS: 0"},
        {{2048, 4096, 0.5, 1536, 83, 2},
         "[" + half + "]  50%  2048/4096 Б  1,5 КБ/с  осталось 1:23  КС: 2",
         "[" + half + "]  50%  2048/4096 B  1.5 KB/s  1:23 left  CS: 2"},
        {{4096, 4096, 1, 102400, 0, 11},
         "[" + full + "] 100%  4096/4096 Б  100,0 КБ/с  осталось 0:00  КС: 11",
         "[" + full + "] 100%  4096/4096 B  100.0 KB/s  0:00 left  CS: 11"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texts::progressLine(ru, c.shown), c.russian);
        EXPECT_EQ(texts::progressLine(en, c.shown), c.english);
    }
}

TEST(CommandLineTexts, TheSilenceLineSaysHowLongInEachLanguage) {
    const struct {
        const char* language;
        const char* first;
        const char* again;  // how it begins
    } cases[] = {
        {"ru", "Нет ответа от контроллера 3 с. Проверьте кабель, номер СОМ-порта, скорость и питание контроллера.",
         "Нет ответа от контроллера 33 с."},
        {"en", "No answer from the controller for 3 s. Check the cable, the COM port's number, the speed and the "
               "controller's power.",
         "No answer from the controller for 33 s."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const i18n::Catalogue catalogue(c.language);
        EXPECT_EQ(texts::silenceLine(catalogue, 3s), c.first);
        // A search back from position 0 can match only at the start, so this asks whether the line
        // begins with these words. What follows them is not compared, as the call above has
        // checked the whole line.
        EXPECT_EQ(texts::silenceLine(catalogue, 33s).rfind(c.again, 0), 0u);
    }
}

// A slip of an option's name gets the name meant; what is no slip of any
// gets none, rather than a guess.
TEST(CommandLineTexts, AMistypedOptionGetsTheNameMeant) {
    const std::vector<std::string_view> known = {"--port", "--device", "--speed", "--start", "--timeout", "--quiet",
                                                 "--watch", "--help", "--version", "--list-ports", "--trace"};
    // The slips are one letter missing (--sped), added (--porty) or replaced (--devise), or two
    // neighbours swapped (--wacth).
    const struct {
        std::string typed;
        std::optional<std::string> meant;
    } cases[] = {
        {"--sped", "--speed"},        {"--trce", "--trace"},     {"--list-port", "--list-ports"},
        {"--wacth", "--watch"},       {"--verison", "--version"}, {"--devise", "--device"},
        {"--bogus", std::nullopt},    {"--x", std::nullopt},     {"--spedd", "--speed"},
        {"--porty", "--port"},        {"--tracer", "--trace"},   {"--timeouts", "--timeout"},
    };
    const i18n::Catalogue en("en"), ru("ru");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(texts::unknownOption(en, c.typed, known),
                  c.meant ? "unknown option " + c.typed + ": did you mean " + *c.meant + "?" : "unknown option " + c.typed);
        // Rows with no name meant are checked in English only.
        if (c.meant) {
            EXPECT_EQ(texts::unknownOption(ru, c.typed, known), "неизвестный ключ " + c.typed + ": может быть, " + *c.meant + "?");
        }
    }
}

// The whole string must be a port's name: COM in either case, then a number without leading zeros.
// 256 is taken, 0 and 1000 are not, and a path before the name or a colon after it gives no
// number.
TEST(CommandLineTexts, WindowsNamesOfPorts) {
    const struct {
        std::string_view name;
        std::optional<int> number;
    } cases[] = {{"COM3", 3}, {"com12", 12}, {"Com20", 20}, {"COM256", 256}, {"COM1000", std::nullopt}, {"COM0", std::nullopt},
                 {"COM03", std::nullopt}, {"COM", std::nullopt}, {"/dev/COM3", std::nullopt}, {"COM3:", std::nullopt},
                 {"LPT1", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(texts::comNameNumber(c.name), c.number) << c.name;
}

}  // namespace
}  // namespace tirn::test
