// What the sender does when the far end misbehaves.
#include <signal.h>

#include "e2e.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;

TEST(Drills, EveryFrameRefusedThreeTimesStillArrivesIntact) {
    TempDir dir;
    const auto content = patternBytes(2000, 9);
    const std::string file = dir.write("noisy.rom", content);
    const std::string image = dir.path() + "/received.bin";
    Sim sim({"--once", "-o", image, "--fail-first", "3"});
    const auto r = runSend({"--device", sim.device, file});
    ASSERT_EQ(r.status, 0) << r.err;
    const int frames = 2048 / 256 + 2048 / 32;
    EXPECT_EQ(r.out, "Отправка Завершена. КС: " + std::to_string(3 * frames) + "\n");
    ASSERT_EQ(sim.proc.wait(10s), 0);
    EXPECT_EQ(readFile(image), padded(content));
}

// Every reply byte but ENQ, ACK and 0xF4, at every point of the exchange.
TEST(Drills, MeaninglessRepliesEndTheTransferWithAnError) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(600));
    std::vector<std::pair<const char*, int>> drills;
    for (const char* at : {"sync", "service", "data", "ack-service", "ack-data"})
        for (int b = 0; b < 256; ++b)
            if (b != 0x05 && b != 0x06 && b != 0xF4) drills.emplace_back(at, b);
    // A simulator takes the kernel some 10 ms to end (the watch on its line goes
    // after a grace period), so a batch of them runs side by side and ends at once.
    constexpr std::size_t kBatch = 32;
    for (std::size_t first = 0; first < drills.size(); first += kBatch) {
        const std::size_t count = std::min(kBatch, drills.size() - first);
        std::vector<std::unique_ptr<Sim>> sims;
        std::vector<std::unique_ptr<Process>> senders;
        for (std::size_t i = 0; i < count; ++i) {
            const auto [at, b] = drills[first + i];
            sims.push_back(std::make_unique<Sim>(std::vector<std::string>{"--bad-reply", std::to_string(b), "--bad-reply-at", at}));
            senders.push_back(std::make_unique<Process>(std::vector<std::string>{binPath("tirn-send"), "--device", sims[i]->device, file}));
        }
        // One bound for the batch, so that senders which hang fail together;
        // a second each still lets a sender that has ended be seen to.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        for (std::size_t i = 0; i < count; ++i) {
            const auto [at, b] = drills[first + i];
            SCOPED_TRACE(std::string(at) + " " + std::to_string(b));
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            EXPECT_EQ(senders[i]->wait(std::max(left, 1000ms)), 1) << senders[i]->err();
            EXPECT_EQ(senders[i]->out(), "Ошибка при отправке! КС: 0\n");
        }
        for (auto& sim : sims) sim->proc.signal(SIGKILL);
    }
}

TEST(Drills, ControllerVanishingMidFrame) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(1000));
    for (int readBytes : {3 + 10, 3 + 36 + 36 + 20}) {
        Sim sim({"--vanish-after-bytes", std::to_string(readBytes)});
        const auto r = runSend({"--device", sim.device, file}, {}, 20s);
        EXPECT_EQ(r.status, 3) << readBytes;
        EXPECT_TRUE(contains(r.err, "port " + sim.device)) << r.err;
        EXPECT_EQ(r.out, "") << readBytes;
    }
}

}  // namespace
}  // namespace tirn::test
