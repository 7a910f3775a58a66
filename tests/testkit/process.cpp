/*
 * Runs a child through posix_spawn and collects what it prints. pump() does the reading: it
 * appends to out_ and err_, and closes a descriptor at its end, marking it -1. readLine() cuts
 * lines out of out_ and pumps when no whole one is there; wait() pumps until both streams have
 * ended, then reaps the child. Once status_ is set the pid is no longer ours, so neither signal()
 * nor the destructor sends it anything.
 */
#include "testkit/process.h"

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace tirn::test {

using Clock = std::chrono::steady_clock;

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, Output output) {
    int outPipe[2], errPipe[2];
    if (::pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (output == Output::Pipe) {
        if (::pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    } else {
        // Raw, so that lines end as written.
        outPipe[0] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        if (outPipe[0] < 0 || ::grantpt(outPipe[0]) != 0 || ::unlockpt(outPipe[0]) != 0 ||
            ::ptsname_r(outPipe[0], name, sizeof name) != 0)
            throw std::runtime_error("no pseudo-terminal");
        // Opened here rather than in the child, so that raw mode is set before the child can write
        // its first byte.
        outPipe[1] = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        if (outPipe[1] < 0 || ::tcgetattr(outPipe[1], &t) != 0) throw std::runtime_error("no pseudo-terminal");
        ::cfmakeraw(&t);
        ::tcsetattr(outPipe[1], TCSANOW, &t);
    }
    // The copies dup2 makes lose the close-on-exec flag, so the child keeps 1 and 2 while the
    // original descriptors close at exec. Reading stdin gives the child end of file at once.
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);

    // A name given here replaces the inherited one: getenv would find the first.
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    const std::vector<std::string> localeVariables = {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8"};
    // With env = {"LANG=ru_RU.UTF-8"} that entry stays and only the three empty variables are
    // added; an empty one counts as unset, so LANG decides.
    std::vector<std::string> given = env;
    for (const std::string& v : localeVariables)
        if (std::none_of(env.begin(), env.end(), [&](const std::string& g) { return nameOf(g) == nameOf(v); }))
            given.push_back(v);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const bool replaced = std::any_of(given.begin(), given.end(),
                                          [&](const std::string& g) { return nameOf(g) == nameOf(entry); });
        if (!replaced) envStrings.push_back(entry);
    }
    envStrings.insert(envStrings.end(), given.begin(), given.end());
    // These arrays point into envStrings and argCopy, so neither may change until the spawn has
    // returned. Both end with the null pointer that posix_spawn looks for.
    std::vector<char*> envp, args;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (auto& s : argCopy) args.push_back(s.data());
    args.push_back(nullptr);

    // args[0] is taken as a path, without a search through PATH. The error comes back as the
    // result, not in errno.
    const int rc = ::posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), envp.data());
    // The parent has to drop its copies of the write ends: while one is open the read ends never
    // report their end, and wait() would run into its time-out.
    posix_spawn_file_actions_destroy(&fa);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
    // A constructor that throws gets no destructor call, so the read ends are closed here.
    if (rc != 0) {
        ::close(outFd_);
        ::close(errFd_);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }
}

Process::~Process() {
    // A child not yet reaped is killed and then waited for, so that no zombie outlives the test.
    if (!status_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) ::close(outFd_);
    if (errFd_ >= 0) ::close(errFd_);
}

// One poll, then at most one read from each stream. poll ignores a descriptor of -1, so a stream
// that has ended is passed over.
void Process::pump(std::chrono::milliseconds timeout) {
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (::poll(fds, 2, int(timeout.count())) <= 0) return;
    char buf[4096];
    for (int i = 0; i < 2; ++i) {
        // At the end of a pipe POLLHUP may come without POLLIN; the read must still happen, since
        // its 0 is what closes the descriptor.
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
        if (n > 0) (i == 0 ? out_ : err_).append(buf, std::size_t(n));
        // A terminal whose other side has closed ends with EIO.
        if (n == 0 || (n < 0 && errno == EIO)) {
            ::close(fds[i].fd);
            (i == 0 ? outFd_ : errFd_) = -1;
        }
    }
}

std::optional<std::string> Process::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // With "ab\ncd" in out_ this returns "ab" and moves lineStart_ from 0 to 3; "cd" waits for
        // its newline. out_ itself is never shortened, and a last line without a newline shows up
        // only there.
        const auto nl = out_.find('\n', lineStart_);
        if (nl != std::string::npos) {
            std::string line = out_.substr(lineStart_, nl - lineStart_);
            lineStart_ = nl + 1;
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || (outFd_ < 0 && errFd_ < 0)) return std::nullopt;
        pump(left);
    }
}

std::optional<int> Process::wait(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Draining comes before waitpid because a child blocked on a full pipe cannot exit. After a
    // time-out status_ is still empty, and wait() may be called again.
    while (outFd_ >= 0 || errFd_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        pump(left);
    }
    // A child can close its output and run on, so its exit is polled for against the same
    // deadline.
    while (!status_) {
        int st = 0;
        const pid_t r = ::waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            // A child killed by SIGKILL, signal 9, gives 137.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            break;
        }
        if (Clock::now() >= deadline) return std::nullopt;
        ::usleep(1000);
    }
    return status_;
}

void Process::signal(int sig) {
    if (!status_) ::kill(pid_, sig);
}

std::string binPath(const std::string& name) { return std::string(TIRN_BIN_DIR) + "/" + name; }

}  // namespace tirn::test
