// tirn-sim as a program, on its own pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "sim/test_pc.h"
#include "testkit/process.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;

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

    bool hangsUp(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        std::uint8_t b;
        return (p.revents & (POLLHUP | POLLERR)) || read(fd_, &b, 1) <= 0;
    }

private:
    int fd_;
};

TEST(SimProgram, EveryReplyComesInAReadOfItsOwnEvenFromADawdlingPc) {
    TempDir dir;
    const std::string out = dir.path() + "/image.bin";
    Process sim({binPath("tirn-sim"), "--once", "-o", out});
    const auto path = sim.readLine();
    ASSERT_TRUE(path);
    SimLine line(*path);
    ASSERT_TRUE(line.ok()) << *path;

    const Bytes image = patternBytes(512, 12);
    TestPc pc(image, 0x01);
    line.send(kSyncBurst);
    while (!pc.done() && !pc.failed()) {
        // Long enough for an ACK and an ENQ written back to back to meet in the queue.
        std::this_thread::sleep_for(1ms);
        const Bytes got = line.readOnce();
        ASSERT_EQ(got.size(), 1u);
        line.send(pc.onReply(got[0]));
    }
    ASSERT_TRUE(pc.done());

    EXPECT_EQ(sim.wait(), 0);
    EXPECT_EQ(readFile(out), image);
    EXPECT_TRUE(std::regex_search(sim.out(), std::regex("\ncomplete name=- start=01 blocks=2 bytes=512 frames=18 "
                                                        "checksum-errors=0 violations=0 time=[0-9]+\\.[0-9]{6}s\n")))
        << sim.out();
}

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

}  // namespace
}  // namespace tirn::test
