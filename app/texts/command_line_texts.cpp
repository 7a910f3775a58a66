#include "app/texts/command_line_texts.h"

#include <cstdio>

#include "app/session/progress_estimate.h"
#include "app/texts/texts.h"

namespace tirn::texts {

std::string outcomeLine(const i18n::Catalogue& c, TransferOutcome outcome, int checksumErrors) {
    return c.format("{outcome} Checksum errors: {errors}",
                    {{"outcome", c.text(outcomeText(outcome))}, {"errors", checksumErrors}});
}

std::string noFrameAcknowledged(const i18n::Catalogue& c, double seconds) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", seconds);
    return c.format("The controller acknowledged no frame for {seconds} s.", {{"seconds", number}});
}

std::string lineNeverQuiet(const i18n::Catalogue& c, double seconds) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", seconds);
    return c.format("The line never fell quiet in {seconds} s, so nothing was sent. Check the COM port's number, the "
                    "speed, and that no other device is on the line.",
                    {{"seconds", number}});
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
    std::string bar(std::size_t(p.share * kWidth), '#');
    bar.resize(kWidth, '.');
    // The percentage keeps three columns, so that the line does not shift as it grows.
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d", int(p.share * 100));
    std::string speed = c.text("--.- KB/s");
    if (p.bytesPerSecond) {
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.1f", *p.bytesPerSecond / 1024);
        speed = c.format("{rate} KB/s", {{"rate", rate}});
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

}  // namespace tirn::texts
