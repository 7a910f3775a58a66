// tirn-send --trace against the simulator: what the trace holds of a whole
// transfer, of checksum errors, of an unexpected byte and of a run killed half
// way, and the names it refuses before anything is sent.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "e2e.h"
#include "testkit/hand_made_controller.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One event of a trace.
struct Event {
    double ms = 0;
    std::string direction;  // "PC>", "<TIRN" or "end"
    Bytes bytes;
    std::string what;
};

// The lines after the header, each checked for its shape; the header first.
struct Trace {
    std::string header;
    std::vector<Event> events;
};

Trace parse(const std::string& text) {
    Trace t;
    static const std::regex header(R"(== tirn-send \S+, transfer 1: .*)");
    static const std::regex event(R"( *(\d+\.\d{3})  (PC> |<TIRN|end ) +((?:[0-9A-F]{2} )*[0-9A-F]{2}  )?(.+))");
    std::istringstream in(text);
    std::string line;
    std::getline(in, t.header);
    EXPECT_TRUE(std::regex_match(t.header, header)) << t.header;
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, event)) {
            ADD_FAILURE() << "not an event: " << line;
            continue;
        }
        Event e{std::stod(m[1]), m[2].str(), {}, m[4].str()};
        e.direction.erase(e.direction.find_last_not_of(' ') + 1);
        std::istringstream hex(m[3].str());
        for (unsigned b; hex >> std::hex >> b;) e.bytes.push_back(std::uint8_t(b));
        if (!t.events.empty()) {
            EXPECT_GE(e.ms, t.events.back().ms) << line;
        }
        t.events.push_back(std::move(e));
    }
    return t;
}

std::size_t countWhat(const Trace& t, const std::string& part) {
    return std::size_t(std::count_if(t.events.begin(), t.events.end(), [&](const Event& e) { return contains(e.what, part); }));
}

TEST(Trace, AWholeTransferFrameByFrame) {
    TempDir dir;
    const auto content = patternBytes(600, 3);
    const std::string file = dir.write("f.rom", content), trace = dir.path() + "/trace.txt";
    Sim sim({"--once"});
    const auto r = runSend({"--device", sim.device, "--trace", trace, file});
    ASSERT_EQ(r.status, 0) << r.err;
    const Trace t = parse(readText(trace));
    EXPECT_TRUE(contains(t.header, ": f.rom, 768 bytes to page 0x01, over " + sim.device + " at 115200 baud")) << t.header;
    ASSERT_FALSE(t.events.empty());
    EXPECT_EQ(t.events.front().what, "sync burst");
    EXPECT_EQ(countWhat(t, "service frame"), 3u);
    EXPECT_EQ(t.events.back().direction, "end");
    EXPECT_EQ(t.events.back().what, "sent: 768 of 768 bytes acknowledged, 0 checksum errors");
    // Each frame in full: the data frames' image bytes are the file, in order and at their offsets.
    Bytes sent;
    int frames = 0;
    for (const Event& e : t.events) {
        if (!contains(e.what, "data frame")) continue;
        ASSERT_EQ(e.bytes.size(), 36u) << e.what;
        char expected[64];
        std::snprintf(expected, sizeof expected, "data frame %d at offset 0x%05X", frames % 8 == 0 ? 8 : frames % 8,
                      unsigned(frames * 32));
        EXPECT_EQ(e.what.rfind(expected, 0), 0u) << e.what;
        sent.insert(sent.end(), e.bytes.begin() + 3, e.bytes.begin() + 35);
        ++frames;
    }
    EXPECT_EQ(sent, padded(content));
    // Every reply is there: an ENQ for each frame and one ACK after it.
    std::string replies;
    for (const Event& e : t.events)
        if (e.direction == "<TIRN") replies += (replies.empty() ? "" : ", ") + e.what;
    std::string expected = "ENQ";
    for (int i = 0; i < 3 + 24; ++i) expected += ", ACK, ENQ";
    EXPECT_EQ(replies, expected.substr(0, expected.size() - 5)) << "the last ACK ends it";
}

