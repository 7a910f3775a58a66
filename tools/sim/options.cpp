/*
 * Turns the command line into an Options value and holds the help text. parseOptions walks the
 * arguments once, splits each into a name and a possible inline value, and passes values to
 * number, probability or faultPoint for checking. Any bad input ends in a UsageError worded
 * through the catalogue. Rules that tie two options together are checked after the loop, so the
 * order of the arguments does not matter; when an option is repeated, the last value stands.
 */
#include "tools/sim/options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>

namespace tirn::sim {

namespace {

// Decimal digits only, or hexadecimal after 0x where hex is allowed: no sign,
// no spaces, and a leading 0 is no octal.
std::uint64_t number(const i18n::Catalogue& c, const std::string& opt, const std::string& text, std::uint64_t min,
                     std::uint64_t max, bool hex = false) {
    // The prefix counts only where the caller allows hex: "0x1F" then becomes the digits "1F",
    // read as 31. Elsewhere the x stays in the digits and fails the digit test.
    const bool isHex = hex && (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0);
    // A bare "0x" leaves nothing here, which the empty test below refuses.
    const std::string digits = isHex ? text.substr(2) : text;
    // Taking unsigned char matters: the ctype functions are undefined for negative values, which
    // bytes outside ASCII can be as plain char.
    const auto isDigit = [isHex](unsigned char c) { return isHex ? std::isxdigit(c) : std::isdigit(c); };
    // strtoull sets errno on overflow but does not clear it on success, so an old error would make
    // a good number fail.
    errno = 0;
    // strtoull by itself skips leading spaces, takes a sign and stops quietly at the first odd
    // character, so v means nothing until the digit test below has passed.
    const unsigned long long v = std::strtoull(digits.c_str(), nullptr, isHex ? 16 : 10);
    // The errno test is needed where max is UINT64_MAX: 18446744073709551616 comes back as the
    // largest value, which the range test alone would accept. The digit test stops "-1", which
    // strtoull would wrap to that same value, and "12k", which it would read as 12.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit) || errno != 0 || v < min || v > max)
        throw UsageError(c.format("{option}: expected a whole number from {min} to {max}, got '{value}'",
                                  {{"option", opt}, {"min", min}, {"max", max}, {"value", text}}));
    return v;
}

// Looser in form than number: whatever strtod takes in full is accepted, so "0.5" and "5e-1" both
// give 0.5.
double probability(const i18n::Catalogue& c, const std::string& opt, const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // For an empty text strtod leaves end at the terminator, so without the first test it would
    // pass as 0. The range is written as a negated "inside" test because every comparison with NaN
    // is false: "nan" is refused here, while v < 0 || v > 1 would let it in.
    if (text.empty() || *end != '\0' || !(v >= 0 && v <= 1))
        throw UsageError(
            c.format("{option}: expected a probability from 0 to 1, got '{value}'", {{"option", opt}, {"value", text}}));
    return v;
}

// Names match exactly, case included. None has no name here, so parseOptions can take it to mean
// that --bad-reply-at was not given.
FaultPoint faultPoint(const i18n::Catalogue& c, const std::string& text) {
    static const std::map<std::string, FaultPoint> names = {
        {"sync", FaultPoint::Sync},
        {"service", FaultPoint::Service},
        {"data", FaultPoint::Data},
        {"ack-service", FaultPoint::AckService},
        {"ack-data", FaultPoint::AckData},
    };
    const auto it = names.find(text);
    if (it == names.end())
        throw UsageError(c.format("--bad-reply-at: expected sync, service, data, ack-service or ack-data, got '{value}'",
                                  {{"value", text}}));
    return it->second;
}

}  // namespace

// Throws at the first bad argument, so a caller never gets half-filled options. Help and version
// only set a flag and parsing goes on: "--help --nonsense" is still an error.
Options parseOptions(const std::vector<std::string>& args, const i18n::Catalogue& c) {
    Options o;
    // These flags remember that an option was given where its value cannot tell. "--reply-gap-us
    // 0", for instance, equals the default but must keep a device from getting the 2000 set at the
    // end.
    bool haveBadReply = false;
    bool haveGap = false;
    bool havePause = false;
    // takeValue moves i onto a separate value, and the loop's own step then passes it.
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        if (name.rfind("--", 0) == 0) {
            // Only the first '=' splits: "--output=a=b" gives the value "a=b". "--output=" still
            // counts as an inline value, an empty one, so the next argument is not taken in its
            // place.
            if (const auto eq = name.find('='); eq != std::string::npos) {
                // The value must be copied out before the resize cuts it off the name.
                value = name.substr(eq + 1);
                name.resize(eq);
                inlineValue = true;
            }
        } else if (name.size() > 2 && name[0] == '-') {
            // A short option has its value directly behind the letter: "-s9600" is "-s" with
            // "9600". An '=' is not special here, so "-s=9600" yields "=9600", which number
            // refuses.
            value = name.substr(2);
            name.resize(2);
            inlineValue = true;
        }
        // Call this once per option at most, since it may consume an argument. The next argument
        // is taken as it stands, even with a leading dash: "--output --once" names a file
        // "--once".
        const auto takeValue = [&]() -> std::string {
            if (inlineValue) return value;
            if (i + 1 >= args.size()) throw UsageError(c.format("{option}: a value is missing", {{"option", name}}));
            return args[++i];
        };
        // Tests the flag and not the text, so "--once=" is refused as well as "--once=1". Joined
        // short options fail here too: "-hx" reads as "-h" with the value "x".
        const auto noValue = [&] {
            if (inlineValue) throw UsageError(c.format("{option} takes no value", {{"option", name}}));
        };

        if (name == "-h" || name == "--help") {
            noValue();
            o.help = true;
        } else if (name == "--version") {
            noValue();
            o.version = true;
        } else if (name == "--line-rate") {
            noValue();
            o.lineRate = true;
        } else if (name == "--once") {
            noValue();
            o.once = true;
        } else if (name == "--merge-replies") {
            noValue();
            o.mergeReplies = true;
        } else if (name == "-d" || name == "--device") {
            o.device = takeValue();
            // An empty device means a pseudo-terminal in Options, so an empty path must not get
            // through as if it asked for one.
            if (o.device.empty()) throw UsageError(c.format("{option}: the path is empty", {{"option", name}}));
        } else if (name == "-o" || name == "--output") {
            o.output = takeValue();
            if (o.output.empty()) throw UsageError(c.format("{option}: the path is empty", {{"option", name}}));
        } else if (name == "-s" || name == "--speed") {
            // number checks the range in 64 bits before the cast, so the narrowing loses nothing;
            // the other casts below rely on the same order.
            o.speed = unsigned(number(c, name, takeValue(), 50, 4000000));
            // Tells "-s 115200" from the default of the same value, which matters at line rate.
            o.speedGiven = true;
        } else if (name == "--checksum-errors") {
            o.faults.checksumErrors = probability(c, name, takeValue());
        } else if (name == "--seed") {
            o.faults.seed = number(c, name, takeValue(), 0, UINT64_MAX);
        } else if (name == "--fail-first") {
            o.faults.failFirst = unsigned(number(c, name, takeValue(), 0, 1000000));
        } else if (name == "--bad-reply") {
            // The one option that allows hex: "0xF4" and "244" give the same byte. The limit of
            // 255 keeps the cast exact.
            o.faults.badReply = std::uint8_t(number(c, name, takeValue(), 0, 255, true));
            haveBadReply = true;
        } else if (name == "--bad-reply-at") {
            o.faults.badReplyAt = faultPoint(c, takeValue());
        } else if (name == "--vanish-after-bytes") {
            // Counting starts at 1, as there is no byte before the first to leave on.
            o.faults.vanishAfterBytes = number(c, name, takeValue(), 1, UINT64_MAX);
        } else if (name == "--silent-after-frames") {
            // Zero is allowed, unlike in the two neighbouring counts: no frame is answered at all.
            o.faults.silentAfterFrames = number(c, name, takeValue(), 0, UINT64_MAX);
        } else if (name == "--pause-after-frames") {
            // Zero is refused, so a given count always tests as set in the --pause-ms check after
            // the loop.
            o.faults.pauseAfterFrames = number(c, name, takeValue(), 1, UINT64_MAX);
        } else if (name == "--pause-ms") {
            o.faults.pauseMs = unsigned(number(c, name, takeValue(), 0, 600000));
            havePause = true;
        } else if (name == "--reply-gap-us") {
            o.replyGapUs = unsigned(number(c, name, takeValue(), 0, 10000000));
            haveGap = true;
        } else if (name == "--adapter-latency") {
            o.adapterLatencyMs = unsigned(number(c, name, takeValue(), 0, 255));
        } else if (name.size() > 1 && name[0] == '-') {
            // The inline value has been cut off by now: "--foo=1" is reported as "--foo", and
            // "-xyz" as "-x".
            throw UsageError(c.format("unknown option {option}", {{"option", name}}));
        } else {
            // There are no positional arguments. A lone "-" and an empty argument end up here too.
            throw UsageError(c.format("unexpected argument '{argument}'", {{"argument", name}}));
        }
    }
    // Comparing the two conditions with != is true when exactly one option was given, whichever it
    // was.
    if (haveBadReply != (o.faults.badReplyAt != FaultPoint::None))
        throw UsageError(c.text("--bad-reply and --bad-reply-at go together"));
    // The rule runs one way only: --pause-after-frames alone is fine and uses the default length.
    if (havePause && !o.faults.pauseAfterFrames)
        throw UsageError(c.text("--pause-ms sets how long --pause-after-frames holds, which is not given"));
    // Presence is what conflicts, not the value, so even "--reply-gap-us 0" is refused beside
    // --merge-replies.
    if (o.mergeReplies && haveGap) throw UsageError(c.text("--merge-replies leaves no gap to set with --reply-gap-us"));
    // A PC behind a real line reads in its own time; the gap keeps the pair apart for it.
    if (!haveGap && !o.mergeReplies && !o.device.empty()) o.replyGapUs = 2000;
    return o;
}

