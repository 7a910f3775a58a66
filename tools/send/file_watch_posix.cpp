#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "tools/send/file_watch.h"

namespace tirn::send {

namespace {

// The ends of a file's life under its name: written, renamed or copied in,
// renamed away or deleted.
constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
// The folder itself has gone from its path, or its watch has.
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

std::string why(int error) {
    std::string text = std::strerror(error);
    // The system's words name a disk or open files, not its inotify limits.
    if (error == ENOSPC) text += " (the limit fs.inotify.max_user_watches is reached)";
    if (error == EMFILE) text += " (the limit fs.inotify.max_user_instances may be reached)";
    return text;
}

}  // namespace

struct FileWatch::System {
    std::string folder, name;
    int inotify = -1;
    int interrupt = -1;  // an eventfd, written from the signal handler and never read
    ~System() {
        if (inotify >= 0) ::close(inotify);
        if (interrupt >= 0) ::close(interrupt);
    }
};

FileWatch::FileWatch(const std::string& path) : system_(std::make_unique<System>()) {
    System& s = *system_;
    const auto slash = path.rfind('/');
    s.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    s.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (s.name.empty() || s.name == "." || s.name == "..") throw FileWatchError(path + ": names no file to watch");
    s.interrupt = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (s.interrupt < 0) throw FileWatchError("cannot watch " + s.folder + ": " + why(errno));
    s.inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (s.inotify < 0) throw FileWatchError("cannot watch " + s.folder + ": " + why(errno));
    if (::inotify_add_watch(s.inotify, s.folder.c_str(), kFileEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR) < 0)
        throw FileWatchError("cannot watch " + s.folder + ": " + why(errno));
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
        throw FileWatchError("cannot watch " + s.folder + ": " + why(errno));
    }
    if (p[0].revents & POLLIN) return Seen::Interrupt;
    if (!(p[1].revents & POLLIN)) return Seen::Nothing;

    bool changed = false, gone = false;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(s.inotify, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) break;
        if (got <= 0) throw FileWatchError("cannot watch " + s.folder + ": " + why(got < 0 ? errno : EIO));
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events were lost: the file's may have been among them.
            if (event->mask & IN_Q_OVERFLOW) changed = true;
            if (event->mask & kFolderGone) gone = true;
            if (event->len > 0 && (event->mask & kFileEvents) && s.name == event->name) changed = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (gone) throw FileWatchError(s.folder + ": the folder was moved or deleted, so the file is no longer watched");
    return changed ? Seen::Change : Seen::Nothing;
}

}  // namespace tirn::send
