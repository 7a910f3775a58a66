/*
 * Checks byte by byte the 36-byte frames that the form writes, and beside them the hex digit
 * reader and a write with no port. The fixture opens a port that records its writes; a test fills
 * in DataSize, the edit texts, SeqByte or FileBuf, calls SPtoBuf or DPtoBuf, and reads back the
 * last write. The input must be set before the call, as the frame goes out during it. The first
 * service frame leaves its checksum in SeqByte; a later one does not touch it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/texts.h"
#include "testkit/fakes.h"

namespace tirn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Frames : ::testing::Test {
    Rig rig;
    TForm1& f = *rig.form;
    void SetUp() override { rig.openPort(); }
    Bytes lastFrame() { return rig.port->writes.back(); }
};

TEST_F(Frames, FirstServiceFrameForRamFile) {
    f.DataSize = 1024;
    rig.view.texts[Edit::StartBox] = "0100h";
    f.SPtoBuf(0, 0);
    Bytes want(36, 0);
    want[0] = 0xE6;
    want[32] = 0x01;
    // 1024 bytes are 4 blocks of 256, and the count is sent twice. The checksum is then 0x01 +
    // 0x04 + 0x04 = 0x09.
    want[33] = want[34] = 0x04;
    want[35] = 0x09;
    EXPECT_EQ(lastFrame(), want);
    EXPECT_EQ(f.SeqByte, 0x09);
}

TEST_F(Frames, FirstServiceFrameFor256KImage) {
    f.DataSize = kImageMax;
    rig.view.texts[Edit::StartBox] = "0000h";
    rig.view.texts[Edit::Edt_z_name] = "GAME.EDD";
    f.SPtoBuf(0, 0);
    const Bytes frame = lastFrame();
    EXPECT_EQ(Bytes(frame.begin() + 3, frame.begin() + 14), bytesOf("GAME    EDD"));
    EXPECT_EQ(frame[2], 0);
    EXPECT_EQ(frame[32], 0);
    EXPECT_EQ(frame[33], 0x80);
    EXPECT_EQ(frame[34], 0x80);
    // The name's eleven bytes add up to 0x267 and the two 0x80 bytes bring that to 0x367, of which
    // the checksum keeps the low byte.
    EXPECT_EQ(frame[35], 0x67);
    EXPECT_EQ(f.SeqByte, 0x67);
}

TEST_F(Frames, LaterServiceFrameCarriesOnlyTheSequenceByte) {
    f.DataSize = 1024;
    f.SeqByte = 0x42;
    f.SPtoBuf(256, 0x08);
    Bytes want(36, 0);
    want[0] = 0xE6;
    // The second argument goes into byte 2; with zeros in the bytes after it, the checksum is the
    // same value.
    want[2] = want[35] = 0x08;
    EXPECT_EQ(lastFrame(), want);
    EXPECT_EQ(f.SeqByte, 0x42);
}

struct NameCase {
    const char* name;  // as shown in Edt_z_name (UTF-8)
    Bytes fields;      // frame bytes 3..13
};

TEST_F(Frames, NameFieldsOf256KImage) {
    const std::vector<NameCase> cases = {
        {"game.edd", bytesOf("GAME    EDD")},
        {"ab.c", bytesOf("AB      C  ")},
        {"abc.defg", bytesOf("ABC     DEF")},
        {"name.", bytesOf("NAME       ")},
        {".rom", bytesOf("        ROM")},
        {"Zz_9.a1", bytesOf("ZZ_9    A1 ")},
        {"gamefile", bytesOf("        GAM")},  // no dot: the name's start lands in the extension
        // Cyrillic goes out as single Windows-1251 bytes, never upper-cased.
        {"игра.ром", {0xE8, 0xE3, 0xF0, 0xE0, ' ', ' ', ' ', ' ', 0xF0, 0xEE, 0xEC}},
        {"ÿ.é", {'?', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '?', ' ', ' '}},
    };
    f.DataSize = kImageMax;
    for (const auto& c : cases) {
        rig.view.texts[Edit::Edt_z_name] = c.name;
        f.SPtoBuf(0, 0);
        const Bytes frame = lastFrame();
        EXPECT_EQ(Bytes(frame.begin() + 3, frame.begin() + 14), c.fields) << c.name;
        EXPECT_EQ(frame[2], 0) << c.name;
    }
}

TEST_F(Frames, StartPageAndBlockCount) {
    struct Case {
        const char* start;
        int dataSize;
        std::uint8_t page, blocks;
    };
    // The page is read from the first two characters: "1" gives 0x10, and a character that is no
    // hex digit counts as 0. The count is the low byte of size / 256, so 65536 gives 256 and is
    // sent as 0, and 261888 gives 1023 and is sent as 0xFF.
    const Case cases[] = {
        {"3F00h", 512, 0x3F, 2}, {"0100h", 256, 0x01, 1}, {"", 256, 0x00, 1},     {"1", 256, 0x10, 1},
        {"zz00h", 256, 0x00, 1}, {"a000h", 256, 0xA0, 1}, {"0000h", 65536, 0, 0}, {"0000h", 261888, 0, 0xFF},
    };
    for (const auto& c : cases) {
        rig.view.texts[Edit::StartBox] = c.start;
        f.DataSize = c.dataSize;
        f.SPtoBuf(0, 0);
        const Bytes frame = lastFrame();
        EXPECT_EQ(frame[32], c.page) << c.start;
        EXPECT_EQ(frame[33], c.blocks) << c.dataSize;
        EXPECT_EQ(frame[34], c.blocks) << c.dataSize;
        EXPECT_EQ(frame[35], std::uint8_t(c.page + 2 * c.blocks));
    }
}

TEST_F(Frames, DataFrameCarriesImageBytesAndChecksum) {
    // The values wrap to 0 at i = 16, so the 32 bytes from offset 32 are 0x10 to 0x2F. With 3 and
    // 0x33 they add up to 0x426, and byte 35 holds 0x26.
    for (int i = 0; i < 64; ++i) f.FileBuf[i] = std::uint8_t(0xF0 + i);
    f.DPtoBuf(0x33, 32, 3);
    const Bytes frame = lastFrame();
    ASSERT_EQ(frame.size(), 36u);
    EXPECT_EQ(frame[0], 0xE6);
    EXPECT_EQ(frame[1], 3);
    EXPECT_EQ(frame[2], 0x33);
    unsigned sum = frame[1] + frame[2];
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(frame[3 + i], std::uint8_t(0xF0 + 32 + i));
        sum += frame[3 + i];
    }
    EXPECT_EQ(frame[35], std::uint8_t(sum));

    f.DPtoBuf(0x33, 0, 0);
    EXPECT_EQ(lastFrame()[1], 8);  // never 0 on the wire
}

TEST(ChToInt, HexDigitsAndEverythingElse) {
    // The characters next to the digit and letter ranges give 0, the same as '0' itself.
    const std::pair<char, int> cases[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},
                                          {'G', 0}, {'g', 0}, {'/', 0}, {':', 0},   {'@', 0},  {' ', 0}};
    for (auto [c, v] : cases) EXPECT_EQ(TForm1::ChToInt(std::uint8_t(c)), v) << c;
    EXPECT_EQ(TForm1::ChToInt(0xC0), 0);
}

TEST(WrBuf, WithoutPortReportsAndGoesOn) {
    // Made without the fixture, which would open a port.
    Rig rig;
    rig.form->Buf[0] = 0x55;
    EXPECT_NO_THROW(rig.form->WrBuf(3));
    EXPECT_EQ(rig.view.panels[0], texts::kWriteNoPort);
}

}  // namespace
}  // namespace tirn::test
