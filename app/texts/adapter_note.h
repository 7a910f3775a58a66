#pragma once
// What the program tells of a USB adapter that holds every reply for its
// latency timer, UTF-8, in the catalogue's language: what it found when the
// port opened, and how to mend it on this system.
#include <optional>
#include <string>
#include <vector>

#include "app/texts/i18n.h"
#include "serial/port_directory.h"

namespace tirn::texts {

// A timer above this is told of: a little more than the controller's and the
// PC's own work per frame.
inline constexpr int kToldTimerMs = 2;

// Whether latency holds replies long enough to tell of it.
bool holdsReplies(const std::optional<AdapterLatency>& latency);

// What opening port through such an adapter tells: what holds the replies,
// then the mend. Lines without newlines.
std::vector<std::string> slowAdapterNote(const i18n::Catalogue& c, const std::string& port,
                                         const AdapterLatency& latency);

// Beside the adapter in a list of ports: its timer as it stands.
std::string latencyTimerText(const i18n::Catalogue& c, const AdapterLatency& latency);

}  // namespace tirn::texts