// The numbers in these texts are plain words, not taken from the code: a changed default or limit
// in Options or parseOptions has to be changed here by hand as well.
std::string helpText(const i18n::Catalogue& c) {
    // A message for each part, blank lines between them: a translator sees one part at a time.
    static const char* const parts[] = {
        "Usage: tirn-sim [options]\n"
        "Plays the TIRN network controller of a Vector-06C at the far end of a serial\n"
        "line, for tests and demonstrations without the hardware.\n"
        "\n"
        "The first line of standard output is the device path to point the sender at:\n"
        "the slave side of a new pseudo-terminal, or the --device path.\n",
        "Line:\n"
        "  -d, --device PATH        serve a real serial device (raw 8N1) instead of a\n"
        "                           pseudo-terminal\n"
        "  -s, --speed BAUD         line speed (default 115200); with --line-rate, the\n"
        "                           pace, whatever speed the PC sets\n"
        "      --line-rate          on a pseudo-terminal, time every byte as the line\n"
        "                           would: 10 bits per byte in both directions, at the\n"
        "                           speed the PC has set on the pseudo-terminal (a real\n"
        "                           controller's UART works only at that one) unless\n"
        "                           -s is given\n"
        "      --reply-gap-us N     hold the ENQ that follows an ACK or 0xF4 until N\n"
        "                           microseconds after that reply went out (default 0\n"
        "                           on a pseudo-terminal, 2000 on a device)\n"
        "      --merge-replies      write an ACK or 0xF4 and the ENQ that follows it\n"
        "                           in one write, so the PC gets both in one read; no\n"
        "                           gap, so not with --reply-gap-us\n"
        "      --adapter-latency MS\n"
        "                           hold what goes to the PC as a USB adapter with an\n"
        "                           FTDI chip does: until its latency timer ticks, MS\n"
        "                           after its last packet to the PC, or at once when\n"
        "                           62 bytes wait (default 0: no adapter; such a\n"
        "                           chip's own default is 16)\n"
        "  Replies go out as soon as they are due, whether or not the PC has read the\n"
        "  ones before, as from a real controller: a PC that reads late, or a USB\n"
        "  adapter that collects them, gets an ACK and its ENQ in one read.\n",
        "Transfers:\n"
        "  -o, --output FILE        write the received image to FILE when a transfer\n"
        "                           completes (blocks * 256 bytes)\n"
        "      --once               exit after one completed transfer\n"
        "  Without --once, transfers are served one after another; a sync burst always\n"
        "  starts a new one, and replies not yet sent to what came before it are\n"
        "  dropped. The first service frame gives the length: 1024 blocks for\n"
        "  the named 256 KB image, else its block count (0 meaning 256). A frame left\n"
        "  unfinished for 2 s is dropped. After each transfer, a summary line on\n"
        "  standard output:\n"
        "    complete name=NAME start=PP blocks=N bytes=N frames=N checksum-errors=N violations=N time=S.SSSSSSs\n"
        "  NAME is BASE.EXT for the 256 KB image, \"-\" for RAM; PP is the start page in\n"
        "  hex; blocks are 256-byte blocks; frames count resends; checksum-errors are\n"
        "  the 0xF4 replies sent; violations are breaches of frame order or contents,\n"
        "  reported on standard error and otherwise accepted.\n"
        "  On a pseudo-terminal, when the PC closes its last descriptor of it (or is\n"
        "  killed), the replies it left unread are discarded, the exclusive use it\n"
        "  took (TIOCEXCL) is released, and a frame it left half-sent is forgotten, so\n"
        "  the next PC starts clean. The transfer itself stays: a PC that reopens the\n"
        "  port can go on, as with a real controller, which never learns of it.\n",
        "Faults:\n"
        "      --checksum-errors P  answer a good frame 0xF4 with probability P\n"
        "      --seed N             seed for --checksum-errors (default 1)\n"
        "      --fail-first N       answer 0xF4 to the first N tries of every frame\n"
        "      --bad-reply BYTE     once in the run, send BYTE (0-255, 0x.. for hex)\n"
        "                           in place of the reply at the first point of the\n"
        "                           --bad-reply-at state; everything else goes on as if\n"
        "                           the true reply had been sent\n"
        "      --bad-reply-at STATE\n"
        "                           where --bad-reply strikes: sync (the ENQ answering\n"
        "                           a sync burst), service (an ENQ before a service\n"
        "                           frame that follows a complete group, so a transfer\n"
        "                           needs 2+ blocks), data (an ENQ before a data frame,\n"
        "                           the one after the first service frame is\n"
        "                           acknowledged), ack-service or ack-data (the reply,\n"
        "                           ACK or 0xF4, to a service or a data frame)\n"
        "      --vanish-after-bytes N\n"
        "                           on reading the Nth byte from the PC, leave at once\n"
        "                           without answering it, closing the line\n"
        "      --silent-after-frames N\n"
        "                           answer the first N frames of the run, then nothing\n"
        "                           more; stay alive until killed\n"
        "      --pause-after-frames N\n"
        "                           once, hold the ENQ that follows the Nth frame of\n"
        "                           the run for --pause-ms, as a controller busy for a\n"
        "                           moment would\n"
        "      --pause-ms MS        how long --pause-after-frames holds (default 1000)\n",
        "Other:\n"
        "  -h, --help               this text\n"
        "      --version            the program's version\n",
        "Exit status: 0 a transfer completed (--once); 1 the line failed; 2 bad\n"
        "command line; 3 the line could not be opened; 4 the image could not be\n"
        "written; 5 left the line as --vanish-after-bytes asked.\n",
    };
    std::string help;
    // Each part ends its own last line, so the one newline put between parts shows as a blank
    // line. help is empty only before the first part, which therefore gets none. The std::string
    // conversion gives + a string operand beside the char pointer.
    for (const char* part : parts) help += (help.empty() ? "" : "\n") + std::string(c.text(part));
    return help;
}

}  // namespace tirn::sim
