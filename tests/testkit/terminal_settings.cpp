/*
 * Flattens a terminal's settings into one vector, so that two snapshots compare with ==; if they
 * cannot be read, the test is marked failed and zeros take their place.
 */
#include "testkit/terminal_settings.h"

#include <termios.h>

#include <gtest/gtest.h>

#include <iterator>

namespace tirn::test {

std::vector<unsigned> settingsOf(int fd) {
    termios t{};
    EXPECT_EQ(::tcgetattr(fd, &t), 0);
    std::vector<unsigned> v = {t.c_iflag, t.c_oflag, t.c_cflag, t.c_lflag, t.c_line, t.c_ispeed, t.c_ospeed};
    v.insert(v.end(), std::begin(t.c_cc), std::end(t.c_cc));
    return v;
}

}  // namespace tirn::test
