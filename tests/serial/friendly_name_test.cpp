// The COM number at the end of a Windows adapter's friendly name.
#include <gtest/gtest.h>

#include "serial/friendly_name.h"

namespace tirn::test {
namespace {

TEST(FriendlyName, TheComNumberAtItsEnd) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"USB Serial Port (COM3)", 3},
        {"Communications Port (COM1)", 1},
        {"Prolific USB-to-Serial Comm Port (COM12)", 12},
        {"Последовательный порт USB (COM7) ", 7},
        {"com0com - serial port emulator (com5)", 5},
        {"Port (COM3) (COM256)", 256},
        // No number, or not one Windows gives a port.
        {"USB Serial Port", std::nullopt},
        {"", std::nullopt},
        {"USB Serial Port (COM)", std::nullopt},
        {"USB Serial Port (COM0)", std::nullopt},
        {"USB Serial Port (COM257)", std::nullopt},
        {"USB Serial Port (COM99999999999)", std::nullopt},
        {"USB Serial Port (COM3", std::nullopt},
        {"USB Serial Port (COM3x)", std::nullopt},
        {"USB Serial Port (LPT1)", std::nullopt},
        {"Virtual pair (COM5->COM6)", std::nullopt},
        {"USB Serial Port COM3)", std::nullopt},
    };
    for (const auto& [name, number] : cases) EXPECT_EQ(comNumberInFriendlyName(name), number) << name;
}

}  // namespace
}  // namespace tirn::test
