/*
 * Turns the window program's command line into one WindowArguments, which says whether to show the
 * window, give the help or the version, or refuse with a translated complaint. The parser only
 * reads the words and opens nothing. openWindowTrace takes its result afterwards, opens the trace
 * named there, and can still turn a window about to be shown into a refusal. The usage and help
 * texts take the same WindowOptions as the parser, so a build without the demo neither lists its
 * options nor accepts them.
 */
#include "app/window/window_arguments.h"

#include <algorithm>

#include "app/texts/command_line_texts.h"
#include "app/texts/texts.h"

namespace tirn {

namespace {

// An answer that shows no window.
WindowArguments answer(WindowArguments::Action action, std::string complaint = {}) {
    WindowArguments a;
    a.action = action;
    a.complaint = std::move(complaint);
    return a;
}

}  // namespace

WindowArguments parseWindowArguments(const std::vector<std::string>& args, WindowOptions offered,
                                     const i18n::Catalogue& c) {
    // Without a "--" this is args.end(), and every word may be an option.
    const auto optionsEnd = std::find(args.begin(), args.end(), "--");
    // Asked for help, a user gets it whatever else the line holds.
    for (auto it = args.begin(); it != optionsEnd; ++it) {
        // The first of these words decides, even where it stands as another option's value:
        // "--trace --help" gives the help.
        if (*it == "-h" || *it == "--help") return answer(WindowArguments::Action::Help);
        if (*it == "--version") return answer(WindowArguments::Action::Version);
    }
    const auto refuse = [](std::string complaint) { return answer(WindowArguments::Action::Refuse, std::move(complaint)); };
    WindowArguments result;
    for (auto it = args.begin(); it != args.end(); ++it) {
        // Only the first "--" is dropped; a second one lies past optionsEnd and is taken as a file
        // name.
        if (it == optionsEnd) continue;
        const std::string& arg = *it;
        // A lone "-" and an empty word are too short to be options, so they count as file names.
        const bool option = it < optionsEnd && arg.size() > 1 && arg[0] == '-';
        if (!option) {
            if (result.file)
                return refuse(c.format("one file at a time: {first} and {second}", {{"first", *result.file}, {"second", arg}}));
            result.file = arg;
        } else if (arg == "--demo" && offered.demo) {
            result.demo = true;
        } else if (arg == "--keep" && offered.demo) {
            result.keep = true;
        } else if (arg == "--screenshot") {
            // arg stands before optionsEnd, so the step lands on optionsEnd at the furthest and
            // the iterator stays in range. The next word is taken as it is, even with a leading
            // "-", and a repeated option replaces the earlier name.
            if (++it == optionsEnd) return refuse(c.text("--screenshot needs the name of a picture file"));
            result.screenshot = *it;
        } else if (arg == "--trace") {
            if (++it == optionsEnd) return refuse(c.text("--trace needs the name of a file to write the trace to"));
            result.trace = *it;
        } else {
            std::vector<std::string_view> known = {"--help", "--version", "--screenshot", "--trace"};
            // Keeps the list that goes with the complaint to what this build accepts.
            if (offered.demo) known.insert(known.end(), {"--demo", "--keep"});
            return refuse(texts::unknownOption(c, arg, known));
        }
    }
    // Tested after the loop, so that --keep may stand before --demo.
    if (result.keep && !result.demo)
        return refuse(c.text("--keep goes with --demo: it keeps the folder of what the demo's simulator received"));
    return result;
}

OpenTrace openWindowTrace(WindowArguments& args, std::string program, const i18n::Catalogue& c,
                          const PortDirectory& ports, std::function<void(const std::string& line)> say) {
    if (args.action != WindowArguments::Action::ShowWindow || !args.trace) return {};
    TraceGuard guard{args.file, {}};
    // A number whose device path is empty adds nothing to the guard.
    for (int n = 1; n <= kMaxComNumber; ++n)
        if (std::string device = ports.devicePath(n); !device.empty()) guard.ports.push_back(std::move(device));
    OpenTrace trace = openTrace(*args.trace, guard, std::move(program), c, std::move(say));
    // The whole of args is replaced, so its file, screenshot and trace are gone too; the returned
    // trace still carries the refusal.
    if (!trace.file) args = answer(WindowArguments::Action::Refuse, trace.refusal);
    return trace;
}

std::string windowUsageLine(const i18n::Catalogue& c, WindowOptions offered) {
    return offered.demo ? c.text("Usage: tirn [--demo [--keep]] [--trace TRACE] [--screenshot FILE.png] [FILE]")
                        : c.text("Usage: tirn [--trace TRACE] [--screenshot FILE.png] [FILE]");
}

std::string windowHelp(const i18n::Catalogue& c, WindowOptions offered) {
    // The button's caption is looked up in the same catalogue, so the help names the button in its
    // own language.
    std::string help = windowUsageLine(c, offered) + "\n" +
                       c.format("The window that sends a file to the TIRN controller of a Vector-06C.\n"
                                "FILE, when given, is loaded as \"{button}\" loads a file chosen in its dialog;\n"
                                "a name that begins with - goes after --, as in: tirn -- -game.rom\n",
                                {{"button", c.text(texts::kOpenFile)}}) +
                       "\n";
    if (offered.demo)
        help += c.text(
            "  --demo             start the controller simulator as COM1 beside the window,\n"
            "                     with a sample file loaded, in a folder that goes when\n"
            "                     the window closes\n"
            "  --keep             with --demo: keep that folder, with what the simulator\n"
            "                     received, and say where it is\n");
    help += c.text(
        "  --trace TRACE      write to TRACE what each transfer sends and receives, one\n"
        "                     line a write or a read, to send along with a question\n"
        "  --screenshot FILE  save a picture of the window and end\n"
        "  -h, --help         this text\n"
        "      --version      the program's version\n");
    return help;
}

}  // namespace tirn
