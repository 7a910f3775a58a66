#include <windows.h>

#include "app/texts/i18n.h"
#include "app/texts/language.h"

namespace tirn::i18n {

// The language of the user's interface, which Wine takes from LANG.
std::string userLanguage() {
    wchar_t wide[LOCALE_NAME_MAX_LENGTH] = {};
    LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), wide, LOCALE_NAME_MAX_LENGTH, 0);
    // Locale names are ASCII.
    std::string name;
    for (const wchar_t* c = wide; *c; ++c) name += char(*c);
    return languageFromUiLanguage(name, programLanguages());
}

// The system's texts come in the user's interface language, which the
// program's language is taken from; only a language without a catalogue
// differs, and the system's words are then left as the system has them.
void systemMessagesIn(const std::string&) {}

}  // namespace tirn::i18n
