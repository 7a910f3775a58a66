// The window program's command line, as both faces read it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/window/window_arguments.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

using Action = WindowArguments::Action;

const i18n::Catalogue& english() {
    static const i18n::Catalogue c(i18n::kOtherLanguage);
    return c;
}

TEST(WindowArguments, FileOptionsAndRefusals) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        std::optional<std::string> file = std::nullopt;
        std::string screenshot = "";
        bool demo = false;
        bool keep = false;
        std::optional<std::string> trace = std::nullopt;
    };
    const Case cases[] = {
        {{}, Action::ShowWindow},
        {{"game.rom"}, Action::ShowWindow, "game.rom"},
        {{"--demo", "game.rom"}, Action::ShowWindow, "game.rom", "", true},
        {{"--screenshot", "w.png", "--demo"}, Action::ShowWindow, std::nullopt, "w.png", true},
        {{"game.rom", "--screenshot", "w.png"}, Action::ShowWindow, "game.rom", "w.png"},
        {{"--keep", "--demo"}, Action::ShowWindow, std::nullopt, "", true, true},
        {{"--demo", "game.rom", "--keep"}, Action::ShowWindow, "game.rom", "", true, true},
        {{"--trace", "t.txt", "game.rom"}, Action::ShowWindow, "game.rom", "", false, false, "t.txt"},
        // After "--" a name that looks like an option is a file; a lone "-" is one anyway.
        {{"--", "-x.rom"}, Action::ShowWindow, "-x.rom"},
        {{"-"}, Action::ShowWindow, "-"},
        {{"--", "--help"}, Action::ShowWindow, "--help"},
        // Help wins over whatever else the line holds.
        {{"a.rom", "b.rom", "--help"}, Action::Help},
        {{"--bogus", "-h"}, Action::Help},
        {{"--version", "a.rom"}, Action::Version},
        {{"a.rom", "b.rom"}, Action::Refuse},
        {{"a.rom", "--", "b.rom"}, Action::Refuse},
        {{"--bogus"}, Action::Refuse},
        {{"-d"}, Action::Refuse},
        {{"--screenshot"}, Action::Refuse},
        {{"--screenshot", "--", "w.png"}, Action::Refuse},
        {{"game.rom", "--trace"}, Action::Refuse},
        {{"--trace", "--", "t.txt"}, Action::Refuse},
        // There is nothing to keep without the demo.
        {{"--keep"}, Action::Refuse},
        {{"--keep", "game.rom"}, Action::Refuse},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        const WindowArguments parsed = parseWindowArguments(c.args, {.demo = true}, english());
        EXPECT_EQ(parsed.action, c.action) << line;
        if (c.action == Action::Refuse) {
            EXPECT_FALSE(parsed.complaint.empty()) << line;
            continue;
        }
        EXPECT_EQ(parsed.file, c.file) << line;
        EXPECT_EQ(parsed.screenshot, c.screenshot) << line;
        EXPECT_EQ(parsed.demo, c.demo) << line;
        EXPECT_EQ(parsed.keep, c.keep) << line;
        EXPECT_EQ(parsed.trace, c.trace) << line;
    }
}

