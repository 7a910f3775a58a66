// The trace's file where Linux has more than files: links, pipes whose reader
// is absent or stops, a full device.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/texts/trace_file.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

const i18n::Catalogue& english() {
    static const i18n::Catalogue c(i18n::kOtherLanguage);
    return c;
}

// The file to send through a link, there or still to be written by the build.
TEST(TraceFileOnLinux, TheFileToSendThroughALink) {
    TempDir dir;
    const std::string game = dir.write("game.rom", patternBytes(10));
    const std::string later = dir.path() + "/later.rom";
    const struct {
        std::string link, to, input;
    } cases[] = {
        {dir.path() + "/t1", game, game},
        {dir.path() + "/t2", later, later},
        {dir.path() + "/t3", "later.rom", dir.path() + "/./later.rom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        ASSERT_EQ(::symlink(c.to.c_str(), c.link.c_str()), 0);
        const OpenTrace t = openTrace(c.link, TraceGuard{c.input, {}}, "test", english(), [](const std::string&) {});
        EXPECT_EQ(t.refusal, "--trace " + c.link + " names the file to send; give the trace a name of its own");
        EXPECT_FALSE(std::filesystem::exists(later)) << "a refused trace creates nothing";
    }
    EXPECT_EQ(readFile(game), patternBytes(10));
}

// A pipe nobody reads would hold the program before its window shows or its
// first frame goes: refused at once.
TEST(TraceFileOnLinux, APipeWithNoReaderIsRefused) {
    TempDir dir;
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const OpenTrace t = openTrace(fifo, TraceGuard{}, "test", english(), [](const std::string&) {});
    EXPECT_FALSE(t.writer);
    EXPECT_EQ(t.refusal, "--trace " + fifo + " is a pipe that no program reads; start its reader first");
}

// A trace to a pipe whose reader never reads, one transfer begun.
struct StalledReader : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        trace = openTrace(fifo, TraceGuard{}, "test", english(), [this](const std::string& line) { said.push_back(line); });
        ASSERT_TRUE(trace.writer) << trace.refusal;
        trace.writer->started(TraceWriter::TimePoint{}, "", 256, 1, 115200);
    }
    void TearDown() override {
        trace = {};
        if (reader >= 0) ::close(reader);
    }
    // count lines of a frame each, some 150 bytes a line.
    void sendFrames(int count) {
        const std::vector<std::uint8_t> frame(36, 0x55);
        for (int i = 0; i < count; ++i) trace.writer->sent(TraceWriter::TimePoint{}, frame, 0);
    }

    TempDir dir;
    const std::string fifo = dir.path() + "/fifo";
    int reader = -1;
    std::vector<std::string> said;
    OpenTrace trace;
    const std::string stopped = "the trace to " + fifo + " stops here: its reader does not keep up; the transfer goes on";
};

// Falling behind by more than the backlog loses the trace, told once; the
// writes go on returning at once, so that the transfer does.
TEST_F(StalledReader, LosesTheTraceBeyondTheBacklog) {
    sendFrames(40'000);  // megabytes
    EXPECT_EQ(said, std::vector<std::string>{stopped});
    const auto before = std::chrono::steady_clock::now();
    trace = {};  // closing waits only a moment for the reader
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

// Within the backlog but beyond the pipe: the transfer's end waits a moment
// for the reader, then tells that it lost the rest, instead of dropping it
// unsaid when the program ends.
TEST_F(StalledReader, TheEndOfATransferWaitsAMoment) {
    sendFrames(2'000);  // some 300 KB
    EXPECT_TRUE(said.empty()) << "within the backlog";
    const auto before = std::chrono::steady_clock::now();
    trace.writer->ended(TraceWriter::TimePoint{}, TransferEnd{});
    EXPECT_LT(std::chrono::steady_clock::now() - before, TraceFile::kSettle + std::chrono::seconds(1));
    EXPECT_EQ(said, std::vector<std::string>{stopped});
}

// A full disk is told once, not on every line of the transfer.
TEST(TraceFileOnLinux, AFailureIsToldOnce) {
    std::vector<std::string> said;
    const OpenTrace t =
        openTrace("/dev/full", TraceGuard{}, "test", english(), [&](const std::string& line) { said.push_back(line); });
    ASSERT_TRUE(t.writer) << t.refusal;
    t.writer->started(TraceWriter::TimePoint{}, "", 256, 1, 115200);
    for (int i = 0; i < 100; ++i) t.writer->received(TraceWriter::TimePoint{}, std::vector<std::uint8_t>{0x06});
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "cannot write the trace to /dev/full: No space left on device");
}

}  // namespace
}  // namespace tirn::test
