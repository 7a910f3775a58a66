/*
 * Maps each failed step of the serial link to its fixed English text, with the port's name put in
 * except for the two event-creation steps.
 */
#include "serial/messages.h"

namespace tirn {

std::string ComStepMessage(ComStep step, const std::string& name) {
    switch (step) {
    case ComStep::Opening: return "Error opening port " + name;
    case ComStep::SettingState: return "Error setting port " + name + " state";
    case ComStep::Purging: return "Error purging port " + name;
    case ComStep::SettingMask: return "Error setting port " + name + " mask";
    case ComStep::CreatingWriteEvent: return "Error creating write event";
    case ComStep::CreatingReadEvent: return "Error creating read event";
    case ComStep::Writing: return "Error writing port " + name;
    case ComStep::Waiting: return "Error waiting port " + name + " event";
    case ComStep::Clearing: return "Error clearing port " + name;
    case ComStep::Reading: return "Error reading port " + name;
    }
    // Reached only by a value outside the enumerators; with no default case, compilers can warn
    // when a new step has no message.
    return {};
}

}  // namespace tirn
