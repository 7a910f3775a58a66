#pragma once
// The serial link's messages, one per step that can fail. They are English on
// every face and joined to the port's name with no other separator.
#include <string>

namespace tirn {

enum class SerialStep {
    Opening,
    SettingState,
    Purging,
    SettingMask,
    CreatingWriteEvent,
    CreatingReadEvent,
    Writing,
    Waiting,
    Clearing,
    Reading,
};

std::string stepMessage(SerialStep step, const std::string& portName);

}  // namespace tirn
