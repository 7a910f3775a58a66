#pragma once
// Child processes for end-to-end tests: stdout and stderr captured, every wait
// bounded, and the child killed if the test gives up on it.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tirn::test {

class Process {
public:
    // Where the child's stdout goes: a pipe, or a terminal as a person's.
    enum class Output { Pipe, Terminal };

    // Starts argv[0] with NAME=VALUE entries added to the environment, each
    // replacing an inherited one of the same name. The locale is the C one,
    // whatever the machine's, so that the programs speak the original's
    // language, which the tests compare with: LANGUAGE, LC_ALL and LC_MESSAGES
    // are empty and LANG is C.UTF-8 unless env sets them.
    explicit Process(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                     Output output = Output::Pipe);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // The next line of stdout, without its newline; nothing on time-out or end.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The exit status (128+signal when killed by one); nothing on time-out.
    std::optional<int> wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    void signal(int sig);

    // All output read so far (wait() reads to the end).
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }
    int pid() const { return pid_; }

private:
    void pump(std::chrono::milliseconds timeout);

    int pid_ = -1;
    int outFd_ = -1, errFd_ = -1;
    std::string out_, err_;
    std::size_t lineStart_ = 0;
    std::optional<int> status_;
};

// Path of a program built beside the tests.
std::string binPath(const std::string& name);

}  // namespace tirn::test
