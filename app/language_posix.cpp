/*
 * Picks the user's language from four locale variables and the program's own list.
 */
#include <cstdlib>

#include "app/i18n.h"
#include "app/language.h"

namespace tirn::i18n {

std::string userLanguage() {
    // An unset variable arrives as a null pointer.
    const LocaleVariables v{std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                            std::getenv("LANG")};
    return languageFromLocale(v, programLanguages());
}

}  // namespace tirn::i18n
