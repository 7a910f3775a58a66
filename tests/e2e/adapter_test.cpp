// tirn-send behind the simulator's USB adapter, which holds the controller's
// replies until its latency timer ticks.
#include <chrono>

#include "e2e.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;

// Each frame's reply waits for a tick of its own, so a transfer takes at
// least a tick a frame: a floor from the adapter's own rule, which a loaded
// machine can only raise.
TEST(Adapter, EveryFrameWaitsForATickAndTheImageArrivesIntact) {
    TempDir dir;
    const auto content = patternBytes(1024, 7);
    const std::string file = dir.write("f.rom", content);
    const std::string image = dir.path() + "/received.bin";
    Sim sim({"--once", "-o", image, "--adapter-latency", "16"});
    const auto began = std::chrono::steady_clock::now();
    const auto r = runSend({"--device", sim.device, file});
    const auto took = std::chrono::steady_clock::now() - began;
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto s = sim.summary();
    ASSERT_EQ(s.at("frames"), "36");  // 4 blocks: a service frame and 8 data frames each
    EXPECT_GE(took, 36 * 16ms);
    ASSERT_EQ(sim.proc.wait(10s), 0) << sim.proc.err();
    EXPECT_EQ(readFile(image), padded(content));
}

}  // namespace
}  // namespace tirn::test
