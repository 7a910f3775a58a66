#pragma once
// The controller takes names as single bytes of the Windows-1251 code page; the
// faces speak UTF-8.
#include <string>
#include <string_view>

namespace tirn::protocol {

// Characters outside the code page, and bytes that are not UTF-8, become '?'.
std::string utf8ToCp1251(std::string_view utf8);
std::string cp1251ToUtf8(std::string_view cp1251);

}  // namespace tirn::protocol
