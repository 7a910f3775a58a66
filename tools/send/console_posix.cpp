#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "tools/send/console.h"

namespace tirn::send::console {

// A terminal takes UTF-8 as it is.
struct Session::Saved {};

// A standard stream that was closed must not lend its number to the serial
// device: the outcome line would go down the line to the controller.
Session::Session() {
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) (void)::open("/dev/null", O_RDWR);  // takes the lowest free number
}

Session::~Session() = default;

std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + argc}; }

namespace {
void (*gOnInterrupt)() noexcept = nullptr;
extern "C" void onSignal(int) { gOnInterrupt(); }
}  // namespace

void catchInterrupts(void (*onInterrupt)() noexcept) {
    gOnInterrupt = onInterrupt;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO); }

// Devices are named by path only.
std::optional<int> comNumber(const std::string&) { return std::nullopt; }

std::string fileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace tirn::send::console
