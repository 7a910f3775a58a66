#include <windows.h>

#include <vector>

#include "tools/send/file_watch.h"
#include "win32/text.h"

namespace tirn::send {

namespace {

// A file written, its size changed, or a name coming or going: renamed or
// copied in, renamed away, deleted.
constexpr DWORD kFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

// A folder's identity: another folder put at its path has another.
struct Identity {
    DWORD volume = 0, indexHigh = 0, indexLow = 0;
    bool operator==(const Identity&) const = default;
};

bool identityOf(HANDLE h, Identity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info)) return false;
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

// The folder that holds path, and the name in it; the folder empty when path
// names a root. A root keeps its backslash: "C:" alone is the drive's current folder.
std::wstring folderOf(const std::wstring& path, std::wstring* name = nullptr) {
    const auto separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos || separator + 1 == path.size()) return {};
    if (name) *name = path.substr(separator + 1);
    std::wstring folder = path.substr(0, separator);
    if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
    return folder;
}

// One folder's changes, read without blocking. Once a listening has started,
// the system keeps the folder's changes until the next one: always one runs,
// so that none is missed.
struct Listening {
    DWORD filter = 0;
    HANDLE directory = INVALID_HANDLE_VALUE;
    HANDLE done = nullptr;  // manual-reset
    OVERLAPPED overlapped{};
    bool running = false;
    std::vector<DWORD> buffer = std::vector<DWORD>(4096);  // the system wants it DWORD-aligned

    Listening() = default;
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
    ~Listening() {
        if (running) {
            // The system writes into the buffer until the cancel has ended.
            ::CancelIoEx(directory, &overlapped);
            DWORD ignored = 0;
            ::GetOverlappedResult(directory, &overlapped, &ignored, TRUE);
        }
        if (directory != INVALID_HANDLE_VALUE) ::CloseHandle(directory);
        if (done) ::CloseHandle(done);
    }

    // The error, or 0.
    DWORD open(const std::wstring& folder, DWORD changes) {
        filter = changes;
        directory = ::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        if (directory == INVALID_HANDLE_VALUE) return ::GetLastError();
        done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!done) return ::GetLastError();
        return listen();
    }

    DWORD listen() {
        overlapped = {};
        overlapped.hEvent = done;
        ::ResetEvent(done);
        if (!::ReadDirectoryChangesW(directory, buffer.data(), DWORD(buffer.size() * sizeof(DWORD)), FALSE, filter,
                                     nullptr, &overlapped, nullptr))
            return ::GetLastError();
        running = true;
        return 0;
    }
};

}  // namespace

struct FileWatch::System {
    const i18n::Catalogue* catalogue = nullptr;
    std::string folder;  // UTF-8, for messages
    std::wstring folderPath, name;
    Identity identity;
    Listening inFolder;
    // The folder's own name coming or going in the folder above: Windows
    // follows a renamed folder silently, so nothing inside would tell.
    Listening above;
    bool watchesAbove = false;
    HANDLE interrupt = nullptr;  // manual-reset: once set, every later wait ends at once

    ~System() {
        if (interrupt) ::CloseHandle(interrupt);
    }

    [[noreturn]] void fail(DWORD error) const {
        throw FileWatchError(catalogue->format("cannot watch {folder}: {reason}",
                                               {{"folder", folder}, {"reason", win32::systemMessage(error)}}));
    }
    [[noreturn]] void gone() const {
        throw FileWatchError(catalogue->format(
            "{folder}: the folder was moved or deleted, so the file is no longer watched", {{"folder", folder}}));
    }

    // Ends the watch when the path leads to another folder, or to none.
    void checkFolder() const {
        const HANDLE now = ::CreateFileW(folderPath.c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (now == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            // A folder deleted while the watch holds it waits for the last
            // handle to close, and refuses to be opened until then.
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_ACCESS_DENIED) gone();
            fail(error);
        }
        Identity found;
        const bool known = identityOf(now, found);
        const DWORD error = ::GetLastError();
        ::CloseHandle(now);
        if (!known) fail(error);
        if (!(found == identity)) gone();
    }

