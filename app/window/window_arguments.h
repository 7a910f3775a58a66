#pragma once
// The window program's command line, read the same way by both faces: a file
// to load once the window is up, and the few options that serve help and
// demonstrations.
#include <optional>
#include <string>
#include <vector>

#include "app/texts/i18n.h"
#include "app/texts/trace_file.h"
#include "serial/port_directory.h"

namespace tirn {

struct WindowArguments {
    enum class Action { ShowWindow, Help, Version, Refuse };
    Action action = Action::ShowWindow;
    std::optional<std::string> file;  // loaded as "Открыть файл" loads a chosen file
    bool demo = false;
    bool keep = false;       // with demo: the demo's folder stays when the window closes
    std::string screenshot;  // save a picture of the window here and end; empty: none
    std::optional<std::string> trace;  // write a trace of the line's every transfer here
    std::string complaint;   // why the command line is refused, in the catalogue's language
};

// What a build of the window offers: the demo (and --keep, which goes with it)
// needs the simulator, which is Linux's.
struct WindowOptions {
    bool demo = false;
};

// args: the command line without the program's name.
WindowArguments parseWindowArguments(const std::vector<std::string>& args, WindowOptions offered,
                                     const i18n::Catalogue& catalogue);

// Opens the trace args name before the window shows, for program ("tirn
// 1.0"); one that cannot be opened, or that is the file to send or a device
// of ports (any COM number may be opened later), turns args into a refusal,
// told as the command line's. say tells a failure to write it later.
OpenTrace openWindowTrace(WindowArguments& args, std::string program, const i18n::Catalogue& catalogue,
                          const PortDirectory& ports, std::function<void(const std::string& line)> say);

// The first line of the help, which a refusal repeats under its complaint.
std::string windowUsageLine(const i18n::Catalogue& catalogue, WindowOptions offered);
std::string windowHelp(const i18n::Catalogue& catalogue, WindowOptions offered);

}  // namespace tirn
