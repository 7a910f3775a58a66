/*
 * Words the lines a command-line transfer prints, and interprets two things typed there: a
 * mistyped option and the name of a COM port. The functions keep no state: the printing ones take
 * the catalogue and plain values, and the catalogue gives the sentence. unknownOption measures the
 * typed word against each known option with editsBetween and names the nearest only when it is
 * near enough.
 */
#include "app/texts/command_line_texts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "app/session/progress_estimate.h"
#include "app/texts/texts.h"

namespace tirn::texts {

std::string outcomeLine(const i18n::Catalogue& c, TransferOutcome outcome, int checksumErrors) {
    return c.format("{outcome} Checksum errors: {errors}",
                    {{"outcome", c.text(outcomeText(outcome))}, {"errors", checksumErrors}});
}

std::string noFrameAcknowledged(const i18n::Catalogue& c, double seconds) {
    return c.format("The controller acknowledged no frame for {seconds} s.", {{"seconds", c.decimal(seconds)}});
}

std::string lineNeverQuiet(const i18n::Catalogue& c, double seconds) {
    return c.format("The line never fell quiet in {seconds} s, so nothing was sent. Check the COM port's number, the "
                    "speed, and that no other device is on the line.",
                    {{"seconds", c.decimal(seconds)}});
}

std::string lineBusyLine(const i18n::Catalogue& c, std::chrono::seconds waited) {
    return c.format("The line has brought bytes for {seconds} s without falling quiet, so the transfer cannot begin. "
                    "Check the COM port's number, the speed, and that no other device is on the line.",
                    {{"seconds", waited.count()}});
}

std::string silenceLine(const i18n::Catalogue& c, std::chrono::seconds silentFor) {
    return c.format("No answer from the controller for {seconds} s. Check the cable, the COM port's number, the "
                    "speed and the controller's power.",
                    {{"seconds", silentFor.count()}});
}

std::string progressLine(const i18n::Catalogue& c, const ProgressShown& p) {
    constexpr int kWidth = 30;
    // The cast drops the fraction: a share of 0.55 gives 16 marks of 30. The share becomes a
    // string length here, so it must not be negative; above 1, the resize below cuts the bar to
    // its width.
    std::string bar(std::size_t(p.share * kWidth), '#');
    bar.resize(kWidth, '.');
    // The percentage keeps three columns, so that the line does not shift as it grows.
    char percent[8];
    // Cut, not rounded: 0.999 shows 99, and 100 appears only once the share reaches 1.
    std::snprintf(percent, sizeof percent, "%3d", int(p.share * 100));
    std::string speed = c.text("--.- KB/s");
    if (p.bytesPerSecond) {
        speed = c.format("{rate} KB/s", {{"rate", c.decimal(*p.bytesPerSecond / 1024, 1)}});
    }
    const std::string left = p.secondsLeft ? clockText(*p.secondsLeft) : "--:--";  // i18n: keep
    return c.format("[{bar}] {percent}%  {done}/{total} B  {speed}  {left} left  CS: {errors}",
                    {{"bar", bar},
                     {"percent", percent},
                     {"done", p.position},
                     {"total", p.total},
                     {"speed", speed},
                     {"left", left},
                     {"errors", p.checksumErrors}});
}

namespace {

// Edits (a letter added, dropped, changed or two swapped) from a to b.
std::size_t editsBetween(std::string_view a, std::string_view b) {
    // d[i][j] holds the edits between the first i characters of a and the first j of b. The first
    // row and column compare with an empty prefix, so they cost one edit per character.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Two neighbours swapped count as one edit: "--spede" is 1 away from "--speed", where
            // the line above alone would give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

}  // namespace

std::string unknownOption(const i18n::Catalogue& c, const std::string& typed, std::span<const std::string_view> known) {
    // Two slips at most, and never most of the word: "--x" is no slip of "--keep".
    std::optional<std::string_view> closest;
    // Starting at 3 admits two edits at most. Twice the edits must also stay below the name's
    // length without its two dashes: "--speed" allows 2 (4 < 5), "--keep" only 1 (4 < 4 fails).
    // That subtraction is unsigned, so known names need at least two characters. On a tie the
    // earlier name stays.
    std::size_t fewest = 3;
    for (const std::string_view name : known)
        if (const std::size_t n = editsBetween(typed, name); n < fewest && 2 * n < name.size() - 2) {
            fewest = n;
            closest = name;
        }
    if (!closest) return c.format("unknown option {option}", {{"option", typed}});
    return c.format("unknown option {option}: did you mean {closest}?", {{"option", typed}, {"closest", std::string(*closest)}});
}

std::optional<int> comNameNumber(std::string_view name) {
    // The length is tested first, so name[3] exists, and at most three digits remain, so the
    // number cannot overflow. The zero test refuses "COM0" and "COM03".
    if (name.size() < 4 || name.size() > 6 || name[3] == '0') return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return std::nullopt;
    int number = 0;
    for (const char ch : name.substr(3)) {
        if (ch < '0' || ch > '9') return std::nullopt;
        number = number * 10 + (ch - '0');
    }
    return number;
}

}  // namespace tirn::texts
