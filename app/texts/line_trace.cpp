// The trace's words are the same in every language: each line that holds them says i18n: keep.
#include "app/texts/line_trace.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "app/texts/error_text.h"
#include "protocol/codepage.h"
#include "protocol/frames.h"

namespace tirn {

namespace {

using namespace protocol;

// Two digits even for small values, so 9 gives "0x09"; a byte needs at most four characters and
// the terminator.
std::string hex2(std::uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

// Five digits: a 256 KB image's offsets run to 0x3FFE0.
std::string offsetText(int offset) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%05X", unsigned(offset));
    return text;
}

// The 8.3 name of a 256 KB image's first service frame, as "GAME.EDD";
// empty when the fields are zeros (a file for RAM).
std::string nameIn(std::span<const std::uint8_t> frame) {
    // One subspan covers both fields, so the extension must follow the base name directly. The
    // frame has to reach that far; describeSent has checked its size before it calls this.
    const auto field = frame.subspan(kNameAt, kBaseLength + kExtensionLength);
    if (std::all_of(field.begin(), field.end(), [](std::uint8_t b) { return b == 0; })) return {};
    const auto trimmed = [](std::span<const std::uint8_t> part) {
        std::string s(part.begin(), part.end());
        // "GAME    " has its last non-space at 3, so the erase starts at 4. In a field of spaces
        // only, find_last_not_of gives npos, npos + 1 wraps to 0 and the whole string goes.
        s.erase(s.find_last_not_of(' ') + 1);
        return cp1251ToUtf8(s);
    };
    return trimmed(field.first(kBaseLength)) + "." + trimmed(field.subspan(kBaseLength));
}

const char* outcomeWords(TransferOutcome outcome) {
    switch (outcome) {
    case TransferOutcome::Sent: return "sent";
    case TransferOutcome::UnexpectedReply: return "unexpected reply";  // i18n: keep
    case TransferOutcome::Stopped: return "stopped";
    case TransferOutcome::LinkFailed: return "line failed";  // i18n: keep
    case TransferOutcome::TimedOut: return "timed out";  // i18n: keep
    }
    // Reached only by a value outside the enumerators above, so ended() still gets words to print.
    return "ended";
}

}  // namespace

std::string hexBytes(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Each byte takes two digits and a space, except that the first has no space: three bytes make
    // 8 characters.
    text.reserve(bytes.size() * 3);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (const std::uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return text;
}

// Tells the kinds of write apart by content alone, from the most specific test down; offset is
// only printed, or compared with 0 to find the first service frame.
std::string describeSent(std::span<const std::uint8_t> bytes, int offset) {
    if (std::ranges::equal(bytes, kSyncBurst)) return "sync burst";  // i18n: keep
    // The size is tested first, so an empty span never reaches bytes[0] and reads "0 bytes". The
    // fixed positions indexed below rely on this return.
    if (bytes.size() != kFrameSize || bytes[0] != kFrameMarker) return std::to_string(bytes.size()) + " bytes";
    const std::string sequence = "sequence " + hex2(bytes[kSequenceAt]);
    const std::uint8_t number = bytes[kNumberAt];
    if (number != 0)
        return "data frame " + std::to_string(number) + " at offset " + offsetText(offset) + ", " + sequence;  // i18n: keep
    // The first service frame's sequence byte is its checksum; it numbers the transfer.
    if (offset == 0) {
        const std::string name = nameIn(bytes);
        return "service frame: " + (name.empty() ? "" : "name " + name + ", ") + "page " + hex2(bytes[kStartPageAt]) +  // i18n: keep
               ", block count " + std::to_string(bytes[kBlockCountAt]) + ", sequence " + hex2(bytes[kChecksumAt]);  // i18n: keep
    }
    return "service frame for offset " + offsetText(offset) + ", " + sequence;  // i18n: keep
}

// Each byte is named by itself, with no state kept between reads: kAck and kEnq in one read give
// "ACK, ENQ", and an empty read gives an empty text.
std::string describeReceived(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (const std::uint8_t b : bytes) {
        if (!text.empty()) text += ", ";
        switch (b) {
        case kEnq: text += "ENQ"; break;
        case kAck: text += "ACK"; break;
        case kChecksumError: text += "checksum error"; break;  // i18n: keep
        default: text += "other"; break;
        }
    }
    return text;
}

TraceWriter::TraceWriter(std::string program, Output output, std::function<void()> transferEnded)
    : program_(std::move(program)), output_(std::move(output)), transferEnded_(std::move(transferEnded)) {}

void TraceWriter::started(TimePoint at, std::string_view shortName, int dataSize, std::uint8_t startPage, int baud) {
    running_ = true;
    start_ = at;
    dataSize_ = dataSize;
    // isTraceStart in trace_file.cpp recognises an old trace by this line: the "== ", the
    // program's name, ", transfer " and a digit from 1 to 9. Change the words in both places, or
    // openTrace will refuse to overwrite earlier traces. The count is raised before it is printed,
    // so the first transfer is 1.
    std::string header = "== " + program_ + ", transfer " + std::to_string(++transfers_) + ": ";  // i18n: keep
    if (!shortName.empty()) header += cp1251ToUtf8(shortName) + ", ";
    header += std::to_string(dataSize) + " bytes to page " + hex2(startPage);  // i18n: keep
    if (!port_.empty()) header += ", over " + port_;  // i18n: keep
    header += " at " + std::to_string(baud) + " baud\n";
    output_(header);
}

void TraceWriter::sent(TimePoint at, std::span<const std::uint8_t> bytes, int offset) {
    if (running_) event(at, "PC>  ", hexBytes(bytes) + "  " + describeSent(bytes, offset));
}

void TraceWriter::received(TimePoint at, std::span<const std::uint8_t> bytes) {
    if (running_) event(at, "<TIRN", hexBytes(bytes) + "  " + describeReceived(bytes));
}

void TraceWriter::ended(TimePoint at, const TransferEnd& end) {
    // A second ended() for the same transfer stops here, so neither the end line nor the callback
    // is repeated.
    if (!running_) return;
    std::string text = outcomeWords(end.outcome);
    if (end.beforeSyncBurst) text += " before the sync burst";  // i18n: keep
    if (end.lineError) {
        text += " (" + serialErrorMessage(*end.lineError);
        if (!end.lineError->reason().empty()) text += ": " + end.lineError->reason();
        text += ")";
    }
    text += ": " + std::to_string(end.position) + " of " + std::to_string(dataSize_) + " bytes acknowledged, ";  // i18n: keep
    text += std::to_string(end.checksumErrors) + " checksum errors";  // i18n: keep
    event(at, "end  ", text);
    running_ = false;
    // Called after the end line has gone to output_, because openTrace's callback settles the file
    // and must find that line already written or pending.
    if (transferEnded_) transferEnded_();
}

// The callers pass directions of five characters each, which keeps the bytes in one column.
void TraceWriter::event(TimePoint at, std::string_view direction, const std::string& rest) {
    // A trace is one format everywhere: a point, whatever the user's locale (snprintf would follow it).
    char digits[32];
    const double ms = std::chrono::duration<double, std::milli>(at - start_).count();
    const auto [end, failed] = std::to_chars(digits, digits + sizeof digits, ms, std::chars_format::fixed, 3);
    // to_chars writes no terminator, so the length comes from end. If it fails, the time is left
    // empty and the column is all spaces.
    const std::string_view time(digits, failed == std::errc() ? std::size_t(end - digits) : 0);
    // Right-aligns the time in ten columns: "12.345" gets four spaces before it. A longer time is
    // written whole, and the comparison keeps the unsigned subtraction from wrapping.
    std::string line(time.size() < 10 ? 10 - time.size() : 0, ' ');
    line += time;
    line += "  ";
    line += direction;
    line += "  ";
    line += rest;
    line += '\n';
    // The view passed on points into this local string, so an Output that needs the text after the
    // call must copy it, as TraceFile::write does.
    output_(line);
}

}  // namespace tirn
