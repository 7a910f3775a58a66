// tirn-send's command line: every option checked before anything is done.
#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/session/start_address.h"
#include "app/texts/command_line_texts.h"
#include "app/texts/error_text.h"
#include "app/texts/port_listing.h"
#include "app/texts/texts.h"
#include "tools/send/console.h"
#include "tools/send/sender.h"

namespace tirn::send {
namespace {

// The help, a message for each part so that a translator sees one at a time.
const char* const kHelpParts[] = {
    "Usage: tirn-send [options] FILE\n"
    "Sends FILE to the TIRN controller of a Vector-06C over a serial line.\n",
    "  -p, --port N       COM port 1..20 (default 1), as --list-ports shows them\n"
    "  -d, --device PATH  serial device to use instead of a COM number (not with -p)\n"
    "  -s, --speed BAUD   1200 2400 4800 9600 14400 19200 38400 56000 57600 115200\n"
    "                     (default 115200)\n"
    "  -a, --start TEXT   start address in RAM, a page as XX00h (default 0100h,\n"
    "                     0000h for a .r0m file); a 256 KB image always goes\n"
    "                     as 0000h\n"
    "  -t, --timeout SEC  give up when SEC seconds (up to 86400) pass without a frame\n"
    "                     acknowledged (default: wait until interrupted)\n"
    "  -q, --quiet        no progress bar and no outcome line\n"
    "  -w, --watch        after each transfer, wait until FILE has changed and send\n"
    "                     it again, over the same open port, until interrupted\n"
    "      --trace TRACE  write to TRACE what each transfer sends and receives, one\n"
    "                     line a write or a read, to send along with a question\n"
    "      --list-ports   the COM numbers this system has now, and their devices\n"
    "  -h, --help         this text\n"
    "      --version      the program's version\n",
};

// A day without a frame acknowledged is no transfer; the bound also keeps the
// wait's arithmetic in range.
constexpr double kLongestTimeout = 86400;

// Every refusal: what is wrong, said in one line.
void complain(const std::string& what) { console::print(stderr, "tirn-send: " + what + "\n"); }  // i18n: keep

// What is wrong is said already: the usage line and where the help is follow.
int refuseUsage(const i18n::Catalogue& c) {
    console::print(stderr, std::string(c.text("Usage: tirn-send [options] FILE")) + "\n" +
                               c.text("Try 'tirn-send --help' for more information.") + "\n");
    return kUsage;
}

std::string speedList() {
    std::string list;
    for (const int baud : kSpeeds) list += (list.empty() ? "" : " ") + std::to_string(baud);
    return list;
}

int speedItem(const char* text) {
    char* end = nullptr;
    const long baud = std::strtol(text, &end, 10);
    if (end == text || *end != '\0') return -1;
    for (std::size_t i = 0; i < kSpeeds.size(); ++i)
        if (kSpeeds[i] == baud) return int(i);
    return -1;
}

// COM numbers with a device, one line each, and what stands in the way of opening them.
int listPorts(const PortDirectory& directory, const i18n::Catalogue& c) {
    for (const std::string& line : texts::portListing(c, directory.list())) console::print(stdout, line + "\n");
    return kDone;
}

// The long options, for what getopt leaves to the caller to say.
const option kLongOptions[] = {
    {"port", required_argument, nullptr, 'p'},    {"device", required_argument, nullptr, 'd'},
    {"speed", required_argument, nullptr, 's'},   {"start", required_argument, nullptr, 'a'},
    {"timeout", required_argument, nullptr, 't'}, {"quiet", no_argument, nullptr, 'q'},
    {"watch", no_argument, nullptr, 'w'},         {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},       {"list-ports", no_argument, nullptr, 'L'},
    {"trace", required_argument, nullptr, 'T'},   {nullptr, 0, nullptr, 0}};

// What getopt refused, said in the user's language: it would say it in the C
// library's. refused is the option's character, 0 for a long option it does
// not know; element is the argument it refused, or, for a character inside a
// group of short options, possibly the one before it.
std::string getoptRefusal(const i18n::Catalogue& c, int result, int refused, const std::string& element) {
    const bool longElement = element.rfind("--", 0) == 0;
    const std::string longName = element.substr(0, element.find('='));
    const std::string shortName = std::string("-") + char(refused);
    if (result == ':')
        return c.format("{option}: a value is missing", {{"option", longElement ? longName : shortName}});
    if (refused == 0) {
        std::string candidates;
        for (const option* o = kLongOptions; o->name; ++o)
            if (("--" + std::string(o->name)).rfind(longName, 0) == 0)
                candidates += (candidates.empty() ? "--" : ", --") + std::string(o->name);
        if (candidates.find(',') != std::string::npos)
            return c.format("ambiguous option {option}: it could be {options}",
                            {{"option", longName}, {"options", candidates}});
        std::vector<std::string> names;
        for (const option* o = kLongOptions; o->name; ++o) names.push_back("--" + std::string(o->name));
        const std::vector<std::string_view> known(names.begin(), names.end());
        return texts::unknownOption(c, longName, known);
    }
    // A long option without a value given one ("--quiet=yes").
    const bool valueGiven = std::any_of(std::begin(kLongOptions), std::end(kLongOptions), [&](const option& o) {
        return o.name && o.has_arg == no_argument && o.val == refused;
    });
    if (longElement && valueGiven && element.find('=') != std::string::npos)
        return c.format("{option} takes no value", {{"option", longName}});
    return c.format("unknown option {option}", {{"option", shortName}});
}

}  // namespace

// Reads the command line into o. Gives the exit status when that is all
// there is to do: bad arguments, --help, --version, --list-ports.
std::optional<int> readArguments(std::vector<std::string> args, Options& o, const i18n::Catalogue& c) {
    std::vector<char*> argvStore;
    for (auto& a : args) argvStore.push_back(a.data());
    argvStore.push_back(nullptr);
    const int argc = int(args.size());
    char** argv = argvStore.data();

    // What only runs once every option has been checked, wherever it stands.
    bool portGiven = false, deviceGiven = false, help = false, version = false, listing = false;

    opterr = 0;  // its refusals are ours to word
    // The leading ':' tells a missing value from an unknown option.
    for (int ch; (ch = getopt_long(argc, argv, ":p:d:s:a:t:qwh", kLongOptions, nullptr)) != -1;) {
        char* end = nullptr;
        switch (ch) {
        case 'p':
        {
            // Checked as read, before narrowing: 4294967297 is no COM1.
            errno = 0;
            const long n = std::strtol(optarg, &end, 10);
            if (end == optarg || *end || errno != 0 || n < 1 || n > 20) {
                // Windows' name for it, as a user reads it in Device Manager.
                if (const auto number = texts::comNameNumber(optarg); number && *number <= kMaxComNumber)
                    complain(c.format("the port is a number from 1 to 20: for {name} write -p {number}; tirn-send "
                                      "--list-ports shows the ports",
                                      {{"name", optarg}, {"number", *number}}));
                else
                    complain(c.text("the port is a number from 1 to 20"));
                return kUsage;
            }
            o.port = int(n);
            portGiven = true;
            break;
        }
        case 'd':
            // An empty value is a script's unset variable, not "no device".
            if (!*optarg) {
                complain(c.text("the device path is empty"));
                return kUsage;
            }
            o.device = optarg;
            deviceGiven = true;
            break;
        case 's':
            o.speedItem = speedItem(optarg);
            if (o.speedItem < 0) {
                console::print(stderr, std::string(c.text(texts::kSpeedNotListed)) + "\n");
                complain(c.format("'{speed}' is not one of the speeds: {speeds}",
                                  {{"speed", optarg}, {"speeds", speedList()}}));
                return kUsage;
            }
            break;
        case 'a':
            // Whatever the file: a 256 KB image, which goes as 0000h, is no
            // reason to let a mistyped address pass.
            if (!isValidStartAddress(optarg)) {
                console::print(stderr, std::string(c.text(texts::kAddressError)) + "\n");
                complain(c.format("'{address}' is no start address: write two characters from 0-9 and A-F followed "
                                  "by 00h, e.g. 0100h",
                                  {{"address", optarg}}));
                return kUsage;
            }
            o.start = optarg;
            break;
        case 't':
            o.timeout = std::strtod(optarg, &end);
            if (end == optarg || *end || !(o.timeout > 0 && o.timeout <= kLongestTimeout)) {
                complain(c.text("the time-out is a number of seconds above 0 and up to 86400"));
                return kUsage;
            }
            break;
        case 'T':
            // An empty value is a script's unset variable, not "no trace".
            if (!*optarg) {
                complain(c.text("--trace needs the name of a file to write the trace to"));
                return kUsage;
            }
            o.trace = optarg;
            break;
        case 'q': o.quiet = true; break;
        case 'w': o.watch = true; break;
        case 'h': help = true; break;
        case 'V': version = true; break;
        case 'L': listing = true; break;
        default:
            complain(getoptRefusal(c, ch, optopt, argv[optind - 1]));
            return refuseUsage(c);
        }
    }
    if (portGiven && deviceGiven) {
        complain(c.text("give either --port or --device, not both"));
        return kUsage;
    }
    if (help) {
        std::string text;
        for (const char* part : kHelpParts) text += (text.empty() ? "" : "\n") + std::string(c.text(part));
        text += "\n" + std::string(c.text(console::exitStatusHelp()));
        console::print(stdout, text);
        return kDone;
    }
    if (version) {
        console::print(stdout, "tirn-send " TIRN_VERSION "\n");  // i18n: keep
        return kDone;
    }
    if (listing) return listPorts(PortDirectory(portRoots(c)), c);
    if (optind == argc) {
        complain(c.text("no FILE to send"));
        return refuseUsage(c);
    }
    if (optind < argc - 1) {
        complain(c.format("one FILE at a time, not both {first} and {second}",
                          {{"first", argv[optind]}, {"second", argv[optind + 1]}}));
        return refuseUsage(c);
    }
    if (const auto number = console::comNumber(o.device)) {
        o.port = *number;
        o.device.clear();
    }
    // Where COM names are no devices, one is a COM number meant.
    if (const auto number = texts::comNameNumber(o.device);
        number && *number <= kMaxComNumber && !std::filesystem::exists(o.device)) {
        complain(c.format("{device} is no device here: for the COM number write -p {number}; tirn-send --list-ports "
                          "shows the ports and their devices",
                          {{"device", o.device}, {"number", *number}}));
        return kUsage;
    }
    o.file = argv[optind];
    return std::nullopt;
}

SystemRoots portRoots(const i18n::Catalogue& catalogue) {
    SystemRoots roots;
    roots.warn = [&catalogue](const PortsFileNote& note) {
        console::print(stderr, "tirn-send: " + portsFileNoteText(catalogue, note) + "\n");  // i18n: keep
    };
    return roots;
}

}  // namespace tirn::send
