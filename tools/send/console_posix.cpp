#include <unistd.h>

#include <atomic>
#include <csignal>

#include "tools/send/console.h"

namespace tirn::send::console {

const char* const kPortUsage =
    "  -p, --port N       COM port 1..20 (default 1): $TIRN_COM<N>, else /dev/ttyS<N-1>\n"
    "  -d, --device PATH  serial device to use instead of a COM number\n";

// A terminal takes UTF-8 as it is.
struct Session::Saved {};
Session::Session() = default;
Session::~Session() = default;

std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + argc}; }

namespace {
std::atomic<bool> gInterrupted{false};
extern "C" void onSignal(int) { gInterrupted = true; }
}  // namespace

void catchInterrupts() {
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

bool interrupted() { return gInterrupted; }

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO); }

// Devices are named by path only.
std::optional<int> comNumber(const std::string&) { return std::nullopt; }

std::string fileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace tirn::send::console
