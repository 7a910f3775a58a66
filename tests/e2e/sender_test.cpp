// tirn-send against tirn-sim over a pseudo-terminal.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <thread>

#include "e2e.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

struct FileCase {
    const char* name;
    Bytes content;
};

std::vector<FileCase> fileCases() {
    Bytes every(1024);
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = std::uint8_t(i);
    return {
        {"one.rom", patternBytes(1)},
        {"ram.com", patternBytes(1000, 2)},
        {"sixty4k.bin", patternBytes(65536, 3)},
        {"almost.r0m", patternBytes(261889, 4)},
        {"game.edd", patternBytes(262144, 5)},
        {"every.bin", every},
    };
}

TEST(Sender, FilesArriveIntact) {
    for (const auto& c : fileCases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.write(c.name, c.content);
        const std::string image = dir.path() + "/received.bin";
        Sim sim({"--once", "-o", image});
        const auto r = runSend({"--device", sim.device, file});
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        EXPECT_EQ(r.out, "Отправка Завершена. КС: 0\n");
        const auto s = sim.summary();
        EXPECT_EQ(s.at("violations"), "0");
        EXPECT_EQ(s.at("bytes"), std::to_string(padded(c.content).size()));
        if (c.content.size() > 261888) {
            EXPECT_EQ(s.at("name"), std::string(c.name) == "game.edd" ? "GAME.EDD" : "ALMOST.R0M");
        }
        ASSERT_EQ(sim.proc.wait(10s), 0);
        EXPECT_EQ(readFile(image), padded(c.content));
    }
}

TEST(Sender, StartAddressReachesTheController) {
    TempDir dir;
    const std::string file = dir.write("a.rom", patternBytes(300));
    Sim sim({"--once"});
    const auto r = runSend({"--device", sim.device, "--start", "3F00h", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sim.summary().at("start"), "3F");
}

TEST(Sender, ComNumberResolvesThroughTheEnvironment) {
    TempDir dir;
    const std::string file = dir.write("a.rom", patternBytes(300));
    Sim sim({"--once"});
    const auto r = runSend({"--port", "7", "--speed", "14400", file}, {"TIRN_COM7=" + sim.device});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Sender, ChecksumErrorsAreRetriedAndCounted) {
    TempDir dir;
    const Bytes content = patternBytes(8192, 6);
    const std::string file = dir.write("noisy.rom", content);
    const std::string image = dir.path() + "/received.bin";
    Sim sim({"--once", "-o", image, "--checksum-errors", "0.3", "--seed", "11"});
    const auto r = runSend({"--device", sim.device, file});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto s = sim.summary();
    EXPECT_NE(s.at("checksum-errors"), "0");
    EXPECT_EQ(r.out, "Отправка Завершена. КС: " + s.at("checksum-errors") + "\n");
    ASSERT_EQ(sim.proc.wait(10s), 0);
    EXPECT_EQ(readFile(image), padded(content));
}

TEST(Sender, Failures) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(4096));
    struct Case {
        const char* what;
        std::vector<std::string> simArgs, sendArgs;
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"unexpected reply", {"--bad-reply", "0x15", "--bad-reply-at", "data"}, {}, 1, "Ошибка при отправке! КС: 0\n", ""},
        {"silent controller", {"--silent-after-frames", "3"}, {"--timeout", "1"}, 4, "Отправка Остановлена! КС: 0\n",
         "No answer from the controller"},
        {"speed not listed", {}, {"--speed", "300"}, 2, "", "Скорость не из списка!"},
        {"malformed start address", {}, {"--start", "0a00h"}, 2, "", "Ошибка Адреса!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sim sim(c.simArgs);
        std::vector<std::string> args = {"--device", sim.device};
        args.insert(args.end(), c.sendArgs.begin(), c.sendArgs.end());
        args.push_back(file);
        const auto r = runSend(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(contains(r.err, c.err)) << r.err;
    }
}

TEST(Sender, FileTooLongIsNotLoaded) {
    TempDir dir;
    const std::string file = dir.write("big.rom", Bytes(262145, 1));
    Sim sim({});
    const auto r = runSend({"--device", sim.device, file});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "Файл НЕ прочитан!\n");
    EXPECT_TRUE(contains(r.err, "longer than 262144 bytes")) << r.err;
    const auto missing = runSend({"--device", sim.device, dir.path() + "/none.rom"});
    EXPECT_EQ(missing.status, 2);
}

TEST(Sender, BusyPortIsRefused) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(256));
    Sim sim({});
    const int holder = ::open(sim.device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    const auto r = runSend({"--device", sim.device, file});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(contains(r.err, "Error opening port " + sim.device)) << r.err;
    ::close(holder);
}

// A 32 KB transfer paced as a 9600-baud line, so that it is still running when
// the test steps in.
struct SlowTransfer {
    TempDir dir;
    Sim sim{{"--line-rate", "--speed", "9600"}};
    Process send{{binPath("tirn-send"), "--device", sim.device, "--speed", "9600",
                  dir.write("slow.rom", patternBytes(32768))}};
};

TEST(Sender, ControllerVanishingEndsWithTheReadError) {
    SlowTransfer t;
    std::this_thread::sleep_for(500ms);
    t.sim.proc.signal(SIGKILL);
    EXPECT_EQ(t.send.wait(5s), 3) << t.send.err();
    EXPECT_TRUE(contains(t.send.err(), "port " + t.sim.device)) << t.send.err();
}

TEST(Sender, InterruptStopsLikeTheStopButton) {
    SlowTransfer t;
    std::this_thread::sleep_for(300ms);
    t.send.signal(SIGINT);
    EXPECT_EQ(t.send.wait(5s), 130);
    EXPECT_TRUE(contains(t.send.out(), "Отправка Остановлена!")) << t.send.out();
}

}  // namespace
}  // namespace tirn::test
