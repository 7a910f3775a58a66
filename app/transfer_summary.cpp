/*
 * Tells a sent transfer's time and rate, then, if the median frame waited more than kToldExcess
 * beyond the line's own time, the delay and general advice on FTDI adapters. The adapter itself is
 * not consulted, so the cause is left open.
 */
#include "app/transfer_summary.h"

#include <cstdio>

namespace tirn::texts {

namespace {

// One decimal, rounded: 3.14159 gives "3.1".
std::string tenths(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

double ms(LineMeter::Duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

std::vector<std::string> transferSummary(const i18n::Catalogue& c, int bytes, std::chrono::duration<double> took,
                                         const LineMeter& meter) {
    const double seconds = took.count();
    std::vector<std::string> lines = {
        c.format("Sent in {seconds} s at {rate} KB/s.",
                 {{"seconds", tenths(seconds)}, {"rate", tenths(seconds > 0 ? bytes / 1024.0 / seconds : 0)}})};
    const auto excess = meter.medianExcess();
    // The threshold itself is not told of: 2 ms adds nothing, anything above it does.
    if (!excess || *excess <= kToldExcess) return lines;
    // One frame's line time multiplied by the frames written, as if no reply had been waited for
    // beyond it.
    const double alone = std::chrono::duration<double>(meter.lineTime()).count() * double(meter.framesWritten());
    lines.push_back(c.format("Each frame waited {wait} ms for the controller's replies where the line needs {line} ms: "
                             "the adapter or the controller held them. The line alone would have taken {alone} s.",
                             {{"wait", tenths(ms(meter.lineTime() + *excess))},
                              {"line", tenths(ms(meter.lineTime()))},
                              {"alone", tenths(alone)}}));
    lines.push_back(c.text("A USB adapter with an FTDI chip holds what it receives for its latency timer, 16 ms unless "
                           "set: set it to 1 ms as \"A slow USB adapter\" in README.md says."));
    return lines;
}

}  // namespace tirn::texts
