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

// The summary on standard error gives the time and the pace, and the wait per
// frame only where it is well beyond the line's own; --quiet gives none of it.
TEST(Sender, TheSummaryTellsOfTheWaitPerFrameOnlyWhereItIsLong) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(1024, 8));
    const struct {
        const char* latency;
        bool quiet;
        bool told;
    } cases[] = {{"16", false, true}, {"0", false, false}, {"16", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.latency) + (c.quiet ? " --quiet" : ""));
        Sim sim({"--once", "--adapter-latency", c.latency});
        std::vector<std::string> args = {"--device", sim.device, file};
        if (c.quiet) args.insert(args.begin(), "--quiet");
        const auto r = runSend(args);
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        EXPECT_EQ(r.out, c.quiet ? "" : "Отправка Завершена. КС: 0\n");
        if (c.quiet) {
            EXPECT_EQ(r.err, "");
            continue;
        }
        EXPECT_EQ(r.err.rfind("Передано за ", 0), 0u) << r.err;
        EXPECT_EQ(contains(r.err, "\nКаждый кадр ждал ответов контроллера "), c.told) << r.err;
        EXPECT_EQ(contains(r.err, "«Медленный USB-адаптер»"), c.told) << r.err;
    }
}

}  // namespace
}  // namespace tirn::test
