/*
 * Converts text between UTF-8 and UTF-16 and turns system error codes into one-line UTF-8
 * messages, which are tidied as UTF-16 before narrow converts them.
 */
#include "win32/text.h"

#include <windows.h>

namespace tirn::win32 {

std::wstring widen(std::string_view utf8) {
    // The API treats a zero length as an error, so empty input returns early.
    if (utf8.empty()) return {};
    // The first call only measures; with an explicit length, n counts no terminator.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string systemMessage(unsigned long code) {
    wchar_t* buffer = nullptr;
    // ALLOCATE_BUFFER makes the call store its own allocation's address in buffer, hence the cast
    // and LocalFree.
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", n);
    if (buffer) ::LocalFree(buffer);

    // Some texts run over several lines; a report gives each reason one line.
    for (auto& c : text)
        if (c == L'\r' || c == L'\n' || c == L'\t') c = L' ';
    while (!text.empty() && (text.back() == L' ' || text.back() == L'.')) text.pop_back();
    std::wstring joined;
    // Runs of spaces shrink to one: "a\r\nb" became "a", two spaces, "b", and ends as "a b".
    for (const wchar_t c : text)
        if (c != L' ' || joined.empty() || joined.back() != L' ') joined += c;
    if (joined.empty()) return "error " + std::to_string(code);
    return narrow(joined);
}

}  // namespace tirn::win32
