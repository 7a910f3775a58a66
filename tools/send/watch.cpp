// tirn-send --watch: the file sent again each time it has changed.
#include <chrono>
#include <cstdio>

#include "tools/send/file_watch.h"
#include "tools/send/sender.h"

namespace tirn::send {
namespace {

// How long a changed file must be left alone before it is sent again: the
// assembler that writes it has finished by then.
constexpr std::chrono::milliseconds kSettleTime{300};

}  // namespace

// Sends the file, then again each time it has changed, until an interrupt or
// a link failure ends the run. Whatever else a round ends with (a refused
// file, an unexpected reply, a time-out) is reported as for a single send,
// and the next version of the file is waited for.
int watchFile(const Options& o, Link& link) {
    try {
        FileWatch watch(o.file);
        gWatch = &watch;
        struct ForgetWatchOnExit {
            ~ForgetWatchOnExit() { gWatch = nullptr; }
        } forgetWatch;  // before the watch goes

        for (;;) {
            if (const int status = sendFile(o, link); status == kLinkError) return status;
            // Also when it came while the file was being loaded.
            if (gInterruptStatus) return gInterruptStatus;
            if (watch.waitForChange(kSettleTime) == FileWatch::End::Interrupted) return gInterruptStatus;
            if (!o.quiet) std::printf("%s changed: sending it again\n", o.file.c_str());
            std::fflush(stdout);
        }
    } catch (const FileWatchError& e) {
        std::fprintf(stderr, "tirn-send: %s\n", e.what());
        return kUsage;
    }
}

}  // namespace tirn::send
