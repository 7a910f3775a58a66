/*
 * Plays the far end of a serial line on a pseudo-terminal. What a sender writes to the terminal at
 * path comes out of read() on the master side, and reply() puts single bytes into the sender's
 * input. answer() strings the two together into a whole exchange. babble() writes from a second
 * thread, which quiet() joins before vanish() closes the master descriptor.
 */
#include "testkit/hand_made_controller.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace tirn::test {

HandMadeController::HandMadeController() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0)
        ADD_FAILURE() << "no pseudo-terminal";
    path = name;
    // Our own descriptor of the terminal side keeps its queue alive between openings.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Outside raw mode the terminal would echo replies, translate some bytes and hold input back
    // until a newline.
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
}

HandMadeController::~HandMadeController() {
    ::close(slave_);
    vanish();
}

// The deadline is fixed once, so bytes that trickle in cannot stretch the wait beyond the limit.
std::vector<std::uint8_t> HandMadeController::read(std::size_t n, std::chrono::milliseconds limit) {
    std::vector<std::uint8_t> got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (got.size() < n) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{master_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) break;
        std::uint8_t buf[512];
        // Asks for no more than is still missing: bytes beyond n stay queued for the next read,
        // which keeps burst and frames apart in answer().
        const ssize_t r = ::read(master_, buf, std::min(sizeof buf, n - got.size()));
        if (r <= 0) break;
        got.insert(got.end(), buf, buf + r);
    }
    return got;
}

void HandMadeController::reply(std::uint8_t b) { ASSERT_EQ(::write(master_, &b, 1), 1); }

void HandMadeController::stopOutput() { ASSERT_EQ(::tcflow(slave_, TCOOFF), 0); }

void HandMadeController::answer(int frames, std::chrono::milliseconds gap) {
    using namespace std::chrono_literals;
    // A sender under Wine takes seconds to start.
    ASSERT_EQ(read(3, 30s), std::vector<std::uint8_t>(3, 0x55));
    for (int frame = 0; frame < frames; ++frame) {
        // The gap falls between one ACK and the next ENQ, so nine frames 5 ms apart sleep eight
        // times.
        if (frame > 0) std::this_thread::sleep_for(gap);
        reply(0x05);
        ASSERT_EQ(read(36, 10s).size(), 36u) << "frame " << frame;
        reply(0x06);
    }
}

void HandMadeController::vanish() {
    quiet();
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

void HandMadeController::babble(std::chrono::milliseconds gap) {
    // Set before the thread starts, or its loop could end at once. Call quiet() before a second
    // babble(): assigning to a thread still joinable ends the program.
    babbling_ = true;
    babbler_ = std::thread([this, gap] {
        const std::uint8_t zero = 0;
        while (babbling_) {
            // A full queue only delays the next byte.
            (void)!::write(master_, &zero, 1);
            std::this_thread::sleep_for(gap);
        }
    });
}

void HandMadeController::quiet() {
    babbling_ = false;
    if (babbler_.joinable()) babbler_.join();
}

}  // namespace tirn::test
