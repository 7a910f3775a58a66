#include <windows.h>

#include <vector>

#include "tools/send/file_watch.h"
#include "win32/text.h"

namespace tirn::send {

namespace {

// A file written, its size changed, or a name coming or going: renamed or
// copied in, renamed away, deleted.
constexpr DWORD kFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

}  // namespace

struct FileWatch::System {
    std::string folder;  // UTF-8, for messages
    std::wstring name;
    HANDLE directory = INVALID_HANDLE_VALUE;
    HANDLE changes = nullptr;    // the listening's completion, manual-reset
    HANDLE interrupt = nullptr;  // manual-reset: once set, every later wait ends at once
    OVERLAPPED overlapped{};
    bool listening = false;
    std::vector<DWORD> buffer = std::vector<DWORD>(4096);  // the system wants it DWORD-aligned

    ~System() {
        if (listening) {
            // The system writes into the buffer until the cancel has ended.
            ::CancelIoEx(directory, &overlapped);
            DWORD ignored = 0;
            ::GetOverlappedResult(directory, &overlapped, &ignored, TRUE);
        }
        if (directory != INVALID_HANDLE_VALUE) ::CloseHandle(directory);
        if (changes) ::CloseHandle(changes);
        if (interrupt) ::CloseHandle(interrupt);
    }

    [[noreturn]] void fail(DWORD error) const {
        throw FileWatchError("cannot watch " + folder + ": " + win32::systemMessage(error));
    }

    // Once a listening has started, the system keeps the folder's changes
    // until the next one: always one runs, so that none is missed.
    void listen() {
        overlapped = {};
        overlapped.hEvent = changes;
        ::ResetEvent(changes);
        if (!::ReadDirectoryChangesW(directory, buffer.data(), DWORD(buffer.size() * sizeof(DWORD)), FALSE, kFilter,
                                     nullptr, &overlapped, nullptr))
            fail(::GetLastError());
        listening = true;
    }

    bool namesTheFile(const FILE_NOTIFY_INFORMATION& info) const {
        // Windows' names match whatever their case.
        return ::CompareStringOrdinal(info.FileName, int(info.FileNameLength / sizeof(WCHAR)), name.data(),
                                      int(name.size()), TRUE) == CSTR_EQUAL;
    }
};

FileWatch::FileWatch(const std::string& path) : system_(std::make_unique<System>()) {
    System& s = *system_;
    // Whole, so that "C:game.rom" or "..\game.rom" give their folder.
    const std::wstring given = win32::widen(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFullPathNameW(given.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (n == 0) throw FileWatchError(path + ": " + win32::systemMessage(::GetLastError()));
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.resize(n);
    }
    const auto separator = full.find_last_of(L"\\/");
    if (separator == std::wstring::npos || separator + 1 == full.size())
        throw FileWatchError(path + ": names no file to watch");
    s.name = full.substr(separator + 1);
    // A root keeps its backslash: "C:" alone is the drive's current folder.
    std::wstring folder = full.substr(0, separator);
    if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
    s.folder = win32::narrow(folder);

    s.directory = ::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (s.directory == INVALID_HANDLE_VALUE) s.fail(::GetLastError());
    s.changes = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s.interrupt = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!s.changes || !s.interrupt) s.fail(::GetLastError());
    s.listen();
}

FileWatch::~FileWatch() = default;

void FileWatch::interrupt() noexcept { ::SetEvent(system_->interrupt); }

FileWatch::Seen FileWatch::next(int limitMs) {
    System& s = *system_;
    // The interrupt first: it wins when both are set.
    const HANDLE handles[] = {s.interrupt, s.changes};
    const DWORD which = ::WaitForMultipleObjects(2, handles, FALSE, limitMs < 0 ? INFINITE : DWORD(limitMs));
    if (which == WAIT_OBJECT_0) return Seen::Interrupt;
    if (which == WAIT_TIMEOUT) return Seen::Nothing;
    if (which != WAIT_OBJECT_0 + 1) s.fail(::GetLastError());

    DWORD got = 0;
    bool changed = false;
    if (::GetOverlappedResult(s.directory, &s.overlapped, &got, FALSE)) {
        // Nothing delivered: more changed than the buffer holds, the file perhaps among them.
        changed = got == 0;
        for (DWORD at = 0; got > 0;) {
            const auto& info = *reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(
                reinterpret_cast<const char*>(s.buffer.data()) + at);
            if (s.namesTheFile(info)) changed = true;
            if (info.NextEntryOffset == 0) break;
            at += info.NextEntryOffset;
        }
    } else if (const DWORD error = ::GetLastError(); error == ERROR_NOTIFY_ENUM_DIR) {
        changed = true;  // as above
    } else if (error == ERROR_IO_INCOMPLETE) {
        return Seen::Nothing;  // signalled before the result landed: it is still listening
    } else {
        s.listening = false;
        s.fail(error);
    }
    s.listen();
    return changed ? Seen::Change : Seen::Nothing;
}

}  // namespace tirn::send
