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
    for (const char* at : {"sync", "service", "data", "ack-service", "ack-data"}) {
        for (int b = 0; b < 256; ++b) {
            if (b == 0x05 || b == 0x06 || b == 0xF4) continue;
            SCOPED_TRACE(std::string(at) + " " + std::to_string(b));
            Sim sim({"--bad-reply", std::to_string(b), "--bad-reply-at", at});
            const auto r = runSend({"--device", sim.device, file}, {}, 20s);
            ASSERT_EQ(r.status, 1) << r.err;
            ASSERT_EQ(r.out, "Ошибка при отправке! КС: 0\n");
        }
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
