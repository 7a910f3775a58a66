#pragma once
// The start address in the target's RAM, as typed: a page written as two
// hexadecimal digits followed by "00h".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tirn {

// Whether text is exactly two digits or capitals A-F, then "00h".
bool isValidStartAddress(std::string_view text);

// The page a frame carries: the first two characters as hexadecimal digits,
// whatever the rest; a character that is no digit, or is missing, counts 0.
std::uint8_t startPage(std::string_view text);

// The page a valid start address names; nothing for any other text.
std::optional<std::uint8_t> pageOf(std::string_view text);

// The start address that names page, as the box shows it: "XX00h".
std::string startAddressOf(std::uint8_t page);

// 0..15 for "0".."9", "A".."F" and "a".."f"; 0 for anything else.
int hexDigitValue(std::uint8_t c);

}  // namespace tirn
