#pragma once
// tirn-send's parts: what the command line asks for, the line of the run, one
// transfer, and the watch that repeats it. main.cpp joins them.
#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/session/speeds.h"
#include "app/texts/i18n.h"
#include "app/texts/line_trace.h"
#include "serial/port_directory.h"
#include "serial/serial_line.h"

namespace tirn::send {

class FileWatch;

enum Exit { kDone = 0, kTransferError = 1, kUsage = 2, kLinkError = 3, kTimeout = 4, kInterrupted = 130 };

// The exit status the interrupt asks for; 0 until one comes.
extern std::atomic<int> gInterruptStatus;
// Ctrl-C ends the wait for a reply, and a write waiting for a line that takes nothing.
extern std::atomic<SerialLine*> gLine;
// And the wait for the file to change.
extern std::atomic<FileWatch*> gWatch;

// What the command line asks for.
struct Options {
    int port = 1;
    std::string device;  // a path, used instead of the COM number when set
    int speedItem = kDefaultSpeedItem;
    std::optional<std::string> start;  // as given with -a; nothing: where the file goes of its own
    double timeout = 0;  // seconds without an acknowledged frame; 0: none
    bool quiet = false;
    bool watch = false;
    std::optional<std::string> trace;  // where each transfer's trace of the line goes
    std::string file;
};

// Reads the command line into o. Gives the exit status when that is all
// there is to do: bad arguments, --help, --version, --list-ports. Speaks in
// the catalogue's language.
std::optional<int> readArguments(std::vector<std::string> args, Options& o, const i18n::Catalogue& catalogue);

// Where the run looks its COM numbers up: the system's own, its ports file's
// notes told on standard error in the catalogue's language.
SystemRoots portRoots(const i18n::Catalogue& catalogue);

// The serial line of the run: opened for the first transfer and held, with
// its exclusive use, for every later one; and the trace of what goes over it.
class Link {
public:
    Link(const Options& o, const i18n::Catalogue& catalogue) : options_(o), ports_(portRoots(catalogue)) {}
    ~Link() { gLine = nullptr; }  // before the line goes
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // The line, ready for a transfer. A line already open may still hold the
    // last transfer's late replies: the new one would take them for its own.
    // Throws SerialError.
    SerialLine& ready() {
        if (line_) {
            line_->discardInput();
            return *line_;
        }
        const int baud = kSpeeds[std::size_t(options_.speedItem)];
        if (options_.device.empty())
            line_.emplace(ports_, options_.port, baud);
        else
            line_.emplace(options_.device, baud, &ports_);
        gLine = &*line_;
        fresh_ = true;
        // The port as the user named it, with the device a COM number opens.
        const SerialLine& l = *line_;
        if (trace_) trace_->setPort(l.name() == l.path() ? l.name() : l.name() + " (" + l.path() + ")");
        return *line_;
    }
    // Whether the line was opened since this was last asked: what opening
    // found is told once per opening.
    bool takeFresh() { return std::exchange(fresh_, false); }
    // The device the line opens: what a trace must not be.
    std::string devicePath() const {
        return options_.device.empty() ? ports_.devicePath(options_.port) : options_.device;
    }
    // Every transfer from the next on is traced there; trace outlives the link.
    void traceTo(TraceWriter* trace) { trace_ = trace; }
    // Nothing when no trace was asked for.
    TraceWriter* trace() const { return trace_; }

private:
    const Options& options_;
    const PortDirectory ports_;
    std::optional<SerialLine> line_;
    TraceWriter* trace_ = nullptr;
    bool fresh_ = false;
};

// One transfer of the file as it is now, from loading it to the outcome
// line, in the catalogue's language. Returns the exit status a single send
// ends with.
int sendFile(const Options& o, Link& link, const i18n::Catalogue& catalogue);

// Sends the file, then again each time it has changed, until an interrupt or
// a link failure ends the run.
int watchFile(const Options& o, Link& link, const i18n::Catalogue& catalogue);

}  // namespace tirn::send
