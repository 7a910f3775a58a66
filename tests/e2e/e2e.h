#pragma once
// Shared pieces of the end-to-end tests: the simulator on a pseudo-terminal and
// the sender run against it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testkit/process.h"
#include "testkit/tempfile.h"

namespace tirn::test {

// tirn-sim on a fresh pseudo-terminal; device is the path it printed first.
struct Sim {
    explicit Sim(std::vector<std::string> args);
    Process proc;
    std::string device;
    // The fields of its "complete ..." line, once a transfer has finished.
    std::map<std::string, std::string> summary(std::chrono::milliseconds timeout = std::chrono::seconds(30));
};

struct SendResult {
    std::optional<int> status;
    std::string out, err;
};

// Runs tirn-send to the end (bounded) with the given arguments.
SendResult runSend(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                   std::chrono::milliseconds timeout = std::chrono::seconds(120));

// The image the controller holds after receiving content: padded to whole blocks.
std::vector<std::uint8_t> padded(std::vector<std::uint8_t> content);

}  // namespace tirn::test
