#pragma once
#include <array>

namespace tirn {

// The speed list's items, in baud.
inline constexpr std::array<int, 10> kSpeeds = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200};
inline constexpr int kDefaultSpeedItem = 9;

}  // namespace tirn
