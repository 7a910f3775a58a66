#pragma once
#include <string>
#include <string_view>

namespace tirn::protocol {

// The 8.3-style name shown beside the file and sent for a 256 KB image, from
// the chosen path, its folders ended by "/" or "\\", as single bytes: at most
// 8 characters before the first dot, at most 12 in all. Letters keep their case.
std::string shortName(std::string_view path);

}  // namespace tirn::protocol
