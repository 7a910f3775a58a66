// Figures for whole transfers: tirn-send against tirn-sim over a pseudo-terminal.
// Prints numbers; never passes or fails on them.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
std::string gBin;

struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

// With both, the child's stderr goes where its stdout does; env adds NAME=VALUE entries.
Child spawn(std::vector<std::string> argv, bool both = false, const std::vector<std::string>& env = {}) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) std::exit(1);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, p[1], 1);
    if (both) posix_spawn_file_actions_adddup2(&fa, p[1], 2);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> added = env;
    std::vector<char*> envp;
    for (auto& e : added) envp.push_back(e.data());
    // An inherited entry of the same name would come first and win.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(added.begin(), added.end(), [&](const std::string& a) { return a.rfind(name, 0) == 0; }))
            envp.push_back(*e);
    }
    envp.push_back(nullptr);
    Child c;
    if (::posix_spawn(&c.pid, args[0], &fa, nullptr, args.data(), envp.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", args[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&fa);
    ::close(p[1]);
    c.out = ::fdopen(p[0], "r");
    return c;
}

std::string line(FILE* f) {
    char buf[1024];
    if (!std::fgets(buf, sizeof buf, f)) return {};
    std::string s(buf);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

std::map<std::string, std::string> fields(const std::string& l) {
    std::map<std::string, std::string> m;
    std::istringstream in(l);
    for (std::string w; in >> w;)
        if (auto eq = w.find('='); eq != std::string::npos) m[w.substr(0, eq)] = w.substr(eq + 1);
    return m;
}

struct Run {
    double wall = 0, senderCpu = 0;
    int status = -1;
    std::map<std::string, std::string> sim;
    bool imageMatches = false;
    std::vector<std::string> said;  // the sender's lines, when it was not quiet
};

std::vector<char> readAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// With told, the sender speaks (in English) instead of --quiet, and its lines are kept.
Run transfer(const std::string& file, std::vector<std::string> simArgs, std::vector<std::string> sendArgs,
             bool told = false) {
    const std::string image = file + ".received";
    std::vector<std::string> sa = {gBin + "/tirn-sim", "--once", "-o", image};
    sa.insert(sa.end(), simArgs.begin(), simArgs.end());
    Child sim = spawn(sa);
    const std::string device = line(sim.out);
    std::vector<std::string> ta = {gBin + "/tirn-send", "--device", device};
    if (!told) ta.push_back("--quiet");
    ta.insert(ta.end(), sendArgs.begin(), sendArgs.end());
    ta.push_back(file);

    Run r;
    const auto t0 = Clock::now();
    Child send = spawn(ta, told, {"LANGUAGE=en"});
    char said[1024];
    while (std::fgets(said, sizeof said, send.out)) r.said.emplace_back(said);
    int st = 0;
    rusage ru{};
    ::wait4(send.pid, &st, 0, &ru);
    r.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    r.senderCpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::fclose(send.out);
    for (std::string l; !(l = line(sim.out)).empty();)
        if (l.rfind("complete ", 0) == 0) r.sim = fields(l);
    ::waitpid(sim.pid, &st, 0);
    std::fclose(sim.out);

    auto want = readAll(file);
    want.resize((want.size() + 255) / 256 * 256, 0);
    r.imageMatches = readAll(image) == want;
    std::remove(image.c_str());
    return r;
}

std::string makeFile(const std::string& dir, const char* name, std::size_t n) {
    std::vector<char> v(n);
    unsigned x = 12345;
    for (auto& b : v) b = char((x = x * 1103515245u + 12345u) >> 16);
    const std::string p = dir + "/" + name;
    std::ofstream(p, std::ios::binary).write(v.data(), std::streamsize(v.size()));
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    gBin = argc > 1 ? argv[1] : ".";
    const int longRuns = argc > 2 ? std::atoi(argv[2]) : 20;
    char tmpl[] = "/tmp/tirn-bench-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);

    // 1. A 256 KB image with the controller answering at once.
    const std::string image = makeFile(dir, "game.edd", 262144);
    transfer(image, {}, {});  // warm-up
    // This machine's wake-up latency varies from run to run: report the spread.
    // 1,024 service frames and 8,192 data frames, each answered by ACK and ENQ.
    const int exchanges = 9216;
    std::vector<double> perExchange;
    for (int i = 0; i < 7; ++i) {
        const Run fast = transfer(image, {}, {});
        perExchange.push_back(fast.wall / exchanges * 1e6);
        std::printf("256 KB image, immediate answers: status %d, image %s, wall %.3f s, sender CPU %.3f s, %.1f us per exchange\n",
                    fast.status, fast.imageMatches ? "matches" : "DIFFERS", fast.wall, fast.senderCpu, perExchange.back());
    }
    std::sort(perExchange.begin(), perExchange.end());
    std::printf("  per frame exchange (%d exchanges): min %.1f, median %.1f, max %.1f us (target <= 100)\n", exchanges,
                perExchange.front(), perExchange[perExchange.size() / 2], perExchange.back());

    // 2. 32 KB at a real line's pace, behind a USB adapter that holds the
    // controller's replies for its latency timer: none, 1 ms, and an FTDI
    // chip's default of 16 ms.
    const std::string ram = makeFile(dir, "ram.rom", 32768);
    constexpr double kBaud = 115200;
    // A frame's own time on the line: 36 bytes out, ACK and ENQ back, 10 bits a byte.
    const double frameTime = 38 * 10 / kBaud;
    for (const int latencyMs : {0, 1, 16}) {
        const Run paced = transfer(ram, {"--line-rate", "--speed", "115200", "--adapter-latency", std::to_string(latencyMs)},
                                   {"--speed", "115200"}, true);
        const long frames = paced.sim.count("frames") ? std::stol(paced.sim.at("frames")) : 0;
        // Sync burst and frames one way; ENQ after the sync, then ACK and ENQ per frame, the last ENQ unsent.
        const long lineBytes = 3 + 36 * frames + 2 * frames;
        const double bound = lineBytes * 10.0 / kBaud;
        // The controller's own clock runs from the sync burst to the last ACK: the
        // transfer without the sender's start-up and file loading.
        const double onLine = paced.sim.count("time") ? std::stod(paced.sim.at("time")) : 0;
        const double beyondMs = frames ? (onLine - bound) / double(frames) * 1e3 : 0;
        // The adapter's rule: the ENQ reaches it a frame's time after the tick that
        // let the frame go, and waits for the first tick after that.
        const double latency = latencyMs / 1e3;
        const double modelMs = latencyMs ? (latency * (std::floor(frameTime / latency) + 1) - frameTime) * 1e3 : 0;
        // tirn-send tells its median wait and the line's own time where the difference is over 2 ms.
        std::string told = "tells none (2 ms or less)";
        for (const std::string& l : paced.said) {
            double wait = 0, own = 0;
            if (std::sscanf(l.c_str(), "Each frame waited %lf ms for the controller's replies where the line needs %lf ms",
                            &wait, &own) == 2) {
                char text[64];
                std::snprintf(text, sizeof text, "tells %.2f ms", wait - own);
                told = text;
            }
        }
        std::printf("32 KB at 115200 baud, paced, adapter latency %d ms: status %d, image %s\n", latencyMs, paced.status,
                    paced.imageMatches ? "matches" : "DIFFERS");
        std::printf("  line bound %.3f s (%ld bytes on the line, %ld frames)\n", bound, lineBytes, frames);
        std::printf("  sender wall %.3f s, ratio %.4f; transfer on the controller's clock %.3f s, ratio %.4f%s\n",
                    paced.wall, paced.wall / bound, onLine, onLine / bound, latencyMs ? "" : " (target <= 1.01)");
        std::printf("  %.3f ms per frame beyond the line's time; the adapter's rule alone gives %.3f ms; tirn-send %s\n",
                    beyondMs, modelMs, told.c_str());
        std::printf("  a 256 KB image (9216 frames) would take %.1f s; the line alone %.1f s\n",
                    9216 * (frameTime + beyondMs / 1e3), 9216 * frameTime);
    }

    // 3. The long run: 256 KB with 20 % checksum errors, repeated.
    long totalFrames = 0, totalRetries = 0;
    double totalTime = 0;
    int matched = 0, completed = 0;
    for (int i = 0; i < longRuns; ++i) {
        const Run r = transfer(image, {"--checksum-errors", "0.2", "--seed", std::to_string(i + 1)}, {});
        completed += r.status == 0;
        matched += r.imageMatches;
        totalTime += r.wall;
        if (r.sim.count("frames")) totalFrames += std::stol(r.sim.at("frames"));
        if (r.sim.count("checksum-errors")) totalRetries += std::stol(r.sim.at("checksum-errors"));
    }
    std::printf("256 KB with 20%% checksum errors, %d runs: %d completed, %d images matched\n", longRuns, completed, matched);
    std::printf("  frames sent %ld (%ld retries), %.3f s in all, %.3f s per run\n", totalFrames, totalRetries, totalTime,
                longRuns ? totalTime / longRuns : 0.0);

    std::remove(image.c_str());
    std::remove(ram.c_str());
    ::rmdir(dir.c_str());
    return 0;
}
