/*
 * Looks up messages in one language's table and puts values into their named placeholders. A
 * Catalogue picks its table once and indexes the entries by context and id; text and plural read
 * that index and fall back to the ids, so a message without a translation still shows. fill then
 * works on the result, and placeholderAt decides what counts as a placeholder both there and in
 * placeholders(). The index points into the table, which must outlive the Catalogue.
 */
#include "app/texts/i18n.h"

#include <algorithm>
#include <charconv>

namespace tirn::i18n {

namespace {

// gettext's own join of a context and an id.
std::string keyOf(std::string_view context, std::string_view id) {
    if (context.empty()) return std::string(id);
    std::string key(context);
    key += '\x04';
    key += id;
    return key;
}

// The name must match exactly: "pt" does not find "pt_BR" and gets the table of kOtherLanguage, or
// the first one where that is absent too. front() needs at least one table.
const CatalogueTable& tableFor(std::string_view language) {
    const auto tables = programCatalogues();
    for (const CatalogueTable& t : tables)
        if (language == t.language) return t;
    for (const CatalogueTable& t : tables)
        if (std::string_view(t.language) == kOtherLanguage) return t;
    return tables.front();
}

bool isNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// The name of the placeholder that starts at text[at], or "" when none does.
std::string_view placeholderAt(std::string_view text, std::size_t at) {
    if (text[at] != '{') return {};
    std::size_t end = at + 1;
    while (end < text.size() && isNameChar(text[end])) ++end;
    // Refuses "{}", a brace left open and a name with a character outside a-z, 0-9 and "_".
    if (end == at + 1 || end == text.size() || text[end] != '}') return {};
    return text.substr(at + 1, end - at - 1);
}

}  // namespace

std::vector<std::string> programLanguages() {
    std::vector<std::string> languages;
    for (const CatalogueTable& t : programCatalogues()) languages.emplace_back(t.language);
    return languages;
}

std::string fill(std::string_view text, std::initializer_list<Value> values) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view name = placeholderAt(text, i);
        const auto value = std::find_if(values.begin(), values.end(), [&](const Value& v) { return v.name == name; });
        // A placeholder with no value given stays in the text as written, braces included.
        if (name.empty() || value == values.end()) {
            out += text[i];
            continue;
        }
        out += value->text;
        // Skips the name and one brace, and the loop's ++i the other: for "{ms}" i grows by 3,
        // then by 1. The value went to out, which is not scanned, so braces inside it stay as they
        // are.
        i += name.size() + 1;
    }
    return out;
}

std::vector<std::string> placeholders(std::string_view text) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (const std::string_view name = placeholderAt(text, i); !name.empty()) names.emplace_back(name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

Catalogue::Catalogue(std::string_view language) : Catalogue(tableFor(language)) {}

Catalogue::Catalogue(const CatalogueTable& table) : table_(&table) {
    for (std::size_t i = 0; i < table.entryCount; ++i) {
        const Entry& e = table.entries[i];
        // emplace keeps the first entry when a key comes twice.
        entries_.emplace(keyOf(e.context ? e.context : "", e.id), &e);
    }
}

const Entry* Catalogue::find(std::string_view context, std::string_view id) const {
    const auto found = context.empty() ? entries_.find(id) : entries_.find(keyOf(context, id));
    return found == entries_.end() ? nullptr : found->second;
}

const char* Catalogue::text(const char* id) const { return text("", id); }

const char* Catalogue::text(const char* context, const char* id) const {
    const Entry* e = find(context, id);
    // An empty first form counts as no translation, so the id is shown instead of nothing.
    return e && *e->forms[0] ? e->forms[0] : id;
}

std::string Catalogue::decimal(double value, std::optional<int> digits) const {
    // to_chars keeps to the point whatever the process's locale, which a toolkit may have set.
    char text[64];
    const auto [end, failed] = digits ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, *digits)
                                      : std::to_chars(text, text + sizeof text, value);
    // If to_chars runs out of room, the number becomes an empty string and the buffer's contents
    // are not read.
    std::string number(text, failed == std::errc() ? end : text);
    if (const std::size_t point = number.find('.'); point != std::string::npos)
        number.replace(point, 1, this->text("decimal separator", "."));  // i18n: keep
    return number;
}

const char* Catalogue::plural(const char* id, const char* idPlural, unsigned long n) const {
    if (const Entry* e = find("", id)) {
        const unsigned long form = table_->pluralForm(n);
        // A form the translator left empty, or a rule past the forms given: the ids' own.
        if (form < e->formCount && *e->forms[form]) return e->forms[form];
    }
    return n == 1 ? id : idPlural;
}

}  // namespace tirn::i18n
