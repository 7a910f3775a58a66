#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <string_view>

#include "app/texts/i18n.h"
#include "app/texts/language.h"

namespace tirn::i18n {

std::string userLanguage() {
    const LocaleVariables v{std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                            std::getenv("LANG")};
    return languageFromLocale(v, programLanguages());
}

void systemMessagesIn(const std::string& language) {
    // strerror speaks from the C library's catalogue, "libc": in UTF-8, as
    // every text of the program, whatever the terminal's character set.
    ::bind_textdomain_codeset("libc", "UTF-8");
    // gettext takes the language from LANGUAGE before LC_MESSAGES: the
    // program's, whatever the user's list says beyond it.
    ::setenv("LANGUAGE", language.c_str(), 1);
    // Except in the C locale, which has no translations: C.UTF-8 takes them,
    // so that a run in the original's language gets its reasons in it too.
    const char* set = std::setlocale(LC_MESSAGES, "");
    const std::string_view name = set ? set : "C";
    if (name == "C" || name == "POSIX") std::setlocale(LC_MESSAGES, "C.UTF-8");
}

}  // namespace tirn::i18n
