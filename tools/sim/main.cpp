// tirn-sim: the TIRN controller at the far end of a serial line.
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include "tools/sim/controller.h"
#include "tools/sim/line.h"
#include "tools/sim/options.h"

namespace tirn::sim {
namespace {

using Clock = std::chrono::steady_clock;

enum Exit { kDone = 0, kLineFailed = 1, kUsage = 2, kNoLine = 3, kNoOutput = 4, kVanished = 5 };

// A half-received frame still pending after this long will never be finished.
constexpr int kIdleMs = 2000;

// How long an exit waits for the PC to read the last reply.
constexpr int kSettleMs = 5000;

// The times bytes would take on a real line of the given speed: the PC's bytes
// are taken as arriving one after another from when they were read, and each
// reply goes out once the byte it answers and the replies before it are over.
class LinePacer {
public:
    LinePacer(bool on, unsigned baud) : on_(on), byte_(std::chrono::nanoseconds(10'000'000'000LL / baud)) {}

    void received(Clock::time_point now, std::size_t n) {
        rxStart_ = on_ ? std::max(rxEnd_, now) : now;
        rxEnd_ = rxStart_ + byte_ * std::int64_t(n);
    }
    // When the at-th byte of the last read has fully arrived.
    Clock::time_point arrival(std::size_t at) const {
        return on_ ? rxStart_ + byte_ * std::int64_t(at) : rxStart_;
    }
    void beforeReply(std::size_t at) {
        if (!on_) return;
        txEnd_ = std::max(arrival(at), txEnd_) + byte_;
        sleepUntil(txEnd_);
    }

private:
    // Timed sleeps wake tens of microseconds late, which at 115200 baud would
    // add a percent or more to every frame: sleep most of the way, then spin.
    static void sleepUntil(Clock::time_point due) {
        const auto early = due - std::chrono::microseconds(200);
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(early.time_since_epoch()).count();
        const timespec wake{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
        if (Clock::now() < early)
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
            }
        while (Clock::now() < due) {
        }
    }

    bool on_;
    Clock::duration byte_;
    Clock::time_point rxStart_{}, rxEnd_{}, txEnd_{};
};

bool writeImage(const std::string& path, const std::vector<std::uint8_t>& image) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    f.close();
    return bool(f);
}

int serve(Line& line, const Options& o) {
    Controller controller(o.faults);
    LinePacer pacer(o.lineRate && line.isPty(), o.speed);
    std::array<std::uint8_t, 4096> buf;
    Clock::time_point started = Clock::now();

    for (;;) {
        const std::size_t n = line.read(buf, controller.midFrame() ? kIdleMs : -1);
        if (n == 0) {
            for (const auto& a : controller.lineIdle()) std::fprintf(stderr, "tirn-sim: %s\n", a.note.c_str());
            continue;
        }
        pacer.received(Clock::now(), n);
        bool dropping = false;
        for (const auto& a : controller.feed({buf.data(), n})) {
            switch (a.kind) {
            case Action::Kind::Started:
                started = pacer.arrival(a.at);
                break;
            case Action::Kind::Reply:
                if (dropping) break;
                pacer.beforeReply(a.at);
                if (!line.writeReply(a.byte)) {
                    std::fprintf(stderr, "tirn-sim: the PC sent bytes before reading the last reply; "
                                         "replies to what came before are dropped\n");
                    dropping = true;
                }
                break;
            case Action::Kind::Violation:
                std::fprintf(stderr, "tirn-sim: violation: %s\n", a.note.c_str());
                break;
            case Action::Kind::Note:
                std::fprintf(stderr, "tirn-sim: %s\n", a.note.c_str());
                break;
            case Action::Kind::Completed: {
                const std::chrono::duration<double> took = Clock::now() - started;
                const Transfer& t = controller.transfer();
                if (!o.output.empty() && !writeImage(o.output, t.image)) {
                    std::fprintf(stderr, "tirn-sim: cannot write %s\n", o.output.c_str());
                    return kNoOutput;
                }
                std::printf("%s\n", summaryLine(t, took.count()).c_str());
                std::fflush(stdout);
                if (o.once) {
                    line.settle(kSettleMs);
                    return kDone;
                }
                break;
            }
            case Action::Kind::Vanish:
                _exit(kVanished);
            case Action::Kind::Pause:
                std::this_thread::sleep_for(std::chrono::milliseconds(a.ms));
                break;
            }
        }
    }
}

int run(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    Options o;
    try {
        o = parseOptions({argv + 1, argv + argc});
    } catch (const UsageError& e) {
        std::fprintf(stderr, "tirn-sim: %s\nTry 'tirn-sim --help'.\n", e.what());
        return kUsage;
    }
    if (o.help) {
        std::fputs(helpText().c_str(), stdout);
        return kDone;
    }
    // Default timer slack would make every paced reply up to 50 us late.
    prctl(PR_SET_TIMERSLACK, 1UL);

    std::unique_ptr<Line> line;
    try {
        line = o.device.empty() ? Line::createPty() : Line::openDevice(o.device, o.speed, o.replyGapUs);
    } catch (const LineError& e) {
        std::fprintf(stderr, "tirn-sim: %s\n", e.what());
        return kNoLine;
    }
    std::printf("%s\n", line->path().c_str());
    std::fflush(stdout);
    try {
        return serve(*line, o);
    } catch (const LineError& e) {
        std::fprintf(stderr, "tirn-sim: %s\n", e.what());
        return kLineFailed;
    }
}

}  // namespace
}  // namespace tirn::sim

int main(int argc, char** argv) { return tirn::sim::run(argc, argv); }
