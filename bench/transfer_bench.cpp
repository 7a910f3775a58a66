// Figures for whole transfers: tirn-send against tirn-sim over a pseudo-terminal.
// Prints numbers; never passes or fails on them.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

Child spawn(std::vector<std::string> argv) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) std::exit(1);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, p[1], 1);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    Child c;
    if (::posix_spawn(&c.pid, args[0], &fa, nullptr, args.data(), environ) != 0) {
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
};

std::vector<char> readAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Run transfer(const std::string& file, std::vector<std::string> simArgs, std::vector<std::string> sendArgs) {
    const std::string image = file + ".received";
    std::vector<std::string> sa = {gBin + "/tirn-sim", "--once", "-o", image};
    sa.insert(sa.end(), simArgs.begin(), simArgs.end());
    Child sim = spawn(sa);
    const std::string device = line(sim.out);
    std::vector<std::string> ta = {gBin + "/tirn-send", "--quiet", "--device", device};
    ta.insert(ta.end(), sendArgs.begin(), sendArgs.end());
    ta.push_back(file);

    Run r;
    const auto t0 = Clock::now();
    Child send = spawn(ta);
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
    const int exchanges = 9216 + 1024;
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

    // 2. 32 KB at a real line's pace.
    const std::string ram = makeFile(dir, "ram.rom", 32768);
    const Run paced = transfer(ram, {"--line-rate", "--speed", "115200"}, {"--speed", "115200"});
    const long frames = paced.sim.count("frames") ? std::stol(paced.sim.at("frames")) : 0;
    // Sync burst and frames one way; ENQ after the sync, then ACK and ENQ per frame, the last ENQ unsent.
    const long lineBytes = 3 + 36 * frames + 2 * frames;
    const double bound = lineBytes * 10.0 / 115200;
    std::printf("32 KB at 115200 baud, paced: status %d, image %s\n", paced.status, paced.imageMatches ? "matches" : "DIFFERS");
    // The controller's own clock runs from the sync burst to the last ACK: the
    // transfer without the sender's start-up and file loading.
    const double onLine = paced.sim.count("time") ? std::stod(paced.sim.at("time")) : 0;
    std::printf("  line bound %.3f s (%ld bytes on the line)\n", bound, lineBytes);
    std::printf("  sender wall %.3f s, ratio %.4f; transfer on the controller's clock %.3f s, ratio %.4f (target <= 1.01)\n",
                paced.wall, paced.wall / bound, onLine, onLine / bound);
    std::printf("  overhead %.1f us per frame exchange beyond the line's time\n", (onLine - bound) / double(frames) * 1e6);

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
