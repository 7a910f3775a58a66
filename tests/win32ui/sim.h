#pragma once
// tirn-sim on a pseudo-terminal as COM<n> of the Wine prefix, as the far end
// of a Windows test: the Linux program, run through Wine.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "files.h"

namespace tirn::win32ui::test {

class Sim {
public:
    // Why no simulator can run here, or empty.
    static std::string unavailable();
    // Whether the run was given one (CTest always gives it): then a missing one is a fault, not a skip.
    static bool expected();

    Sim(int comNumber, std::vector<std::string> args);
    ~Sim();
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;

    bool running() const { return !device_.empty(); }
    const std::string& device() const { return device_; }
    // A file in the simulator's folder: the Windows path, and the Linux one for its options.
    std::string path(const std::string& name) const { return folder_.path() + "\\" + name; }
    std::string unixPath(const std::string& name) const { return folder_.unixPath() + "/" + name; }
    // The fields of its next "complete ..." line; empty if none comes in time.
    std::map<std::string, std::string> summary(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    std::string errors() const;

private:
    TempDir folder_{"tirn-sim"};
    std::string pid_, device_;
    std::size_t linesRead_ = 1;  // the device's line is not a summary
};

// Skips a test that needs the simulator in a run by hand without one; fails it
// where one was promised, so a whole run cannot pass without these tests.
#define SKIP_WITHOUT_SIM()                                                   \
    if (const std::string why = Sim::unavailable(); !why.empty()) {         \
        if (Sim::expected()) FAIL() << why;                                  \
        GTEST_SKIP() << why;                                                 \
    }

}  // namespace tirn::win32ui::test