// The trace is opened before the window shows; one that cannot be is refused
// as the command line is, and help or a refusal opens none.
TEST(WindowArguments, TheTraceOpensBeforeTheWindowShows) {
    TempDir dir;
    const std::string game = dir.write("game.rom", std::vector<std::uint8_t>(10, 1));
    const std::string trace = dir.path() + "/t.txt";
    // COM3 of the ports the window may open later (Windows names its ports by number alone).
    const std::string port = dir.write("ttyUSB0", {});
    SystemRoots roots;
    roots.dev = roots.sys = dir.path() + "/none";
    roots.portsFile = dir.path() + "/ports.conf";
    roots.environment = [&](const std::string& name) {
        return name == "TIRN_COM3" ? std::optional(port) : std::nullopt;
    };
    const PortDirectory ports(roots);
    const struct {
        std::vector<std::string> args;
        Action action;
        std::string complaint;
        bool opened;
    } cases[] = {
        {{"--trace", trace, game}, Action::ShowWindow, "", true},
        {{"--trace", trace, "--help"}, Action::Help, "", false},
        {{"--trace", trace, "a.rom", "b.rom"}, Action::Refuse, "one file at a time: a.rom and b.rom", false},
        {{"--trace", game, game}, Action::Refuse,
         "--trace " + game + " names the file to send; give the trace a name of its own", false},
        {{"--trace", dir.path(), game}, Action::Refuse, "cannot write the trace to " + dir.path() + ": ", false},
        // The window's FILE is optional: a trace must not take the file meant to be sent.
        {{"--trace", game}, Action::Refuse, "--trace " + game + " is no trace and would be overwritten", false},
        {{"--trace", dir.path() + "/new.rom", dir.path() + "/new.rom"}, Action::Refuse,
         "--trace " + dir.path() + "/new.rom names the file to send", false},
#ifndef _WIN32
        {{"--trace", port, game}, Action::Refuse, "--trace " + port + " names the serial port", false},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::remove(trace.c_str());
        WindowArguments args = parseWindowArguments(c.args, {}, english());
        const OpenTrace opened = openWindowTrace(args, "tirn", english(), ports, [](const std::string&) {});
        EXPECT_EQ(args.action, c.action);
        EXPECT_EQ(args.complaint.substr(0, c.complaint.size()), c.complaint);
        EXPECT_EQ(bool(opened.writer), c.opened);
        EXPECT_EQ(std::filesystem::exists(trace), c.opened);
    }
    EXPECT_EQ(readFile(game), std::vector<std::uint8_t>(10, 1));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/new.rom")) << "a refused trace creates nothing";
}

// A slip of an option's name gets the name meant, among the options this build offers.
TEST(WindowArguments, AMistypedOptionGetsTheNameMeant) {
    EXPECT_EQ(parseWindowArguments({"--tarce", "t.txt"}, {}, english()).complaint,
              "unknown option --tarce: did you mean --trace?");
    EXPECT_EQ(parseWindowArguments({"--dmeo"}, {.demo = true}, english()).complaint,
              "unknown option --dmeo: did you mean --demo?");
    EXPECT_EQ(parseWindowArguments({"--dmeo"}, {.demo = false}, english()).complaint, "unknown option --dmeo");
}

// The Windows build has no simulator to start.
TEST(WindowArguments, TheDemoOnlyWhereItIsOffered) {
    const std::vector<std::string> demoLines[] = {{"--demo"}, {"--demo", "--keep"}};
    for (const auto& args : demoLines)
        EXPECT_EQ(parseWindowArguments(args, {.demo = false}, english()).action, Action::Refuse) << args.back();
    for (const std::string language : {i18n::kOriginalLanguage, i18n::kOtherLanguage}) {
        SCOPED_TRACE(language);
        const i18n::Catalogue c(language);
        for (const char* option : {"--demo", "--keep"}) {
            EXPECT_EQ(windowHelp(c, {.demo = false}).find(option), std::string::npos) << option;
            EXPECT_NE(windowHelp(c, {.demo = true}).find(option), std::string::npos) << option;
            EXPECT_NE(windowUsageLine(c, {.demo = true}).find(option), std::string::npos) << option;
        }
        for (const bool demo : {false, true})
            EXPECT_EQ(windowHelp(c, {.demo = demo}).rfind(windowUsageLine(c, {.demo = demo}) + "\n", 0), 0u);
    }
}

// The help names the open-file button as the window in its language shows it.
TEST(WindowArguments, TheHelpNamesTheButtonInItsLanguage) {
    EXPECT_NE(windowHelp(english(), {}).find("\"Open file\""), std::string::npos);
    EXPECT_NE(windowHelp(i18n::Catalogue(i18n::kOriginalLanguage), {}).find("«Открыть файл»"), std::string::npos);
}

}  // namespace
}  // namespace tirn::test
