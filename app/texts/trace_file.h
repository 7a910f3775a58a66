#pragma once
// The file a trace of the line goes to: named by the user as any tool's
// output is, emptied when opened, and each line handed to the system as it
// comes, so that a run killed half way leaves what it did.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/texts/i18n.h"
#include "app/texts/line_trace.h"

namespace tirn {

class TraceFile {
public:
    // Why path cannot be opened for writing, in the system's words, thrown
    // as std::runtime_error.
    explicit TraceFile(const std::string& path);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    const std::string& path() const { return path_; }
    // Why it could not be written, in the system's words; nothing when it was.
    std::optional<std::string> write(std::string_view text);

    // Whether a and b name one file that exists.
    static bool sameFile(const std::string& a, const std::string& b);

private:
    struct Handle;
    std::string path_;
    std::unique_ptr<Handle> handle_;
};

// The trace a face's --trace names: the file, open, and the writer that
// feeds it; or, when it cannot be, why not in the catalogue's language (a file
// that cannot be written, or the file to send, input, which it would empty).
// The first failure to write it later is told to say, once.
struct OpenTrace {
    std::unique_ptr<TraceFile> file;
    std::unique_ptr<TraceWriter> writer;
    std::string refusal;
};
OpenTrace openTrace(const std::string& path, const std::optional<std::string>& input, std::string program,
                    const i18n::Catalogue& catalogue, std::function<void(const std::string& line)> say);

}  // namespace tirn
