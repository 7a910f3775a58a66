// tirn-send: the transfer from a terminal or a script, over the same core as the window.
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "form/form1.h"
#include "form/texts.h"
#include "image/EInOutError.h"
#include "serial/ComPort.h"
#include "tools/send/console_view.h"

namespace tirn::send {
namespace {

using Clock = std::chrono::steady_clock;

enum Exit { kDone = 0, kTransferError = 1, kUsage = 2, kLinkError = 3, kTimeout = 4, kInterrupted = 130 };

std::atomic<bool> gInterrupted{false};
extern "C" void onSignal(int) { gInterrupted = true; }

const char* kUsageText =
    "Usage: tirn-send [options] FILE\n"
    "Sends FILE to the TIRN controller of a Вектор06Ц over a serial line.\n"
    "\n"
    "  -p, --port N       COM port 1..20 (default 1): $TIRN_COM<N>, else /dev/ttyS<N-1>\n"
    "  -d, --device PATH  serial device to use instead of a COM number\n"
    "  -s, --speed BAUD   1200 2400 4800 9600 14400 19200 38400 56000 57600 115200\n"
    "                     (default 115200)\n"
    "  -a, --start TEXT   start address in RAM, a page as XX00h (default 0100h);\n"
    "                     a 256 KB image always goes as 0000h\n"
    "  -t, --timeout SEC  give up when the controller is silent for SEC seconds\n"
    "                     (default: wait until interrupted)\n"
    "  -q, --quiet        no progress bar and no outcome line\n"
    "  -h, --help         this text\n"
    "      --version      the program's version\n"
    "\n"
    "Exit status: 0 sent, 1 the controller gave an unexpected reply, 2 bad arguments\n"
    "or the file not loaded, 3 serial link error, 4 time-out, 130 interrupted.\n";

// The only thing the sender adds to a port: when the controller last spoke.
class WatchedPort final : public IPort {
public:
    WatchedPort(std::unique_ptr<IPort> inner, ConsoleView& view) : inner_(std::move(inner)), view_(view) {}
    void Write(std::span<const std::uint8_t> data) override { inner_->Write(data); }
    void setOnReceive(ReceiveEvent h) override {
        inner_->setOnReceive([this, h = std::move(h)](TReadThread* s, std::span<const std::uint8_t> d) {
            view_.lastReply = Clock::now();
            h(s, d);
        });
    }
    void setOnError(ErrorEvent h) override { inner_->setOnError(std::move(h)); }

private:
    std::unique_ptr<IPort> inner_;
    ConsoleView& view_;
};

int speedItem(const char* text) {
    char* end = nullptr;
    const long baud = std::strtol(text, &end, 10);
    if (end == text || *end != '\0') return -1;
    for (std::size_t i = 0; i < kSpeeds.size(); ++i)
        if (kSpeeds[i] == baud) return int(i);
    return -1;
}

int run(int argc, char** argv) {
    int port = 1;
    std::string device, start = "0100h";
    int item = 9;
    double timeout = 0;
    bool quiet = false;

    const option longOpts[] = {{"port", required_argument, nullptr, 'p'},    {"device", required_argument, nullptr, 'd'},
                               {"speed", required_argument, nullptr, 's'},   {"start", required_argument, nullptr, 'a'},
                               {"timeout", required_argument, nullptr, 't'}, {"quiet", no_argument, nullptr, 'q'},
                               {"help", no_argument, nullptr, 'h'},          {"version", no_argument, nullptr, 'V'},
                               {nullptr, 0, nullptr, 0}};
    for (int c; (c = getopt_long(argc, argv, "p:d:s:a:t:qh", longOpts, nullptr)) != -1;) {
        char* end = nullptr;
        switch (c) {
        case 'p':
            port = int(std::strtol(optarg, &end, 10));
            if (end == optarg || *end || port < 1 || port > 20) {
                std::fprintf(stderr, "tirn-send: the port is a number from 1 to 20\n");
                return kUsage;
            }
            break;
        case 'd': device = optarg; break;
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
        case 'h': std::fputs(kUsageText, stdout); return kDone;
        case 'V': std::printf("tirn-send %s\n", TIRN_VERSION); return kDone;
        default: std::fputs(kUsageText, stderr); return kUsage;
        }
    }
    if (optind != argc - 1) {
        std::fputs(kUsageText, stderr);
        return kUsage;
    }

    QueueDispatcher dispatcher;
    ConsoleView view(dispatcher, !quiet && ::isatty(STDERR_FILENO));
    NoTimer timer;
    const std::string linkDevice = device.empty() ? ResolveComDevice(port) : device;
    TForm1 form(view, timer, [&](int portNo, int baud) -> std::unique_ptr<IPort> {
        std::unique_ptr<IPort> p = device.empty() ? std::make_unique<TComPort>(portNo, baud, dispatcher)
                                                  : std::make_unique<TComPort>(device, baud, dispatcher);
        return std::make_unique<WatchedPort>(std::move(p), view);
    });
    view.com = port;
    view.speed = item;
    auto outcome = [&](const std::string& text) {
        view.clearBar();
        if (!quiet) std::printf("%s КС: %d\n", text.c_str(), form.CsErrors);
        std::fflush(stdout);
    };

    view.setText(Edit::StartBox, start);
    form.StartBoxChange();
    if (view.panel(1) == texts::kAddressError) {
        std::fprintf(stderr, "%s\n", texts::kAddressError);
        return kUsage;
    }

    view.file = argv[optind];
    try {
        form.FileOpen1Execute();
    } catch (const EInOutError& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    if (!form.FileLoaded) {
        struct stat st {};
        if (::stat(argv[optind], &st) != 0)
            std::fprintf(stderr, "%s: %s\n", argv[optind], std::strerror(errno));
        else if (S_ISREG(st.st_mode) && st.st_size > kImageMax)
            std::fprintf(stderr, "%s: longer than %d bytes\n", argv[optind], kImageMax);
        if (!quiet) std::printf("%s\n", texts::kFileNotRead);
        return kUsage;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    try {
        form.BtnComClick();
        view.lastReply = Clock::now();
        form.Btn_z_tirnClick();
        while (form.SendState != 0 && !view.error) {
            if (gInterrupted) {
                form.Btn_z_tirnClick();  // as "СТОП"
                break;
            }
            if (timeout > 0 && Clock::now() - view.lastReply > std::chrono::duration<double>(timeout)) {
                view.clearBar();
                std::fprintf(stderr, "No answer from the controller for %g s\n", timeout);
                form.Btn_z_tirnClick();
                outcome(view.panel(1));
                return kTimeout;
            }
            dispatcher.waitAndRun(Clock::now() + std::chrono::milliseconds(100));
        }
    } catch (const EComPortError& e) {
        view.clearBar();
        std::fprintf(stderr, "%s\n", e.what());
        if (const std::string why = ExplainComPortError(e, linkDevice); !why.empty()) std::fprintf(stderr, "%s\n", why.c_str());
        return kLinkError;
    }
    if (view.error) {
        view.clearBar();
        std::fprintf(stderr, "%s\n", view.error->c_str());
        return kLinkError;
    }
    const std::string result = view.panel(1);
    outcome(result);
    if (result == texts::kSendDone) return kDone;
    if (result == texts::kSendStopped) return kInterrupted;
    return kTransferError;
}

}  // namespace
}  // namespace tirn::send

int main(int argc, char** argv) { return tirn::send::run(argc, argv); }
