/*
 * Turns the controller's Note values into sentences in the catalogue's language. One switch picks
 * the message by the note's kind and fills its placeholders from got, expected and count, whose
 * meaning changes with the kind. Frame bytes pass through hex2 first, while counts and frame
 * numbers go in as plain numbers. Nothing is printed or stored here: the caller writes the text
 * out.
 */
#include "tools/sim/notes.h"

#include <cstdio>

namespace tirn::sim {

namespace {

// Bytes as the frames' layout gives them: two hexadecimal digits.
std::string hex2(unsigned v) {
    char s[8];
    // The mask keeps the value to two digits, so the text always fits the buffer; 5 gives "05" and
    // 0xF4 gives "F4".
    std::snprintf(s, sizeof s, "%02X", v & 0xFFu);
    return s;
}

}  // namespace

std::string noteText(const i18n::Catalogue& c, const Note& n) {
    using What = Note::What;
    switch (n.what) {
    case What::None: break;
    case What::FrameDroppedIdle:
        // The count goes in twice: once to choose between the singular and plural wording, once to
        // fill {count}.
        return c.format("incomplete frame of {count} byte dropped after a pause",
                        "incomplete frame of {count} bytes dropped after a pause", n.count, {{"count", n.count}});
    case What::FrameDroppedHangUp:
        return c.format("incomplete frame of {count} byte dropped as the PC closed the line",
                        "incomplete frame of {count} bytes dropped as the PC closed the line", n.count,
                        {{"count", n.count}});
    case What::SyncMidTransfer:
        // Here count is a block's position in the transfer, not a quantity, so there is no plural
        // form.
        return c.format("sync burst in mid-transfer, at block {block}: transfer abandoned", {{"block", n.count}});
    case What::ServiceExpected:
        return c.format("service frame expected, got frame number {number}", {{"number", n.got}});
    case What::FirstServiceByte2:
        return c.format("first service frame: byte 2 is {byte}, not 00", {{"byte", hex2(n.got)}});
    case What::FirstServiceNotZero: return c.text("first service frame: bytes 14..31 are not zero");
    case What::BlockCountsDiffer:
        // Neither count is known to be right: expected merely carries the second one.
        return c.format("first service frame: block counts {first} and {second} differ",
                        {{"first", hex2(n.got)}, {"second", hex2(n.expected)}});
    case What::NameWithBlockCount:
        return c.format("first service frame: a name with block count {count}", {{"count", hex2(n.got)}});
    case What::ServiceSequence:
        return c.format("service frame: sequence byte {got}, expected {expected}",
                        {{"got", hex2(n.got)}, {"expected", hex2(n.expected)}});
    case What::ServiceNotZero: return c.text("service frame: bytes 3..34 are not zero");
    case What::DataNumber:
        return c.format("data frame number {got}, expected {expected}", {{"got", n.got}, {"expected", n.expected}});
    case What::DataSequence:
        return c.format("data frame: sequence byte {got}, expected {expected}",
                        {{"got", hex2(n.got)}, {"expected", hex2(n.expected)}});
    }
    // Reached for None, which yields an empty string. With no default label above, a compiler can
    // warn when a new kind lacks its case.
    return {};
}

}  // namespace tirn::sim
