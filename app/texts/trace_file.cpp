#include "app/texts/trace_file.h"

namespace tirn {

OpenTrace openTrace(const std::string& path, const std::optional<std::string>& input, std::string program,
                    const i18n::Catalogue& c, std::function<void(const std::string& line)> say) {
    OpenTrace t;
    // Opening it empties it: the file to send would be lost before it was read.
    if (input && TraceFile::sameFile(path, *input)) {
        t.refusal = c.format("--trace {file} names the file to send; give the trace a name of its own", {{"file", path}});
        return t;
    }
    try {
        t.file = std::make_unique<TraceFile>(path);
    } catch (const std::runtime_error& e) {
        t.refusal = c.format("cannot write the trace to {file}: {reason}", {{"file", path}, {"reason", e.what()}});
        return t;
    }
    t.writer = std::make_unique<TraceWriter>(
        std::move(program), [file = t.file.get(), &c, say = std::move(say), told = false](std::string_view line) mutable {
            const auto failed = file->write(line);
            if (!failed || std::exchange(told, true)) return;
            say(c.format("cannot write the trace to {file}: {reason}", {{"file", file->path()}, {"reason", *failed}}));
        });
    return t;
}

}  // namespace tirn
