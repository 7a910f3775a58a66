#pragma once
// The texts of failures: the application-wide error box's, and the serial
// link's messages, which are English on every face and joined to the port's
// name with no other separator.
#include <string>

#include "serial/serial_error.h"

namespace tirn {

// The message, with "." appended when its last byte sorts after "." (so a
// message already ending in ".", "!", ",", "-", ")" or a space keeps its end).
inline std::string errorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
    return message;
}

// What a failed step of the serial link says, for the port named name.
inline std::string serialErrorMessage(SerialStep step, const std::string& name) {
    switch (step) {
    case SerialStep::OpeningDevice: return "Error opening port " + name;
    case SerialStep::Configuring: return "Error setting port " + name + " state";
    case SerialStep::EmptyingQueues: return "Error purging port " + name;
    case SerialStep::SettingWakeUp: return "Error setting port " + name + " mask";
    case SerialStep::PreparingWrites: return "Error creating write event";
    case SerialStep::PreparingReads: return "Error creating read event";
    case SerialStep::Writing: return "Error writing port " + name;
    case SerialStep::WaitingForInput: return "Error waiting port " + name + " event";
    case SerialStep::CheckingInput: return "Error clearing port " + name;
    case SerialStep::Reading: return "Error reading port " + name;
    }
    return {};
}

inline std::string serialErrorMessage(const SerialError& error) {
    return serialErrorMessage(error.step(), error.portName());
}

}  // namespace tirn
