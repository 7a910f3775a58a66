/*
 * Fills {name} placeholders from a list of pairs in one pass from left to right; inserted values
 * are not scanned again, so braces in them stay.
 */
#include "app/notice_texts.h"

namespace tirn::texts {

std::string fillIn(std::string_view pattern, const std::vector<std::pair<std::string_view, std::string>>& values) {
    std::string out;
    out.reserve(pattern.size());
    std::size_t i = 0;
    while (i < pattern.size()) {
        const std::size_t open = pattern.find('{', i);
        if (open == std::string_view::npos) break;
        const std::size_t close = pattern.find('}', open);
        // An unclosed brace ends the scan; the append after the loop copies it with the tail.
        if (close == std::string_view::npos) break;
        out.append(pattern, i, open - i);
        const std::string_view name = pattern.substr(open + 1, close - open - 1);
        bool filled = false;
        for (const auto& [key, value] : values) {
            if (key != name) continue;
            out += value;
            filled = true;
            // With duplicate keys, the first one wins.
            break;
        }
        if (!filled) out.append(pattern, open, close - open + 1);
        i = close + 1;
    }
    out.append(pattern, i);
    return out;
}

}  // namespace tirn::texts
