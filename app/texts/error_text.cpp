/*
 * Turns failures of the serial link and the file loader, notes on the ports file and unexpected
 * replies into sentences of the user's language. Each function takes a result already classified
 * elsewhere, picks a whole message by its kind and fills in names and numbers. The system's own
 * reason goes in as a value, untranslated. The advice for a missing COM device is left to
 * detail::missingDeviceText, which differs by system.
 */
#include "app/texts/error_text.h"

#include <cstdio>

namespace tirn {

namespace {

// The steps of reading the line: a failure there, once the port is open, is
// the line going away under the transfer.
bool readingTheLine(SerialStep step) {
    return step == SerialStep::WaitingForInput || step == SerialStep::CheckingInput || step == SerialStep::Reading;
}

}  // namespace

// The order of the tests decides the text. The step comes first, then absent hardware, and both
// speak even without a reason; only after them does an empty reason give an empty text. Below
// that, a kind with no advice of its own, or without the facts its advice needs, breaks out of the
// switch to the plain device and reason.
std::string serialErrorExplanation(const i18n::Catalogue& c, const SerialError& e, ReadIn readIn) {
    using Kind = SerialError::Kind;
    const i18n::Value device("device", e.shownDevice());
    // The step outweighs the kind: a read that fails with PermissionDenied, say, gets the text
    // about unplugging and not the advice about groups.
    if (readingTheLine(e.step())) {
        if (e.reason().empty())
            return c.text("The line hung up: the cable or the adapter was unplugged, or the controller was reset. Plug "
                          "it back in or check the controller, then send again.");
        return c.format("{device}: {reason}. The cable or the adapter was unplugged, or the controller was reset: plug "
                        "it back in or check the controller, then send again.",
                        {device, {"reason", e.reason()}});
    }
    if (e.kind() == Kind::NoHardware) {
        if (!e.facts().emptyNode.empty())
            return c.format("no serial hardware behind {node}", {{"node", e.facts().emptyNode}});
        return c.format("{device}: not a serial port", {device});
    }
    if (e.reason().empty()) return {};
    const i18n::Value reason("reason", e.reason());
    switch (e.kind()) {
    case Kind::NotFound:
        if (e.facts().comNumber > 0) return detail::missingDeviceText(c, e, readIn, device, reason);
        break;
    // The test for root must come before the general one, which would match it too and advise
    // joining that group. A group such as dialout gets the usermod command, an empty one the plain
    // text.
    case Kind::PermissionDenied:
        // Joining root's group is no remedy anyone should take.
        if (e.facts().group == "root")
            return c.format(
                "{device}: {reason}. Only root may use it: a udev rule can give it to a group such as dialout",
                {device, reason});
        if (!e.facts().group.empty())
            return c.format("{device}: {reason}. Join the group {group} that owns it (sudo usermod -aG {group} $USER) "
                            "and log in again",
                            {device, reason, {"group", e.facts().group}});
        break;
    case Kind::Busy:
        return c.format("{device}: {reason}. Another program has the port open; close it and try again",
                        {device, reason});
    case Kind::Gone:
        return c.format("{device}: {reason}. Check that the adapter is still plugged in", {device, reason});
    case Kind::TimedOut:
        return c.format(
            "{device}: {reason}. The line does not take the bytes: check the cable and the port's flow control",
            {device, reason});
    case Kind::UnsupportedSetting:
        return c.format("{device}: {reason}. The device does not take this speed: choose another", {device, reason});
    case Kind::NoHardware:
    case Kind::Unknown:
    case Kind::Other: break;
    }
    // fill takes the text as given, without a lookup in the catalogue.
    return i18n::fill("{device}: {reason}", {device, reason});  // i18n: keep (the system's words)
}

std::string loadRefusal(const i18n::Catalogue& c, const LoadResult& r) {
    const i18n::Value file("file", r.path);
    switch (r.failure) {
    case LoadFailure::None: return {};
    case LoadFailure::NotAFile:
        if (r.reason.empty()) return c.format("{file}: not a regular file", {file});
        return i18n::fill("{file}: {reason}", {file, {"reason", r.reason}});  // i18n: keep (the system's words)
    case LoadFailure::TooLong: return c.format("{file}: longer than {max} bytes", {file, {"max", kMaxFileSize}});
    case LoadFailure::Empty: return c.format("{file}: the file is empty", {file});
    // The file's size picks the plural form, not the limit. Where the catalogue has no form for
    // it, a size of 1 takes the first id and other sizes the second. The count only chooses the
    // form, so the size is passed again as the value for {size}.
    case LoadFailure::TooLongForRam:
        return c.format("{file}: {size} byte; a file for RAM holds at most {max} bytes, and only a 256 KB image may be "
                        "longer",
                        "{file}: {size} bytes; a file for RAM holds at most {max} bytes, and only a 256 KB image may "
                        "be longer",
                        static_cast<unsigned long>(r.fileSize), {file, {"size", r.fileSize}, {"max", kMaxRamFileSize}});
    case LoadFailure::ReadError: {
        const i18n::Value reason("reason", r.reason);
        switch (r.failedStep) {
        case FileStep::Opening: return c.format("Error opening file {file}: {reason}", {file, reason});
        case FileStep::Sizing: return c.format("Error sizing file {file}: {reason}", {file, reason});
        case FileStep::Reading: return c.format("Error reading file {file}: {reason}", {file, reason});
        case FileStep::Closing: return c.format("Error closing file {file}: {reason}", {file, reason});
        }
        break;
    }
    }
    // Reached when failure or failedStep holds a value that no case names; the caller then gets an
    // empty text, as for None.
    return {};
}

std::string portsFileNoteText(const i18n::Catalogue& c, const PortsFileNote& note) {
    using Kind = PortsFileNote::Kind;
    const i18n::Value file("file", note.file);
    const i18n::Value line("line", note.line);
    // The first three kinds concern the whole file, which is then ignored; the others concern one
    // line and give its number after the file's name.
    switch (note.kind) {
    case Kind::Unreadable: return c.format("{file}: {reason}; the file is ignored", {file, {"reason", note.reason}});
    case Kind::NotRegular: return c.format("{file}: not a regular file; the file is ignored", {file});
    case Kind::TooLarge: return c.format("{file}: larger than 64 KB; the file is ignored", {file});
    case Kind::NotALine:
        return c.format("{file}:{line}: not a line COMn=DEVICE with n from 1 to {last}; ignored",
                        {file, line, {"last", kMaxComNumber}});
    case Kind::PathTooLong:
        return c.format("{file}:{line}: the device path is longer than {max} bytes; ignored",
                        {file, line, {"max", note.maxBytes}});
    case Kind::Repeated:
        return c.format("{file}:{line}: COM{number} is already given on line {first}; ignored",
                        {file, line, {"number", note.comNumber}, {"first", note.firstLine}});
    }
    return {};
}

namespace {

// The byte in hex, with its name where it is one of the replies: an ENQ where
// the reply to a frame was due tells more than 0x05 does.
std::string replyByte(std::uint8_t byte) {
    // The longest text, such as "0x05 (ENQ)", is 10 characters and a terminating zero, so 16 bytes
    // hold it. A byte without a name here, such as 0xF4, gives the hex alone.
    char text[16];
    const char* name = byte == protocol::kEnq ? " (ENQ)" : byte == protocol::kAck ? " (ACK)" : "";
    std::snprintf(text, sizeof text, "0x%02X%s", unsigned(byte), name);
    return text;
}

}  // namespace

std::vector<std::string> unexpectedReplyLines(const i18n::Catalogue& c, const UnexpectedReply& u) {
    using Due = UnexpectedReply::Due;
    using Frame = UnexpectedReply::Frame;
    const i18n::Value byte("byte", replyByte(u.byte));
    const i18n::Value number("number", u.number);
    const i18n::Value count("count", u.count);
    std::string where;
    // What was due decides the wording: an ENQ is awaited before a frame is sent, an ACK or 0xF4
    // after it. With Frame::None the ENQ was to answer the sync burst. Where ACK was due, a frame
    // that is not Service is worded as a data frame.
    if (u.due == Due::Enq) {
        switch (u.frame) {
        case Frame::None: where = c.format("Received {byte} where ENQ was due, in answer to the sync burst.", {byte}); break;
        case Frame::Service:
            where = c.format("Received {byte} where ENQ was due, before service frame {number} of {count}.",
                             {byte, number, count});
            break;
        case Frame::Data:
            where = c.format("Received {byte} where ENQ was due, before data frame {number} of {count}.",
                             {byte, number, count});
            break;
        }
    } else if (u.frame == Frame::Service) {
        where = c.format("Received {byte} where ACK or 0xF4 was due, in answer to service frame {number} of {count}.",
                         {byte, number, count});
    } else {
        where = c.format("Received {byte} where ACK or 0xF4 was due, in answer to data frame {number} of {count}.",
                         {byte, number, count});
    }
    return {where, c.text("Most often the port's speed differs from the controller's: choose the controller's speed "
                          "and send again. Otherwise a second device may be on the line: disconnect it.")};
}

std::string portDescription(const i18n::Catalogue& c, const PortInfo& port) {
    // A description wins over the UART type. The type is used only when above 0, so a port with
    // neither gives an empty text.
    if (port.description.empty() && port.uartType > 0)
        return c.format("UART type {number}", {{"number", port.uartType}});
    return port.description;
}

}  // namespace tirn
