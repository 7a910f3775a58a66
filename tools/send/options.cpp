// tirn-send's command line: every option checked before anything is done.
#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/start_address.h"
#include "app/texts.h"
#include "tools/send/console.h"
#include "tools/send/sender.h"

namespace tirn::send {
namespace {

const char* kUsageText =
    "Usage: tirn-send [options] FILE\n"
    "Sends FILE to the TIRN controller of a Вектор06Ц over a serial line.\n"
    "\n"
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
    "      --list-ports   the COM numbers this system has now, and their devices\n"
    "  -h, --help         this text\n"
    "      --version      the program's version\n"
    "\n"
    "Exit status: 0 sent, 1 the controller gave an unexpected reply, 2 bad arguments\n"
    "or the file not loaded, 3 serial link error, 4 time-out, 130 interrupted\n"
    "(143 when ended by SIGTERM). With --watch, a file not loaded, an unexpected\n"
    "reply or a time-out is reported and the next change waited for; the run ends\n"
    "with 130 (143) when interrupted, 3 on a serial link error, and 2 when FILE's\n"
    "folder cannot be watched or is no longer the folder at its path.\n";

// Refusals of the command line. The window's own words, where it has them, come
// first; each line then says what is wrong and how to put it right. %s stands
// for what the user gave.
const char* kUsageLine = "Usage: tirn-send [options] FILE\n";
const char* kHelpPointer = "Try 'tirn-send --help' for more information.\n";
const char* kNoFile = "tirn-send: no FILE to send\n";
const char* kTwoFiles = "tirn-send: one FILE at a time, not both %s and %s\n";
const char* kSpeedHint = "tirn-send: '%s' is not one of the speeds: %s\n";
const char* kAddressHint =
    "tirn-send: '%s' is no start address: write two characters from 0-9 and A-F followed by 00h, e.g. 0100h\n";
const char* kBadPort = "tirn-send: the port is a number from 1 to 20\n";
const char* kEmptyDevice = "tirn-send: the device path is empty\n";
const char* kBadTimeout = "tirn-send: the time-out is a number of seconds above 0 and up to 86400\n";
const char* kPortAndDevice = "tirn-send: give either --port or --device, not both\n";

// A day without a frame acknowledged is no transfer; the bound also keeps the
// wait's arithmetic in range.
constexpr double kLongestTimeout = 86400;

// What is wrong is said already: the usage line and where the help is follow.
int refuseUsage() {
    std::fputs(kUsageLine, stderr);
    std::fputs(kHelpPointer, stderr);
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
int listPorts(const PortDirectory& directory) {
    const std::vector<PortInfo> ports = directory.list();
    if (ports.empty()) {
        std::printf("No serial ports found.\n");
        return kDone;
    }
    const auto dash = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
    std::size_t deviceWidth = 6, stableWidth = 5, descriptionWidth = 11;
    for (const auto& p : ports) {
        deviceWidth = std::max(deviceWidth, p.device.size());
        stableWidth = std::max(stableWidth, dash(p.stableName).size());
        descriptionWidth = std::max(descriptionWidth, dash(p.description).size());
    }
    std::printf("%-6s%-*s  %-*s  %-*s  %s\n", "COM", int(deviceWidth), "device", int(stableWidth), "by-id",
                int(descriptionWidth), "description", "may open");
    for (const auto& p : ports)
        std::printf("%-6s%-*s  %-*s  %-*s  %s\n", ("COM" + std::to_string(p.comNumber)).c_str(), int(deviceWidth),
                    p.device.c_str(), int(stableWidth), dash(p.stableName).c_str(), int(descriptionWidth),
                    dash(p.description).c_str(), p.mayOpen ? "yes" : "no");
    for (const auto& p : ports)
        if (!p.mayOpen && !p.accessHint.empty()) std::printf("COM%d: %s\n", p.comNumber, p.accessHint.c_str());
    return kDone;
}

}  // namespace

// Reads the command line into o. Gives the exit status when that is all
// there is to do: bad arguments, --help, --version, --list-ports.
std::optional<int> readArguments(std::vector<std::string> args, Options& o) {
    std::vector<char*> argvStore;
    for (auto& a : args) argvStore.push_back(a.data());
    argvStore.push_back(nullptr);
    const int argc = int(args.size());
    char** argv = argvStore.data();

    // What only runs once every option has been checked, wherever it stands.
    bool portGiven = false, deviceGiven = false, help = false, version = false, listing = false;

    const option longOpts[] = {{"port", required_argument, nullptr, 'p'},    {"device", required_argument, nullptr, 'd'},
                               {"speed", required_argument, nullptr, 's'},   {"start", required_argument, nullptr, 'a'},
                               {"timeout", required_argument, nullptr, 't'}, {"quiet", no_argument, nullptr, 'q'},
                               {"watch", no_argument, nullptr, 'w'},         {"help", no_argument, nullptr, 'h'},
                               {"version", no_argument, nullptr, 'V'},       {"list-ports", no_argument, nullptr, 'L'},
                               {nullptr, 0, nullptr, 0}};
    for (int c; (c = getopt_long(argc, argv, "p:d:s:a:t:qwh", longOpts, nullptr)) != -1;) {
        char* end = nullptr;
        switch (c) {
        case 'p':
        {
            // Checked as read, before narrowing: 4294967297 is no COM1.
            errno = 0;
            const long n = std::strtol(optarg, &end, 10);
            if (end == optarg || *end || errno != 0 || n < 1 || n > 20) {
                std::fputs(kBadPort, stderr);
                return kUsage;
            }
            o.port = int(n);
            portGiven = true;
            break;
        }
        case 'd':
            // An empty value is a script's unset variable, not "no device".
            if (!*optarg) {
                std::fputs(kEmptyDevice, stderr);
                return kUsage;
            }
            o.device = optarg;
            deviceGiven = true;
            break;
        case 's':
            o.speedItem = speedItem(optarg);
            if (o.speedItem < 0) {
                std::fprintf(stderr, "%s\n", texts::kSpeedNotListed);
                std::fprintf(stderr, kSpeedHint, optarg, speedList().c_str());
                return kUsage;
            }
            break;
        case 'a':
            // Whatever the file: a 256 KB image, which goes as 0000h, is no
            // reason to let a mistyped address pass.
            if (!isValidStartAddress(optarg)) {
                std::fprintf(stderr, "%s\n", texts::kAddressError);
                std::fprintf(stderr, kAddressHint, optarg);
                return kUsage;
            }
            o.start = optarg;
            break;
        case 't':
            o.timeout = std::strtod(optarg, &end);
            if (end == optarg || *end || !(o.timeout > 0 && o.timeout <= kLongestTimeout)) {
                std::fputs(kBadTimeout, stderr);
                return kUsage;
            }
            break;
        case 'q': o.quiet = true; break;
        case 'w': o.watch = true; break;
        case 'h': help = true; break;
        case 'V': version = true; break;
        case 'L': listing = true; break;
        default: return refuseUsage();  // getopt has said what is wrong
        }
    }
    if (portGiven && deviceGiven) {
        std::fputs(kPortAndDevice, stderr);
        return kUsage;
    }
    if (help) {
        std::fputs(kUsageText, stdout);
        return kDone;
    }
    if (version) {
        std::printf("tirn-send %s\n", TIRN_VERSION);
        return kDone;
    }
    if (listing) return listPorts(PortDirectory());
    if (optind == argc) {
        std::fputs(kNoFile, stderr);
        return refuseUsage();
    }
    if (optind < argc - 1) {
        std::fprintf(stderr, kTwoFiles, argv[optind], argv[optind + 1]);
        return refuseUsage();
    }
    if (const auto number = console::comNumber(o.device)) {
        o.port = *number;
        o.device.clear();
    }
    o.file = argv[optind];
    return std::nullopt;
}

}  // namespace tirn::send
