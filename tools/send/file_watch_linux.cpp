#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "tools/send/file_watch.h"

namespace tirn::send {

namespace {

// The ends of a file's life under its name: written, renamed or copied in,
// renamed away or deleted.
constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
// The folder itself has gone, or its watch has.
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT;
// A folder above the file's, or the folder itself, has moved: whether the
// path still leads to the folder watched is for its identity to say.
constexpr std::uint32_t kMoved = IN_MOVE_SELF;
// Enough for any real chain of links; a loop ends there.
constexpr int kMostLinks = 40;

std::string why(const i18n::Catalogue& c, int error) {
    const std::string text = std::strerror(error);
    // The system's words name a disk or open files, not its inotify limits.
    if (error == ENOSPC)
        return c.format("{reason} (the limit fs.inotify.max_user_watches is reached)", {{"reason", text}});
    if (error == EMFILE)
        return c.format("{reason} (the limit fs.inotify.max_user_instances may be reached)", {{"reason", text}});
    return text;
}

[[noreturn]] void folderGone(const i18n::Catalogue& c, const std::string& folder) {
    throw FileWatchError(
        c.format("{folder}: the folder was moved or deleted, so the file is no longer watched", {{"folder", folder}}));
}

struct Split {
    std::string folder, name;
};

Split split(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool namesAFile(const std::string& name) { return !name.empty() && name != "." && name != ".."; }

// A folder's identity: another folder put at its path has another.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

}  // namespace

// The file's path is followed through its symbolic links: each of them, and
// the file they lead to, is watched by name in its own folder, so that both a
// write to the target and a link pointed elsewhere are seen. The folders above
// each watched folder are watched for their moves only.
struct FileWatch::System {
    struct Name {
        int watch;
        std::string name;
    };
    struct Folder {
        std::string path;
        int watch;
        Identity identity;
    };

    const i18n::Catalogue* catalogue = nullptr;
    std::string path;
    int inotify = -1;
    int interrupt = -1;  // an eventfd, written from the signal handler and never read
    std::vector<Name> names;
    std::vector<Folder> folders;
    std::vector<int> above;  // watches of the folders above

    ~System() {
        if (inotify >= 0) ::close(inotify);
        if (interrupt >= 0) ::close(interrupt);
    }

    [[noreturn]] void fail(const std::string& folder, int error) const {
        throw FileWatchError(
            catalogue->format("cannot watch {folder}: {reason}", {{"folder", folder}, {"reason", why(*catalogue, error)}}));
    }
    // A folder that was watched and is gone by the time it is watched again
    // (deleted between its file's event and its own) moved or was deleted.
    [[noreturn]] void failAgain(const std::string& folder, int error) const {
        const bool watched = std::any_of(folders.begin(), folders.end(), [&](const Folder& f) { return f.path == folder; });
        if (watched && (error == ENOENT || error == ENOTDIR)) folderGone(*catalogue, folder);
        fail(folder, error);
    }

    bool isFolder(int watch) const {
        return std::any_of(folders.begin(), folders.end(), [&](const Folder& f) { return f.watch == watch; });
    }
    bool isAbove(int watch) const { return std::find(above.begin(), above.end(), watch) != above.end(); }
    bool namesTheFile(const inotify_event& event) const {
        return event.len > 0 && std::any_of(names.begin(), names.end(), [&](const Name& n) {
                   return n.watch == event.wd && n.name == event.name;
               });
    }

    // The path, then each link's target in turn: folder and name of each.
    std::vector<Split> chain() const {
        std::vector<Split> hops;
        std::set<std::string> seen;
        std::string at = path;
        for (int i = 0; i < kMostLinks && seen.insert(at).second; ++i) {
            Split hop = split(at);
            if (!namesAFile(hop.name)) break;
            hops.push_back(hop);
            struct stat st {};
            if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
            std::string target(PATH_MAX, '\0');
            const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
            if (n <= 0 || std::size_t(n) >= target.size()) break;
            target.resize(std::size_t(n));
            at = target.front() == '/' ? target : hop.folder + "/" + target;
        }
        return hops;
    }

