// The plan a transfer is given: what the window and tirn-send both send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/start_address.h"
#include "app/transfer_plan.h"

namespace tirn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

LoadedImage imageOf(int size) { return LoadedImage{Bytes(std::size_t(size), 0x5A)}; }

TEST(TransferPlan, PageBlockCountAndName) {
    struct Case {
        const char* start;
        int dataSize;
        std::uint8_t page, blocks;
        const char* name;  // the name fields, or empty for zeros
    };
    const Case cases[] = {
        {"3F00h", 512, 0x3F, 2, ""},
        {"0100h", 256, 0x01, 1, ""},
        {"FF00h", 65536, 0xFF, 0, ""},  // 256 blocks go as 0
        {"0000h", 261888, 0, 0xFF, ""},
        // 256 KB go with the name, to the page given.
        {"0000h", 262144, 0, 0x80, "GAME    EDD"},
        {"0100h", 262144, 0x01, 0x80, "GAME    EDD"},
    };
    for (const auto& c : cases) {
        const auto plan = planTransfer(imageOf(c.dataSize), "GAME.EDD", c.start);
        ASSERT_TRUE(plan) << c.start;
        EXPECT_EQ(plan->startPage, c.page) << c.start;
        EXPECT_EQ(plan->blockCount, c.blocks) << c.dataSize;
        EXPECT_EQ(plan->bytes, imageOf(c.dataSize).bytes);
        const std::string name = c.name;
        EXPECT_EQ(Bytes(plan->name.begin(), plan->name.end()),
                  name.empty() ? Bytes(11, 0) : Bytes(name.begin(), name.end()))
            << c.dataSize;
    }
}

TEST(TransferPlan, OnlyAFileOfExactly256KGoesAsTheStartOfTheStore) {
    EXPECT_EQ(startAddressFor(262144, "3F00h"), "0000h");
    EXPECT_EQ(startAddressFor(262143, "3F00h"), "3F00h");  // padded to 256 KB, yet the page typed stays
    EXPECT_EQ(startAddressFor(1000, "3F00h"), "3F00h");
}

TEST(TransferPlan, AnAddressThatIsNoPageRefusesIt) {
    for (const char* start : {"", "1", "zz00h", "a000h", "0100H", "0110h"})
        EXPECT_FALSE(planTransfer(imageOf(256), "F.ROM", start)) << start;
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
