#pragma once
// The lines tirn-send prints of a transfer, UTF-8, in the catalogue's
// language: as the window's texts, chosen here and nowhere else.
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/texts/i18n.h"
#include "transfer/transfer.h"

namespace tirn::texts {

// The outcome line on standard output, with the checksum errors counted.
std::string outcomeLine(const i18n::Catalogue& c, TransferOutcome outcome, int checksumErrors);

// Why a transfer timed out, on standard error.
std::string noFrameAcknowledged(const i18n::Catalogue& c, double seconds);
// The same when the line never fell quiet for the sync burst.
std::string lineNeverQuiet(const i18n::Catalogue& c, double seconds);

// The line on standard error when the line has brought bytes for waited
// without falling quiet, so that the transfer cannot begin.
std::string lineBusyLine(const i18n::Catalogue& c, std::chrono::seconds waited);

// The line on standard error when the controller has said nothing for silentFor.
std::string silenceLine(const i18n::Catalogue& c, std::chrono::seconds silentFor);

// What the one-line progress bar shows.
struct ProgressShown {
    int position = 0, total = 0;
    double share = 0;                     // 0..1
    std::optional<double> bytesPerSecond;  // once a rate means something
    std::optional<int> secondsLeft;
    int checksumErrors = 0;
};
// The bar's line, without the carriage return that redraws it.
std::string progressLine(const i18n::Catalogue& c, const ProgressShown& p);

// An option the command line does not know, with the known one it is a slip
// of ("--sped": "--speed"), when one is that near.
std::string unknownOption(const i18n::Catalogue& c, const std::string& typed, std::span<const std::string_view> known);

// The number a name of a COM port on Windows gives ("COM3", "com12", up to
// COM999); nothing for any other text.
std::optional<int> comNameNumber(std::string_view name);

}  // namespace tirn::texts
