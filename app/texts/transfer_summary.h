#pragma once
// What tirn-send tells after a completed transfer, UTF-8, in the catalogue's
// language: its time and pace and, where the frames waited for their replies
// well beyond the line's own time, by how much and how to mend it.
#include <chrono>
#include <string>
#include <vector>

#include "app/session/line_meter.h"
#include "app/texts/i18n.h"
#include "serial/port_directory.h"

namespace tirn::texts {

// A frame's median wait beyond the line's own time above which the summary
// tells of it: a little more than the controller's and the PC's own work.
inline constexpr std::chrono::milliseconds kToldExcess{2};

// The summary's lines, without newlines, for `bytes` image bytes sent in `took`;
// adapter is what opening the line found, which names what held the replies.
std::vector<std::string> transferSummary(const i18n::Catalogue& c, int bytes, std::chrono::duration<double> took,
                                         const LineMeter& meter,
                                         const std::optional<AdapterLatency>& adapter = std::nullopt);

}  // namespace tirn::texts
