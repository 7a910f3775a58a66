// tirn-sim as a program, on its own pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "sim/test_pc.h"
#include "testkit/process.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class SimLine {
public:
    explicit SimLine(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {
        termios t{};
        if (fd_ >= 0 && tcgetattr(fd_, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~SimLine() {
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    // As the PC's own program sets the line before it sends.
    bool setSpeed(speed_t speed) {
        termios t{};
        return tcgetattr(fd_, &t) == 0 && cfsetspeed(&t, speed) == 0 && tcsetattr(fd_, TCSANOW, &t) == 0;
    }
    // Nothing to send is no write at all: after the last ACK the simulator may already be gone.
    void send(const Bytes& b) {
        if (!b.empty()) {
            ASSERT_EQ(write(fd_, b.data(), b.size()), ssize_t(b.size()));
        }
    }
    // What one read returns, or nothing on end of line or time-out.
    Bytes readOnce(int timeoutMs = 5000) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return {};
        Bytes b(256);
        const ssize_t n = read(fd_, b.data(), b.size());
        b.resize(n > 0 ? std::size_t(n) : 0);
        return b;
    }

    // What one read returns once n bytes wait to be read, or the time has run
    // out: the PC does not read before then. Looked at with FIONREAD, which
    // neither takes bytes nor changes the settings the far end sees.
    Bytes readWhenQueued(std::size_t n, int timeoutMs) {
        const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return {};
        for (int queued = 0; ioctl(fd_, FIONREAD, &queued) == 0 && std::size_t(queued) < n && Clock::now() < until;)
            std::this_thread::sleep_for(100us);
        return readOnce(0);
    }

    bool hangsUp(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        std::uint8_t b;
        return (p.revents & (POLLHUP | POLLERR)) || read(fd_, &b, 1) <= 0;
    }

private:
    int fd_;
};

Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The PC answers every byte of every read until it is done or stuck.
void runTransfer(SimLine& line, TestPc& pc) {
    while (!pc.done() && !pc.failed()) {
        const Bytes got = line.readOnce();
        ASSERT_FALSE(got.empty()) << "no reply";
        for (const std::uint8_t b : got) line.send(pc.onReply(b));
    }
}

// A summary line with these fields, and a time of seconds with six decimals.
bool hasSummary(const std::string& out, const std::string& fields) {
    const std::string head = "\ncomplete " + fields + " time=";
    for (auto at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
        std::size_t i = at + head.size(), digits = 0;
        while (i < out.size() && std::isdigit(static_cast<unsigned char>(out[i]))) ++i, ++digits;
        if (digits == 0 || out.compare(i, 1, ".") != 0) continue;
        const std::size_t fraction = ++i;
        while (i < out.size() && std::isdigit(static_cast<unsigned char>(out[i]))) ++i;
        if (i - fraction == 6 && out.compare(i, 2, "s\n") == 0) return true;
    }
    return false;
}

// --- How an ACK or 0xF4 and the ENQ after it reach the PC -----------------------

enum class Delivery {
    Together,  // the ENQ does not wait for the PC to read: a PC that waits gets both
    OneRead,   // a PC that reads as soon as anything comes gets both at once
    Apart,     // a PC that reads at once gets the ACK alone, the ENQ a gap later
};

struct DeliveryCase {
    const char* label;
    std::vector<std::string> args;
    Delivery how;
};

void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.label; }

constexpr auto kTestGap = 20ms;

class ReplyDelivery : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(ReplyDelivery, AWholeTransferWithEveryFrameRefusedOnce) {
    TempDir dir;
    const std::string out = dir.path() + "/image.bin";
    std::vector<std::string> args = {binPath("tirn-sim"), "--once", "-o", out, "--fail-first", "1"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    Process sim(args);
    const auto path = sim.readLine();
    ASSERT_TRUE(path);
    SimLine line(*path);
    ASSERT_TRUE(line.ok()) << *path;

    const Bytes image = patternBytes(256, 12);
    TestPc pc(image, 0x01);
    line.send(kSyncBurst);
    ASSERT_EQ(line.readOnce(), Bytes{ENQ});
    Bytes frame = pc.onReply(ENQ);
    const int sends = 18;  // nine frames, twice each
    int apart = 0;
    for (int i = 1; i <= sends; ++i) {
        const auto sent = Clock::now();
        line.send(frame);
        Bytes got;
        if (i == sends) {
            got = line.readOnce();  // the last ACK has no ENQ after it
        } else if (GetParam().how == Delivery::Together) {
            got = line.readWhenQueued(2, 5000);
        } else if (GetParam().how == Delivery::OneRead) {
            got = line.readOnce();
        } else {
            got = line.readOnce();
            if (got.size() == 1) {
                ++apart;
                got = cat(got, line.readOnce());
            }
            EXPECT_GE(Clock::now() - sent, kTestGap) << "send " << i;
        }
        ASSERT_EQ(got.size(), i == sends ? 1u : 2u) << "send " << i;
        for (const std::uint8_t b : got)
            if (Bytes more = pc.onReply(b); !more.empty()) frame = more;
    }
    ASSERT_TRUE(pc.done());
    EXPECT_EQ(pc.checksumErrors(), 9u);
    // A PC held up past the gap finds both; that may happen now and then, not as a rule.
    if (GetParam().how == Delivery::Apart) {
        EXPECT_GE(apart, (sends - 1) / 2);
    }

    EXPECT_EQ(sim.wait(), 0);
    EXPECT_EQ(readFile(out), image);
    EXPECT_TRUE(hasSummary(sim.out(), "name=- start=01 blocks=1 bytes=256 frames=18 checksum-errors=9 violations=0"))
        << sim.out();
}

INSTANTIATE_TEST_SUITE_P(
    Options, ReplyDelivery,
    ::testing::Values(DeliveryCase{"Default", {}, Delivery::Together},
                      DeliveryCase{"DefaultAtLineRate", {"--line-rate"}, Delivery::Together},
                      DeliveryCase{"Merged", {"--merge-replies"}, Delivery::OneRead},
                      DeliveryCase{"MergedAtLineRate", {"--merge-replies", "--line-rate"}, Delivery::OneRead},
                      DeliveryCase{"Gap", {"--reply-gap-us", std::to_string(kTestGap / 1us)}, Delivery::Apart}),
    [](const auto& info) { return info.param.label; });

TEST(SimProgram, ASyncBurstDropsTheRepliesToWhatCameBeforeIt) {
    TempDir dir;
    const std::string out = dir.path() + "/image.bin";
    Process sim({binPath("tirn-sim"), "--once", "-o", out});
    const auto path = sim.readLine();
    ASSERT_TRUE(path);
    SimLine line(*path);
    ASSERT_TRUE(line.ok());
    line.send(kSyncBurst);
    ASSERT_EQ(line.readOnce(), Bytes{ENQ});

    // The PC gives up on its first frame and starts afresh in the same write.
    TestPc abandoned(patternBytes(512, 1), 0x01);
    line.send(cat(abandoned.onReply(ENQ), kSyncBurst));
    const Bytes image = patternBytes(256, 5);
    TestPc pc(image, 0x20);
    runTransfer(line, pc);
    ASSERT_TRUE(pc.done());

    EXPECT_EQ(sim.wait(), 0);
    EXPECT_EQ(readFile(out), image);
    EXPECT_TRUE(hasSummary(sim.out(), "name=- start=20 blocks=1 bytes=256 frames=9 checksum-errors=0 violations=0"))
        << sim.out();
}

// --- Timed as a line would be ------------------------------------------------------

// The seconds of a summary line's time field.
double summarySeconds(const std::string& out) {
    const auto at = out.rfind(" time=");
    return at == std::string::npos ? -1 : std::stod(out.substr(at + 6));
}

// At line rate the simulator goes at the speed the PC set, as a real
// controller's UART works only at that one, unless -s names another. Pacing
// can make a transfer slower, never faster: only the least time it can take
// is asserted.
TEST(SimProgram, AtLineRateTheLineGoesAtThePcsSpeedUnlessOneIsGiven) {
    const struct {
        const char* what;
        speed_t pcSpeed;
        std::vector<std::string> args;
    } cases[] = {{"the PC's 9600", B9600, {}}, {"-s 9600 over the PC's 115200", B115200, {"-s", "9600"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {binPath("tirn-sim"), "--once", "--line-rate"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Process sim(args);
        const auto path = sim.readLine();
        ASSERT_TRUE(path);
        SimLine line(*path);
        ASSERT_TRUE(line.ok() && line.setSpeed(c.pcSpeed));
        TestPc pc(patternBytes(512, 7), 0x01);
        line.send(kSyncBurst);
        runTransfer(line, pc);
        ASSERT_TRUE(pc.done());
        ASSERT_EQ(sim.wait(), 0);
        // 18 frames of 36 bytes, each with an ENQ before and an ACK after, at
        // 10 bits a byte; less 1 % for the rounding of the simulator's clock.
        const double least = 18 * 38 * 10 / 9600.0 * 0.99;
        EXPECT_GE(summarySeconds(sim.out()), least) << sim.out();
    }
}

// --- A PC that left in mid-transfer ----------------------------------------------

// Takes the line as the sender does.
int takeLine(const char* path, int flags) {
    const int fd = open(path, O_RDWR | O_NOCTTY | flags);
    termios t{};
    if (fd < 0 || tcgetattr(fd, &t) != 0) return -1;
    cfmakeraw(&t);
    if (tcsetattr(fd, TCSANOW, &t) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Starts a transfer, tells `ready` once the answer to its first frame is
// waiting unread, and waits to be killed.
[[noreturn]] void doomedPc(const char* path, const Bytes& frame, int ready) {
    const int fd = takeLine(path, 0);
    if (fd < 0) _exit(1);
    std::uint8_t enq = 0;
    pollfd p{fd, POLLIN, 0};
    if (write(fd, kSyncBurst.data(), 3) != 3 || read(fd, &enq, 1) != 1 || enq != ENQ) _exit(1);
    if (write(fd, frame.data(), frame.size()) != ssize_t(frame.size()) || poll(&p, 1, 10000) != 1) _exit(1);
    if (write(ready, "r", 1) != 1) _exit(1);
    for (;;) pause();
}

void killedMidTransfer(const std::string& path) {
    TestPc pc(patternBytes(512, 7), 0x01);
    const Bytes frame = pc.onReply(ENQ);
    int ready[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) doomedPc(path.c_str(), frame, ready[1]);
    close(ready[1]);
    pollfd w{ready[0], POLLIN, 0};
    char c = 0;
    const bool started = poll(&w, 1, 10000) == 1 && read(ready[0], &c, 1) == 1;
    close(ready[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(started) << "the PC could not start its transfer";
}

// Sends a frame with a wrong checksum over and over and reads nothing, until
// the 0xF4 and ENQ replies it leaves unread fill the line and the simulator's
// writes wait for room; then it closes the line.
void leftWithoutReading(const std::string& path) {
    Bytes frame(36, 0x01);
    frame[0] = 0xE6;
    const int fd = takeLine(path.c_str(), O_NONBLOCK);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(write(fd, kSyncBurst.data(), 3), 3);
    // A pause between frames lets most be read one by one and answered, rather
    // than dropped as answers nobody waits for; without it a simulator that
    // falls behind drops them all and never has to wait for room.
    const auto giveUp = Clock::now() + 30s;
    auto lastTaken = Clock::now();
    for (std::size_t at = 0; Clock::now() - lastTaken < 300ms;) {
        ASSERT_LT(Clock::now(), giveUp) << "the line never filled";
        const ssize_t n = write(fd, frame.data() + at, frame.size() - at);
        if (n > 0) {
            at = (at + std::size_t(n)) % frame.size();
            lastTaken = Clock::now();
        }
        std::this_thread::sleep_for(50us);
    }
    close(fd);
}

struct Departure {
    const char* label;
    void (*leave)(const std::string& path);
};

void PrintTo(const Departure& d, std::ostream* os) { *os << d.label; }

unsigned long contextSwitches(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    unsigned long total = 0;
    for (std::string line; std::getline(status, line);)
        if (line.find("ctxt_switches:") != std::string::npos) total += std::stoul(line.substr(line.find(':') + 1));
    return total;
}

class SimAfterADeadPc : public ::testing::TestWithParam<Departure> {
protected:
    void SetUp() override {
        const auto p = sim.readLine();
        ASSERT_TRUE(p);
        path = *p;
        ASSERT_NO_FATAL_FAILURE(GetParam().leave(path));

        const auto until = Clock::now() + 10s;
        while (sim.err().find("ПК закрыл порт") == std::string::npos && Clock::now() < until)
            sim.readLine(20ms);
        // Else the line may still be full, and the next PC's first write would wait for ever.
        ASSERT_NE(sim.err().find("ПК закрыл порт"), std::string::npos) << sim.err();
    }

    TempDir dir;
    const std::string out = dir.path() + "/image.bin";
    Process sim{{binPath("tirn-sim"), "-o", out}};
    std::string path;
};

TEST_P(SimAfterADeadPc, TheNextPcGetsNoStaleReply) {
    SimLine line(path);
    ASSERT_TRUE(line.ok()) << std::strerror(errno);
    const Bytes image = patternBytes(256, 9);
    TestPc pc(image, 0x30);
    line.send(kSyncBurst);
    runTransfer(line, pc);
    ASSERT_TRUE(pc.done());

    std::optional<std::string> summary;
    while ((summary = sim.readLine()) && summary->rfind("complete ", 0) != 0) {
    }
    ASSERT_TRUE(summary) << sim.err();
    EXPECT_TRUE(hasSummary("\n" + *summary + "\n",
                           "name=- start=30 blocks=1 bytes=256 frames=9 checksum-errors=0 violations=0"))
        << *summary;
    EXPECT_EQ(readFile(out), image);
}

TEST_P(SimAfterADeadPc, ItsExclusiveUseIsReleased) {
#ifdef TIOCGEXCL
    // As an ordinary user this open is refused while the flag stays; root gets
    // through regardless, so the flag itself is asked.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    int exclusive = -1;
    const int r = ioctl(fd, TIOCGEXCL, &exclusive);
    const int e = errno;
    close(fd);
    if (r != 0) GTEST_SKIP() << "this kernel cannot report the exclusive-use flag: " << std::strerror(e);
    EXPECT_EQ(exclusive, 0);
#else
    GTEST_SKIP() << "no TIOCGEXCL to ask the exclusive-use flag with";
#endif
}

// Waiting for the next PC takes no wake-ups: nothing to look at until it comes.
TEST_P(SimAfterADeadPc, SleepsUntilTheNextPcComes) {
    const unsigned long before = contextSwitches(sim.pid());
    std::this_thread::sleep_for(300ms);
    EXPECT_LE(contextSwitches(sim.pid()) - before, 10u);
}

INSTANTIATE_TEST_SUITE_P(Departures, SimAfterADeadPc,
                         ::testing::Values(Departure{"KilledMidTransfer", killedMidTransfer},
                                           Departure{"LeftWithoutReading", leftWithoutReading}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SimProgram, VanishesMidFrameAndTheLineEnds) {
    Process sim({binPath("tirn-sim"), "--vanish-after-bytes", "21"});
    const auto path = sim.readLine();
    ASSERT_TRUE(path);
    SimLine line(*path);
    ASSERT_TRUE(line.ok());

    line.send(kSyncBurst);
    ASSERT_EQ(line.readOnce(), Bytes{ENQ});
    TestPc pc(Bytes(256, 1), 0x01);
    line.send(pc.onReply(ENQ));
    EXPECT_TRUE(line.hangsUp(1000));
    EXPECT_EQ(sim.wait(), 5);
}

bool hasCyrillic(const std::string& text) {
    // U+0400 to U+04FF: UTF-8 lead bytes D0 to D3.
    return std::any_of(text.begin(), text.end(), [](char c) { return (unsigned char)c >= 0xD0 && (unsigned char)c <= 0xD3; });
}

// Its help, its refusals, its line's failures and its notes on what the PC
// did: Russian in the C locale and to Russian users, English to the others.
TEST(SimProgram, SpeaksTheUsersLanguage) {
    struct Case {
        std::vector<std::string> locale;
        bool russian;
        std::vector<std::string> said;  // on stderr, each line in full after "tirn-sim: "
    };
    const std::vector<std::string> russian = {
        "--speed: нужно целое число от 50 до 4000000, а не «1»\nПопробуйте «tirn-sim --help».",
        "не удалось открыть /nonexistent/tty: No such file or directory",
        "нарушение протокола: первый служебный кадр: числа блоков 04 и 05 не совпадают",
        "ПК закрыл порт",
        "неполный кадр (10 байт) отброшен: ПК закрыл порт"};
    const std::vector<std::string> english = {
        "--speed: expected a whole number from 50 to 4000000, got '1'\nTry 'tirn-sim --help'.",
        "cannot open /nonexistent/tty: No such file or directory",
        "violation: first service frame: block counts 04 and 05 differ",
        "the PC closed the line",
        "incomplete frame of 10 bytes dropped as the PC closed the line"};
    const Case cases[] = {
        {{}, true, russian},
        {{"LANG=ru_RU.UTF-8"}, true, russian},
        {{"LANG=en_US.UTF-8"}, false, english},
        {{"LC_ALL=de_DE.UTF-8"}, false, english},
        {{"LANGUAGE=en", "LANG=ru_RU.UTF-8"}, false, english},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.locale));
        std::string err;
        Process help({binPath("tirn-sim"), "--help"}, c.locale);
        ASSERT_EQ(help.wait(10s), 0);
        EXPECT_EQ(help.out().rfind(c.russian ? "Использование: tirn-sim [ключи]\n" : "Usage: tirn-sim [options]\n", 0), 0u)
            << help.out();
        EXPECT_EQ(hasCyrillic(help.out()), c.russian) << help.out();
        Process refused({binPath("tirn-sim"), "--speed", "1"}, c.locale);
        EXPECT_EQ(refused.wait(10s), 2);
        Process noLine({binPath("tirn-sim"), "-d", "/nonexistent/tty"}, c.locale);
        EXPECT_EQ(noLine.wait(10s), 3);
        err += refused.err() + noLine.err();

        // A PC that breaks the first service frame, then leaves in mid-frame.
        Process sim({binPath("tirn-sim")}, c.locale);
        const auto path = sim.readLine();
        ASSERT_TRUE(path);
        {
            SimLine line(*path);
            ASSERT_TRUE(line.ok());
            line.send(kSyncBurst);
            ASSERT_EQ(line.readOnce(), Bytes{ENQ});
            line.send(firstService("", 0x01, 4, 5));
            ASSERT_EQ(line.readWhenQueued(2, 5000), (Bytes{ACK, ENQ}));
            line.send(Bytes(10, 0xE6));
            std::this_thread::sleep_for(200ms);  // read before the line closes, so a frame under way
        }
        const auto until = Clock::now() + 10s;
        while (sim.err().find(c.said.back()) == std::string::npos && Clock::now() < until) sim.readLine(20ms);
        sim.signal(SIGTERM);
        sim.wait(10s);
        err += sim.err();
        for (const auto& line : c.said) EXPECT_NE(err.find("tirn-sim: " + line + "\n"), std::string::npos) << line;
        EXPECT_EQ(hasCyrillic(err), c.russian) << err;
    }
}

}  // namespace
}  // namespace tirn::test
