// tirn-sim: the TIRN controller at the far end of a serial line.
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <fstream>
#include <optional>

#include "app/texts/i18n.h"
#include "app/texts/language.h"
#include "tools/sim/adapter.h"
#include "tools/sim/controller.h"
#include "tools/sim/line.h"
#include "tools/sim/notes.h"
#include "tools/sim/options.h"
#include "tools/sim/replies.h"

namespace tirn::sim {
namespace {

enum Exit { kDone = 0, kLineFailed = 1, kUsage = 2, kNoLine = 3, kNoOutput = 4, kVanished = 5 };

// A half-received frame still pending after this long will never be finished.
constexpr int kIdleMs = 2000;

// How long an exit waits for the PC to read the last reply.
constexpr int kSettleMs = 5000;

// Timed sleeps wake tens of microseconds late, which at 115200 baud would add
// a percent or more to every frame: sleep most of the way, then spin.
void sleepUntil(Clock::time_point due) {
    if (Clock::now() >= due) return;
    const auto early = due - std::chrono::microseconds(200);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(early.time_since_epoch()).count();
    const timespec wake{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
    if (Clock::now() < early)
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
        }
    while (Clock::now() < due) {
    }
}

void note(const std::string& text) { std::fprintf(stderr, "tirn-sim: %s\n", text.c_str()); }  // i18n: keep

bool writeImage(const std::string& path, const std::vector<std::uint8_t>& image) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    f.close();
    return bool(f);
}

int serve(Line& line, const Options& o, const i18n::Catalogue& c) {
    Controller controller(o.faults);
    ReplyClock clock(o.lineRate && line.isPty(), o.speed, std::chrono::microseconds(o.replyGapUs));
    Adapter adapter(std::chrono::milliseconds(o.adapterLatencyMs), Clock::now());
    std::deque<std::uint8_t> held;  // in the adapter, oldest first
    std::array<std::uint8_t, 4096> buf;
    Clock::time_point started = Clock::now();
    Clock::time_point heard = started;  // the PC's last bytes, for a frame left unfinished

    // Hands the PC what the adapter has let go by now. Without an adapter
    // that is everything just written.
    const auto deliver = [&] {
        const std::size_t n = adapter.release(Clock::now());
        if (n == 0) return Line::Sent::Yes;
        const std::vector<std::uint8_t> bytes(held.begin(), held.begin() + std::ptrdiff_t(n));
        held.erase(held.begin(), held.begin() + std::ptrdiff_t(n));
        const Line::Sent sent = line.writeReplies(bytes);
        if (sent == Line::Sent::Moot)
            note(c.text("the PC sent bytes before reading the last reply; replies to what came before are dropped"));
        // A PC that has gone hears of nothing: its hang-up is reported by the next read.
        return sent;
    };
    // Waits until `due`, the adapter's packets going out as their ticks come.
    const auto waitUntil = [&](Clock::time_point due) {
        for (auto tick = adapter.nextRelease(); tick && *tick <= due; tick = adapter.nextRelease()) {
            sleepUntil(*tick);
            deliver();
        }
        sleepUntil(due);
    };

    for (;;) {
        const auto tick = adapter.nextRelease();
        if (tick && *tick <= Clock::now()) {
            deliver();
            continue;
        }
        // A frame left unfinished is given up kIdleMs after the PC's last bytes.
        const std::optional<Clock::time_point> idleAt =
            controller.midFrame() ? std::optional(heard + std::chrono::milliseconds(kIdleMs)) : std::nullopt;
        // Woken a little early for either, and then on time by a short wait.
        std::optional<Clock::time_point> wakeAt = tick;
        if (idleAt && (!wakeAt || *idleAt < *wakeAt)) wakeAt = idleAt;
        const int limitMs =
            wakeAt ? int(std::max<long long>(0, std::chrono::floor<std::chrono::milliseconds>(*wakeAt - Clock::now()).count()))
                   : -1;
        Line::Input in = line.read(buf, limitMs);
        if (in.hungUp) {
            held.clear();
            in.unread += adapter.drop();
            note(in.unread ? c.format("the PC closed the line; {count} reply it left unread dropped",
                                      "the PC closed the line; {count} replies it left unread dropped", in.unread,
                                      {{"count", in.unread}})
                           : c.text("the PC closed the line"));
            for (const auto& a : controller.hangUp()) note(noteText(c, a.note));
            continue;
        }
        if (in.bytes == 0) {
            if (tick && *wakeAt == *tick) {
                waitUntil(*tick);
            } else if (idleAt) {
                sleepUntil(*idleAt);
                for (const auto& a : controller.lineIdle()) note(noteText(c, a.note));
            }
            continue;
        }
        heard = Clock::now();
        // A real controller's UART works at the speed the PC set, or not at
        // all; the PC may set another before each transfer.
        if (o.lineRate && !o.speedGiven)
            if (const unsigned baud = line.pcSpeed()) clock.setBaud(baud);
        clock.received(Clock::now(), in.bytes);
        const auto actions = controller.feed({buf.data(), in.bytes});
        bool dropping = false;
        for (const Step& step : lineSteps(actions, o.mergeReplies)) {
            if (!step.action) {
                if (dropping) continue;
                // Timed one by one even when written together: the last is due last.
                Clock::time_point due{};
                for (std::size_t i = 0; i < step.size; ++i) due = clock.due(step.at);
                waitUntil(due);
                adapter.arrive(Clock::now(), step.size);
                held.insert(held.end(), step.bytes.begin(), step.bytes.begin() + std::ptrdiff_t(step.size));
                clock.sent(Clock::now());
                dropping = deliver() != Line::Sent::Yes;
                continue;
            }
            const Action& a = *step.action;
            switch (a.kind) {
            case Action::Kind::Reply:  // a step of its own
                break;
            case Action::Kind::Started:
                started = clock.arrival(a.at);
                break;
            case Action::Kind::Violation:
                note(c.format("violation: {what}", {{"what", noteText(c, a.note)}}));
                break;
            case Action::Kind::Note:
                note(noteText(c, a.note));
                break;
            case Action::Kind::Completed: {
                const std::chrono::duration<double> took = Clock::now() - started;
                const Upload& t = controller.upload();
                if (!o.output.empty() && !writeImage(o.output, t.image)) {
                    note(c.format("cannot write {file}", {{"file", o.output}}));
                    return kNoOutput;
                }
                std::printf("%s\n", summaryLine(t, took.count()).c_str());
                std::fflush(stdout);
                if (o.once) {
                    // The last reply may still be in the adapter.
                    while (const auto last = adapter.nextRelease()) waitUntil(*last);
                    line.settle(kSettleMs);
                    return kDone;
                }
                break;
            }
            case Action::Kind::Vanish:
                _exit(kVanished);
            case Action::Kind::Pause:
                waitUntil(Clock::now() + std::chrono::milliseconds(a.ms));
                break;
            }
        }
    }
}

int run(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const i18n::Catalogue c(i18n::userLanguage());
    Options o;
    try {
        o = parseOptions({argv + 1, argv + argc}, c);
    } catch (const UsageError& e) {
        note(e.what());
        std::fprintf(stderr, "%s\n", c.text("Try 'tirn-sim --help'."));
        return kUsage;
    }
    if (o.help) {
        std::fputs(helpText(c).c_str(), stdout);
        return kDone;
    }
    if (o.version) {
        std::printf("tirn-sim %s\n", TIRN_VERSION);  // i18n: keep
        return kDone;
    }
    // Default timer slack would make every paced reply up to 50 us late.
    prctl(PR_SET_TIMERSLACK, 1UL);

    std::unique_ptr<Line> line;
    try {
        line = o.device.empty() ? Line::createPty(c) : Line::openDevice(o.device, o.speed, c);
    } catch (const LineError& e) {
        note(e.what());
        return kNoLine;
    }
    std::printf("%s\n", line->path().c_str());
    std::fflush(stdout);
    try {
        return serve(*line, o, c);
    } catch (const LineError& e) {
        note(e.what());
        return kLineFailed;
    }
}

}  // namespace
}  // namespace tirn::sim

int main(int argc, char** argv) { return tirn::sim::run(argc, argv); }
