// The trace of the line: what each write and read is, and the lines a
// session's transfers leave, on a clock the test moves.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "app/session/transfer_plan.h"
#include "app/session/transfer_session.h"
#include "app/texts/line_trace.h"
#include "app/texts/trace_file.h"
#include "protocol/frames.h"
#include "testkit/fakes.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using namespace protocol;

TEST(LineTrace, WhatEachWriteIs) {
    Bytes data(kDataPerFrame);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(i * 7);
    const auto frame = [](const Frame& f) { return Bytes(f.begin(), f.end()); };
    const struct {
        Bytes bytes;
        int offset;
        std::string what;
    } cases[] = {
        {Bytes(kSyncBurst.begin(), kSyncBurst.end()), 0, "sync burst"},
        // 1024 bytes to 0100h: the sequence byte is the checksum, 0x09.
        {frame(encodeFirstServiceFrame(0x01, 4, NameField{})), 0,
         "service frame: page 0x01, block count 4, sequence 0x09"},
        // A 256 KB image carries its name; block count 128 counts 2 KB units.
        {frame(encodeFirstServiceFrame(0x00, 0x80, nameField("game.edd"))), 0,
         "service frame: name GAME.EDD, page 0x00, block count 128, sequence 0x67"},
        // A sequence byte that has counted down to 0 is still a later block's.
        {frame(encodeLaterServiceFrame(0x00)), 0x3FF00, "service frame for offset 0x3FF00, sequence 0x00"},
        {frame(encodeLaterServiceFrame(0x08)), 0x100, "service frame for offset 0x00100, sequence 0x08"},
        {frame(encodeDataFrame(0x09, std::span<const std::uint8_t, kDataPerFrame>(data), 0)), 0,
         "data frame 8 at offset 0x00000, sequence 0x09"},
        {frame(encodeDataFrame(0x09, std::span<const std::uint8_t, kDataPerFrame>(data), 7)), 0x3FFE0,
         "data frame 7 at offset 0x3FFE0, sequence 0x09"},
        {Bytes{0x55, 0x55}, 0, "2 bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(describeSent(c.bytes, c.offset), c.what) << hexBytes(c.bytes);
}

TEST(LineTrace, WhatEachReadIs) {
    const struct {
        Bytes bytes;
        std::string hex, what;
    } cases[] = {
        {{kEnq}, "05", "ENQ"},
        {{kAck, kEnq}, "06 05", "ACK, ENQ"},
        {{kChecksumError}, "F4", "checksum error"},
        {{kChecksumError, kEnq}, "F4 05", "checksum error, ENQ"},
        {{0xF8}, "F8", "other"},
        {{kAck, 0x00, 0xFF}, "06 00 FF", "ACK, other, other"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexBytes(c.bytes), c.hex);
        EXPECT_EQ(describeReceived(c.bytes), c.what) << c.hex;
    }
}

// A session traced into lines, on a clock the test moves.
struct TracedSession : TransferEvents {
    TracedSession() {
        clock.onWake = [this] { session.timeReached(); };
        trace.setPort("COM1 (/dev/ttyS0)");
        session.traceTo(&trace);
    }
    void write(std::span<const std::uint8_t> bytes) {
        if (refuse) throw SerialError(SerialStep::Writing, "COM1");
        writes.emplace_back(bytes.begin(), bytes.end());
    }
    void finished(const TransferEnd& e) override {
        end = e;
        linesAtEnd = lines.size();
    }
    // Starts content to page 1 and lets the line fall quiet: the sync burst goes out at 20 ms.
    void start(const Bytes& content) {
        session.start(LoadedImage{content, int(content.size())}, "F.ROM", 0x01, 115200);
        clock.advance(quietTimeAt(115200));
    }
    void reply(Bytes bytes, std::chrono::microseconds after = 1ms) {
        clock.advance(after);
        session.received(bytes);
    }

    FakeClock clock;
    std::vector<std::string> lines;
    TraceWriter trace{"test", [this](std::string_view line) { lines.emplace_back(line); }};
    TransferSession session{[this](std::span<const std::uint8_t> bytes) { write(bytes); }, *this, clock};
    std::vector<Bytes> writes;
    std::optional<TransferEnd> end;
    std::size_t linesAtEnd = 0;
    bool refuse = false;
};

// Each line as it is written: the time since the start in milliseconds, the
// direction, the bytes, what they are; a frame resent after a checksum error
// shows again; the outcome last.
TEST(LineTrace, AWholeTransferWithAChecksumError) {
    TracedSession t;
    const Bytes content = patternBytes(256);
    t.start(content);
    t.reply({kEnq});
    t.reply({kAck, kEnq});
    t.reply({kChecksumError}, 2500us);
    t.reply({kEnq});
    for (int frame = 0; frame < kFramesPerBlock; ++frame) t.reply({kAck, kEnq});
    ASSERT_TRUE(t.end);
    ASSERT_EQ(t.end->outcome, TransferOutcome::Sent);

    const TransferPlan plan = planTransfer(LoadedImage{content, 256}, "F.ROM", 0x01);
    const Frame service = encodeFirstServiceFrame(0x01, 1, plan.name);
    char sequence[8];
    std::snprintf(sequence, sizeof sequence, "0x%02X", service[kChecksumAt]);
    const auto data = [&](int n) {
        return hexBytes(encodeDataFrame(service[kChecksumAt],
                                        std::span(plan.bytes).subspan(std::size_t(n) * 32).first<kDataPerFrame>(),
                                        std::uint8_t(n)));
    };
    const std::vector<std::string> expected = {
        "== test, transfer 1: F.ROM, 256 bytes to page 0x01, over COM1 (/dev/ttyS0) at 115200 baud\n",
        "    20.000  PC>    55 55 55  sync burst\n",
        "    21.000  <TIRN  05  ENQ\n",
        "    21.000  PC>    " + hexBytes(service) + "  service frame: page 0x01, block count 1, sequence " + sequence + "\n",
        "    22.000  <TIRN  06 05  ACK, ENQ\n",
        "    22.000  PC>    " + data(0) + "  data frame 8 at offset 0x00000, sequence " + sequence + "\n",
        "    24.500  <TIRN  F4  checksum error\n",
        "    25.500  <TIRN  05  ENQ\n",
        "    25.500  PC>    " + data(0) + "  data frame 8 at offset 0x00000, sequence " + sequence + "\n",
        "    26.500  <TIRN  06 05  ACK, ENQ\n",
        "    26.500  PC>    " + data(1) + "  data frame 1 at offset 0x00020, sequence " + sequence + "\n",
    };
    ASSERT_GE(t.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(t.lines[i], expected[i]) << i;
    // Then the other 7 acknowledgements, 1 ms apart, the 6 frames between them and the outcome.
    EXPECT_EQ(t.lines.size(), expected.size() + 7 + 6 + 1);
    EXPECT_EQ(t.lines[t.lines.size() - 2], "    33.500  <TIRN  06 05  ACK, ENQ\n");
    EXPECT_EQ(t.lines.back(), "    33.500  end    sent: 256 of 256 bytes acknowledged, 1 checksum errors\n");
    EXPECT_EQ(t.linesAtEnd, t.lines.size()) << "the trace is whole when the face hears the outcome";
}

// How each transfer ends, last in its trace; what the line brings after
// the end is no transfer's, and the next transfer has a header of its own.
TEST(LineTrace, TheOutcomeEndsEachTransfersLines) {
    const struct {
        const char* what;
        std::function<void(TracedSession&)> run;
        std::string last;
    } cases[] = {
        {"an unexpected byte",
         [](TracedSession& t) {
             t.reply({kEnq});
             t.reply({0xF8});
         },
         "    22.000  end    unexpected reply: 0 of 512 bytes acknowledged, 0 checksum errors\n"},
        {"a refused write",
         [](TracedSession& t) {
             t.reply({kEnq});
             t.reply({kAck});
             t.refuse = true;
             t.reply({kEnq});
         },
         "    23.000  end    line failed (Error writing port COM1): 0 of 512 bytes acknowledged, 0 checksum errors\n"},
        {"stopped",
         [](TracedSession& t) {
             t.clock.advance(5ms);
             t.session.stop();
         },
         "    25.000  end    stopped: 0 of 512 bytes acknowledged, 0 checksum errors\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TracedSession t;
        t.start(patternBytes(512));
        c.run(t);
        ASSERT_TRUE(t.end);
        EXPECT_EQ(t.lines.back(), c.last);
        const std::size_t lines = t.lines.size();
        t.reply({kEnq});
        EXPECT_EQ(t.lines.size(), lines) << "after the end";

        t.session.start(LoadedImage{patternBytes(256), 256}, "G.ROM", 0x02, 9600);
        EXPECT_EQ(t.lines.size(), lines + 1);
        EXPECT_EQ(t.lines.back(), "== test, transfer 2: G.ROM, 256 bytes to page 0x02, over COM1 (/dev/ttyS0) at 9600 baud\n");
        // Its times count from its own start.
        t.reply({kAck}, 3ms);
        EXPECT_EQ(t.lines.back(), "     3.000  <TIRN  06  ACK\n") << "a late reply, read while waiting for a quiet line";
        t.session.stop();
        EXPECT_EQ(t.lines.back(), "     3.000  end    stopped before the sync burst: 0 of 256 bytes acknowledged, 0 checksum errors\n");
    }
}

// A trace is one format wherever it was made: a Russian locale's decimal
// comma (which the window's toolkit sets for numbers) stays out of it.
TEST(LineTrace, TimesHaveAPointInEveryLocale) {
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") || std::localeconv()->decimal_point != std::string(","))
        GTEST_SKIP() << "no Russian locale here";
    TracedSession t;
    t.start(patternBytes(256));
    t.reply({kEnq}, 1'754us);
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_GE(t.lines.size(), 2u);
    EXPECT_EQ(t.lines[t.lines.size() - 2], "    21.754  <TIRN  05  ENQ\n") << "the sync burst went at 20 ms";
}

// The trace file is the user's named output: each line there as soon as it
// is written. It only ever replaces a trace, and only once there is a line to
// write: the user's files, the file to send (there yet or not) and the port
// are refused before anything is opened or created, and a run that sends
// nothing leaves an old trace as it was and no new file.
TEST(TraceFile, ReplacesOnlyATrace) {
    TempDir dir;
    const std::string input = dir.write("game.rom", patternBytes(100));
    const std::string notes = dir.write("notes.txt", Bytes{'h', 'i', '\n'});
    const std::string port = dir.write("ttyUSB0", {});
    const std::string oldHeader = "== tirn-send 1.0, transfer 1: 256 bytes to page 0x01 at 115200 baud\n";
    const std::string oldTrace = dir.write("old.trace", Bytes(oldHeader.begin(), oldHeader.end()));
    const std::string empty = dir.write("empty.txt", {});
    const i18n::Catalogue english(i18n::kOtherLanguage);
    std::vector<std::string> said;
    const auto say = [&](const std::string& line) { said.push_back(line); };

    const struct {
        std::string path;
        std::optional<std::string> input;
        std::string refusal;  // empty: opened; a prefix where the system's reason follows
    } cases[] = {
        {oldTrace, input, ""},
        {empty, input, ""},
        {dir.path() + "/new.trace", std::nullopt, ""},
        {notes, input, "--trace " + notes + " is no trace and would be overwritten; name a new file or an old trace"},
        {input, std::nullopt, "--trace " + input + " is no trace and would be overwritten; name a new file or an old trace"},
        {input, input, "--trace " + input + " names the file to send; give the trace a name of its own"},
        // The build writes it later: the trace would be sent as the program.
        {dir.path() + "/later.rom", dir.path() + "/later.rom",
         "--trace " + dir.path() + "/later.rom names the file to send; give the trace a name of its own"},
        {dir.path() + "/./x/../later.rom", dir.path() + "/later.rom",
         "--trace " + dir.path() + "/./x/../later.rom names the file to send; give the trace a name of its own"},
        {port, std::nullopt,
         "--trace " + port + " names the serial port the transfer goes over; give the trace a file of its own"},
        {dir.path(), input, "cannot write the trace to " + dir.path() + ": "},
        {dir.path() + "/no/such/folder/t.txt", input, "cannot write the trace to " + dir.path() + "/no/such/folder/t.txt: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto before = std::filesystem::is_regular_file(c.path) ? readFile(c.path) : Bytes{};
        const bool existed = std::filesystem::exists(c.path);
        OpenTrace t = openTrace(c.path, TraceGuard{c.input, {port}}, "tirn 1.0", english, say);
        if (c.refusal.empty()) {
            ASSERT_TRUE(t.file && t.writer) << t.refusal;
            EXPECT_EQ(readFile(c.path), before) << "as it was until the first line";
            t.writer->started(TraceWriter::TimePoint{}, "GAME.ROM", 256, 1, 115200);
            const std::string header = "== tirn 1.0, transfer 1: GAME.ROM, 256 bytes to page 0x01 at 115200 baud\n";
            EXPECT_EQ(readFile(c.path), Bytes(header.begin(), header.end())) << "on disk before the file is closed";
            continue;
        }
        EXPECT_FALSE(t.file);
        EXPECT_FALSE(t.writer);
        EXPECT_EQ(t.refusal.substr(0, c.refusal.size()), c.refusal);
        if (c.refusal.back() == ' ') {
            EXPECT_GT(t.refusal.size(), c.refusal.size()) << "and the system's reason";
        }
        EXPECT_EQ(std::filesystem::exists(c.path), existed) << "a refused trace creates nothing";
        if (existed && !std::filesystem::is_directory(c.path)) {
            EXPECT_EQ(readFile(c.path), before);
        }
    }
    EXPECT_TRUE(said.empty());
    // What it wrote is a trace, which the next run may replace.
    EXPECT_TRUE(openTrace(dir.path() + "/new.trace", TraceGuard{}, "tirn 1.0", english, say).file);
}

// A run that ends before its first transfer (a file that cannot be loaded,
// a port that does not open, no display) leaves an old trace as it was and
// no new file behind.
TEST(TraceFile, ARunThatSendsNothingChangesNothing) {
    TempDir dir;
    const std::string header = "== tirn 1.0, transfer 1: 256 bytes to page 0x01 at 115200 baud\n";
    const std::string old = dir.write("old.trace", Bytes(header.begin(), header.end()));
    const std::string fresh = dir.path() + "/new.trace";
    const i18n::Catalogue english(i18n::kOtherLanguage);
    for (const std::string& path : {old, fresh}) {
        OpenTrace t = openTrace(path, TraceGuard{}, "tirn 1.0", english, [](const std::string&) {});
        ASSERT_TRUE(t.writer) << t.refusal;
    }
    EXPECT_EQ(readFile(old), Bytes(header.begin(), header.end()));
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

// Two runs on one trace would interleave their lines: the second is refused
// while the first writes it, and may have it once the first is done.
TEST(TraceFile, OneRunAtATime) {
    TempDir dir;
    const std::string path = dir.path() + "/t.trace";
    const i18n::Catalogue english(i18n::kOtherLanguage);
    const auto quiet = [](const std::string&) {};
    OpenTrace first = openTrace(path, TraceGuard{}, "tirn 1.0", english, quiet);
    ASSERT_TRUE(first.writer) << first.refusal;
    first.writer->started(TraceWriter::TimePoint{}, "", 256, 1, 115200);
    const OpenTrace second = openTrace(path, TraceGuard{}, "tirn-send 1.0", english, quiet);
    EXPECT_FALSE(second.writer);
    EXPECT_EQ(second.refusal.rfind("--trace " + path + " is being written by another run", 0), 0u) << second.refusal;
    first = {};
    EXPECT_TRUE(openTrace(path, TraceGuard{}, "tirn-send 1.0", english, quiet).writer);
}

// The first line of a trace says whose it is; anything else is the user's.
TEST(TraceFile, WhatStartsATrace) {
    const struct {
        std::string_view text;
        bool trace;
    } cases[] = {
        {"== tirn-send 1.0, transfer 1: GAME.ROM, 262144 bytes to page 0x00 at 115200 baud\n", true},
        {"== tirn 1.0, transfer 12: 256 bytes", true},
        {"== a heading of someone's notes\nsee, transfer 1 later\n", false},
        {"== evil, transfer 1: 256 bytes", false},
        {"== tirn-send 1.0, transfer abc: 256 bytes", false},
        {"== tirn-send 1.0, transfer ", false},
        {"#!/bin/sh\n", false},
        {"\xEF\xBB\xBF== tirn 1.0, transfer 1", false},
        {" == tirn 1.0, transfer 1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isTraceStart(c.text), c.trace) << c.text;
}

}  // namespace
}  // namespace tirn::test