    // What a listening that has ended brought, each change in turn (nothing
    // when more changed than the buffer holds), and the next one started.
    // Gives the error that ended the listening, or 0.
    template <typename Each>
    static DWORD collect(Listening& l, Each each) {
        DWORD got = 0;
        if (::GetOverlappedResult(l.directory, &l.overlapped, &got, FALSE)) {
            if (got == 0) each(nullptr);
            for (DWORD at = 0; got > 0;) {
                const auto& info = *reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(
                    reinterpret_cast<const char*>(l.buffer.data()) + at);
                each(&info);
                if (info.NextEntryOffset == 0) break;
                at += info.NextEntryOffset;
            }
        } else if (const DWORD error = ::GetLastError(); error == ERROR_NOTIFY_ENUM_DIR) {
            each(nullptr);
        } else if (error == ERROR_IO_INCOMPLETE) {
            return 0;  // signalled before the result landed: it is still listening
        } else {
            l.running = false;
            return error;
        }
        return l.listen();
    }

    bool namesTheFile(const FILE_NOTIFY_INFORMATION& info) const {
        // Windows' names match whatever their case.
        return ::CompareStringOrdinal(info.FileName, int(info.FileNameLength / sizeof(WCHAR)), name.data(),
                                      int(name.size()), TRUE) == CSTR_EQUAL;
    }
};

FileWatch::FileWatch(const std::string& path, const i18n::Catalogue& catalogue) : system_(std::make_unique<System>()) {
    System& s = *system_;
    s.catalogue = &catalogue;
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
    s.folderPath = folderOf(full, &s.name);
    if (s.folderPath.empty()) throw FileWatchError(catalogue.format("{path}: names no file to watch", {{"path", path}}));
    s.folder = win32::narrow(s.folderPath);

    s.interrupt = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!s.interrupt) s.fail(::GetLastError());
    if (const DWORD error = s.inFolder.open(s.folderPath, kFilter)) s.fail(error);
    if (!identityOf(s.inFolder.directory, s.identity)) s.fail(::GetLastError());
    // A root has nothing above it, nor a share's top folder anything that opens.
    if (const std::wstring above = folderOf(s.folderPath); !above.empty())
        s.watchesAbove = s.above.open(above, FILE_NOTIFY_CHANGE_DIR_NAME) == 0;
}

FileWatch::~FileWatch() = default;

void FileWatch::interrupt() noexcept { ::SetEvent(system_->interrupt); }

FileWatch::Seen FileWatch::next(int limitMs) {
    System& s = *system_;
    // The interrupt first: it wins when several are set.
    const HANDLE handles[] = {s.interrupt, s.inFolder.done, s.above.done};
    const DWORD which =
        ::WaitForMultipleObjects(s.watchesAbove ? 3 : 2, handles, FALSE, limitMs < 0 ? INFINITE : DWORD(limitMs));
    if (which == WAIT_OBJECT_0) return Seen::Interrupt;
    if (which == WAIT_TIMEOUT) return Seen::Nothing;
    if (which == WAIT_OBJECT_0 + 2) {
        // Only a help: the folder's own changes still show where it is, later.
        if (System::collect(s.above, [](const FILE_NOTIFY_INFORMATION*) {}) != 0) s.watchesAbove = false;
        s.checkFolder();
        return Seen::Nothing;
    }
    if (which != WAIT_OBJECT_0 + 1) s.fail(::GetLastError());

    bool changed = false;
    // Nothing delivered: the file may have been among what was lost.
    const DWORD error =
        System::collect(s.inFolder, [&](const FILE_NOTIFY_INFORMATION* info) { changed |= !info || s.namesTheFile(*info); });
    // Not the file at another path: the folder at this one may be another. A
    // folder gone may also be why the listening failed.
    if (changed || error) s.checkFolder();
    if (error) s.fail(error);
    return changed ? Seen::Change : Seen::Nothing;
}

}  // namespace tirn::send
