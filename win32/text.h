#pragma once
// The program's strings are UTF-8; Win32's wide calls take UTF-16.
#include <string>
#include <string_view>

namespace tirn::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's text for an error code, in UTF-8 on one line, without the
// closing full stop, so that a fix can follow it; "error N" when it has none.
std::string systemMessage(unsigned long code);

}  // namespace tirn::win32
