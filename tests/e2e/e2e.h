#pragma once
// The sender run against the simulator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/process.h"
#include "testkit/sim.h"
#include "testkit/tempfile.h"

namespace tirn::test {

struct SendResult {
    std::optional<int> status;
    std::string out, err;
};

// Runs tirn-send to the end (bounded) with the given arguments.
SendResult runSend(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                   std::chrono::milliseconds timeout = std::chrono::seconds(120));

inline bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

}  // namespace tirn::test
