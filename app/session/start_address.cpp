/*
 * Converts between a page byte and its typed address. Parsing is lenient in startPage() and strict
 * in pageOf(), which checks the form first.
 */
#include "app/session/start_address.h"

namespace tirn {

int hexDigitValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

bool isValidStartAddress(std::string_view t) {
    auto digitOrCapital = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    // Lower-case digits are refused here, though hexDigitValue() reads them. The size test comes
    // first and guards the indexing.
    return t.size() == 5 && digitOrCapital(t[0]) && digitOrCapital(t[1]) && t[2] == '0' && t[3] == '0' && t[4] == 'h';
}

std::uint8_t startPage(std::string_view text) {
    // A missing second digit counts as 0, so "8" gives page 0x80.
    const int hi = text.size() > 0 ? hexDigitValue(std::uint8_t(text[0])) : 0;
    const int lo = text.size() > 1 ? hexDigitValue(std::uint8_t(text[1])) : 0;
    return std::uint8_t(16 * hi + lo);
}

std::optional<std::uint8_t> pageOf(std::string_view text) {
    if (!isValidStartAddress(text)) return std::nullopt;
    return startPage(text);
}

std::string startAddressOf(std::uint8_t page) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    // The high half picks the first digit: page 0x2A becomes "2A00h".
    return {kDigits[page >> 4], kDigits[page & 0xF], '0', '0', 'h'};
}

}  // namespace tirn
