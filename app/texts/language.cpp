#include "app/texts/language.h"

#include <algorithm>

#include "app/texts/i18n.h"

namespace tirn::i18n {

namespace {

// "ru_RU.UTF-8@euro" as a language and territory, "ru_RU"; nothing for C and POSIX.
std::string localeName(std::string_view value) {
    value = value.substr(0, value.find_first_of(".@"));
    if (value == "C" || value == "POSIX") return {};
    return std::string(value);
}

// The catalogue for a name ("pt_BR", then "pt"), or "" when there is none.
std::string catalogueFor(const std::string& name, const std::vector<std::string>& available) {
    auto has = [&](const std::string& language) {
        return std::find(available.begin(), available.end(), language) != available.end();
    };
    if (has(name)) return name;
    const std::string language = name.substr(0, name.find('_'));
    return has(language) ? language : std::string();
}

std::string orOther(std::string language) { return language.empty() ? kOtherLanguage : language; }

}  // namespace

std::string languageFromLocale(const LocaleVariables& v, const std::vector<std::string>& available) {
    // LANGUAGE is the user's list of wishes: the first with a catalogue is met.
    bool wished = false;
    std::string_view list = v.language ? v.language : "";
    while (!list.empty()) {
        const std::size_t colon = std::min(list.find(':'), list.size());
        const std::string name = localeName(list.substr(0, colon));
        list.remove_prefix(std::min(colon + 1, list.size()));
        if (name.empty()) continue;
        wished = true;
        if (std::string found = catalogueFor(name, available); !found.empty()) return found;
    }
    if (wished) return kOtherLanguage;
    // The first of the others that is set is the locale; later ones are not read.
    for (const char* value : {v.lcAll, v.lcMessages, v.lang}) {
        if (!value || !*value) continue;
        const std::string name = localeName(value);
        return name.empty() ? kOriginalLanguage : orOther(catalogueFor(name, available));
    }
    return kOriginalLanguage;
}

std::string languageShown(const std::string& language, const std::function<bool(std::string_view)>& shows) {
    const CatalogueTable& table = Catalogue(language).table();
    for (std::size_t i = 0; i < table.entryCount; ++i) {
        const Entry& e = table.entries[i];
        for (std::size_t form = 0; form < e.formCount; ++form)
            if (!shows(e.forms[form])) return kOtherLanguage;
    }
    return language;
}

std::string languageFromUiLanguage(std::string_view localeName, const std::vector<std::string>& available) {
    std::string name(localeName);
    std::replace(name.begin(), name.end(), '-', '_');
    return name.empty() ? kOtherLanguage : orOther(catalogueFor(name, available));
}

}  // namespace tirn::i18n
