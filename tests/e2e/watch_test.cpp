// tirn-send --watch against tirn-sim: each new version of the file goes out
// on the same open line until the user interrupts.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "e2e.h"
#include "testkit/hand_made_controller.h"
#include "testkit/watch_rounds.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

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
    // The port stays the sender's between transfers: the refused and the
    // deleted version sent nothing, and the last transfer ended a quiet time ago.
    const auto portHeld = [&] {
        const int other = ::open(sim.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        const bool refused = other < 0 ? errno == EBUSY : ::flock(other, LOCK_EX | LOCK_NB) != 0;
        if (other >= 0) ::close(other);
        EXPECT_TRUE(refused) << "the sender let the port go";
    };
    rounds.play(sim, image, file, [&] { return nextLine(send); }, portHeld);
    if (HasFatalFailure()) return;

    // While it waits for the next change.
    send.signal(SIGINT);
    EXPECT_EQ(send.wait(10s), 130) << send.err();
    EXPECT_TRUE(contains(send.err(), file + ": файл пуст\n")) << send.err();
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
    ASSERT_EQ(withTimeMasked(nextLine(send)), "<time> " + file + " изменён: повторная отправка");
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

TEST(Watch, AFolderThatCannotBeWatchedIsReportedBeforeAnythingIsSent) {
    TempDir dir;
    Sim sim({});
    const auto missing = runSend({"--watch", "--device", sim.device, dir.path() + "/none/prog.rom"}, {}, 20s);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(contains(missing.err, "не удалось следить за " + dir.path() + "/none: Нет такого файла или каталога")) << missing.err;
}

// Once the path leads to another folder, or to none, a file written there,
// or in the folder that was watched, is not the one the user named.
TEST(Watch, EndsWhenItsFolderIsNoLongerAtThePath) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& top, const fs::path& folder)> change;
    };
    const Case cases[] = {
        {"the folder deleted, as a build folder that is cleaned", [](auto&, auto& folder) { fs::remove_all(folder); }},
        {"the folder moved", [](auto& top, auto& folder) { fs::rename(folder, top / "moved"); }},
        {"a folder above moved", [](auto& top, auto&) { fs::rename(top, top.string() + "-moved"); }},
        {"a folder above moved, another put in its place and both files written",
         [](auto& top, auto& folder) {
             fs::rename(top, top.string() + "-moved");
             fs::create_directories(folder);
             std::ofstream(folder / "prog.rom") << "new";
             std::ofstream(top.string() + "-moved/sub/prog.rom", std::ios::app) << "more";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path top = dir.path() + "/top", folder = top / "sub";
        fs::create_directories(folder);
        const std::string file = (folder / "prog.rom").string();
        std::ofstream(file) << "first";
        Sim sim({});
        Process send({binPath("tirn-send"), "--watch", "--device", sim.device, file});
        ASSERT_EQ(nextLine(send), "Отправка Завершена. КС: 0");
        c.change(top, folder);
        EXPECT_EQ(send.wait(10s), 2) << send.err();
        EXPECT_EQ(send.out(), "Отправка Завершена. КС: 0\n");
        EXPECT_TRUE(contains(send.err(), folder.string() + ": папка перемещена или удалена")) << send.err();
    }
}

// A link is followed to its file, wherever that is, and again once it is
// pointed elsewhere; what it led to before no longer counts.
TEST(Watch, FollowsASymbolicLinkToItsFile) {
    TempDir dir, elsewhere;
    const std::string image = dir.path() + "/received.bin";
    const std::string far = elsewhere.write("far.rom", patternBytes(500, 1)), link = dir.path() + "/prog.rom";
    fs::create_symlink(fs::relative(far, dir.path()), link);
    const auto pointAt = [&](const std::string& target) {
        fs::create_symlink(target, link + ".new");
        fs::rename(link + ".new", link);
    };
    Sim sim({"-o", image});
    Process send({binPath("tirn-send"), "--watch", "--device", sim.device, link});
    ASSERT_EQ(nextLine(send), "Отправка Завершена. КС: 0");
    ASSERT_EQ(sim.summary().at("violations"), "0");  // the first transfer's

    struct Step {
        const char* what;
        std::function<void()> change;
        Bytes sent;
    };
    const Step steps[] = {
        {"its file written, in another folder", [&] { elsewhere.write("far.rom", patternBytes(600, 2)); },
         patternBytes(600, 2)},
        {"pointed at a link to a file beside it",
         [&] {
             dir.write("near.rom", patternBytes(700, 3));
             fs::create_symlink("near.rom", dir.path() + "/chain.rom");
             pointAt("chain.rom");
         },
         patternBytes(700, 3)},
        {"that file written", [&] { dir.write("near.rom", patternBytes(800, 4)); }, patternBytes(800, 4)},
        // Still followed, it would send near.rom as it was.
        {"the file it led to before written",
         [&] {
             elsewhere.write("far.rom", patternBytes(900, 5));
             std::this_thread::sleep_for(700ms);
             dir.write("near.rom", patternBytes(1000, 6));
         },
         patternBytes(1000, 6)},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ASSERT_EQ(withTimeMasked(nextLine(send)), "<time> " + link + " изменён: повторная отправка");
        ASSERT_EQ(nextLine(send), "Отправка Завершена. КС: 0");
        EXPECT_EQ(sim.summary().at("violations"), "0");
        EXPECT_EQ(readFile(image), padded(step.sent));
    }
}

// The system drops the events that do not fit its queue and says so: the
// file's own may have been among them.
TEST(Watch, EventsLostByTheSystemStillLeadToTheFile) {
    std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
    long limit = 0;
    if (!(limitFile >> limit) || limit > 1'000'000) GTEST_SKIP() << "the system's event queue is too long to fill";
    TempDir dir;
    const std::string file = dir.write("prog.rom", patternBytes(256, 1));
    HandMadeController controller;
    Process send({binPath("tirn-send"), "--watch", "--device", controller.path, file});
    // The watch has begun, and is not read while the transfer waits.
    ASSERT_EQ(controller.read(3, 10s), Bytes(3, 0x55));
    // Three events each, none alike.
    for (long i = 0; i < limit / 2; ++i) {
        const std::string other = dir.write("other.rom", {});
        ASSERT_EQ(::unlink(other.c_str()), 0);
    }
    dir.write("prog.rom", patternBytes(256, 2));
    for (int frame = 0; frame < 9; ++frame) {
        controller.reply(0x05);
        ASSERT_EQ(controller.read(36, 10s).size(), 36u) << "frame " << frame;
        controller.reply(0x06);
    }
    ASSERT_EQ(nextLine(send), "Отправка Завершена. КС: 0");
    EXPECT_EQ(withTimeMasked(nextLine(send)), "<time> " + file + " изменён: повторная отправка");
}

// On a terminal a person is told that the watch waits again, and when the
// file changed, in the local time.
TEST(Watch, OnATerminalSaysThatItWaitsAndWhen) {
    TempDir dir;
    const std::string file = dir.write("prog.rom", patternBytes(256, 1));
    Sim sim({});
    // Five and a half hours east of UTC, so that no other clock passes for it.
    Process send({binPath("tirn-send"), "--watch", "--device", sim.device, file}, {"TZ=TIRN-5:30"},
                 Process::Output::Terminal);
    const std::string waiting = "ожидание изменений " + file + " (Ctrl+C — выход)";
    ASSERT_EQ(nextLine(send), "Отправка Завершена. КС: 0");
    ASSERT_EQ(nextLine(send), waiting);
    dir.write("prog.rom", patternBytes(256, 2));
    const std::string changed = nextLine(send);
    ASSERT_EQ(withTimeMasked(changed), "<time> " + file + " изменён: повторная отправка");
    const int shown = std::stoi(changed.substr(0, 2)) * 3600 + std::stoi(changed.substr(3, 2)) * 60 +
                      std::stoi(changed.substr(6, 2));
    const int expected = int((std::time(nullptr) + 5 * 3600 + 30 * 60) % 86400);
    const int apart = (expected - shown + 86400) % 86400;
    EXPECT_LE(apart, 5) << changed;
    EXPECT_EQ(nextLine(send), "Отправка Завершена. КС: 0");
    EXPECT_EQ(nextLine(send), waiting);
}

// The watch's own lines in English to a user whose language is not Russian.
// The transfer's outcome line between them is not the watch's.
TEST(Watch, SpeaksEnglishToOthers) {
    TempDir dir;
    const std::string file = dir.write("prog.rom", patternBytes(256, 1));
    Sim sim({});
    Process send({binPath("tirn-send"), "--watch", "--device", sim.device, file}, {"LANG=en_US.UTF-8"},
                 Process::Output::Terminal);
    nextLine(send);
    ASSERT_EQ(nextLine(send), "waiting for " + file + " to change (Ctrl-C ends)");
    fs::remove(file);
    ASSERT_EQ(withTimeMasked(nextLine(send)), "<time> " + file + " is gone: waiting for it to come back");
    // Said once while it stays gone, also when it shows for a moment only
    // (an assembler that gave up half way): each wakes the watch.
    for (int i = 0; i < 2; ++i) {
        fs::remove(dir.write("prog.rom", {}));
        std::this_thread::sleep_for(500ms);
    }
    dir.write("prog.rom", patternBytes(256, 2));
    ASSERT_EQ(withTimeMasked(nextLine(send)), "<time> " + file + " changed: sending it again");
    send.signal(SIGINT);
    send.wait(10s);
}

// Ctrl-C during a transfer ends the watch there: no word of waiting for the
// next change, which will not be waited for.
TEST(Watch, AnInterruptDuringATransferEndsItWithoutWaiting) {
    TempDir dir;
    const std::string file = dir.write("prog.rom", patternBytes(256, 1));
    HandMadeController controller;
    Process send({binPath("tirn-send"), "--watch", "--device", controller.path, file}, {},
                 Process::Output::Terminal);
    ASSERT_EQ(controller.read(3, 10s), Bytes(3, 0x55));
    send.signal(SIGINT);
    EXPECT_EQ(send.wait(10s), 130) << send.err();
    EXPECT_TRUE(contains(send.out(), "Отправка Остановлена!")) << send.out();
    EXPECT_FALSE(contains(send.out(), "ожидание")) << send.out();
}

}  // namespace
}  // namespace tirn::test
