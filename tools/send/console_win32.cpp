#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <csignal>
#include <cstdio>

#include "app/texts/command_line_texts.h"
#include "tools/send/console.h"
#include "win32/text.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace tirn::send::console {

namespace {

bool isConsole(DWORD which, DWORD& mode) { return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0; }

}  // namespace

struct Session::Saved {
    UINT outputCodePage = 0;  // 0: left alone
    DWORD errorMode = 0;
    bool errorModeChanged = false;
};

// The console shows bytes in its own code page (866 on a Russian system), so
// the outcome's Cyrillic needs UTF-8 set for as long as the program writes.
// A pipe or a file gets the UTF-8 bytes as they are.
Session::Session() : saved_(std::make_unique<Saved>()) {
    DWORD mode = 0;
    if (isConsole(STD_OUTPUT_HANDLE, mode) || isConsole(STD_ERROR_HANDLE, mode)) {
        const UINT current = ::GetConsoleOutputCP();
        if (current != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) saved_->outputCodePage = current;
    }
    // The progress bar redraws its line with an escape sequence.
    if (isConsole(STD_ERROR_HANDLE, mode) && !(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) &&
        ::SetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        saved_->errorMode = mode;
        saved_->errorModeChanged = true;
    }
}

Session::~Session() {
    // Whatever is still buffered is shown in the code page it was written for.
    std::fflush(stdout);
    std::fflush(stderr);
    if (saved_->errorModeChanged) ::SetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), saved_->errorMode);
    if (saved_->outputCodePage) ::SetConsoleOutputCP(saved_->outputCodePage);
}

// The console shows UTF-8 while the session lasts, and a pipe or a file takes it as it is.
void print(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

bool shows(std::string_view) { return true; }

// argv holds the command line in the ANSI code page, which loses any name
// outside it; the wide command line has every character.
std::vector<std::string> arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return {argv, argv + argc};
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(win32::narrow(wide[i]));
    ::LocalFree(wide);
    return args;
}

namespace {

std::atomic<void (*)(int) noexcept> gOnInterrupt{nullptr};

// Runs on a thread of its own, which the system starts for the event. Closing
// the console window ends the program as before.
BOOL WINAPI onControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (const auto onInterrupt = gOnInterrupt.load()) onInterrupt(128 + SIGINT);
    return TRUE;
}

}  // namespace

void catchInterrupts(void (*onInterrupt)(int) noexcept) {
    gOnInterrupt = onInterrupt;
    ::SetConsoleCtrlHandler(onControl, TRUE);
}

const char* exitStatusHelp() {
    return "Exit status: 0 sent, 1 the controller gave an unexpected reply, 2 bad arguments\n"
           "or the file not loaded, 3 serial link error, 4 time-out, 130 interrupted by\n"
           "Ctrl+C or Ctrl+Break. With --watch, a file not loaded, an unexpected reply or\n"
           "a time-out is reported and the next change waited for; the run ends with 130\n"
           "when interrupted, 3 on a serial link error, and 2 when FILE's folder cannot be\n"
           "watched or is no longer the folder at its path. Closing the console window\n"
           "ends the program at once.\n";
}

// A console that can redraw a line; an older one would show the escapes.
bool stderrIsTerminal() {
    DWORD mode = 0;
    return isConsole(STD_ERROR_HANDLE, mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

bool stdoutIsTerminal() {
    DWORD mode = 0;
    return isConsole(STD_OUTPUT_HANDLE, mode);
}

std::optional<int> comNumber(const std::string& device) {
    std::string_view name = device;
    if (name.starts_with("\\\\.\\")) name.remove_prefix(4);
    const auto number = texts::comNameNumber(name);
    return number && *number <= 256 ? number : std::nullopt;
}


}  // namespace tirn::send::console
