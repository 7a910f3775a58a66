#pragma once
// What tirn-send needs from the system it runs on: console_linux.cpp or
// console_win32.cpp, chosen by the build.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tirn::send::console {

// Readies the standard streams and the console for the program's UTF-8 text
// while it lives, and puts the console back as it was afterwards. Made first
// thing, before any text is chosen or printed.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// Writes UTF-8 text to stream (stdout or stderr) in the terminal's character
// set. A character the set lacks becomes a stand-in ("<<" for "«", else "?").
void print(std::FILE* stream, std::string_view text);
// Whether the terminal shows text: every character of it, or a stand-in that
// reads as it.
bool shows(std::string_view text);

// The command line in UTF-8, program name first.
std::vector<std::string> arguments(int argc, char** argv);

// From now on an interrupt (Ctrl-C, or SIGTERM where there are signals) calls
// onInterrupt with the exit status a shell expects of a program it ended
// (128 + the signal's number) instead of ending the program. It may run in a
// signal handler or on a thread of its own.
void catchInterrupts(void (*onInterrupt)(int exitStatus) noexcept);

// The help's paragraph on exit statuses, untranslated: what can end the
// program from outside differs between systems.
const char* exitStatusHelp();

bool stderrIsTerminal();
// A person reads the output as it comes: it goes to no file or pipe.
bool stdoutIsTerminal();

// The COM number a --device argument names, when it names one by number.
std::optional<int> comNumber(const std::string& device);

}  // namespace tirn::send::console
