/*
 * Turns the figures of a sent transfer into the lines told to the user. The pace comes first and
 * is there in every case; a delay is explained only when the meter's median excess is above
 * kToldExcess. What is known of the adapter then picks one of three explanations: its timer held
 * the replies, its timer is short and the controller was slow, or the cause is left open. The
 * window's hint skips the first line and shows the rest, so the pace must stay first.
 */
#include "app/texts/transfer_summary.h"

#include "app/texts/adapter_note.h"
#include "app/texts/error_text.h"

namespace tirn::texts {

namespace {


double ms(LineMeter::Duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

std::vector<std::string> transferSummary(const i18n::Catalogue& c, int bytes, std::chrono::duration<double> took,
                                         const LineMeter& meter, const std::optional<AdapterLatency>& adapter) {
    const double seconds = took.count();
    // 262144 bytes in 25.6 s give 256 / 25.6 = 10 KB/s; a time of zero gives a rate of 0 instead
    // of a division by zero.
    std::vector<std::string> lines = {
        c.format("Sent in {seconds} s at {rate} KB/s.",
                 {{"seconds", c.decimal(seconds, 1)}, {"rate", c.decimal(seconds > 0 ? bytes / 1024.0 / seconds : 0, 1)}})};
    const auto excess = meter.medianExcess();
    // No median, or one of exactly 2 ms, ends the summary at the pace.
    if (!excess || *excess <= kToldExcess) return lines;
    // The line time is one frame's, so 20 ms over 1000 frames make 20 s.
    const double alone = std::chrono::duration<double>(meter.lineTime()).count() * double(meter.framesWritten());
    const i18n::Value wait("wait", c.decimal(ms(meter.lineTime() + *excess), 1)), line("line", c.decimal(ms(meter.lineTime()), 1)),
        aloneTook("alone", c.decimal(alone, 1));
    // Found at the opening, the adapter is named, and its mend given for this system.
    if (texts::holdsReplies(adapter)) {
        lines.push_back(c.format("Each frame waited {wait} ms for the controller's replies where the line needs {line} "
                                 "ms: the FTDI adapter's latency timer of {ms} ms held them. The line alone would have "
                                 "taken {alone} s.",
                                 {wait, line, {"ms", adapter->timerMs}, aloneTook}));
        lines.push_back(detail::latencyMend(c, *adapter));
        return lines;
    }
    // An adapter read at a short timer is not what held them: setting it again mends nothing.
    if (adapter) {
        lines.push_back(c.format("Each frame waited {wait} ms for the controller's replies where the line needs {line} "
                                 "ms: the controller was slow to answer, since the FTDI adapter's latency timer is "
                                 "already {ms} ms. The line alone would have taken {alone} s.",
                                 {wait, line, {"ms", adapter->timerMs}, aloneTook}));
        return lines;
    }
    // With no adapter known the blame stays open, and the advice below is general.
    lines.push_back(c.format("Each frame waited {wait} ms for the controller's replies where the line needs {line} ms: "
                             "the adapter or the controller held them. The line alone would have taken {alone} s.",
                             {wait, line, aloneTook}));
    lines.push_back(c.text("A USB adapter with an FTDI chip holds what it receives for its latency timer, 16 ms unless "
                           "set: set it to 1 ms as \"A slow USB adapter\" in README.md says."));
    return lines;
}

}  // namespace tirn::texts
