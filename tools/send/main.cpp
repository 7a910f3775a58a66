// tirn-send: the transfer from a terminal or a script, over the same engine and texts as the window.
#include <getopt.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/speeds.h"
#include "app/texts.h"
#include "app/transfer_plan.h"
#include "image/loader.h"
#include "serial/port_directory.h"
#include "serial/serial_line.h"
#include "tools/send/console.h"
#include "tools/send/console_progress.h"
#include "tools/send/file_watch.h"
#include "transfer/transfer.h"

namespace tirn::send {
namespace {

using Clock = std::chrono::steady_clock;

enum Exit { kDone = 0, kTransferError = 1, kUsage = 2, kLinkError = 3, kTimeout = 4, kInterrupted = 130 };

// How long a changed file must be left alone before it is sent again: the
// assembler that writes it has finished by then.
constexpr std::chrono::milliseconds kSettleTime{300};

// The exit status the interrupt asks for; 0 until one comes.
std::atomic<int> gInterruptStatus{0};
// Ctrl-C ends the wait for a reply, and a write waiting for a line that takes nothing.
std::atomic<SerialLine*> gLine{nullptr};
// And the wait for the file to change.
std::atomic<FileWatch*> gWatch{nullptr};
void onInterrupt(int exitStatus) noexcept {
    gInterruptStatus = exitStatus;
    if (SerialLine* line = gLine.load()) line->stop();
    if (FileWatch* watch = gWatch.load()) watch->interrupt();
}

const char* kUsageText =
    "Usage: tirn-send [options] FILE\n"
    "Sends FILE to the TIRN controller of a Вектор06Ц over a serial line.\n"
    "\n"
    "  -p, --port N       COM port 1..20 (default 1), as --list-ports shows them\n"
    "  -d, --device PATH  serial device to use instead of a COM number (not with -p)\n"
    "  -s, --speed BAUD   1200 2400 4800 9600 14400 19200 38400 56000 57600 115200\n"
    "                     (default 115200)\n"
    "  -a, --start TEXT   start address in RAM, a page as XX00h (default 0100h);\n"
    "                     a 256 KB image always goes as 0000h\n"
    "  -t, --timeout SEC  give up when SEC seconds pass without a frame acknowledged\n"
    "                     (default: wait until interrupted)\n"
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
    "folder cannot be watched.\n";

// Reading a file draws nothing here; only its size counts.
struct FileSize final : LoadProgress {
    void sized(long long fileSize) override { size = fileSize; }
    void read(int) override {}
    long long size = 0;
};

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

// What the command line asks for.
struct Options {
    int port = 1;
    std::string device;  // a path, used instead of the COM number when set
    int speedItem = kDefaultSpeedItem;
    std::string start = "0100h";
    double timeout = 0;  // seconds without an acknowledged frame; 0: none
    bool quiet = false;
    bool watch = false;
    std::string file;
};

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
                std::fprintf(stderr, "tirn-send: the port is a number from 1 to 20\n");
                return kUsage;
            }
            o.port = int(n);
            portGiven = true;
            break;
        }
        case 'd':
            // An empty value is a script's unset variable, not "no device".
            if (!*optarg) {
                std::fprintf(stderr, "tirn-send: the device path is empty\n");
                return kUsage;
            }
            o.device = optarg;
            deviceGiven = true;
            break;
        case 's':
            o.speedItem = speedItem(optarg);
            if (o.speedItem < 0) {
                std::fprintf(stderr, "%s\n", texts::kSpeedNotListed);
                return kUsage;
            }
            break;
        case 'a': o.start = optarg; break;
        case 't':
            o.timeout = std::strtod(optarg, &end);
            if (end == optarg || *end || !(o.timeout > 0)) {
                std::fprintf(stderr, "tirn-send: the time-out is a number of seconds above 0\n");
                return kUsage;
            }
            break;
        case 'q': o.quiet = true; break;
        case 'w': o.watch = true; break;
        case 'h': help = true; break;
        case 'V': version = true; break;
        case 'L': listing = true; break;
        default: std::fputs(kUsageText, stderr); return kUsage;
        }
    }
    if (portGiven && deviceGiven) {
        std::fprintf(stderr, "tirn-send: give either --port or --device, not both\n");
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
    if (optind != argc - 1) {
        std::fputs(kUsageText, stderr);
        return kUsage;
    }
    if (const auto number = console::comNumber(o.device)) {
        o.port = *number;
        o.device.clear();
    }
    o.file = argv[optind];
    return std::nullopt;
}

// The serial line of the run: opened for the first transfer and held, with
// its exclusive use, for every later one.
class Link {
public:
    explicit Link(const Options& o) : options_(o) {}
    ~Link() { gLine = nullptr; }  // before the line goes
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // The line, ready for a transfer. A line already open may still hold the
    // last transfer's late replies: the new one would take them for its own.
    // Throws SerialError.
    SerialLine& ready() {
        if (line_) {
            line_->discardInput();
            return *line_;
        }
        const int baud = kSpeeds[std::size_t(options_.speedItem)];
        if (options_.device.empty())
            line_.emplace(ports_, options_.port, baud);
        else
            line_.emplace(options_.device, baud, &ports_);
        gLine = &*line_;
        return *line_;
    }

private:
    const Options& options_;
    const PortDirectory ports_;
    std::optional<SerialLine> line_;
};

