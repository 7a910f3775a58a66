#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "tools/send/console.h"

namespace tirn::send::console {

// A terminal takes UTF-8 as it is.
struct Session::Saved {};

// A standard stream that was closed must not lend its number to the serial
// device: the outcome line would go down the line to the controller. A reader
// that has gone (tirn-send | head) must not change the exit status either.
Session::Session() {
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) (void)::open("/dev/null", O_RDWR);  // takes the lowest free number
    std::signal(SIGPIPE, SIG_IGN);
}

Session::~Session() = default;

std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + argc}; }

namespace {
void (*gOnInterrupt)(int) noexcept = nullptr;
extern "C" void onSignal(int signal) { gOnInterrupt(128 + signal); }
}  // namespace

void catchInterrupts(void (*onInterrupt)(int) noexcept) {
    gOnInterrupt = onInterrupt;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

const char* exitStatusHelp() {
    return "Exit status: 0 sent, 1 the controller gave an unexpected reply, 2 bad arguments\n"
           "or the file not loaded, 3 serial link error, 4 time-out, 130 interrupted\n"
           "(143 when ended by SIGTERM). With --watch, a file not loaded, an unexpected\n"
           "reply or a time-out is reported and the next change waited for; the run ends\n"
           "with 130 (143) when interrupted, 3 on a serial link error, and 2 when FILE's\n"
           "folder cannot be watched or is no longer the folder at its path.\n";
}

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO); }
bool stdoutIsTerminal() { return ::isatty(STDOUT_FILENO); }

// Devices are named by path only.
std::optional<int> comNumber(const std::string&) { return std::nullopt; }


}  // namespace tirn::send::console
