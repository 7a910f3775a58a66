/*
 * Peels a device name from the back: the closing parenthesis, then the text after the last opening
 * one, then COM in either case. The first mismatch gives nothing.
 */
#include "serial/friendly_name.h"

#include <cctype>

namespace tirn {

std::optional<int> comNumberInFriendlyName(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (!name.ends_with(')')) return std::nullopt;
    name.remove_suffix(1);
    const auto open = name.rfind('(');
    if (open == std::string_view::npos) return std::nullopt;
    std::string_view port = name.substr(open + 1);
    constexpr std::string_view kCom = "COM";
    if (port.size() <= kCom.size()) return std::nullopt;
    for (std::size_t i = 0; i < kCom.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(port[i])) != kCom[i]) return std::nullopt;
    port.remove_prefix(kCom.size());
    // Windows numbers its ports up to 256.
    if (port.size() > 3) return std::nullopt;
    // At most three digits remain, so the sum cannot overflow: "012" gives 12, while "300" passes
    // the loop and fails the range check.
    int number = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 256) return std::nullopt;
    return number;
}

}  // namespace tirn
