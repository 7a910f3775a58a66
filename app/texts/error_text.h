#pragma once
// The texts of failures: the application-wide error box's; the serial link's
// first lines, which are the original's English in every language, joined to
// the port's name with no other separator; and, in the user's language, why
// the link failed, why a file was refused and what the ports file gives that
// is not used.
#include <string>
#include <vector>

#include "app/texts/i18n.h"
#include "image/loader.h"
#include "serial/port_directory.h"
#include "serial/serial_error.h"
#include "transfer/transfer.h"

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
    case SerialStep::OpeningDevice: return "Error opening port " + name;  // i18n: keep
    case SerialStep::Configuring: return "Error setting port " + name + " state";  // i18n: keep
    case SerialStep::EmptyingQueues: return "Error purging port " + name;  // i18n: keep
    case SerialStep::SettingWakeUp: return "Error setting port " + name + " mask";  // i18n: keep
    case SerialStep::PreparingWrites: return "Error creating write event";  // i18n: keep
    case SerialStep::PreparingReads: return "Error creating read event";  // i18n: keep
    case SerialStep::Writing: return "Error writing port " + name;  // i18n: keep
    case SerialStep::WaitingForInput: return "Error waiting port " + name + " event";  // i18n: keep
    case SerialStep::CheckingInput: return "Error clearing port " + name;  // i18n: keep
    case SerialStep::Reading: return "Error reading port " + name;  // i18n: keep
    }
    return {};
}

inline std::string serialErrorMessage(const SerialError& error) {
    return serialErrorMessage(error.step(), error.portName());
}

// Where an explanation is read: under the failure of a port, or in the list
// of COM numbers, which it then does not send its reader to.
enum class ReadIn { Failure, PortList };

// The line under the first: why, in the system's words where it has them, and
// the fix where there is one. Empty when the error carries no reason, except
// for a failure to read the line, which has its fix without one.
std::string serialErrorExplanation(const i18n::Catalogue& catalogue, const SerialError& error,
                                   ReadIn readIn = ReadIn::Failure);

// Why a file did not load, naming it; empty when it did.
std::string loadRefusal(const i18n::Catalogue& catalogue, const LoadResult& result);

// What the ports file, or its line, gives that is not used, naming the file.
std::string portsFileNoteText(const i18n::Catalogue& catalogue, const PortsFileNote& note);

// What came where the controller's reply had no place, at which frame, then
// what usually causes it and the fix: two sentences.
std::vector<std::string> unexpectedReplyLines(const i18n::Catalogue& catalogue, const UnexpectedReply& reply);

// What is behind a COM number ("FT232R USB UART", "16550A"), or empty.
std::string portDescription(const i18n::Catalogue& catalogue, const PortInfo& port);

namespace detail {
// A missing device found from a COM number, told where this system says which
// device the number means: error_text_linux.cpp or error_text_win32.cpp.
std::string missingDeviceText(const i18n::Catalogue& catalogue, const SerialError& error, ReadIn readIn,
                              const i18n::Value& device, const i18n::Value& reason);
// How to set an FTDI adapter's latency timer to 1 ms on this system.
std::string latencyMend(const i18n::Catalogue& catalogue, const AdapterLatency& latency);
}  // namespace detail

}  // namespace tirn
