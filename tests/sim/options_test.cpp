/*
 * Checks how command-line words become Options, which words are refused with UsageError, and how a
 * finished Upload is printed as one summary line. The option tests all go through parse(), which
 * adds a catalogue to the words, and the parameterized suites feed it tables of reply gaps,
 * refusals and byte spellings. The summary test fills in Upload by hand and needs no transfer.
 */
#include "tools/sim/options.h"

#include <gtest/gtest.h>

namespace tirn::sim {
namespace {

using Args = std::vector<std::string>;

// What the command line decides; its words are the program's tests' to check.
Options parse(const Args& args) {
    // Built on the first call and shared by the later ones. The refusal tests look only at the
    // exception's type, so the language does not affect them.
    static const i18n::Catalogue catalogue(i18n::kOriginalLanguage);
    return parseOptions(args, catalogue);
}

TEST(SimOptions, EveryOptionInEitherSpelling) {
    const Options o = parse({"-d", "/dev/ttyUSB0", "--output=img.bin", "-s", "9600", "--line-rate", "--once",
                                    "--checksum-errors", "0.25", "--seed=42", "--fail-first", "3", "--bad-reply",
                                    "0xF4", "--bad-reply-at=ack-data", "--vanish-after-bytes", "100",
                                    "--silent-after-frames=0", "--reply-gap-us", "500", "--adapter-latency=16",
                                    "--version"});
    EXPECT_EQ(o.device, "/dev/ttyUSB0");
    EXPECT_EQ(o.output, "img.bin");
    EXPECT_EQ(o.speed, 9600u);
    EXPECT_TRUE(o.lineRate);
    EXPECT_TRUE(o.once);
    // A device without a given gap gets 2000, so 500 also shows that the given value wins.
    EXPECT_EQ(o.replyGapUs, 500u);
    EXPECT_EQ(o.adapterLatencyMs, 16u);
    EXPECT_DOUBLE_EQ(o.faults.checksumErrors, 0.25);
    EXPECT_EQ(o.faults.seed, 42u);
    EXPECT_EQ(o.faults.failFirst, 3u);
    EXPECT_EQ(o.faults.badReply, 0xF4);
    EXPECT_EQ(o.faults.badReplyAt, FaultPoint::AckData);
    EXPECT_EQ(o.faults.vanishAfterBytes, 100u);
    // Zero is a valid count here, while --vanish-after-bytes refuses it.
    EXPECT_EQ(o.faults.silentAfterFrames, 0u);
    EXPECT_TRUE(o.version);
}

TEST(SimOptions, DefaultsServeAPseudoTerminalWithoutFaults) {
    const Options o = parse({});
    EXPECT_TRUE(o.device.empty());
    EXPECT_EQ(o.speed, 115200u);
    EXPECT_FALSE(o.once || o.lineRate || o.help);
    EXPECT_EQ(o.adapterLatencyMs, 0u) << "no adapter";
    // The point is what tells that no bad reply is wanted: the byte could not, as 0 is itself an
    // accepted reply.
    EXPECT_EQ(o.faults.badReplyAt, FaultPoint::None);
    EXPECT_FALSE(o.faults.vanishAfterBytes || o.faults.silentAfterFrames);
}

struct GapCase {
    Args args;
    unsigned gapUs;
    bool merge;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its words; the
// case without arguments prints nothing.
void PrintTo(const GapCase& c, std::ostream* os) {
    for (const auto& a : c.args) *os << a << ' ';
}

class ReplyGap : public ::testing::TestWithParam<GapCase> {};

TEST_P(ReplyGap, DependsOnTheLineUnlessGiven) {
    const Options o = parse(GetParam().args);
    EXPECT_EQ(o.replyGapUs, GetParam().gapUs);
    EXPECT_EQ(o.mergeReplies, GetParam().merge);
}

// The gap is 0 without a device and 2000 with one. An explicit 0 counts as given, so it replaces
// the 2000 instead of falling back to it.
INSTANTIATE_TEST_SUITE_P(Args, ReplyGap,
                         ::testing::Values(GapCase{{}, 0, false}, GapCase{{"-d", "/dev/ttyUSB0"}, 2000, false},
                                           GapCase{{"-d", "/dev/ttyUSB0", "--reply-gap-us=0"}, 0, false},
                                           GapCase{{"--reply-gap-us", "300"}, 300, false},
                                           GapCase{{"--merge-replies"}, 0, true},
                                           // Merged replies have no gap between them, even on a device.
                                           GapCase{{"-d", "/dev/ttyUSB0", "--merge-replies"}, 0, true}));

class BadCommandLine : public ::testing::TestWithParam<Args> {};

TEST_P(BadCommandLine, IsRefused) { EXPECT_THROW(parse(GetParam()), UsageError); }

// Rows that test the byte also give a valid --bad-reply-at, so only the byte can be the reason for
// refusal: 256 and 0x100 are both one past the largest. NaN needs its own row because it compares
// false with both ends of a range. 0x2580 is 9600, yet a speed is taken in plain decimal only. A
// gap of 0 beside --merge-replies is refused even though merging gives 0 anyway.
INSTANTIATE_TEST_SUITE_P(
    Args, BadCommandLine,
    ::testing::Values(Args{"--speed", "0"}, Args{"--speed", "fast"}, Args{"-s"}, Args{"--checksum-errors", "1.5"},
                      Args{"--checksum-errors", "nan"}, Args{"--fail-first", "-1"}, Args{"--vanish-after-bytes", "0"},
                      Args{"--bad-reply", "256", "--bad-reply-at", "sync"}, Args{"--bad-reply", "1"},
                      Args{"--bad-reply-at", "data"}, Args{"--bad-reply", "1", "--bad-reply-at", "anywhere"},
                      Args{"--once=yes"}, Args{"--device", ""}, Args{"--colour"}, Args{"file.bin"},
                      Args{"--merge-replies=yes"}, Args{"--merge-replies", "--reply-gap-us", "0"},
                      Args{"--bad-reply", "0x", "--bad-reply-at", "sync"},
                      Args{"--bad-reply", "0x100", "--bad-reply-at", "sync"},
                      Args{"--bad-reply", "0x-1", "--bad-reply-at", "sync"}, Args{"--speed", "0x2580"},
                      Args{"--speed", "+9600"}, Args{"--pause-ms", "5"},
                      Args{"--adapter-latency", "256"}, Args{"--adapter-latency", "-1"}));

// Decimal, or hexadecimal after 0x; a leading zero makes no octal.
struct ByteText {
    const char* text;
    int value;
};

void PrintTo(const ByteText& b, std::ostream* os) { *os << b.text; }

class BadReplyByte : public ::testing::TestWithParam<ByteText> {};

TEST_P(BadReplyByte, IsReadAsTheHelpSays) {
    EXPECT_EQ(parse({"--bad-reply", GetParam().text, "--bad-reply-at", "sync"}).faults.badReply,
              GetParam().value);
}

// Read as octal, "010" would be 8 and "08" would not be a number at all.
INSTANTIATE_TEST_SUITE_P(Texts, BadReplyByte,
                         ::testing::Values(ByteText{"010", 10}, ByteText{"08", 8}, ByteText{"255", 255},
                                           ByteText{"0xF4", 0xF4}, ByteText{"0X0a", 0x0A}, ByteText{"0", 0}));

// --pause-ms alone is refused, yet here it comes first, so its partner can only be looked for once
// all the words are read.
TEST(SimOptions, PauseMsGoesWithPauseAfterFramesInEitherOrder) {
    const Options o = parse({"--pause-ms=5", "--pause-after-frames", "2"});
    EXPECT_EQ(o.faults.pauseAfterFrames, 2u);
    EXPECT_EQ(o.faults.pauseMs, 5u);
}

TEST(SimSummary, OneLineForRamAndForTheImage) {
    Upload ram;
    ram.startPage = 0x01;
    ram.blocks = 4;
    ram.image.resize(1024);
    ram.frames = 38;
    ram.checksumErrors = 2;
    // An empty name prints as "-", the start page as two hex digits, and the time with six
    // decimals: 0.0125 becomes 0.012500.
    EXPECT_EQ(summaryLine(ram, 0.0125),
              "complete name=- start=01 blocks=4 bytes=1024 frames=38 checksum-errors=2 violations=0 "
              "time=0.012500s");

    Upload image;
    image.image256 = true;
    // Eight bytes of name, then three of extension, both padded with spaces. The padding goes and
    // a dot joins the parts; the inner space becomes \x20, so the fields can still be split at
    // spaces, and 0xC8 becomes \xC8.
    image.name = {'M', 'Y', ' ', 'G', 'A', 'M', 'E', ' ', 0xC8, 'G', ' '};
    image.blocks = 1024;
    // 1024 blocks of 256 bytes.
    image.image.resize(262144);
    image.violations = 1;
    EXPECT_EQ(summaryLine(image, 2),
              "complete name=MY\\x20GAME.\\xC8G start=00 blocks=1024 bytes=262144 frames=0 checksum-errors=0 "
              "violations=1 time=2.000000s");
}

}  // namespace
}  // namespace tirn::sim
