// How fast tirn-send and the Qt window answer an ENQ, against the floor: a
// one-thread sender with blocking reads (tirn-floor-sender). This program
// plays a controller that answers at once, on a pseudo-terminal of its own
// for each run, and times every ENQ to the end of the frame that answers it.
// The senders run in turn, many short runs each, so that all meet the same
// machine. The window (tirn-window-sender: the program's own windows and
// port, offscreen) is left out when it was not built.
// Prints figures; never passes or fails on them.
// Usage: tirn-reaction-bench BIN_DIR [ROUNDS]
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFileSize = 4096;
constexpr int kFrames = kFileSize / 256 * 9;

// Reads exactly n bytes from fd, or fails after a second of silence.
bool readExactly(int fd, std::size_t n) {
    unsigned char buf[64];
    while (n > 0) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) return false;
        const ssize_t got = ::read(fd, buf, std::min(n, sizeof buf));
        if (got <= 0) return false;
        n -= std::size_t(got);
    }
    return true;
}

// Where each runs: by default the controller and the sender share one
// processor, so that a reaction is the sender's own work and a switch to it,
// and no run lands next to the controller while the next lands away from it,
// which changes a reaction several times over. TIRN_BENCH_APART=1 puts the
// sender on a processor of its own (a wake-up across processors then costs
// far more than either sender's work); TIRN_BENCH_ANYWHERE=1 leaves the
// places to the kernel.
constexpr int kControllerCpu = 0;
const int kSenderCpu = std::getenv("TIRN_BENCH_APART") ? 1 : 0;

void placeOn(int cpu) {
    if (std::getenv("TIRN_BENCH_ANYWHERE")) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (::sched_setaffinity(0, sizeof set, &set) != 0) std::perror("sched_setaffinity");
}

bool say(int fd, unsigned char byte) { return ::write(fd, &byte, 1) == 1; }

// One run of argv (the device path follows its options, the file comes last):
// the reaction to each ENQ in microseconds, empty when the run went wrong.
std::vector<double> run(std::vector<std::string> argv, const std::string& file) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::exit(1);
    argv.push_back(::ptsname(master));
    argv.push_back(file);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    placeOn(kSenderCpu);  // the sender inherits it
    const int spawned = ::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ);
    placeOn(kControllerCpu);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s\n", args[0]);
        std::exit(1);
    }
    std::vector<double> reactions;
    bool ok = readExactly(master, 3);  // the sync burst
    for (int i = 0; ok && i < kFrames; ++i) {
        ok = say(master, 0x05);
        const auto asked = Clock::now();
        ok = ok && readExactly(master, 36);
        reactions.push_back(std::chrono::duration<double, std::micro>(Clock::now() - asked).count());
        ok = ok && say(master, 0x06);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: the run failed\n", args[0]);
        return {};
    }
    return reactions;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string bin = argc > 1 ? argv[1] : ".";
    placeOn(kControllerCpu);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 151;
    char name[] = "/tmp/tirn-reaction-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return 1;
    std::vector<char> bytes(kFileSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + 3);
    std::ofstream(name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    ::close(fd);

    struct Sender {
        const char* name;
        std::vector<std::string> args;
        std::vector<double> all, ratios;  // every reaction; its median over the floor's, round by round
    };
    std::vector<Sender> senders = {{"floor", {bin + "/tirn-floor-sender"}, {}, {}},
                                   {"tirn-send", {bin + "/tirn-send", "--quiet", "--device"}, {}, {}}};
    if (::access((bin + "/tirn-window-sender").c_str(), X_OK) == 0)
        senders.push_back({"window", {bin + "/tirn-window-sender"}, {}, {}});
    for (auto& s : senders) run(s.args, name);  // warm-up
    for (int i = 0; i < rounds; ++i) {
        double floorMedian = 0;
        for (auto& s : senders) {
            const auto r = run(s.args, name);
            if (r.empty()) return 1;
            s.all.insert(s.all.end(), r.begin(), r.end());
            if (&s == &senders.front())
                floorMedian = median(r);
            else
                s.ratios.push_back(median(r) / floorMedian);
        }
    }
    std::remove(name);
    std::printf("reaction to an ENQ, median over %zu ENQs each:", senders.front().all.size());
    for (const auto& s : senders) std::printf(" %s %.1f us%s", s.name, median(s.all), &s == &senders.back() ? "\n" : ",");
    // The load of a shared machine comes and goes: each round's runs meet the
    // same load, so the ratio is taken round by round.
    for (auto& s : senders) {
        if (s.ratios.empty()) continue;
        std::sort(s.ratios.begin(), s.ratios.end());
        std::printf("  %s / floor, median of %d rounds: %.3f (min %.3f, max %.3f)%s\n", s.name, rounds,
                    s.ratios[s.ratios.size() / 2], s.ratios.front(), s.ratios.back(),
                    std::string(s.name) == "tirn-send" ? "; target <= 1.10" : "");
    }
    return 0;
}
