/*
 * Converts strings between UTF-8 and UTF-16 and reads a window's text, in each case asking for the
 * length first and filling a buffer of that size.
 */
#pragma once
// The core speaks UTF-8, the Windows API UTF-16.
#include <windows.h>

#include <string>
#include <string_view>

namespace tirn::win32ui {

// The length is passed explicitly, so the view needs no NUL and none is counted. Empty input
// returns early because the API treats a length of 0 as an error.
inline std::wstring wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

inline std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// A window's text, as GetWindowTextW gives it.
inline std::wstring windowText(HWND hwnd) {
    // The extra character is for the NUL; the resize then cuts it off.
    std::wstring text(std::size_t(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(hwnd, text.data(), int(text.size()))));
    return text;
}

}  // namespace tirn::win32ui
