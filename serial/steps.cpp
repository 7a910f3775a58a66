#include "serial/steps.h"

namespace tirn {

std::string stepMessage(SerialStep step, const std::string& name) {
    switch (step) {
    case SerialStep::Opening: return "Error opening port " + name;
    case SerialStep::SettingState: return "Error setting port " + name + " state";
    case SerialStep::Purging: return "Error purging port " + name;
    case SerialStep::SettingMask: return "Error setting port " + name + " mask";
    case SerialStep::CreatingWriteEvent: return "Error creating write event";
    case SerialStep::CreatingReadEvent: return "Error creating read event";
    case SerialStep::Writing: return "Error writing port " + name;
    case SerialStep::Waiting: return "Error waiting port " + name + " event";
    case SerialStep::Clearing: return "Error clearing port " + name;
    case SerialStep::Reading: return "Error reading port " + name;
    }
    return {};
}

}  // namespace tirn
