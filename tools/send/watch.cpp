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
constexpr const char* kChanged = "%s %s changed: sending it again\n";  // the time, the file
constexpr const char* kGone = "%s %s is gone: waiting for it to come back\n";  // the time, the file
constexpr const char* kWaiting = "waiting for %s to change (Ctrl-C ends)\n";  // the file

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
int watchFile(const Options& o, Link& link) {
    const bool toPerson = !o.quiet && console::stdoutIsTerminal();
    auto say = [&](const char* format, auto... values) {
        if (o.quiet) return;
        std::printf(format, values...);
        std::fflush(stdout);
    };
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
            if (toPerson) say(kWaiting, o.file.c_str());
            for (bool saidGone = false;;) {
                if (watch.waitForChange(kSettleTime) == FileWatch::End::Interrupted) return gInterruptStatus;
                if (!isGone(o.file)) break;
                if (!saidGone) say(kGone, localTime().c_str(), o.file.c_str());
                saidGone = true;
            }
            say(kChanged, localTime().c_str(), o.file.c_str());
        }
    } catch (const FileWatchError& e) {
        std::fprintf(stderr, "tirn-send: %s\n", e.what());
        return kUsage;
    }
}

}  // namespace tirn::send
