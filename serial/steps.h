#pragma once
// The steps of the serial link that can fail, each reported as itself; the
// words for them are chosen above this layer.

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

}  // namespace tirn