    // Watches what the path leads to now, and lets go of what it no longer
    // does. A folder watched before keeps the identity it had then.
    void follow() {
        std::vector<Name> newNames;
        std::vector<Folder> newFolders;
        std::vector<int> newAbove;
        for (const Split& hop : chain()) {
            auto known = std::find_if(newFolders.begin(), newFolders.end(), [&](const Folder& f) { return f.path == hop.folder; });
            if (known == newFolders.end()) {
                // Added to what the inode's watch has: it may already be one of the folders above.
                const int watch = ::inotify_add_watch(inotify, hop.folder.c_str(),
                                                      kFileEvents | kMoved | IN_DELETE_SELF | IN_ONLYDIR | IN_MASK_ADD);
                if (watch < 0) failAgain(hop.folder, errno);
                Folder folder{hop.folder, watch, {}};
                const auto old = std::find_if(folders.begin(), folders.end(), [&](const Folder& f) { return f.path == hop.folder; });
                if (old != folders.end() && old->watch == watch) {
                    folder.identity = old->identity;
                } else {
                    struct stat st {};
                    if (::stat(hop.folder.c_str(), &st) != 0) failAgain(hop.folder, errno);
                    folder.identity = {st.st_dev, st.st_ino};
                }
                newFolders.push_back(folder);
                known = newFolders.end() - 1;
                watchAbove(hop.folder, newAbove);
            }
            newNames.push_back({known->watch, hop.name});
        }
        std::set<int> kept;
        for (const Folder& f : newFolders) kept.insert(f.watch);
        kept.insert(newAbove.begin(), newAbove.end());
        std::set<int> dropped;
        for (const Folder& f : folders) dropped.insert(f.watch);
        dropped.insert(above.begin(), above.end());
        for (const int watch : dropped)
            if (!kept.count(watch)) ::inotify_rm_watch(inotify, watch);
        names = std::move(newNames);
        folders = std::move(newFolders);
        above = std::move(newAbove);
    }

    // Each folder above this one up to the root. One that cannot be watched
    // is left out: its folder's own events still show a move, only later.
    void watchAbove(const std::string& folder, std::vector<int>& watches) const {
        char* real = ::realpath(folder.c_str(), nullptr);
        if (!real) return;
        std::string at = real;
        std::free(real);
        while (at != "/") {
            at = split(at).folder;
            const int watch = ::inotify_add_watch(inotify, at.c_str(), kMoved | IN_DELETE_SELF | IN_ONLYDIR | IN_MASK_ADD);
            if (watch >= 0) watches.push_back(watch);
        }
    }

    // Ends the watch when the path leads to another folder, or to none.
    void checkFolders() const {
        for (const Folder& f : folders) {
            struct stat st {};
            if (::stat(f.path.c_str(), &st) != 0) {
                if (errno == ENOENT || errno == ENOTDIR) folderGone(*catalogue, f.path);
                fail(f.path, errno);
            }
            if (Identity{st.st_dev, st.st_ino} != f.identity) folderGone(*catalogue, f.path);
        }
    }
};

FileWatch::FileWatch(const std::string& path, const i18n::Catalogue& catalogue) : system_(std::make_unique<System>()) {
    System& s = *system_;
    s.catalogue = &catalogue;
    s.path = path;
    const Split given = split(path);
    if (!namesAFile(given.name)) throw FileWatchError(catalogue.format("{path}: names no file to watch", {{"path", path}}));
    s.interrupt = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (s.interrupt < 0) s.fail(given.folder, errno);
    s.inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (s.inotify < 0) s.fail(given.folder, errno);
    s.follow();
}

FileWatch::~FileWatch() = default;

void FileWatch::interrupt() noexcept {
    const std::uint64_t one = 1;
    (void)!::write(system_->interrupt, &one, sizeof one);
}

FileWatch::Seen FileWatch::next(int limitMs) {
    System& s = *system_;
    pollfd p[2] = {{s.interrupt, POLLIN, 0}, {s.inotify, POLLIN, 0}};
    const int ready = ::poll(p, 2, limitMs);
    if (ready < 0) {
        // A signal: its handler has written the eventfd if it was an interrupt.
        if (errno == EINTR) return Seen::Nothing;
        s.fail(s.folders.front().path, errno);
    }
    if (p[0].revents & POLLIN) return Seen::Interrupt;
    if (!(p[1].revents & POLLIN)) return Seen::Nothing;

    bool changed = false, moved = false;
    std::string gone;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(s.inotify, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) break;
        if (got <= 0) s.fail(s.folders.front().path, got < 0 ? errno : EIO);
        for (ssize_t at = 0; at < got;) {
            const auto& event = *reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event.len);
            // Events were lost: the file's, or a folder's move, may have been among them.
            if (event.mask & IN_Q_OVERFLOW) changed = moved = true;
            // A watch let go of when a link was pointed elsewhere says no more.
            if (s.isFolder(event.wd)) {
                if (event.mask & kFolderGone) {
                    for (const auto& f : s.folders)
                        if (f.watch == event.wd) gone = f.path;
                }
                if (event.mask & kMoved) moved = true;
                if ((event.mask & kFileEvents) && s.namesTheFile(event)) changed = true;
            } else if (s.isAbove(event.wd) && (event.mask & (kMoved | IN_DELETE_SELF))) {
                moved = true;
            }
        }
    }
    if (!gone.empty()) folderGone(*s.catalogue, gone);
    // Every time, not only on a move: a folder above may be one that could not be watched.
    if (changed || moved) s.checkFolders();
    // A link may have been made, removed or pointed elsewhere.
    if (changed) s.follow();
    return changed ? Seen::Change : Seen::Nothing;
}

}  // namespace tirn::send
