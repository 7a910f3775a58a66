#pragma once
#include <string>
#include <string_view>

namespace tirn {

// The 8.3-style name shown in Edt_z_name and sent for a 256 KB image, from the
// chosen path, as single bytes: at most 8 characters before the first dot, at
// most 12 in all. Letters keep their case.
std::string ShortName(std::string_view path);

}  // namespace tirn
