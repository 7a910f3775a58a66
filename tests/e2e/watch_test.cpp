// tirn-send --watch against tirn-sim: each new version of the file goes out
// on the same open line until the user interrupts.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "e2e.h"
#include "testkit/hand_made_controller.h"
#include "testkit/watch_rounds.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

std::string nextLine(Process& send) {
    auto line = send.readLine(30s);
    return line.value_or("(no line: " + send.err() + ")");
}

TEST(Watch, SendsEveryNewVersionOnTheSameLineUntilInterrupted) {
    TempDir dir;
    const WatchRounds rounds(dir);
    const std::string file = rounds.file(), image = dir.path() + "/received.bin";
    Sim sim({"-o", image});
    Process send({binPath("tirn-send"), "--watch", "--device", sim.device, file});
    // The port stays the sender's between transfers: the refused version sent
    // nothing, and the last transfer ended a quiet time ago.
    const auto portHeld = [&] {
        const int other = ::open(sim.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        const bool refused = other < 0 ? errno == EBUSY : ::flock(other, LOCK_EX | LOCK_NB) != 0;
        if (other >= 0) ::close(other);
        EXPECT_TRUE(refused) << "the sender let the port go";
    };
    rounds.play(sim, image, file + " changed: sending it again", [&] { return nextLine(send); }, portHeld);
    if (HasFatalFailure()) return;

    // While it waits for the next change.
    send.signal(SIGINT);
    EXPECT_EQ(send.wait(10s), 130) << send.err();
    EXPECT_TRUE(contains(send.err(), file + ": the file is empty\n")) << send.err();
}

// A watching sender whose first transfer, of one block, a hand-made
// controller has taken.
class WatchingAfterOneBlock : public testing::Test {
protected:
    void SetUp() override {
        controller.answerOneBlock();
        ASSERT_EQ(nextLine(send), "Отправка Завершена. КС: 0");
    }
    TempDir dir;
    const std::string file = dir.write("prog.rom", patternBytes(256, 1));
    HandMadeController controller;
    Process send{{binPath("tirn-send"), "--watch", "--device", controller.path, file}};
};

// A late reply to the last transfer must not answer the next one's sync burst.
TEST_F(WatchingAfterOneBlock, ANewRoundIgnoresWhatTheLastOneLeftOnTheLine) {
    controller.reply(0x05);
    dir.write("prog.rom", patternBytes(256, 2));
    ASSERT_EQ(nextLine(send), file + " changed: sending it again");
    EXPECT_EQ(controller.read(3, 10s), Bytes(3, 0x55));
    EXPECT_EQ(controller.read(1, 300ms), Bytes{}) << "a frame went out before the controller asked for one";

    // In mid-transfer, an interrupt stops the transfer and the watch.
    send.signal(SIGTERM);
    EXPECT_EQ(send.wait(10s), 143) << send.err();
    EXPECT_TRUE(contains(send.out(), "\nОтправка Остановлена! КС: 0\n")) << send.out();
}

TEST_F(WatchingAfterOneBlock, ALinkFailureEndsTheWatch) {
    controller.vanish();
    dir.write("prog.rom", patternBytes(256, 2));
    EXPECT_EQ(send.wait(10s), 3) << send.err();
    // The failed step and the port, then the system's reason.
    EXPECT_TRUE(contains(send.err(), "port " + controller.path + "\n" + controller.path + ": ")) << send.err();
}

TEST(Watch, AFolderThatCannotBeWatchedIsReported) {
    TempDir dir;
    Sim sim({});
    // Before anything is sent.
    const auto missing = runSend({"--watch", "--device", sim.device, dir.path() + "/none/prog.rom"}, {}, 20s);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(contains(missing.err, "cannot watch " + dir.path() + "/none: No such file or directory")) << missing.err;

    // Gone while watched, as a build folder that is cleaned.
    const std::string folder = dir.path() + "/build";
    std::filesystem::create_directory(folder);
    const std::string file = folder + "/prog.rom";
    TempDir other;
    std::filesystem::copy_file(other.write("prog.rom", patternBytes(256)), file);
    Process send({binPath("tirn-send"), "--watch", "--device", sim.device, file});
    ASSERT_EQ(nextLine(send), "Отправка Завершена. КС: 0");
    std::filesystem::remove_all(folder);
    EXPECT_EQ(send.wait(10s), 2) << send.err();
    EXPECT_TRUE(contains(send.err(), folder + ": the folder was moved or deleted")) << send.err();
}

}  // namespace
}  // namespace tirn::test
