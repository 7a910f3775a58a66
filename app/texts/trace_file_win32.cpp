#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <stdexcept>

#include "app/texts/trace_file.h"
#include "win32/text.h"

namespace tirn {

struct TraceFile::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
};

// Others may read it while it grows; another run may not write it too, or
// the two traces would interleave. Names that open a device are refused
// before this (reservedDevice), so a file is all it opens.
TraceFile::TraceFile(const std::string& path) : path_(path), handle_(std::make_unique<Handle>()) {
    handle_->file = ::CreateFileW(win32::widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = ::GetLastError();
    if (handle_->file == INVALID_HANDLE_VALUE && error == ERROR_SHARING_VIOLATION) throw InUse();
    if (handle_->file == INVALID_HANDLE_VALUE) throw std::runtime_error(win32::systemMessage(error));
    created_ = error != ERROR_ALREADY_EXISTS;
}

TraceFile::~TraceFile() {
    if (handle_->file == INVALID_HANDLE_VALUE) return;
    ::CloseHandle(handle_->file);
    if (created_ && !begun_) ::DeleteFileW(win32::widen(path_).c_str());
}

std::optional<std::string> TraceFile::begin() {
    if (!::SetEndOfFile(handle_->file)) return win32::systemMessage(::GetLastError());
    return std::nullopt;
}

// A file takes what it is given at once: nothing waits.
bool TraceFile::waitForReader(std::chrono::milliseconds) { return false; }

// A file takes what it is given at once.
bool TraceFile::flush() {
    std::string_view text = pending_;
    while (!text.empty()) {
        DWORD written = 0;
        if (!::WriteFile(handle_->file, text.data(), DWORD(text.size()), &written, nullptr) || written == 0) {
            failed_ = win32::systemMessage(::GetLastError());
            pending_.clear();
            return false;
        }
        text.remove_prefix(written);
    }
    pending_.clear();
    return true;
}

TraceFile::Place TraceFile::look(const std::string& path) {
    Place place;
    const std::wstring wide = win32::widen(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return place;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        place.kind = Place::Kind::Folder;
        return place;
    }
    place.kind = Place::Kind::File;
    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        LARGE_INTEGER size{};
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
            size.HighPart = LONG(data.nFileSizeHigh), size.LowPart = data.nFileSizeLow;
        place.start = size.QuadPart > 0 ? "?" : "";  // unreadable, so nothing says it is a trace
        return place;
    }
    char start[256];
    DWORD got = 0;
    if (::ReadFile(file, start, sizeof start, &got, nullptr)) place.start.assign(start, got);
    ::CloseHandle(file);
    return place;
}

namespace {

// The volume and the file's index: what tells one file from another, whatever its names.
std::optional<BY_HANDLE_FILE_INFORMATION> identity(const std::string& path) {
    const HANDLE file = ::CreateFileW(win32::widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(file, &info);
    ::CloseHandle(file);
    return known ? std::optional(info) : std::nullopt;
}

// The full path a name would be created at, in capitals: names differ by case alone on no Windows volume.
std::wstring fullPath(const std::string& path) {
    const std::wstring wide = win32::widen(path);
    std::wstring full(MAX_PATH, L'\0');
    DWORD n = ::GetFullPathNameW(wide.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (n >= full.size()) {
        full.resize(n);
        n = ::GetFullPathNameW(wide.c_str(), DWORD(full.size()), full.data(), nullptr);
    }
    full.resize(n < full.size() ? n : 0);
    std::transform(full.begin(), full.end(), full.begin(), [](wchar_t ch) { return wchar_t(std::towupper(ch)); });
    return full;
}

}  // namespace

bool TraceFile::sameFile(const std::string& a, const std::string& b) {
    const auto ia = identity(a), ib = identity(b);
    if (ia && ib)
        return ia->dwVolumeSerialNumber == ib->dwVolumeSerialNumber && ia->nFileIndexHigh == ib->nFileIndexHigh &&
               ia->nFileIndexLow == ib->nFileIndexLow;
    if (ia || ib) return false;
    const std::wstring fa = fullPath(a);
    return !fa.empty() && fa == fullPath(b);
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 open their device in any folder and
// with any extension ("com2.txt"), and \\.\ names a device outright.
std::string TraceFile::reservedDevice(const std::string& path) {
    if (path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0) return path.substr(4);
    const std::size_t slash = path.find_last_of("\\/:");
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    name = name.substr(0, name.find('.'));
    while (!name.empty() && (name.back() == ' ')) name.pop_back();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
    for (const char* device : {"CON", "PRN", "AUX", "NUL"})
        if (name == device) return name;
    if (name.size() == 4 && (name.rfind("COM", 0) == 0 || name.rfind("LPT", 0) == 0) && name[3] >= '1' && name[3] <= '9')
        return name;
    return {};
}

}  // namespace tirn
