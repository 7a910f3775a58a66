#pragma once
// The simulator's command line.
#include <stdexcept>
#include <string>
#include <vector>

#include "app/texts/i18n.h"
#include "tools/sim/controller.h"

namespace tirn::sim {

struct Options {
    std::string device;  // empty: create a pseudo-terminal
    std::string output;
    unsigned speed = 115200;
    bool speedGiven = false;  // at line rate, the pace instead of the PC's own speed
    bool lineRate = false;
    bool once = false;
    bool help = false;
    bool version = false;
    bool mergeReplies = false;   // a reply and the ENQ after it in one write
    unsigned replyGapUs = 0;     // between a reply and the ENQ after it; 2000 on a device unless given
    unsigned adapterLatencyMs = 0;  // a USB adapter's latency timer between the line and the PC; 0: none
    Faults faults;
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// args excludes the program name. Throws UsageError, whose text is in the catalogue's language.
Options parseOptions(const std::vector<std::string>& args, const i18n::Catalogue& catalogue);
std::string helpText(const i18n::Catalogue& catalogue);

}  // namespace tirn::sim
