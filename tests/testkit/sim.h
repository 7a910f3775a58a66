#pragma once
// tirn-sim on a fresh pseudo-terminal, as the far end of a test.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "testkit/process.h"

namespace tirn::test {

struct Sim {
    explicit Sim(std::vector<std::string> args);
    Process proc;
    std::string device;  // the path it printed first
    // The fields of its next "complete ..." line; empty if none comes in time.
    std::map<std::string, std::string> summary(std::chrono::milliseconds timeout = std::chrono::seconds(30));
};

// The image the controller holds after receiving content: padded to whole blocks.
std::vector<std::uint8_t> padded(std::vector<std::uint8_t> content);

}  // namespace tirn::test
