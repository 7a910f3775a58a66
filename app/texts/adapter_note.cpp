/*
 * Builds the two lines told when a port's USB adapter delays replies, and the short timer text for
 * a list of ports. holdsReplies makes the decision; slowAdapterNote does not repeat its test, so
 * the threshold holds only if holdsReplies is asked first. The mend itself comes from
 * detail::latencyMend, which differs by system.
 */
#include "app/texts/adapter_note.h"

#include "app/texts/error_text.h"

namespace tirn::texts {

bool holdsReplies(const std::optional<AdapterLatency>& latency) {
    // The comparison is strict: a timer of 2 ms is not told of, 3 ms is, and an empty latency
    // gives false.
    return latency && latency->timerMs > kToldTimerMs;
}

std::vector<std::string> slowAdapterNote(const i18n::Catalogue& c, const std::string& port,
                                         const AdapterLatency& latency) {
    const i18n::Value name("port", port), ms("ms", latency.timerMs);
    // A refused request is the reason the timer stands where it does.
    std::string found =
        latency.requestRefused
            ? c.format("{port} is an FTDI adapter whose latency timer is {ms} ms, and its driver refused the request "
                       "for 1 ms: the adapter holds each reply of the controller that long, and a transfer may take "
                       "several times as long as the line needs.",
                       {name, ms})
            : c.format("{port} is an FTDI adapter whose latency timer is {ms} ms: the adapter holds each reply of the "
                       "controller that long, and a transfer may take several times as long as the line needs.",
                       {name, ms});
    return {std::move(found), detail::latencyMend(c, latency)};
}

std::string latencyTimerText(const i18n::Catalogue& c, const AdapterLatency& latency) {
    return c.format("latency timer {ms} ms", {{"ms", latency.timerMs}});
}

}  // namespace tirn::texts
