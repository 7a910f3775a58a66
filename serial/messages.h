#pragma once
// The serial link's messages, one per step that can fail. They are English on
// every face and joined to the port's name with no other separator.
#include <string>

namespace tirn {

enum class ComStep {
    Opening,
    SettingState,
    Purging,
    SettingMask,         // no step of its own on POSIX: the wait covers it
    CreatingWriteEvent,  // no step of its own on POSIX: writes need no event
    CreatingReadEvent,
    Writing,
    Waiting,
    Clearing,  // no step of its own on POSIX: a read takes what is waiting
    Reading,
};

std::string ComStepMessage(ComStep step, const std::string& name);

}  // namespace tirn
