// The catalogues: the build's reading of PO files (on a fixture that holds
// what translators' tools write), the lookup, and the program's own
// catalogues checked against the window's texts and each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <optional>
#include <set>

#include "app/texts/i18n.h"
#include "app/texts/notice_texts.h"
#include "app/texts/texts.h"
#include "app/window/window_design.h"

namespace tirn::i18n {
// Made from tests/core/po/xx.po.
std::span<const CatalogueTable> fixtureCatalogues();
}  // namespace tirn::i18n

namespace tirn::i18n {
namespace {

const Catalogue& fixture() {
    static const Catalogue c(fixtureCatalogues().front());
    return c;
}

TEST(PoFiles, MessagesAsATranslatorsToolWritesThem) {
    const struct {
        const char* context;
        const char* id;
        const char* expected;
    } cases[] = {
        {"", "plain", "простой"},
        {"", "a message written over three lines", "сообщение в три строки"},
        {"", "quotes \"here\", a back\\slash, a\ttab and a\nnew line",
         "кавычки \"тут\", обратная\\черта, \tтабуляция и\nновая строка"},
        {"", "a semicolon; [brackets] and @at@ ${dollar}", "точка с запятой; [скобки] и @at@ ${dollar}"},
        // Not translations yet, as gettext has it: the id stands.
        {"", "fuzzy", "fuzzy"},
        {"", "fuzzy among flags", "fuzzy among flags"},
        {"", "untranslated", "untranslated"},
        {"", "obsolete", "obsolete"},
        {"", "not in the file", "not in the file"},
        // The same id in a context of its own.
        {"port", "Open", "Открыть порт"},
        {"", "Open", "Открыть"},
        {"file", "Open", "Open"},
        // The header is no message.
        {"", "", ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(fixture().text(c.context, c.id), c.expected) << c.id;
    EXPECT_EQ(fixture().language(), "xx");
    EXPECT_EQ(fixture().table().pluralCount, 3u);
}

TEST(PoFiles, PluralFormsByTheHeadersRule) {
    const struct {
        unsigned long n;
        const char* files;
        const char* blocks;  // whose second form the translator left empty
    } cases[] = {
        {1, "{count} файл", "{count} блок"},       {2, "{count} файла", "{count} blocks"},
        {4, "{count} файла", "{count} blocks"},    {5, "{count} файлов", "{count} блоков"},
        {11, "{count} файлов", "{count} блоков"},  {12, "{count} файлов", "{count} блоков"},
        {21, "{count} файл", "{count} блок"},      {22, "{count} файла", "{count} blocks"},
        {111, "{count} файлов", "{count} блоков"}, {0, "{count} файлов", "{count} блоков"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(fixture().plural("{count} file", "{count} files", c.n), c.files) << c.n;
        EXPECT_STREQ(fixture().plural("{count} block", "{count} blocks", c.n), c.blocks) << c.n;
    }
    // Without a translation, the ids' own English rule.
    EXPECT_STREQ(fixture().plural("{count} byte", "{count} bytes", 1), "{count} byte");
    EXPECT_STREQ(fixture().plural("{count} byte", "{count} bytes", 2), "{count} bytes");
    EXPECT_EQ(fixture().format("{count} file", "{count} files", 3, {{"count", 3}}), "3 файла");
}

TEST(Placeholders, FilledByNameAndOtherBracesKept) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{file}: {size} bytes", "mid.rom: 70000 bytes"},
        {"{size}{size}", "7000070000"},
        {"{file} {other} {} { file } {FILE} {file", "mid.rom {other} {} { file } {FILE} {file"},
        {"no placeholder", "no placeholder"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fill(c.text, {{"file", "mid.rom"}, {"size", 70000}}), c.expected) << c.text;
    EXPECT_EQ(placeholders("{b} {a} {b} {} {A}"), (std::vector<std::string>{"a", "b"}));
}

// --- the program's catalogues ---

std::string keyOf(const Entry& e) { return std::string(e.context ? e.context : "") + '|' + e.id; }

bool hasCyrillic(std::string_view text) {
    // U+0400 to U+04FF: UTF-8 lead bytes D0 to D3.
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0xD0 && b <= 0xD3;
    });
}

TEST(ProgramCatalogues, RussianAndEnglishAtLeast) {
    const std::vector<std::string> languages = programLanguages();
    for (const char* language : {kOriginalLanguage, kOtherLanguage})
        EXPECT_NE(std::find(languages.begin(), languages.end(), language), languages.end()) << language;
    EXPECT_EQ(Catalogue("ru").language(), "ru");
    EXPECT_EQ(Catalogue("xx").language(), kOtherLanguage);
}

// Every message one catalogue has, every other has too, with every form.
TEST(ProgramCatalogues, EachTranslatesEveryMessage) {
    std::set<std::string> everyKey;
    for (const CatalogueTable& t : programCatalogues())
        for (std::size_t i = 0; i < t.entryCount; ++i) everyKey.insert(keyOf(t.entries[i]));
    for (const CatalogueTable& t : programCatalogues()) {
        std::set<std::string> keys;
        for (std::size_t i = 0; i < t.entryCount; ++i) {
            const Entry& e = t.entries[i];
            keys.insert(keyOf(e));
            const std::size_t forms = e.idPlural ? t.pluralCount : 1;
            EXPECT_EQ(e.formCount, forms) << t.language << ": " << e.id;
            for (std::size_t f = 0; f < e.formCount; ++f) EXPECT_STRNE(e.forms[f], "") << t.language << ": " << e.id;
        }
        std::vector<std::string> missing;
        std::set_difference(everyKey.begin(), everyKey.end(), keys.begin(), keys.end(), std::back_inserter(missing));
        EXPECT_EQ(missing, std::vector<std::string>{}) << t.language << " lacks these";
    }
}

// A translation uses the values its id has, no more and no fewer.
TEST(ProgramCatalogues, TranslationsKeepThePlaceholders) {
    for (const CatalogueTable& t : programCatalogues()) {
        for (std::size_t i = 0; i < t.entryCount; ++i) {
            const Entry& e = t.entries[i];
            std::vector<std::string> wanted = placeholders(e.id);
            if (e.idPlural) {
                const std::vector<std::string> more = placeholders(e.idPlural);
                wanted.insert(wanted.end(), more.begin(), more.end());
                std::sort(wanted.begin(), wanted.end());
                wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
            }
            for (std::size_t f = 0; f < e.formCount; ++f) {
                const std::vector<std::string> used = placeholders(e.forms[f]);
                // Only a plural form may leave a value out ("one file" needs no count).
                if (e.idPlural) {
                    EXPECT_TRUE(std::includes(wanted.begin(), wanted.end(), used.begin(), used.end()))
                        << t.language << ": " << e.forms[f];
                } else {
                    EXPECT_EQ(used, wanted) << t.language << ": " << e.forms[f];
                }
            }
        }
    }
}

// The design's texts and the status texts of the original program.
std::vector<const char*> windowTexts() {
    std::vector<const char*> all = design::allTexts();
    for (const char* t : {texts::kSend, texts::kStop, texts::kOpen, texts::kClose, texts::kOpenFile, texts::kPortOpened,
                          texts::kPortClosed, texts::kWriteNoPort, texts::kSending, texts::kSendDone, texts::kSendError,
                          texts::kSendStopped, texts::kFileRead, texts::kFileNotRead, texts::kSpeedNotListed,
                          texts::kAddressError, texts::kComNumberHint, texts::kSizeBytes, texts::kFileEmpty,
                          texts::kFileTooLongForRam, texts::kSendTimedOut, texts::kNoReply, texts::kNoReplyHint,
                          texts::kSendingTitle, texts::kSendingTitleEarly, texts::kTransferEndedSummary})
        all.push_back(t);
    return all;
}

TEST(ProgramCatalogues, EveryTextOfTheWindowIsInEach) {
    for (const CatalogueTable& t : programCatalogues()) {
        const Catalogue c(t);
        for (const char* text : windowTexts()) EXPECT_NE(c.find("", text), nullptr) << t.language << ": " << text;
    }
}

// The Russian window is the original's, to the letter.
TEST(ProgramCatalogues, RussianGivesTheOriginalsTextsBack) {
    const Catalogue russian(kOriginalLanguage);
    for (const char* text : windowTexts()) EXPECT_STREQ(russian.text(text), text);
    EXPECT_EQ(russian.format(texts::kSizeBytes, {{"size", 1024}}), "1024 Байт.");
}

TEST(ProgramCatalogues, NothingRussianInEnglish) {
    const Catalogue english(kOtherLanguage);
    const CatalogueTable& t = english.table();
    for (std::size_t i = 0; i < t.entryCount; ++i)
        for (std::size_t f = 0; f < t.entries[i].formCount; ++f)
            EXPECT_FALSE(hasCyrillic(t.entries[i].forms[f])) << t.entries[i].forms[f];
    EXPECT_STREQ(english.text(design::kWindowTitle), "TIRN Vector-06C");
}

// Figures as each language writes them, whatever locale the process runs in
// (the window's toolkit sets the user's for numbers).
TEST(Catalogue, WritesFiguresAsItsLanguageDoes) {
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");  // where there is one
    const struct {
        double value;
        std::optional<int> digits;
        const char *english, *russian;
    } cases[] = {
        {37.14, 1, "37.1", "37,1"}, {4.5, std::nullopt, "4.5", "4,5"}, {1, std::nullopt, "1", "1"},
        {16, 1, "16.0", "16,0"},    {0.05, 1, "0.1", "0,1"},
    };
    const Catalogue en("en"), ru("ru");
    for (const auto& c : cases) {
        EXPECT_EQ(en.decimal(c.value, c.digits), c.english);
        EXPECT_EQ(ru.decimal(c.value, c.digits), c.russian);
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace tirn::i18n
