/*
 * Reads one file through a Win32 handle, with paths widened for the wide-character calls and
 * GetLastError's code turned into text. checkRegular judges a path by its full form and its
 * attributes alone, and returns its finding. The constructor opens the handle that size, read and
 * close then share, and a failure in these throws FileError with the step. INVALID_HANDLE_VALUE
 * marks that there is nothing left to close.
 */
#include "image/input_file.h"

#include <windows.h>

#include <algorithm>

#include "win32/text.h"

namespace tirn {

struct InputFile::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
};

namespace {

[[noreturn]] void fail(FileStep step, DWORD error) { throw FileError(step, win32::systemMessage(error)); }

}  // namespace

// A drive letter ends a name as a folder does ("C:game.edd").
std::string fileNameOf(const std::string& path) { return path.substr(path.find_last_of("\\/:") + 1); }

std::optional<std::string> InputFile::checkRegular(const std::string& path) {
    const std::wstring wide = win32::widen(path);
    // Reserved names (CON, NUL, COM1, also as "dir\com1.txt" on older
    // systems) resolve into the device namespace: refused without being opened.
    const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return win32::systemMessage(::GetLastError());
    std::wstring full(length, L'\0');
    // The first call's length counts the closing null and the second's does not, so resizing to
    // the second result drops the spare character.
    full.resize(::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr));
    if (full.rfind(L"\\\\.\\", 0) == 0) return std::string();

    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
        return win32::systemMessage(::GetLastError());
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return std::string();
    return std::nullopt;
}

// Others may go on reading, writing or renaming the file meanwhile, as on POSIX.
InputFile::InputFile(const std::string& path) : path_(path), handle_(std::make_unique<Handle>()) {
    // OPEN_EXISTING never creates a missing file; the sequential-scan flag tells the system's
    // cache to expect reading from front to back.
    handle_->file = ::CreateFileW(win32::widen(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle_->file == INVALID_HANDLE_VALUE) fail(FileStep::Opening, ::GetLastError());
}

InputFile::~InputFile() {
    if (handle_->file != INVALID_HANDLE_VALUE) ::CloseHandle(handle_->file);
}

long long InputFile::size() {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_->file, &size)) fail(FileStep::Sizing, ::GetLastError());
    return size.QuadPart;
}

std::size_t InputFile::read(std::span<std::uint8_t> buffer) {
    // ReadFile takes a 32-bit count, so a larger span is cut to MAXDWORD and the caller goes by
    // the number returned.
    const DWORD want = DWORD(std::min<std::size_t>(buffer.size(), MAXDWORD));
    DWORD got = 0;
    if (!::ReadFile(handle_->file, buffer.data(), want, &got, nullptr))
        fail(FileStep::Reading, ::GetLastError());
    return got;
}

void InputFile::close() {
    const HANDLE file = handle_->file;
    // Cleared first, so that the destructor does not close the same handle again after fail has
    // thrown.
    handle_->file = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(file)) fail(FileStep::Closing, ::GetLastError());
}

}  // namespace tirn
