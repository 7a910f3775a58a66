// The user's language: the rules over the locale variables and over Windows'
// interface language, and the platform's own answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/texts/i18n.h"
#include "app/texts/language.h"

namespace tirn::i18n {
namespace {

// A catalogue more than the program has, to see a territory's own chosen.
const std::vector<std::string> kAvailable = {"en", "ru", "de", "pt_BR"};

TEST(Language, FromTheLocaleVariables) {
    const struct {
        const char *language, *lcAll, *lcMessages, *lang;
        const char* expected;
    } cases[] = {
        // No language named: the original's.
        {nullptr, nullptr, nullptr, nullptr, "ru"},
        {"", "", "", "", "ru"},
        {nullptr, nullptr, nullptr, "C", "ru"},
        {nullptr, nullptr, nullptr, "C.UTF-8", "ru"},
        {nullptr, nullptr, nullptr, "C.utf8", "ru"},
        {nullptr, nullptr, nullptr, "POSIX", "ru"},
        {nullptr, "C", nullptr, "en_US.UTF-8", "ru"},  // LC_ALL decides for LANG
        // A language with a catalogue, by its language or its territory's own.
        {nullptr, nullptr, nullptr, "ru_RU.UTF-8", "ru"},
        {nullptr, nullptr, nullptr, "ru_UA.UTF-8", "ru"},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "de_AT.UTF-8@euro", "de"},
        {nullptr, nullptr, nullptr, "pt_BR.UTF-8", "pt_BR"},
        // Another language: English.
        {nullptr, nullptr, nullptr, "uk_UA.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "pt_PT.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "sr_RS@latin", "en"},
        // The order: LC_ALL, then LC_MESSAGES, then LANG; an empty one is unset.
        {nullptr, "en_GB.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", "en"},
        {nullptr, nullptr, "en_GB.UTF-8", "ru_RU.UTF-8", "en"},
        {nullptr, "", "", "en_GB.UTF-8", "en"},
        {nullptr, nullptr, "C", "en_GB.UTF-8", "ru"},
        // LANGUAGE, a list of wishes, before all: the first with a catalogue.
        {"en", nullptr, nullptr, "ru_RU.UTF-8", "en"},
        {"en", "C", nullptr, nullptr, "en"},
        {"uk:de:en", nullptr, nullptr, "ru_RU.UTF-8", "de"},
        {"uk", nullptr, nullptr, "ru_RU.UTF-8", "en"},
        {"pt_BR:en", nullptr, nullptr, nullptr, "pt_BR"},
        // A list that names no language leaves the others to decide.
        {"C", nullptr, nullptr, "en_US.UTF-8", "en"},
        {":", nullptr, nullptr, "en_US.UTF-8", "en"},
        {"", nullptr, nullptr, "de_DE.UTF-8", "de"},
    };
    for (const auto& c : cases) {
        const LocaleVariables v{c.language, c.lcAll, c.lcMessages, c.lang};
        EXPECT_EQ(languageFromLocale(v, kAvailable), c.expected)
            << (c.language ? c.language : "-") << ' ' << (c.lcAll ? c.lcAll : "-") << ' '
            << (c.lcMessages ? c.lcMessages : "-") << ' ' << (c.lang ? c.lang : "-");
    }
}

TEST(Language, FromWindowsInterfaceLanguage) {
    const struct {
        const char* localeName;
        const char* expected;
    } cases[] = {
        {"ru-RU", "ru"}, {"ru-MD", "ru"}, {"ru", "ru"}, {"en-US", "en"}, {"en-GB", "en"}, {"uk-UA", "en"},
        {"be-BY", "en"}, {"de-DE", "de"}, {"pt-BR", "pt_BR"}, {"pt-PT", "en"}, {"", "en"},
    };
    for (const auto& c : cases) EXPECT_EQ(languageFromUiLanguage(c.localeName, kAvailable), c.expected) << c.localeName;
}

bool hasCyrillic(std::string_view text) {
    // U+0400 to U+04FF: UTF-8 lead bytes D0 to D3.
    return std::any_of(text.begin(), text.end(), [](char c) { return (unsigned char)c >= 0xD0 && (unsigned char)c <= 0xD3; });
}

// A terminal with no Cyrillic gets English rather than question marks.
TEST(Language, OnATerminalThatCannotShowIt) {
    const std::function<bool(std::string_view)> everything = [](std::string_view) { return true; };
    const std::function<bool(std::string_view)> noCyrillic = [](std::string_view t) { return !hasCyrillic(t); };
    const struct {
        const char* language;
        const std::function<bool(std::string_view)>& shows;
        const char* expected;
    } cases[] = {
        {"ru", everything, "ru"},
        {"ru", noCyrillic, "en"},
        {"en", everything, "en"},
        {"en", noCyrillic, "en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(languageShown(c.language, c.shows), c.expected) << c.language << (&c.shows == &everything ? "" : ", no Cyrillic");
}

#ifdef _WIN32
// Under Wine the interface language comes from LANG; the test's runner says what it set.
TEST(Language, TheSystemsAnswer) {
    const char* expected = std::getenv("TIRN_EXPECT_LANGUAGE");
    if (!expected) GTEST_SKIP() << "TIRN_EXPECT_LANGUAGE is not set";
    EXPECT_EQ(userLanguage(), expected);
}
#else
// The variables are read under their own names, in their order.
TEST(Language, TheSystemsAnswer) {
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    const struct {
        const char *language, *lcAll, *lcMessages, *lang;
        const char* expected;
    } cases[] = {
        {"", "", "", "", "ru"},
        {"", "", "", "en_US.UTF-8", "en"},
        {"", "", "en_US.UTF-8", "C", "en"},
        {"", "C", "en_US.UTF-8", "en_US.UTF-8", "ru"},
        {"en", "C", "", "", "en"},
    };
    for (const auto& c : cases) {
        const char* values[] = {c.language, c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 4; ++i) ::setenv(names[i], values[i], 1);
        EXPECT_EQ(userLanguage(), c.expected) << c.language << ' ' << c.lcAll << ' ' << c.lcMessages << ' ' << c.lang;
    }
    for (const auto& [name, value] : saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

// The C library's reasons come in the program's language, whatever the
// locale would have them in: Russian in the C locale too, where the program
// speaks the original's, and English where the locale's own has no catalogue.
TEST(Language, TheSystemsReasonsInTheProgramsLanguage) {
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    const std::string savedLocale = std::setlocale(LC_MESSAGES, nullptr);
    const struct {
        const char *languageVariable, *lang, *language;
        const char* reason;
    } cases[] = {
        {"", "C", "ru", "Нет такого файла или каталога"},
        {"", "C.UTF-8", "ru", "Нет такого файла или каталога"},
        {"", "ru_RU.UTF-8", "ru", "Нет такого файла или каталога"},
        {"", "ru_RU.UTF-8", "en", "No such file or directory"},
        // The C library has German and Ukrainian; the program does not.
        {"de", "ru_RU.UTF-8", "en", "No such file or directory"},
        {"uk:ru", "ru_RU.UTF-8", "ru", "Нет такого файла или каталога"},
        {"", "C", "en", "No such file or directory"},
    };
    for (const auto& c : cases) {
        const char* values[] = {c.languageVariable, "", "", c.lang};
        for (int i = 0; i < 4; ++i) ::setenv(names[i], values[i], 1);
        systemMessagesIn(c.language);
        EXPECT_STREQ(std::strerror(ENOENT), c.reason) << c.languageVariable << ' ' << c.lang << ' ' << c.language;
    }
    for (const auto& [name, value] : saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::setlocale(LC_MESSAGES, savedLocale.c_str());
}
#endif

}  // namespace
}  // namespace tirn::i18n
