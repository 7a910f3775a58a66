#pragma once
// A terminal's settings as a value, to compare before and after.
#include <vector>

namespace tirn::test {

// Its flags, special characters and speeds.
std::vector<unsigned> settingsOf(int fd);

}  // namespace tirn::test
