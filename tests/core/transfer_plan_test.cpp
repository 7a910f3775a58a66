// The plan a transfer is given: what the window and tirn-send both send.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/session/start_address.h"
#include "app/session/transfer_plan.h"

namespace tirn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

LoadedImage imageOf(int size, int fileSize = -1) {
    return LoadedImage{Bytes(std::size_t(size), 0x5A), fileSize < 0 ? size : fileSize};
}

TEST(TransferPlan, PageBlockCountAndName) {
    struct Case {
        std::uint8_t page;
        int dataSize;
        std::uint8_t blocks;
        const char* name;  // the name fields, or empty for zeros
    };
    const Case cases[] = {
        {0x3F, 512, 2, ""},
        {0x01, 256, 1, ""},
        {0xFF, 65536, 0, ""},  // 256 blocks go as 0
        {0x00, 261888, 0xFF, ""},
        // 256 KB go with the name, to the page given.
        {0x00, 262144, 0x80, "GAME    EDD"},
        {0x01, 262144, 0x80, "GAME    EDD"},
    };
    for (const auto& c : cases) {
        const TransferPlan plan = planTransfer(imageOf(c.dataSize), "GAME.EDD", c.page);
        EXPECT_EQ(plan.startPage, c.page);
        EXPECT_EQ(plan.blockCount, c.blocks) << c.dataSize;
        EXPECT_EQ(plan.bytes, imageOf(c.dataSize).bytes);
        const std::string name = c.name;
        EXPECT_EQ(Bytes(plan.name.begin(), plan.name.end()),
                  name.empty() ? Bytes(11, 0) : Bytes(name.begin(), name.end()))
            << c.dataSize;
    }
}

// Where a file goes: a file of exactly 256 KB is the whole store, and a .r0m
// program runs from 0000h; the window puts their page in its box, tirn-send
// takes it when -a asks for none.
TEST(TransferPlan, TheWholeStoreAndR0mProgramsGoToPage00) {
    struct Case {
        int fileSize;
        const char* path;
        std::optional<std::uint8_t> own;  // the window's box shows it once loaded
        std::uint8_t sent, sentAsked3F;   // tirn-send without -a, and with -a 3F00h
    };
    const Case cases[] = {
        {262144, "game.edd", 0x00, 0x00, 0x00},
        {262143, "almost.edd", std::nullopt, 0x01, 0x3F},  // padded to 256 KB, yet no store
        {1000, "a.rom", std::nullopt, 0x01, 0x3F},
        {1000, "dir/prog.r0m", 0x00, 0x00, 0x3F},
        {1000, "PROG.R0M", 0x00, 0x00, 0x3F},
        {1000, "prog.r0m.bak", std::nullopt, 0x01, 0x3F},
        {1000, "r0m", std::nullopt, 0x01, 0x3F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const LoadedImage image = imageOf((c.fileSize + 255) / 256 * 256, c.fileSize);
        EXPECT_EQ(ownStartPage(image, c.path), c.own);
        EXPECT_EQ(startPageFor(image, c.path, std::nullopt), c.sent);
        EXPECT_EQ(startPageFor(image, c.path, 0x3F), c.sentAsked3F);
    }
}

TEST(StartAddress, APageIsReadOnlyFromAnAddressWrittenXX00h) {
    const std::pair<const char*, std::optional<std::uint8_t>> cases[] = {
        {"3F00h", 0x3F}, {"0000h", 0x00}, {"FF00h", 0xFF}, {"", std::nullopt},      {"1", std::nullopt},
        {"zz00h", std::nullopt}, {"a000h", std::nullopt}, {"0100H", std::nullopt}, {"0110h", std::nullopt},
    };
    for (auto [text, page] : cases) EXPECT_EQ(pageOf(text), page) << text;
    EXPECT_EQ(startAddressOf(0x00), "0000h");
    EXPECT_EQ(startAddressOf(0xA5), "A500h");
}

TEST(StartAddress, ThePageIsTheFirstTwoCharactersWhateverTheRest) {
    const std::pair<const char*, std::uint8_t> cases[] = {
        {"3F00h", 0x3F}, {"0100h", 0x01}, {"", 0x00}, {"1", 0x10}, {"3F", 0x3F}, {"zz00h", 0x00}, {"a000h", 0xA0},
    };
    for (auto [text, page] : cases) EXPECT_EQ(startPage(text), page) << text;
}

TEST(StartAddress, HexDigitsAndEverythingElse) {
    const std::pair<char, int> cases[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},
                                          {'G', 0}, {'g', 0}, {'/', 0}, {':', 0},   {'@', 0},  {' ', 0}};
    for (auto [c, v] : cases) EXPECT_EQ(hexDigitValue(std::uint8_t(c)), v) << c;
    EXPECT_EQ(hexDigitValue(0xC0), 0);
}

}  // namespace
}  // namespace tirn::test
