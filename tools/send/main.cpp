// tirn-send: the transfer from a terminal or a script, over the same engine and texts as the window.
#include <getopt.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/speeds.h"
#include "app/texts.h"
#include "image/input_file.h"
#include "image/loader.h"
#include "protocol/codepage.h"
#include "protocol/short_name.h"
#include "protocol/start_address.h"
#include "serial/port_directory.h"
#include "serial/serial_port.h"
#include "tools/send/console.h"
#include "tools/send/console_progress.h"
#include "transfer/transfer.h"

namespace tirn::send {
namespace {

using Clock = std::chrono::steady_clock;

enum Exit { kDone = 0, kTransferError = 1, kUsage = 2, kLinkError = 3, kTimeout = 4, kInterrupted = 130 };

// The exit status the interrupt asks for; 0 until one comes.
std::atomic<int> gInterruptStatus{0};
// A write waiting for a line that takes nothing must not outlast Ctrl-C.
std::atomic<SerialPort*> gPort{nullptr};
void onInterrupt(int exitStatus) noexcept {
    gInterruptStatus = exitStatus;
    if (SerialPort* port = gPort.load()) port->interruptWrites();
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
    "      --list-ports   the COM numbers this system has now, and their devices\n"
    "  -h, --help         this text\n"
    "      --version      the program's version\n"
    "\n"
    "Exit status: 0 sent, 1 the controller gave an unexpected reply, 2 bad arguments\n"
    "or the file not loaded, 3 serial link error, 4 time-out, 130 interrupted\n"
    "(143 when ended by SIGTERM).\n";

// What tirn-send sends: the loaded file under its short name, from the start address given.
struct FileSource final : TransferSource {
    LoadedImage loaded;
    std::string name;  // Windows-1251
    std::string start;
    int dataSize() const override { return loaded.dataSize(); }
    std::span<const std::uint8_t> image() const override { return loaded.bytes; }
    std::string shortName() const override { return name; }
    std::string startAddress() const override { return start; }
};

// Loading draws nothing; a 256 KB image goes as 0000h, as the window sets it.
struct ImageStart final : LoadProgress {
    explicit ImageStart(std::string& start) : start_(start) {}
    void sized(long long size) override {
        if (size == kMaxFileSize) start_ = texts::kStartOfImage;
    }
    void read(int) override {}
    std::string& start_;
};

struct PortLink final : Link {
    std::unique_ptr<SerialPort> port;
    void send(std::span<const std::uint8_t> bytes) override { port->write(bytes); }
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

int run(std::vector<std::string> args) {
    std::vector<char*> argvStore;
    for (auto& a : args) argvStore.push_back(a.data());
    argvStore.push_back(nullptr);
    const int argc = int(args.size());
    char** argv = argvStore.data();

    int port = 1;
    std::string device, start = "0100h";
    int item = kDefaultSpeedItem;
    double timeout = 0;
    bool quiet = false;
    // What only runs once every option has been checked, wherever it stands.
    bool portGiven = false, deviceGiven = false, help = false, version = false, listing = false;

    const option longOpts[] = {{"port", required_argument, nullptr, 'p'},    {"device", required_argument, nullptr, 'd'},
                               {"speed", required_argument, nullptr, 's'},   {"start", required_argument, nullptr, 'a'},
                               {"timeout", required_argument, nullptr, 't'}, {"quiet", no_argument, nullptr, 'q'},
                               {"help", no_argument, nullptr, 'h'},          {"version", no_argument, nullptr, 'V'},
                               {"list-ports", no_argument, nullptr, 'L'},    {nullptr, 0, nullptr, 0}};
    for (int c; (c = getopt_long(argc, argv, "p:d:s:a:t:qh", longOpts, nullptr)) != -1;) {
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
            port = int(n);
            portGiven = true;
            break;
        }
        case 'd':
            // An empty value is a script's unset variable, not "no device".
            if (!*optarg) {
                std::fprintf(stderr, "tirn-send: the device path is empty\n");
                return kUsage;
            }
            device = optarg;
            deviceGiven = true;
            break;
        case 's':
            item = speedItem(optarg);
            if (item < 0) {
                std::fprintf(stderr, "%s\n", texts::kSpeedNotListed);
                return kUsage;
            }
            break;
        case 'a': start = optarg; break;
        case 't':
            timeout = std::strtod(optarg, &end);
            if (end == optarg || *end || !(timeout > 0)) {
                std::fprintf(stderr, "tirn-send: the time-out is a number of seconds above 0\n");
                return kUsage;
            }
            break;
        case 'q': quiet = true; break;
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
    if (const auto number = console::comNumber(device)) {
        port = *number;
        device.clear();
    }

    if (!protocol::isValidStartAddress(start)) {
        std::fprintf(stderr, "%s\n", texts::kAddressError);
        return kUsage;
    }

    const std::string path = argv[optind];
    FileSource source;
    source.start = start;
    ImageStart imageStart(source.start);
    LoadResult loaded = loadImage(path, imageStart);
    if (!loaded.ok()) {
        std::fprintf(stderr, "%s\n", loaded.reason.c_str());
        if (!quiet) std::printf("%s\n", texts::kFileNotRead);
        return kUsage;
    }
    source.loaded = std::move(loaded.image);
    source.name = protocol::shortName(protocol::utf8ToCp1251(fileNameOf(path)));

    const PortDirectory ports;
    QueueDispatcher dispatcher;
    ConsoleProgress progress(dispatcher, !quiet && console::stderrIsTerminal());
    PortLink link;
    struct ForgetPortOnExit {
        ~ForgetPortOnExit() { gPort = nullptr; }
    } forgetPort;  // before the port goes
    Transfer transfer(source, link, progress);
    std::optional<SerialError> receiverError;
    // The system's reason and the fix on a second line, wherever the link failed.
    auto reportLinkError = [&](const SerialError& e) {
        progress.clearBar();
        std::fprintf(stderr, "%s\n", e.what());
        if (const std::string why = explainSerialError(e, device.empty()); !why.empty())
            std::fprintf(stderr, "%s\n", why.c_str());
        return kLinkError;
    };
    auto outcome = [&](TransferOutcome result) {
        progress.clearBar();
        if (!quiet) std::printf("%s КС: %d\n", texts::outcomeText(result), transfer.checksumErrors());
        std::fflush(stdout);
    };

    console::catchInterrupts(onInterrupt);
    try {
        const int baud = kSpeeds[std::size_t(item)];
        link.port = device.empty() ? std::make_unique<SerialPort>(ports, port, baud, dispatcher)
                                   : std::make_unique<SerialPort>(device, baud, dispatcher, &ports);
        gPort = link.port.get();
        // The time-out counts time without progress: a controller that only
        // ever answers 0xF4 is as stuck as a silent one.
        int acknowledged = 0;
        Clock::time_point lastProgress = Clock::now();
        link.port->onReceive([&](std::span<const std::uint8_t> bytes) {
            transfer.received(bytes);
            if (transfer.acknowledged() != acknowledged) {
                acknowledged = transfer.acknowledged();
                lastProgress = Clock::now();
            }
        });
        link.port->onError([&](const SerialError& e) {
            if (!receiverError) receiverError = e;
        });
        transfer.start();
        while (transfer.active() && !receiverError) {
            if (gInterruptStatus) {
                transfer.stop();
                break;
            }
            if (timeout > 0 && Clock::now() - lastProgress > std::chrono::duration<double>(timeout)) {
                progress.clearBar();
                std::fprintf(stderr, "The controller acknowledged no frame for %g s\n", timeout);
                transfer.stop();
                if (!quiet) std::printf("%s КС: %d\n", texts::kSendTimedOut, transfer.checksumErrors());
                return kTimeout;
            }
            dispatcher.waitAndRun(Clock::now() + std::chrono::milliseconds(100));
        }
    } catch (const SerialError& e) {
        return reportLinkError(e);
    }
    if (receiverError) return reportLinkError(*receiverError);
    const TransferOutcome result = progress.outcome.value_or(TransferOutcome::Stopped);
    outcome(result);
    switch (result) {
    case TransferOutcome::Sent: return kDone;
    case TransferOutcome::Stopped: return gInterruptStatus ? gInterruptStatus.load() : kInterrupted;
    case TransferOutcome::UnexpectedReply: return kTransferError;
    case TransferOutcome::LinkFailed: return kLinkError;
    }
    return kTransferError;
}

}  // namespace
}  // namespace tirn::send

int main(int argc, char** argv) {
    const tirn::send::console::Session session;
    return tirn::send::run(tirn::send::console::arguments(argc, argv));
}
