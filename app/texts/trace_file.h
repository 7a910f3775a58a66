#pragma once
// The file a trace of the line goes to: named by the user as any tool's
// output is, and each line handed to the system as it comes, so that a run
// killed half way leaves what it did. A trace only ever replaces a trace:
// whatever else stands at its name is the user's, and is refused. A trace
// never holds the transfer up: a reader that does not keep up loses the
// trace, not the line.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/texts/i18n.h"
#include "app/texts/line_trace.h"

namespace tirn {

class TraceFile {
public:
    // What a reader may hold back before the trace gives up on it.
    static constexpr std::size_t kBacklog = 1 << 20;

    // How long the end of a transfer waits for a reader to take what it has
    // not yet taken: short, since a Ctrl-C that ended the transfer waits too.
    static constexpr std::chrono::milliseconds kSettle{300};

    // A pipe that no program reads: writing to it would wait for one.
    struct NoReader : std::runtime_error {
        NoReader() : std::runtime_error("no reader") {}  // i18n: keep
    };
    // Another run writes the file: the two traces would interleave.
    struct InUse : std::runtime_error {
        InUse() : std::runtime_error("in use") {}  // i18n: keep
    };

    // Opens path for writing, or creates it. Throws NoReader, InUse, or
    // std::runtime_error with why it cannot be opened, in the system's words.
    // What was there is emptied only when the first line comes: a run that
    // sends nothing leaves an old trace as it was, and a file it created goes.
    explicit TraceFile(const std::string& path);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    const std::string& path() const { return path_; }
    // Why text could not be written, in the system's words; nothing when it
    // was, or waits for a reader that is taking its time. After the first
    // failure nothing more is written: a trace with holes would mislead.
    std::optional<std::string> write(std::string_view text);
    // Waits up to limit for the reader to take what it has not yet taken, as
    // write() tells: a reader still behind then has lost the trace.
    std::optional<std::string> settle(std::chrono::milliseconds limit);
    // The reader fell behind for good: that was the failure.
    bool fellBehind() const { return fellBehind_; }

    // What stands at a path before a trace is opened there.
    struct Place {
        enum class Kind { Missing, File, Pipe, Device, Folder, Other };  // Other: a disk, a socket
        Kind kind = Kind::Missing;
        std::string start;  // a file's first bytes, as many as a trace's mark takes
    };
    static Place look(const std::string& path);
    // Whether a and b name one file, through links too, and also when
    // neither exists yet: a name that will be created is the same file too.
    static bool sameFile(const std::string& a, const std::string& b);
    // The device a name opens whatever its folder ("COM2" of "com2.txt");
    // empty where names are only files (not on Windows).
    static std::string reservedDevice(const std::string& path);

private:
    struct Handle;
    // Empties what was there, before the first line; why it could not be.
    std::optional<std::string> begin();
    // Hands the system as much of pending_ as it takes now; false on a failure.
    bool flush();
    // Waits up to limit for the reader to take some; false when it took nothing.
    bool waitForReader(std::chrono::milliseconds limit);
    std::optional<std::string> fallBehind();

    std::string path_;
    std::unique_ptr<Handle> handle_;
    std::string pending_;
    std::optional<std::string> failed_;
    bool begun_ = false;
    bool created_ = false;
    bool fellBehind_ = false;
};

// What a trace must not be written over, besides any file that is no trace.
struct TraceGuard {
    std::optional<std::string> input;  // the file to send, which may not exist yet
    std::vector<std::string> ports;    // the serial devices the run may open
};

// The trace a face's --trace names: the file, open, and the writer that
// feeds it; or, when it cannot be, why not in the catalogue's language. The
// first failure to write it later is told to say, once.
struct OpenTrace {
    std::unique_ptr<TraceFile> file;
    std::unique_ptr<TraceWriter> writer;
    std::string refusal;
};
OpenTrace openTrace(const std::string& path, const TraceGuard& guard, std::string program,
                    const i18n::Catalogue& catalogue, std::function<void(const std::string& line)> say);

// Whether text begins as a trace does: its first line says whose it is.
bool isTraceStart(std::string_view text);

}  // namespace tirn
