#pragma once
// Waiting for a file to be written anew. The system's side is in
// file_watch_linux.cpp or file_watch_win32.cpp, chosen by the build; the rule
// for when a change has settled is in file_watch.cpp.
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/texts/i18n.h"

namespace tirn::send {

// Why a file cannot be watched, naming what failed, in the catalogue's language.
struct FileWatchError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Watches the folder that holds a file, for events under the file's own name,
// so that it follows the file whether it is rewritten in place or replaced by
// a rename; on Linux also through symbolic links, to the file they lead to.
// Changes count from the watch's making: one made while a transfer runs is
// waited out afterwards, not missed. Once the folder at the path is no longer
// the one watched, the watch ends.
class FileWatch {
public:
    // Throws FileWatchError.
    FileWatch(const std::string& path, const i18n::Catalogue& catalogue);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    enum class End { Changed, Interrupted };
    // Sleeps until the file has changed and then been left alone for quiet,
    // so that whoever writes it has finished; or until interrupt(). Throws
    // FileWatchError when the folder can no longer be watched, or is no longer
    // the one at the path.
    End waitForChange(std::chrono::milliseconds quiet);

    // Async-signal-safe and thread-safe: ends the current and every later wait.
    void interrupt() noexcept;

private:
    enum class Seen { Nothing, Change, Interrupt };
    // Sleeps at most limitMs (no limit when negative) for the next events,
    // and says whether one of them concerned the file.
    Seen next(int limitMs);

    struct System;
    std::unique_ptr<System> system_;
};

}  // namespace tirn::send
