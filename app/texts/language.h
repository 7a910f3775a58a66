#pragma once
// Which catalogue speaks to the user: the rules over what the system says, and
// the one place per platform that asks it (language_linux.cpp, language_win32.cpp).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tirn::i18n {

// The locale variables as the environment holds them, in their order of
// precedence; nullptr or "" where one is not set.
struct LocaleVariables {
    const char* language = nullptr;  // LANGUAGE: a list, "de:en_GB"
    const char* lcAll = nullptr;
    const char* lcMessages = nullptr;
    const char* lang = nullptr;
};

// On Linux: the first language LANGUAGE lists that has a catalogue; else the
// first of LC_ALL, LC_MESSAGES and LANG that is set. C, POSIX and their
// variants name no language, so they, like nothing set, give the original's.
// A language without a catalogue gives kOtherLanguage.
std::string languageFromLocale(const LocaleVariables& variables, const std::vector<std::string>& available);

// On Windows: the user's interface language as a locale name ("ru-RU"); a
// language without a catalogue gives kOtherLanguage.
std::string languageFromUiLanguage(std::string_view localeName, const std::vector<std::string>& available);

// The language of this run, asked of the system; one of programLanguages().
std::string userLanguage();

// language, where a text can be shown only when shows(text) holds (a
// terminal whose character set has no Cyrillic): kOtherLanguage when
// language's catalogue holds a text that cannot be.
std::string languageShown(const std::string& language, const std::function<bool(std::string_view)>& shows);

// From now on the system's own words (the reason of a failure) come in
// language, and in UTF-8 as every text of the program, so that a message and
// its reason are one language. Where the system cannot say them in language
// they stay in its own. Call it before any other thread starts.
void systemMessagesIn(const std::string& language);

}  // namespace tirn::i18n
