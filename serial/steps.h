#pragma once
// The serial link's messages, one per step that can fail. They are English on
// every face and joined to the port's name with no other separator.
#include <string>

namespace tirn {

enum class SerialStep {
    OpeningDevice,
    Configuring,
    EmptyingQueues,
    SettingWakeUp,    // waking on every arriving byte
    PreparingWrites,  // what a write waits on
    PreparingReads,   // what a read waits on
    Writing,
    WaitingForInput,
    CheckingInput,  // asking the device what has arrived
    Reading,
};

std::string stepMessage(SerialStep step, const std::string& portName);

}  // namespace tirn