TEST(Trace, ChecksumErrorsAndTheFramesSentAgain) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(1000)), trace = dir.path() + "/trace.txt";
    Sim sim({"--once", "--checksum-errors", "0.3", "--seed", "7"});
    const auto r = runSend({"--device", sim.device, "--trace", trace, file});
    ASSERT_EQ(r.status, 0) << r.err;
    const int counted = std::stoi(r.out.substr(r.out.rfind(' ') + 1));
    ASSERT_GT(counted, 0) << r.out;
    const Trace t = parse(readText(trace));
    EXPECT_EQ(countWhat(t, "checksum error"), std::size_t(counted) + 1) << "and the end line";
    EXPECT_EQ(t.events.back().what,
              "sent: 1024 of 1024 bytes acknowledged, " + std::to_string(counted) + " checksum errors");
    // The frame written after a checksum error is the one it refused.
    const Event* lastSent = nullptr;
    bool refused = false;
    int resent = 0;
    for (const Event& e : t.events) {
        if (e.direction == "<TIRN" && contains(e.what, "checksum error")) refused = true;
        if (e.direction != "PC>") continue;
        if (refused) {
            ASSERT_TRUE(lastSent);
            EXPECT_EQ(e.bytes, lastSent->bytes);
            EXPECT_EQ(e.what, lastSent->what);
            ++resent;
        }
        refused = false;
        lastSent = &e;
    }
    EXPECT_EQ(resent, counted);
}

TEST(Trace, AnUnexpectedByteIsTheLastRead) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(600)), trace = dir.path() + "/trace.txt";
    Sim sim({"--bad-reply", "248", "--bad-reply-at", "ack-data"});
    const auto r = runSend({"--device", sim.device, "--trace", trace, file});
    ASSERT_EQ(r.status, 1) << r.err;
    const Trace t = parse(readText(trace));
    ASSERT_GE(t.events.size(), 2u);
    const Event& read = t.events[t.events.size() - 2];
    EXPECT_EQ(read.direction, "<TIRN");
    // The ENQ that the simulator sends after it may come in the same read.
    ASSERT_FALSE(read.bytes.empty());
    EXPECT_EQ(read.bytes[0], 0xF8);
    EXPECT_TRUE(read.what == "other" || read.what == "other, ENQ") << read.what;
    EXPECT_EQ(t.events.back().what.rfind("unexpected reply: 0 of 768 bytes acknowledged", 0), 0u) << t.events.back().what;
    sim.proc.signal(SIGKILL);
}

// Lines are written as they happen: a sender killed half way leaves every
// line up to then, whole, and no outcome.
TEST(Trace, ASenderKilledHalfWayLeavesWhatItDid) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(2048)), trace = dir.path() + "/trace.txt";
    // At 1200 baud a frame takes 0.3 s.
    Sim sim({"--line-rate"});
    Process send({binPath("tirn-send"), "-q", "-s", "1200", "--device", sim.device, "--trace", trace, file});
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!contains(readText(trace), "data frame 3") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    send.signal(SIGKILL);
    EXPECT_EQ(send.wait(10s), 128 + SIGKILL);
    const std::string text = readText(trace);
    ASSERT_TRUE(contains(text, "data frame 3")) << text;
    ASSERT_EQ(text.back(), '\n');
    const Trace t = parse(text);
    EXPECT_EQ(t.events.front().what, "sync burst");
    EXPECT_EQ(countWhat(t, "service frame"), 1u);
    for (const Event& e : t.events) EXPECT_NE(e.direction, "end");
    sim.proc.signal(SIGKILL);
}

