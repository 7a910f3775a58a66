/*
 * Turns a failed step and a port name into one line of English: Writing on COM3 gives "Error
 * writing port COM3".
 */
#include "serial/steps.h"

namespace tirn {

std::string stepMessage(SerialStep step, const std::string& name) {
    switch (step) {
    case SerialStep::OpeningDevice: return "Error opening port " + name;
    case SerialStep::Configuring: return "Error setting port " + name + " state";
    case SerialStep::EmptyingQueues: return "Error purging port " + name;
    case SerialStep::SettingWakeUp: return "Error setting port " + name + " mask";
    // This message and the next leave name out, so they do not tell which port failed.
    case SerialStep::PreparingWrites: return "Error creating write event";
    case SerialStep::PreparingReads: return "Error creating read event";
    case SerialStep::Writing: return "Error writing port " + name;
    case SerialStep::WaitingForInput: return "Error waiting port " + name + " event";
    case SerialStep::CheckingInput: return "Error clearing port " + name;
    case SerialStep::Reading: return "Error reading port " + name;
    }
    // Reached only by a value outside the enumerators, which gives an empty string.
    return {};
}

}  // namespace tirn
