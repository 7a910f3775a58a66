// tirn-send --watch: the file sent again each time it has changed.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "tools/send/console.h"
#include "tools/send/file_watch.h"
#include "tools/send/sender.h"

namespace tirn::send {
namespace {

// How long a changed file must be left alone before it is sent again: the
// assembler that writes it has finished by then.
constexpr std::chrono::milliseconds kSettleTime{300};

// The watch's own lines. A watch runs for hours beside an assembler: each
// event carries the local time, so that the last transfer can be placed.
constexpr const char* kChanged = "{time} {file} changed: sending it again";
constexpr const char* kGone = "{time} {file} is gone: waiting for it to come back";
constexpr const char* kWaiting = "waiting for {file} to change (Ctrl-C ends)";

std::string localTime() {
    const std::time_t now = std::time(nullptr);
    char text[16] = "";
    // One thread calls it: the static result is ours.
    if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%H:%M:%S", local);
    return text;
}

// The name leads to nothing, not even to a file that cannot be read: sending
// it could only say so.
bool isGone(const std::string& file) {
    std::error_code ec;
    return std::filesystem::status(std::filesystem::path(std::u8string(file.begin(), file.end())), ec).type() ==
           std::filesystem::file_type::not_found;
}

}  // namespace

// Sends the file, then again each time it has changed, until an interrupt or
// a link failure ends the run. Whatever else a round ends with (a refused
// file, an unexpected reply, a time-out) is reported as for a single send,
// and the next version of the file is waited for; a file deleted is waited
// for until it comes back.
int watchFile(const Options& o, Link& link, const i18n::Catalogue& c) {
    const bool toPerson = !o.quiet && console::stdoutIsTerminal();
    auto say = [&](const char* line) {
        if (o.quiet) return;
        console::print(stdout, c.format(line, {{"time", localTime()}, {"file", o.file}}) + "\n");
        std::fflush(stdout);
    };
    try {
        FileWatch watch(o.file, c);
        gWatch = &watch;
        struct ForgetWatchOnExit {
            ~ForgetWatchOnExit() { gWatch = nullptr; }
        } forgetWatch;  // before the watch goes

        for (;;) {
            if (const int status = sendFile(o, link, c); status == kLinkError) return status;
            // Also when it came while the file was being loaded.
            if (gInterruptStatus) return gInterruptStatus;
            if (toPerson) say(kWaiting);
            for (bool saidGone = false;;) {
                if (watch.waitForChange(kSettleTime) == FileWatch::End::Interrupted) return gInterruptStatus;
                if (!isGone(o.file)) break;
                if (!saidGone) say(kGone);
                saidGone = true;
            }
            say(kChanged);
        }
    } catch (const FileWatchError& e) {
        console::print(stderr, "tirn-send: " + std::string(e.what()) + "\n");  // i18n: keep
        return kUsage;
    }
}

}  // namespace tirn::send
