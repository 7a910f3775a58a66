/*
 * Drives the controller side of a pseudo-terminal and gives tests waits that end. The master is
 * non-blocking, so sending and receiving do their waiting in poll, where it has a timeout. The
 * other waits check a steady-clock deadline, and a separate thread aborts the process when even
 * those do not help.
 */
#include "pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace tirn::test {

PtyPair::PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("no pseudo-terminal");
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("ptsname_r failed");
    path_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() { closeMaster(); }

void PtyPair::closeMaster() {
    if (master_ >= 0) ::close(master_);
    // Marking it closed lets the destructor follow an explicit hang-up without closing a
    // descriptor number that has since been reused.
    master_ = -1;
}

void PtyPair::send(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += std::size_t(n);
        } else {
            // A full buffer leaves the rest of the bytes unsent; the 5 s apply to each wait, not
            // to the whole send.
            pollfd p{master_, POLLOUT, 0};
            if (::poll(&p, 1, 5000) <= 0) throw std::runtime_error("pty master not writable");
        }
    }
}

std::vector<std::uint8_t> PtyPair::receive(std::size_t n, std::chrono::milliseconds limit) {
    std::vector<std::uint8_t> got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (got.size() < n) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) continue;
        std::uint8_t buf[4096];
        // Asks for no more than is still wanted, so bytes beyond n stay queued for the next call.
        const ssize_t r = ::read(master_, buf, std::min(sizeof buf, n - got.size()));
        if (r > 0) got.insert(got.end(), buf, buf + r);
        else if (r == 0 || errno != EAGAIN) break;
    }
    return got;
}

bool CountingDispatcher::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // done() is tried first, so a condition met right at the limit still counts as success.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        queue.waitAndRun(std::min(deadline, std::chrono::steady_clock::now() + 20ms));
    }
    return true;
}

bool CountingDispatcher::waitPosted(int n, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (posted < n) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

Watchdog::Watchdog(std::chrono::seconds limit)
    : thread_([this, limit] {
          std::unique_lock lock(mutex_);
          if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
              std::fprintf(stderr, "test hung for %llds; aborting\n", static_cast<long long>(limit.count()));
              std::abort();
          }
      }) {}

Watchdog::~Watchdog() {
    {
        // Setting the flag under the mutex keeps it from falling between the thread's check and
        // its sleep, where the notification would be lost.
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    cv_.notify_one();
    thread_.join();
}

}  // namespace tirn::test
