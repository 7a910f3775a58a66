#include <gtest/gtest.h>

#include "app/texts/error_text.h"

namespace tirn {
namespace {

TEST(ErrorBoxText, PeriodOnlyAfterACharacterSortingAfterIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"Error opening port COM3", "Error opening port COM3."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"a,", "a,"},
        {"a-", "a-"},
        {"(a)", "(a)"},
        {"trailing ", "trailing "},
        {"a/", "a/."},  // '/' is the first byte after '.'
        {"a+", "a+"},   // and '+' sorts before it
        {"line\n", "line\n"},
        {"Ошибка", "Ошибка."},  // UTF-8 bytes all sort after '.'
        {"", ""},
    };
    for (const auto& [message, shown] : cases) EXPECT_EQ(errorBoxText(message), shown) << message;
}

}  // namespace
}  // namespace tirn
