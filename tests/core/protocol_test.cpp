/*
 * Checks the exact bytes of the 36-byte frames sent over the line, and the text conversions that
 * feed them. A name shown in UTF-8 is first turned into Windows-1251, then laid out in the first
 * service frame beside the start page and block count. Each frame begins with 0xE6 and ends with a
 * checksum, the low byte of the sum of bytes 1 to 34.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/codepage.h"
#include "protocol/frames.h"
#include "protocol/start_address.h"

namespace tirn::protocol {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes bytesOf(const Frame& f) { return Bytes(f.begin(), f.end()); }

// 1024 bytes are four blocks, the count stands in both byte 33 and byte 34, and the page of 0100h
// is 1, so the checksum is 1 + 4 + 4 = 9. The name bytes stay zero.
TEST(Frames, FirstServiceFrameForRamFile) {
    const Frame frame = encodeFirstServiceFrame(1024, "0100h", "");
    Bytes want(36, 0);
    want[0] = 0xE6;
    want[32] = 0x01;
    want[33] = want[34] = 0x04;
    want[35] = 0x09;
    EXPECT_EQ(bytesOf(frame), want);
}

// An image's 1024 blocks do not fit in one byte, so both count bytes hold 0x80 instead. The
// checksum covers the name too: its eleven characters add up to 615, and 615 + 128 + 128 = 871,
// whose low byte is 0x67.
TEST(Frames, FirstServiceFrameFor256KImage) {
    const Frame frame = encodeFirstServiceFrame(kImageSize, "0000h", "GAME.EDD");
    EXPECT_EQ(Bytes(frame.begin() + 3, frame.begin() + 14), bytesOf("GAME    EDD"));
    EXPECT_EQ(frame[2], 0);
    EXPECT_EQ(frame[32], 0);
    EXPECT_EQ(frame[33], 0x80);
    EXPECT_EQ(frame[34], 0x80);
    EXPECT_EQ(frame[35], 0x67);
}

TEST(Frames, LaterServiceFrameCarriesOnlyTheSequenceByte) {
    Bytes want(36, 0);
    want[0] = 0xE6;
    want[2] = want[35] = 0x08;
    EXPECT_EQ(bytesOf(encodeLaterServiceFrame(0x08)), want);
}

struct NameCase {
    const char* name;  // as shown beside the file (UTF-8)
    Bytes fields;      // frame bytes 3..13
};

// The name fills eight bytes and the extension three, both padded with spaces and cut when too
// long. Conversion to Windows-1251 comes first, so each Cyrillic letter takes one byte of the
// field: the four letters before the dot leave four spaces.
TEST(Frames, NameFieldsOf256KImage) {
    const std::vector<NameCase> cases = {
        {"game.edd", bytesOf("GAME    EDD")},
        {"ab.c", bytesOf("AB      C  ")},
        {"abc.defg", bytesOf("ABC     DEF")},
        {"abcdefgh.rom", bytesOf("ABCDEFGHROM")},
        {"name.", bytesOf("NAME       ")},
        {".rom", bytesOf("        ROM")},
        {"Zz_9.a1", bytesOf("ZZ_9    A1 ")},
        {"gamefile", bytesOf("        GAM")},  // no dot: the name's start lands in the extension
        // Cyrillic goes out as single Windows-1251 bytes, never upper-cased.
        {"игра.ром", {0xE8, 0xE3, 0xF0, 0xE0, ' ', ' ', ' ', ' ', 0xF0, 0xEE, 0xEC}},
        {"ÿ.é", {'?', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '?', ' ', ' '}},
    };
    for (const auto& c : cases) {
        const Frame frame = encodeFirstServiceFrame(kImageSize, "0000h", utf8ToCp1251(c.name));
        EXPECT_EQ(Bytes(frame.begin() + 3, frame.begin() + 14), c.fields) << c.name;
        EXPECT_EQ(frame[2], 0) << c.name;
    }
    // A RAM file carries no name.
    const Frame ram = encodeFirstServiceFrame(1024, "0100h", "GAME.EDD");
    EXPECT_EQ(Bytes(ram.begin() + 3, ram.begin() + 14), Bytes(11, 0));
}

// The page comes from the first two characters of the start text. A missing or non-hex one counts
// as 0, so "1" gives 0x10 and "zz00h" gives 0. The count keeps only its low byte: 65536 bytes are
// 256 blocks and give 0, 261888 are 1023 and give 0xFF.
TEST(Frames, StartPageAndBlockCount) {
    struct Case {
        const char* start;
        int dataSize;
        std::uint8_t page, blocks;
    };
    const Case cases[] = {
        {"3F00h", 512, 0x3F, 2}, {"0100h", 256, 0x01, 1}, {"", 256, 0x00, 1},     {"1", 256, 0x10, 1},
        {"3F", 256, 0x3F, 1},    {"zz00h", 256, 0x00, 1}, {"a000h", 256, 0xA0, 1}, {"0000h", 65536, 0, 0},
        {"0000h", 261888, 0, 0xFF},
    };
    for (const auto& c : cases) {
        const Frame frame = encodeFirstServiceFrame(c.dataSize, c.start, "");
        EXPECT_EQ(frame[32], c.page) << c.start;
        EXPECT_EQ(frame[33], c.blocks) << c.dataSize;
        EXPECT_EQ(frame[34], c.blocks) << c.dataSize;
        // The count is added twice because it is sent twice: 3F00h with 512 bytes gives 0x3F + 2 *
        // 2 = 0x43.
        EXPECT_EQ(frame[35], std::uint8_t(c.page + 2 * c.blocks));
    }
}

TEST(Frames, DataFrameCarriesImageBytesAndChecksum) {
    std::array<std::uint8_t, kDataPerFrame> data{};
    // The sum passes 0xFF from the start and the cast keeps the low byte, so the data runs from
    // 0x10 to 0x2F.
    for (int i = 0; i < kDataPerFrame; ++i) data[std::size_t(i)] = std::uint8_t(0xF0 + 32 + i);
    const Frame frame = encodeDataFrame(0x33, data, 3);
    EXPECT_EQ(frame[0], 0xE6);
    EXPECT_EQ(frame[1], 3);
    EXPECT_EQ(frame[2], 0x33);
    // Byte 0 stays out of the sum. Here 3 + 0x33 + 1008 of data is 1062, so the last byte is 0x26.
    unsigned sum = frame[1] + frame[2];
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(frame[3 + i], std::uint8_t(0xF0 + 32 + i));
        sum += frame[3 + i];
    }
    EXPECT_EQ(frame[35], std::uint8_t(sum));

    EXPECT_EQ(encodeDataFrame(0x33, data, 0)[1], 8);  // never 0 on the wire
}

TEST(Codepage, EveryHighByteComesBackAsItWent) {
    // The counter is an int because a one-byte one would wrap from 0xFF to 0 and the loop would
    // never end.
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string byte(1, char(b));
        const std::string shown = cp1251ToUtf8(byte);
        if (b == 0x98) {  // the one byte with no character
            EXPECT_EQ(shown, "?");
            continue;
        }
        // A character beyond ASCII takes at least two bytes in UTF-8, so this catches a question
        // mark standing in for a character.
        EXPECT_GE(shown.size(), 2u) << std::hex << b;
        EXPECT_EQ(utf8ToCp1251(shown), byte) << std::hex << b;
    }
}

// The round trip above would also pass with two characters swapped in both directions; these fixed
// pairs would not.
TEST(Codepage, KnownCharactersBothWays) {
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0xC0, "А"}, {0xDF, "Я"}, {0xE0, "а"}, {0xFF, "я"}, {0xA8, "Ё"}, {0xB8, "ё"}, {0xB9, "№"}, {0x88, "€"}, {'A', "A"},
    };
    for (auto [byte, text] : cases) {
        EXPECT_EQ(cp1251ToUtf8(std::string(1, char(byte))), text) << text;
        EXPECT_EQ(utf8ToCp1251(text), std::string(1, char(byte))) << text;
    }
}

TEST(Codepage, WhatIsNoCharacterOfItsOwnBecomesAQuestionMark) {
    // The literals are split after the escapes because a hex escape takes in every hex digit that
    // follows, and the letter A is one.
    const std::pair<const char*, const char*> cases[] = {
        {"\xD0" "A", "?A"},              // a lead byte whose continuation is missing takes nothing with it
        {"\xD0", "?"},                   // cut off at the end
        {"\x80" "A", "?A"},              // a continuation byte with no lead
        {"\xFF" "A", "?A"},              // never a UTF-8 byte
        {"ÿ", "?"},                      // a character the code page lacks
        {"\xF0\x9F\x98\x80" "A", "?A"},  // beyond the 16-bit plane: one character, one mark
    };
    for (auto [in, out] : cases) EXPECT_EQ(utf8ToCp1251(in), out) << testing::PrintToString(std::string(in));
}

// The rejected characters include the neighbours of the digit ranges, such as '/' and ':' around 0
// to 9, where a comparison off by one would show.
TEST(StartAddress, HexDigitsAndEverythingElse) {
    const std::pair<char, int> cases[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},
                                          {'G', 0}, {'g', 0}, {'/', 0}, {':', 0},   {'@', 0},  {' ', 0}};
    for (auto [c, v] : cases) EXPECT_EQ(hexDigitValue(std::uint8_t(c)), v) << c;
    EXPECT_EQ(hexDigitValue(0xC0), 0);
}

}  // namespace
}  // namespace tirn::protocol