// A trace that cannot be written, or that would replace what is no trace,
// stops the run before the port is opened (this one does not exist: opening
// it would fail with 3) and creates nothing.
TEST(Trace, ANameThatCannotBeWrittenIsAMistakeOfTheCommandLine) {
    TempDir dir;
    const auto content = patternBytes(300);
    const std::string file = dir.write("game.rom", content);
    const std::string notes = dir.write("notes.txt", Bytes{'h', 'i', '\n'});
    const std::string missingPort = dir.path() + "/no-such-port";
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::string> english = {"LANG=en_US.UTF-8"};
    const struct {
        std::string trace;
        std::string file;
        std::string err;
    } cases[] = {
        {dir.path(), file, "tirn-send: cannot write the trace to " + dir.path() + ": Is a directory\n"},
        {dir.path() + "/./game.rom", file,
         "tirn-send: --trace " + dir.path() + "/./game.rom names the file to send; give the trace a name of its own\n"},
        // Written later by the build, which --watch waits for.
        {dir.path() + "/new.rom", dir.path() + "/new.rom",
         "tirn-send: --trace " + dir.path() + "/new.rom names the file to send; give the trace a name of its own\n"},
        {notes, file, "tirn-send: --trace " + notes + " is no trace and would be overwritten; name a new file or an old trace\n"},
        {missingPort, file,
         "tirn-send: --trace " + missingPort +
             " names the serial port the transfer goes over; give the trace a file of its own\n"},
        {fifo, file, "tirn-send: --trace " + fifo + " is a pipe that no program reads; start its reader first\n"},
        {"", file, "tirn-send: --trace needs the name of a file to write the trace to\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        for (const bool watch : {false, true}) {
            std::vector<std::string> args = {"--device", missingPort, "--trace", c.trace, c.file};
            if (watch) args.insert(args.begin(), "--watch");
            const auto r = runSend(args, english, 10s);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.out, "");
        }
    }
    EXPECT_EQ(readFile(file), content);
    EXPECT_EQ(readText(notes), "hi\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/new.rom")) << "a refused run creates nothing";
    EXPECT_FALSE(std::filesystem::exists(missingPort));
    // In the user's language.
    const auto r = runSend({"--device", missingPort, "--trace", dir.path(), file});
    EXPECT_EQ(r.err, "tirn-send: не удалось записать журнал обмена в " + dir.path() + ": Это каталог\n");
}

// A reader that stops taking the trace never holds the transfer: the trace
// stops, told once, the file goes whole, and Ctrl-C still ends the run at once.
TEST(Trace, AReaderThatStopsHoldsNothing) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(256 * 1024)), fifo = dir.path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // and never reads
    ASSERT_GE(reader, 0);
    {
        // 20 % checksum errors: some 2.5 MB of trace, more than the pipe and the backlog hold.
        Sim sim({"--once", "--checksum-errors", "0.2", "--seed", "3"});
        const auto r = runSend({"--device", sim.device, "--trace", fifo, file}, {"LANG=en_US.UTF-8"}, 60s);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.err.starts_with("tirn-send: the trace to " + fifo +
                                      " stops here: its reader does not keep up; the transfer goes on\nSent in "))
            << r.err;
    }
    // Stopped mid-transfer with the pipe full.
    HandMadeController controller;
    Process send({binPath("tirn-send"), "-q", "--device", controller.path, "--trace", fifo, file});
    controller.answer(3);
    std::this_thread::sleep_for(200ms);
    const auto signalled = std::chrono::steady_clock::now();
    send.signal(SIGINT);
    EXPECT_EQ(send.wait(5s), 130) << send.err();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 1s);
    ::close(reader);
}

// The cable pulled: the trace ends with why, as the run does.
TEST(Trace, ALineThatFailsEndsTheTrace) {
    TempDir dir;
    const std::string file = dir.write("f.rom", patternBytes(4096)), trace = dir.path() + "/trace.txt";
    HandMadeController controller;
    Process send({binPath("tirn-send"), "-q", "--device", controller.path, "--trace", trace, file});
    controller.answer(3);
    controller.vanish();
    EXPECT_EQ(send.wait(5s), 3) << send.err();
    const Trace t = parse(readText(trace));
    ASSERT_FALSE(t.events.empty());
    EXPECT_EQ(t.events.back().direction, "end");
    // The hang-up is seen while reading or while waiting to read, as the moment falls.
    static const std::regex end(R"(line failed \(Error (reading|waiting) port .+\): \d+ of 4096 bytes acknowledged, 0 checksum errors)");
    EXPECT_TRUE(std::regex_match(t.events.back().what, end)) << t.events.back().what;
}

}  // namespace
}  // namespace tirn::test
