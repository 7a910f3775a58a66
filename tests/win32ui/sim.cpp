/*
 * Runs a Linux simulator from a Windows test program under Wine and talks to it through files in
 * one temporary folder. The constructor starts a shell script with the simulator's path, the COM
 * number, the folder and the test's own options, then waits for a file that gives the process id
 * and the device. Later calls read the output and error files from the same folder. The destructor
 * uses the process id to end the program before the folder goes.
 */
#include "sim.h"

#include <windows.h>

#include <cstdlib>
#include <sstream>

#include "win32/text.h"

namespace tirn::win32ui::test {

namespace {

// Starts a Linux program through Wine; Wine gives no handle to wait on.
bool startLinux(const std::vector<std::string>& argv) {
    std::string line;
    // Quotes go round each argument but none inside is escaped, so an argument must not hold a
    // double quote itself. {"/bin/kill", "42"} becomes "/bin/kill" "42".
    for (const auto& arg : argv) line += (line.empty() ? "" : " ") + ("\"" + arg + "\"");
    // CreateProcessW may write into its command line, so it gets a buffer of its own.
    std::wstring command = win32::widen(line);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    return true;
}

std::vector<std::string> lines(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> out;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// tirn-sim of a Linux build, as its Linux path.
std::string simProgram() {
    const char* path = std::getenv("TIRN_SIM");
    return path ? path : "";
}

}  // namespace

bool Sim::expected() { return !simProgram().empty(); }

std::string Sim::unavailable() {
    const std::string program = simProgram();
    if (program.empty()) return "TIRN_SIM does not name tirn-sim of a Linux build";
    // Wine shows the Linux root as drive Z:.
    if (GetFileAttributesW(win32::widen("Z:" + program).c_str()) == INVALID_FILE_ATTRIBUTES)
        return "tirn-sim is not at " + program + "; build it on Linux first";
    return "";
}

Sim::Sim(int comNumber, std::vector<std::string> args) {
    if (!unavailable().empty()) return;
    std::vector<std::string> argv = {"/bin/sh", TIRN_SIM_ON_COM, simProgram(), std::to_string(comNumber),
                                     folder_.unixPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!startLinux(argv)) return;
    const std::string ready = path("ready");
    // Gives up after about 10 s; device_ then stays empty and running() is false.
    for (int waited = 0; waited < 10000; waited += 20) {
        const auto found = lines(readFile(ready));
        if (!found.empty()) {
            std::istringstream words(found[0]);
            words >> pid_ >> device_;
            return;
        }
        Sleep(20);
    }
}

Sim::~Sim() {
    if (pid_.empty()) return;
    startLinux({"/bin/kill", pid_});
    // Gone before the folder is.
    for (int waited = 0; waited < 5000 && GetFileAttributesW(win32::widen("Z:\\proc\\" + pid_).c_str()) != INVALID_FILE_ATTRIBUTES;
         waited += 20)
        Sleep(20);
}

std::map<std::string, std::string> Sim::summary(std::chrono::milliseconds timeout) {
    std::map<std::string, std::string> fields;
    const ULONGLONG end = GetTickCount64() + ULONGLONG(timeout.count());
    do {
        const auto out = lines(readFile(path("out")));
        for (; linesRead_ < out.size(); ++linesRead_) {
            if (out[linesRead_].rfind("complete ", 0) != 0) continue;
            // The index steps past this line before the return, so the next call looks for a later
            // summary.
            std::istringstream words(out[linesRead_++]);
            // "complete name=A.EDD checksum-errors=3" gives two fields; a word without "=" is
            // passed over.
            for (std::string w; words >> w;)
                if (const auto eq = w.find('='); eq != std::string::npos) fields[w.substr(0, eq)] = w.substr(eq + 1);
            return fields;
        }
        Sleep(20);
    } while (GetTickCount64() < end);
    return fields;
}

std::string Sim::errors() const {
    const auto bytes = readFile(path("err"));
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace tirn::win32ui::test
