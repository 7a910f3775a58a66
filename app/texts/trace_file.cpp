#include "app/texts/trace_file.h"

#include <utility>

namespace tirn {

// "== tirn-send 1.0, transfer 1: ...", as TraceWriter begins each transfer
// of this program's faces.
bool isTraceStart(std::string_view text) {
    const std::string_view line = text.substr(0, text.find('\n'));
    if (!line.starts_with("== tirn-send ") && !line.starts_with("== tirn ")) return false;  // i18n: keep
    const std::size_t transfer = line.find(", transfer ");  // i18n: keep
    return transfer != std::string_view::npos && transfer + 11 < line.size() && line[transfer + 11] >= '1' &&
           line[transfer + 11] <= '9';
}

std::optional<std::string> TraceFile::write(std::string_view text) {
    if (failed_) return std::nullopt;  // told already
    if (!std::exchange(begun_, true))
        if ((failed_ = begin())) return failed_;
    pending_.append(text);
    if (!flush()) return failed_;
    if (pending_.size() > kBacklog) return fallBehind();
    return std::nullopt;
}

std::optional<std::string> TraceFile::settle(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!failed_ && !pending_.empty()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !waitForReader(left)) return fallBehind();
        if (!flush()) return failed_;
    }
    return std::nullopt;
}

std::optional<std::string> TraceFile::fallBehind() {
    fellBehind_ = true;
    failed_ = "";
    pending_.clear();
    return failed_;
}

namespace {

std::string refusalOf(const std::string& path, const TraceGuard& guard, const i18n::Catalogue& c) {
    // A name that opens a device: the port, or one that takes nothing in.
    if (const std::string device = TraceFile::reservedDevice(path); !device.empty())
        return c.format("--trace {file} names the device {device}, not a file; give the trace another name",
                        {{"file", path}, {"device", device}});
    // Opening the file to send empties it; one written later by the build would
    // be overwritten by the next trace, and the watch would send that.
    if (guard.input && TraceFile::sameFile(path, *guard.input))
        return c.format("--trace {file} names the file to send; give the trace a name of its own", {{"file", path}});
    for (const std::string& port : guard.ports)
        // A device name was refused above, and looking one up would open the port.
        if (!port.empty() && TraceFile::reservedDevice(port).empty() && TraceFile::sameFile(path, port))
            return c.format("--trace {file} names the serial port the transfer goes over; give the trace a file "
                            "of its own",
                            {{"file", path}});
    const TraceFile::Place place = TraceFile::look(path);
    const bool someonesFile = (place.kind == TraceFile::Place::Kind::File && !place.start.empty() &&
                               !isTraceStart(place.start)) ||
                              place.kind == TraceFile::Place::Kind::Other;
    if (someonesFile)
        return c.format("--trace {file} is no trace and would be overwritten; name a new file or an old trace",
                        {{"file", path}});
    return {};
}

}  // namespace

OpenTrace openTrace(const std::string& path, const TraceGuard& guard, std::string program, const i18n::Catalogue& c,
                    std::function<void(const std::string& line)> say) {
    OpenTrace t;
    if (t.refusal = refusalOf(path, guard, c); !t.refusal.empty()) return t;
    try {
        t.file = std::make_unique<TraceFile>(path);
    } catch (const TraceFile::NoReader&) {
        t.refusal = c.format("--trace {file} is a pipe that no program reads; start its reader first", {{"file", path}});
        return t;
    } catch (const TraceFile::InUse&) {
        t.refusal = c.format("--trace {file} is being written by another run of the program; give this one a trace "
                             "of its own",
                             {{"file", path}});
        return t;
    } catch (const std::runtime_error& e) {
        t.refusal = c.format("cannot write the trace to {file}: {reason}", {{"file", path}, {"reason", e.what()}});
        return t;
    }
    const auto tell = [file = t.file.get(), &c, say = std::move(say)](const std::optional<std::string>& failed) {
        if (!failed) return;
        if (file->fellBehind())
            say(c.format("the trace to {file} stops here: its reader does not keep up; the transfer goes on",
                         {{"file", file->path()}}));
        else
            say(c.format("cannot write the trace to {file}: {reason}", {{"file", file->path()}, {"reason", *failed}}));
    };
    t.writer = std::make_unique<TraceWriter>(
        std::move(program), [file = t.file.get(), tell](std::string_view line) { tell(file->write(line)); },
        // A reader taking its time gets the end of each transfer, or is told it lost it.
        [file = t.file.get(), tell] { tell(file->settle(TraceFile::kSettle)); });
    return t;
}

}  // namespace tirn
