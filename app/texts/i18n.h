#pragma once
// The program's texts in the user's language, looked up in one catalogue per
// run. The catalogues are GNU gettext PO files, po/LANGUAGE.po, which the build
// turns into tables (cmake/po-to-cpp.cmake): nothing reads files at run time.
//
// A message's id (msgid) is the text as the code holds it: the original
// program's Russian texts are their own ids, and the texts this program adds
// keep their English. Every catalogue, Russian and English alike, translates
// every id; the Russian one gives the original's texts back unchanged. A text
// with values in it is one whole sentence with named placeholders, "{file}:
// {size} bytes", filled by format(), so that each language orders its words;
// never a sentence glued from pieces. docs/translations.md tells translators
// the rest.
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tirn::i18n {

// The original's language: what the program speaks when the user names none.
inline constexpr const char* kOriginalLanguage = "ru";
// What it speaks to a user whose language has no catalogue.
inline constexpr const char* kOtherLanguage = "en";

inline constexpr std::size_t kMaxForms = 6;

// One message of a catalogue, as the build made it from a PO file.
struct Entry {
    const char* context;   // msgctxt, or nullptr
    const char* id;
    const char* idPlural;  // msgid_plural, or nullptr
    const char* forms[kMaxForms];
    std::size_t formCount;
};

struct CatalogueTable {
    const char* language;  // the PO file's name: "ru", "pt_BR"
    std::size_t pluralCount;
    unsigned long (*pluralForm)(unsigned long n);
    const Entry* entries;
    std::size_t entryCount;
};

// The catalogues made from po/*.po.
std::span<const CatalogueTable> programCatalogues();
// Their languages.
std::vector<std::string> programLanguages();

// A value for a placeholder: {name} in a text.
struct Value {
    std::string_view name;
    std::string text;
    Value(std::string_view n, std::string t) : name(n), text(std::move(t)) {}
    Value(std::string_view n, const char* t) : name(n), text(t) {}
    Value(std::string_view n, std::integral auto number) : name(n), text(std::to_string(number)) {}
};

// Puts each value where its {name} stands; other braces stay as they are.
std::string fill(std::string_view text, std::initializer_list<Value> values);

// The placeholders a text holds, sorted: what a translation must keep.
std::vector<std::string> placeholders(std::string_view text);

class Catalogue {
public:
    // The program's catalogue for language (one of programLanguages()), or the
    // one for kOtherLanguage when there is none.
    explicit Catalogue(std::string_view language);
    explicit Catalogue(const CatalogueTable& table);

    std::string_view language() const { return table_->language; }
    const CatalogueTable& table() const { return *table_; }

    // The translation of id, or id itself where the catalogue has none. What is
    // returned lives as long as id or the program.
    const char* text(const char* id) const;
    const char* text(const char* context, const char* id) const;
    // The form for n, as the language's plural rule picks it.
    const char* plural(const char* id, const char* idPlural, unsigned long n) const;

    std::string format(const char* id, std::initializer_list<Value> values) const {
        return fill(text(id), values);
    }
    std::string format(const char* id, const char* idPlural, unsigned long n, std::initializer_list<Value> values) const {
        return fill(plural(id, idPlural, n), values);
    }

    // value with digits after the separator (the shortest exact form when
    // none are given), as the language writes numbers: "37.1", "37,1".
    std::string decimal(double value, std::optional<int> digits = std::nullopt) const;

    // The entry for id, or nullptr: for the catalogues' own checks.
    const Entry* find(std::string_view context, std::string_view id) const;

private:
    const CatalogueTable* table_;
    std::map<std::string, const Entry*, std::less<>> entries_;
};

}  // namespace tirn::i18n
