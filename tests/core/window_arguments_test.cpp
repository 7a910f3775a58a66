// The window program's command line, as both faces read it.
#include <gtest/gtest.h>

#include "app/window_arguments.h"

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
    };
    const Case cases[] = {
        {{}, Action::ShowWindow},
        {{"game.rom"}, Action::ShowWindow, "game.rom"},
        {{"--demo", "game.rom"}, Action::ShowWindow, "game.rom", "", true},
        {{"--screenshot", "w.png", "--demo"}, Action::ShowWindow, std::nullopt, "w.png", true},
        {{"game.rom", "--screenshot", "w.png"}, Action::ShowWindow, "game.rom", "w.png"},
        {{"--keep", "--demo"}, Action::ShowWindow, std::nullopt, "", true, true},
        {{"--demo", "game.rom", "--keep"}, Action::ShowWindow, "game.rom", "", true, true},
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
    }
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