// One transfer of the file as it is now, from loading it to the outcome
// line. Returns the exit status a single send ends with.
int sendFile(const Options& o, Link& link) {
    FileSize fileSize;
    const LoadResult loaded = loadImage(o.file, fileSize);
    if (!loaded.ok()) {
        std::fprintf(stderr, "%s\n", loaded.reason.c_str());
        if (!o.quiet) std::printf("%s\n", texts::kFileNotRead);
        std::fflush(stdout);
        return kUsage;
    }
    auto plan = planTransfer(loaded.image, shortNameOf(o.file), startAddressFor(fileSize.size, o.start));
    if (!plan) {
        std::fprintf(stderr, "%s\n", texts::kAddressError);
        return kUsage;
    }

    ConsoleProgress progress(!o.quiet && console::stderrIsTerminal());
    Transfer transfer;
    std::optional<TransferOutcome> result;
    std::optional<SerialError> linkError;
    // The time-out counts time without progress: a controller that only
    // ever answers 0xF4 is as stuck as a silent one.
    Clock::time_point lastProgress = Clock::now();
    // The system's reason and the fix on a second line, wherever the link failed.
    auto reportLinkError = [&](const SerialError& e) {
        progress.clearBar();
        std::fprintf(stderr, "%s\n", e.what());
        if (const std::string why = explainSerialError(e, o.device.empty()); !why.empty())
            std::fprintf(stderr, "%s\n", why.c_str());
        return kLinkError;
    };

    try {
        SerialLine& line = link.ready();

        // Does what the transfer asks: writes, shows, and goes on after a pause.
        auto follow = [&](Reaction r) {
            for (;;) {
                if (r.outSize > 0) {
                    try {
                        line.write(r.toWrite());
                    } catch (const SerialError& e) {
                        linkError = e;
                        r = transfer.stop(TransferOutcome::LinkFailed);
                    }
                }
                if (r.checksumErrors) progress.checksumErrorsCounted(*r.checksumErrors);
                if (r.position) progress.progressed(*r.position);
                if (r.frameAcknowledged) lastProgress = Clock::now();
                if (r.outcome) {
                    result = r.outcome;
                    progress.finished();
                }
                if (!r.paused) return;
                r = transfer.proceed();
            }
        };

        // One thread: wait for the line or the stop signal, read, answer.
        progress.started(plan->dataSize());
        follow(transfer.start(std::move(*plan)));
        std::array<std::uint8_t, 256> received{};
        while (transfer.active()) {
            if (gInterruptStatus) {
                follow(transfer.stop());
                break;
            }
            int limitMs = -1;
            if (o.timeout > 0) {
                const auto left = lastProgress + std::chrono::duration<double>(o.timeout) - Clock::now();
                if (left <= Clock::duration::zero()) {
                    progress.clearBar();
                    std::fprintf(stderr, "The controller acknowledged no frame for %g s\n", o.timeout);
                    follow(transfer.stop(TransferOutcome::TimedOut));
                    break;
                }
                limitMs = int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
            }
            const std::size_t got = line.read(received, limitMs);
            if (got > 0) follow(transfer.received(std::span(received).first(got)));
        }
    } catch (const SerialError& e) {
        // Opening failed, or the line did while waiting or reading.
        return reportLinkError(e);
    }
    if (linkError) return reportLinkError(*linkError);
    progress.clearBar();
    const TransferOutcome outcome = result.value_or(TransferOutcome::Stopped);
    if (!o.quiet) std::printf("%s КС: %d\n", texts::outcomeText(outcome), transfer.checksumErrors());
    std::fflush(stdout);
    switch (outcome) {
    case TransferOutcome::Sent: return kDone;
    case TransferOutcome::Stopped: return gInterruptStatus ? gInterruptStatus.load() : kInterrupted;
    case TransferOutcome::UnexpectedReply: return kTransferError;
    case TransferOutcome::LinkFailed: return kLinkError;
    case TransferOutcome::TimedOut: return kTimeout;
    }
    return kTransferError;
}

// Sends the file, then again each time it has changed, until an interrupt or
// a link failure ends the run. Whatever else a round ends with (a refused
// file, an unexpected reply, a time-out) is reported as for a single send,
// and the next version of the file is waited for.
int watchFile(const Options& o, Link& link) {
    try {
        FileWatch watch(o.file);
        gWatch = &watch;
        struct ForgetWatchOnExit {
            ~ForgetWatchOnExit() { gWatch = nullptr; }
        } forgetWatch;  // before the watch goes

        for (;;) {
            if (const int status = sendFile(o, link); status == kLinkError) return status;
            // Also when it came while the file was being loaded.
            if (gInterruptStatus) return gInterruptStatus;
            if (watch.waitForChange(kSettleTime) == FileWatch::End::Interrupted) return gInterruptStatus;
            if (!o.quiet) std::printf("%s changed: sending it again\n", o.file.c_str());
            std::fflush(stdout);
        }
    } catch (const FileWatchError& e) {
        std::fprintf(stderr, "tirn-send: %s\n", e.what());
        return kUsage;
    }
}

int run(std::vector<std::string> args) {
    Options options;
    if (const auto done = readArguments(std::move(args), options)) return *done;
    console::catchInterrupts(onInterrupt);
    Link link(options);
    return options.watch ? watchFile(options, link) : sendFile(options, link);
}

}  // namespace
}  // namespace tirn::send

int main(int argc, char** argv) {
    const tirn::send::console::Session session;
    return tirn::send::run(tirn::send::console::arguments(argc, argv));
}
