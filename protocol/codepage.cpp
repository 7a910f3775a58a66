/*
 * Converts text between UTF-8 and single-byte Windows-1251. Both directions share one table for
 * the bytes 0x80 to 0xBF and plain arithmetic for those from 0xC0 up, while ASCII passes
 * unchanged. What cannot be converted becomes '?' and the conversion goes on with the rest.
 */
#include "protocol/codepage.h"

#include <array>
#include <cstdint>

namespace tirn::protocol {

namespace {

// Unicode code points of bytes 0x80..0xFF; 0 where the code page has no character.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// b must be 0x80 or more, or the table index would fall below 0. For example, 0xE0 gives 0x0410 +
// 0x20 = 0x0430.
char16_t highCodePoint(std::uint8_t b) {
    if (b >= 0xC0) return char16_t(0x0410 + (b - 0xC0));  // А..я run in order
    return kHigh[b - 0x80];
}

// Three bytes are enough, as the code points passed in come from a char16_t: 0x0410 goes out as
// 0xD0 0x90.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

char toCp1251(char32_t cp) {
    if (cp < 0x80) return char(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return char(0xC0 + (cp - 0x0410));
    for (int i = 0; i < 64; ++i)
        if (kHigh[i] != 0 && kHigh[i] == cp) return char(0x80 + i);
    return '?';
}

}  // namespace

std::string utf8ToCp1251(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const auto b = std::uint8_t(in[i]);
        // The lead byte tells how many continuation bytes follow; -1 stands for a byte that cannot
        // start a character.
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        // A sequence cut off by the end of the text is refused here, which keeps in[i + k] below
        // within range.
        if (extra < 0 || i + extra >= in.size()) {
            out += '?';
            ++i;
            continue;
        }
        // The mask keeps the lead byte's own value bits. For 0xE2 0x84 0x96 it is 0x0F, and cp
        // grows from 0x2 to 0x84 to 0x2116.
        char32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto c = std::uint8_t(in[i + k]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out += '?';
            // Only the lead byte is given up: the bytes after it are looked at afresh, so a good
            // character behind a broken one survives.
            ++i;
            continue;
        }
        out += toCp1251(cp);
        i += extra + 1;
    }
    return out;
}

std::string cp1251ToUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size() * 2);
    for (char ch : in) {
        const auto b = std::uint8_t(ch);
        if (b < 0x80)
            out += ch;
        else if (const char16_t cp = highCodePoint(b); cp != 0)
            appendUtf8(out, cp);
        else
            out += '?';
    }
    return out;
}

}  // namespace tirn::protocol
