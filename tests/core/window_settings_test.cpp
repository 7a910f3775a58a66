// What the window remembers: each stored value used only when the window
// could have shown it itself, the rest at the initial values and said once.
#include <gtest/gtest.h>

#include "app/texts/notice_texts.h"
#include "app/window/window_settings.h"
#include "testkit/fakes.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

namespace key = settings_key;

// The messages' ids are their English; the rules are checked in those words.
const i18n::Catalogue& english() {
    // The function hands out a reference, so the catalogue has to outlive the call: a static is
    // built at the first use and lasts to the end of the run.
    static const i18n::Catalogue catalogue(i18n::kOtherLanguage);
    return catalogue;
}

// Each of the five differs from its initial value, 7 against 1 or 2000h against 0100h, so a value
// lost on the way cannot pass for one that was read. goodSettings() is the same state as the
// window holds it; the two have to be changed together.
StoredValues goodValues() {
    return {{key::kComNumber, StoredValue::of(7)},
            {key::kSpeed, StoredValue::of(9600)},
            {key::kStartAddress, StoredValue::of(std::string("2000h"))},
            {key::kOpenFolder, StoredValue::of(std::string("/home/u/Вектор"))},
            {key::kOpenFilter, StoredValue::of(3)}};
}

WindowSettings goodSettings() {
    WindowSettings s;
    s.comNumber = 7;
    // An index into the list of speeds, where item 3 is the 9600 that goodValues() holds. What is
    // stored is the speed itself and not its place in the list.
    s.speedItem = 3;
    s.startAddress = "2000h";
    s.dialog = {"/home/u/Вектор", 3};
    return s;
}

TEST(WindowSettings, NothingStoredIsTheInitialWindowSaidNothingOf) {
    MemoryStore store;
    const LoadedSettings loaded = loadWindowSettings(store, english());
    EXPECT_EQ(loaded.settings, WindowSettings{});
    // The initial values are spelled out because the comparison with WindowSettings{} would follow
    // a change of the defaults without failing. Keys that are absent are no fault, hence the empty
    // warning.
    EXPECT_EQ(loaded.settings.comNumber, 1);
    EXPECT_EQ(loaded.settings.speedItem, 9);
    EXPECT_EQ(loaded.settings.startAddress, "0100h");
    EXPECT_EQ(loaded.settings.dialog, (DialogStart{"", 1}));
    EXPECT_EQ(loaded.warning, "");
}

TEST(WindowSettings, WhatIsWrittenIsReadBack) {
    MemoryStore store;
    store.values = storedValues(goodSettings());
    // The stored form is checked as well as the way back: a mistake made alike in writing and in
    // reading would cancel out in the round trip.
    EXPECT_EQ(store.values, goodValues());
    const LoadedSettings loaded = loadWindowSettings(store, english());
    EXPECT_EQ(loaded.settings, goodSettings());
    EXPECT_EQ(loaded.warning, "");
}

// A settings file holds only text: numbers written as text count as numbers.
TEST(WindowSettings, NumbersMayBeText) {
    MemoryStore store;
    store.values = goodValues();
    // These three are numbers in goodValues(), and the address and the folder are text there
    // already. After this the store holds text alone, as a file would, and must load the same.
    store.values[key::kComNumber] = StoredValue::of(std::string("7"));
    store.values[key::kSpeed] = StoredValue::of(std::string("9600"));
    store.values[key::kOpenFilter] = StoredValue::of(std::string("3"));
    EXPECT_EQ(loadWindowSettings(store, english()).settings, goodSettings());
}

TEST(WindowSettings, AnUnusableValueGivesWayToItsInitialOneAndIsSaid) {
    using K = StoredValue::Kind;
    // Each row spoils one key. 0 and 21 lie just outside the range 1 to 20. Read into 64 bits with
    // wrap-around, 2^64 + 7 would come out as a valid 7, and the thirteen digits are refused
    // although their value is 7. The address 256 is refused for being a number, even though 0100h
    // is 256.
    const struct {
        const char* key;
        StoredValue value;
    } cases[] = {
        {key::kComNumber, StoredValue::of(0)},
        {key::kComNumber, StoredValue::of(21)},
        {key::kComNumber, StoredValue::of(-3)},
        {key::kComNumber, StoredValue::of(std::string("7x"))},
        {key::kComNumber, StoredValue::of(std::string(" 7"))},
        {key::kComNumber, StoredValue::of(std::string(""))},
        {key::kComNumber, StoredValue::of(std::string("99999999999999999999"))},
        // As a file holds them: the sign kept, and no number read past its length.
        {key::kComNumber, StoredValue::of(std::string("-3"))},
        {key::kComNumber, StoredValue::of(std::string("18446744073709551623"))},  // 2^64 + 7
        {key::kComNumber, StoredValue::of(std::string("0000000000007"))},
        {key::kComNumber, StoredValue{K::Other, 0, {}}},
        {key::kSpeed, StoredValue::of(9601)},
        {key::kSpeed, StoredValue::of(9)},  // an item's index is no speed
        {key::kSpeed, StoredValue::of(std::string("br9600"))},
        {key::kStartAddress, StoredValue::of(std::string("0a00h"))},
        {key::kStartAddress, StoredValue::of(std::string(""))},
        {key::kStartAddress, StoredValue::of(256)},
        {key::kOpenFolder, StoredValue::of(12)},
        {key::kOpenFolder, StoredValue::of(std::string("/tmp\n/etc"))},
        {key::kOpenFolder, StoredValue{K::Other, 0, {}}},
        {key::kOpenFilter, StoredValue::of(4)},
        {key::kOpenFilter, StoredValue::of(-1)},
    };
    const WindowSettings initial;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value.text + std::to_string(c.value.number));
        MemoryStore store;
        // The other four values stay good, so the comparison shows both that the bad one was
        // replaced and that it did not take its neighbours with it.
        store.values = goodValues();
        store.values[c.key] = c.value;
        const LoadedSettings loaded = loadWindowSettings(store, english());
        // That value alone is the initial one.
        WindowSettings expected = goodSettings();
        // c.key is a plain pointer; as a string it is compared by its text and not by its address.
        const std::string k = c.key;
        if (k == key::kComNumber) expected.comNumber = initial.comNumber;
        if (k == key::kSpeed) expected.speedItem = initial.speedItem;
        if (k == key::kStartAddress) expected.startAddress = initial.startAddress;
        if (k == key::kOpenFolder) expected.dialog.folder = initial.dialog.folder;
        if (k == key::kOpenFilter) expected.dialog.filter = initial.dialog.filter;
        EXPECT_EQ(loaded.settings, expected);
        // The store goes by the name memory in these lines. The warning has to name the place and
        // the key, and to stay one line even for the folder whose value holds a line break.
        EXPECT_NE(loaded.warning.find("memory"), std::string::npos) << loaded.warning;
        EXPECT_NE(loaded.warning.find(k + " is not"), std::string::npos) << loaded.warning;
        EXPECT_EQ(loaded.warning.find('\n'), std::string::npos) << "one line";
    }
}

TEST(WindowSettings, SeveralUnusableValuesAreOneLine) {
    MemoryStore store;
    // Two keys are bad and three are absent. The absent ones are no fault, so the brackets name
    // the COM number and the speed and nothing else.
    store.values = {{key::kComNumber, StoredValue::of(99)}, {key::kSpeed, StoredValue::of(std::string("fast"))}};
    const LoadedSettings loaded = loadWindowSettings(store, english());
    EXPECT_EQ(loaded.settings, WindowSettings{});
    EXPECT_EQ(loaded.warning,
              "the window's settings in memory hold what it cannot use (comNumber is not a number from 1 to 20, speed "
              "is not one of the listed speeds); it starts with its initial values for that");
}

// A store that cannot be read, or holds what the window never writes, gives
// the initial window; what it holds is written over only once it was moved aside.
TEST(WindowSettings, AStoreItCannotUseGivesTheInitialWindow) {
    using Trouble = SettingsStore::Contents::Trouble;
    const struct {
        Trouble trouble;
        const char* problem;
        std::string warning;
        // True where the old contents still lie in the place and a write would destroy them. False
        // for MovedAside: those contents are kept under another name, so the place is free to be
        // written.
        bool keepsNothing;
    } cases[] = {
        {Trouble::Unreadable, "Permission denied",
         "cannot read the window's settings in memory: Permission denied; the window starts with its initial values and "
         "keeps nothing there",
         true},
        {Trouble::NotOurs, texts::kSettingsFileNotText,
         "memory is not the window's settings (it is not a text file): the window leaves it as it is, starts with its "
         "initial values and keeps nothing there",
         true},
        {Trouble::MovedAside, texts::kSettingsFileNotSettings,
         "memory was not the window's settings (it has lines that are no settings): it is kept as memory.broken, and the "
         "window starts with its initial values",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        MemoryStore store;
        // Good values lie in the store on purpose. Under each of the three troubles they must go
        // unused, and the initial window in the result shows that they did.
        store.values = goodValues();
        store.trouble = c.trouble;
        store.readProblem = c.problem;
        store.movedTo = "memory.broken";
        const LoadedSettings loaded = loadWindowSettings(store, english());
        EXPECT_EQ(loaded.settings, WindowSettings{});
        EXPECT_EQ(loaded.warning, c.warning);
        EXPECT_EQ(loaded.keepsNothing, c.keepsNothing);
    }
}

// --- the window's side ---

struct Keeper : ::testing::Test {
    RecordingView view;
    MemoryStore store;
    std::vector<std::string> warnings;
    std::vector<SettingsNews> news;
    // Declared last, since it is built from the view and the store above. The callback files each
    // piece of news together with its line, so news[i] belongs to warnings[i].
    SettingsKeeper keeper{view, store, english(), [this](SettingsNews n, const std::string& line) {
                              news.push_back(n);
                              warnings.push_back(line);
                          }};
};

TEST_F(Keeper, ShowsWhatWasRemembered) {
    store.values = goodValues();
    // restore() carries the stored values into the view and counts them as kept; keep() goes the
    // other way and writes when the view has moved from there. The tests therefore call restore()
    // before they change the view.
    keeper.restore();
    EXPECT_EQ(view.com, 7);
    EXPECT_EQ(view.speed, 3);
    EXPECT_EQ(view.texts[Field::StartAddress], "2000h");
    EXPECT_EQ(view.dialog, (DialogStart{"/home/u/Вектор", 3}));
    EXPECT_TRUE(warnings.empty());
    // Showing them is no change to keep.
    keeper.keep();
    EXPECT_EQ(store.writes, 0);
}

TEST_F(Keeper, AnUnusableValueIsSaidOnceAtTheStart) {
    store.values = goodValues();
    store.values[key::kComNumber] = StoredValue::of(40);
    keeper.restore();
    EXPECT_EQ(view.com, 1);
    EXPECT_EQ(view.speed, 3);
    ASSERT_EQ(warnings.size(), 1u);
    // The view shows 1 where the store was given 40. The keep() that follows must not tell of that
    // a second time.
    keeper.keep();
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(Keeper, KeepsWhatTheWindowShowsWhenItChanged) {
    keeper.restore();
    keeper.keep();
    EXPECT_EQ(store.writes, 0) << "the initial window is nothing to keep";
    // Four fields of the view make up the five stored values, since the folder and the filter
    // travel together in dialog. One keep() must write them all.
    view.com = 7;
    view.speed = 3;
    view.texts[Field::StartAddress] = "2000h";
    view.dialog = {"/home/u/Вектор", 3};
    keeper.keep();
    EXPECT_EQ(store.writes, 1);
    EXPECT_EQ(store.values, goodValues());
    // The view is as it was last written, so this call must leave the store alone.
    keeper.keep();
    EXPECT_EQ(store.writes, 1);
}

// A speed typed that is no item, or an address that is no page, was never a
// setting of the window: the last good one stays.
TEST_F(Keeper, WhatIsNoSettingLeavesTheOneKept) {
    store.values = goodValues();
    keeper.restore();
    // -1 stands for a typed speed that is no item of the list. The good change of the COM number
    // makes keep() write, which lets the check see that the speed and the address went out with
    // their last good values, 9600 and 2000h.
    view.speed = -1;
    view.texts[Field::StartAddress] = "20";
    view.com = 8;
    keeper.keep();
    StoredValues expected = goodValues();
    expected[key::kComNumber] = StoredValue::of(8);
    EXPECT_EQ(store.values, expected);
}

TEST_F(Keeper, AStoreThatRefusesIsSaidOnce) {
    keeper.restore();
    store.writeFailure = "Permission denied";
    view.com = 2;
    keeper.keep();
    view.com = 3;
    keeper.keep();
    // The fake store counts refused writes too. COM number 2 is tried and then 3, so a refusal
    // does not end the keeping; it is the telling that stops after one line.
    EXPECT_EQ(store.writes, 2) << "each change is tried";
    EXPECT_EQ(warnings, std::vector<std::string>{"cannot keep the window's settings in memory: Permission denied"});
    EXPECT_EQ(news, std::vector<SettingsNews>{SettingsNews::NotKept});
}

// What is not the window's is left as it is: nothing is written there, and
// nothing said beyond the line at the start.
TEST_F(Keeper, AStoreNotTheWindowsIsNeverWritten) {
    store.trouble = SettingsStore::Contents::Trouble::NotOurs;
    store.readProblem = texts::kSettingsFileNotSettings;
    keeper.restore();
    // A change from 1 to 2 would be written to a usable store. Here the trouble found by restore()
    // has to hold it back for good, so the news stays at the one entry from the start.
    view.com = 2;
    keeper.keep();
    EXPECT_EQ(store.writes, 0);
    EXPECT_EQ(news, std::vector<SettingsNews>{SettingsNews::NotRead});
}

// A 256 KB image and a .r0m program put 0000h in the box for the rest of the
// run; the next run starts from the address the user chose, not from theirs.
TEST_F(Keeper, KeepsTheAddressTheUserChoseNotOneAFilePut) {
    store.values = goodValues();
    keeper.restore();
    view.texts[Field::StartAddress] = "0000h";
    // The box is changed first and this call then says where the text came from. keep() goes on
    // writing the last address that was the user's, 2000h, beside the new COM number 8.
    keeper.startAddressPutByFile();
    view.com = 8;
    keeper.keep();
    EXPECT_EQ(store.values[key::kStartAddress], StoredValue::of(std::string("2000h")));
    EXPECT_EQ(store.values[key::kComNumber], StoredValue::of(8));

    // Chosen by the user, even the same address, it is theirs.
    keeper.startAddressChosen();
    // The box did not change between the two calls of keep(). What lets this one write 0000h is
    // the word that the user chose it.
    keeper.keep();
    EXPECT_EQ(store.values[key::kStartAddress], StoredValue::of(std::string("0000h")));
}

// The window keeps its settings when the port opens, when a file is chosen,
// when a good address is typed, and when it closes; the port never opens by itself.
TEST(WindowRulesRemember, KeepsAtEachChangeAndAtTheClose) {
    Rig rig;
    MemoryStore store;
    store.values = goodValues();
    rig.logic->rememberIn(store, {});
    EXPECT_EQ(rig.view.com, 7);
    EXPECT_FALSE(rig.logic->portOpen());
    // The rig holds 0 here as long as no port was opened: restoring number 7 fills the box and
    // must not open COM7.
    EXPECT_EQ(rig.openedComNumber, 0);

    rig.view.com = 4;
    // The port opens with values from both sides: 9600 is the restored speed item 3, while number
    // 4 was picked after the restore. Opening is also the moment at which the 4 is kept.
    rig.openPort();
    EXPECT_EQ(rig.openedBaud, 9600);
    EXPECT_EQ(store.values[key::kComNumber], StoredValue::of(4));

    // Set before the load, as the dialog leaves it; choosing the file is what makes the window
    // keep it.
    rig.view.dialog = {"/srv", 2};
    rig.load(patternBytes(100));
    EXPECT_EQ(store.values[key::kOpenFolder], StoredValue::of(std::string("/srv")));

    rig.view.texts[Field::StartAddress] = "3000h";
    rig.logic->startAddressChanged();
    EXPECT_EQ(store.values[key::kStartAddress], StoredValue::of(std::string("3000h")));

    rig.view.speed = 0;
    // The window was not told of the new speed, so it is the close that picks it up: item 0 of the
    // list, stored as 1200.
    rig.logic->windowClosing();
    EXPECT_EQ(store.values[key::kSpeed], StoredValue::of(1200));
}

// What became of the settings is told on status panel 1 too, with the whole
// line as its hint: a window started from the desktop has no stderr.
TEST(WindowRulesRemember, TroubleIsToldOnStatusPanel1) {
    const struct {
        const char* what;
        // Readies the store before the window looks at it; act, where there is one, comes after. A
        // row without spoil stands for having no store and goes through rememberNothing().
        std::function<void(MemoryStore&)> spoil;
        std::function<void(Rig&)> act;
        const char *panel, *hint;
    } cases[] = {
        {"not the window's",
         [](MemoryStore& s) {
             s.trouble = SettingsStore::Contents::Trouble::NotOurs;
             s.readProblem = texts::kSettingsFileNotText;
         },
         {}, "Настройки сброшены.",
         "Memory — не настройки окна (это не текстовый файл): окно оставляет его как есть, начинает с начальных "
         "значений и ничего туда не сохраняет."},
        {"a value it cannot use", [](MemoryStore& s) { s.values[key::kComNumber] = StoredValue::of(99); }, {},
         "Настройки сброшены.",
         "В настройках окна в memory есть непригодные значения (comNumber — не число от 1 до 20); вместо них "
         "используются начальные."},
        {"a write refused as the port opens", [](MemoryStore& s) { s.writeFailure = "Permission denied"; },
         [](Rig& rig) {
             // Nothing is wrong at the start of this row. The refusal shows when the opening port
             // makes the window keep the new number 4.
             rig.view.com = 4;
             rig.openPort();
         },
         "Настройки не записаны.", "Не удалось сохранить настройки окна в memory: Permission denied."},
        {"nowhere to keep them", {}, {}, "Настройки не записаны.",
         "Некуда сохранить настройки окна (не заданы ни XDG_CONFIG_HOME, ни HOME): они не запоминаются."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        MemoryStore store;
        std::vector<std::string> said;
        const auto say = [&](const std::string& line) { said.push_back(line); };
        if (c.spoil) {
            c.spoil(store);
            rig.logic->rememberIn(store, say);
        } else {
            rig.logic->rememberNothing(say);
        }
        if (c.act) c.act(rig);
        EXPECT_EQ(rig.view.panels[1], c.panel);
        EXPECT_EQ(rig.view.hints[1], c.hint);
        // The callback gets the trouble once, beside the panel. The next check drops two bytes
        // from the front of the line: a small Cyrillic letter is two bytes in UTF-8, while memory
        // loses its m and e, and what is left must be the end of the hint either way.
        ASSERT_EQ(said.size(), 1u);
        // The line said, made a sentence: its first letter (one or two bytes) aside.
        EXPECT_TRUE(std::string(c.hint).ends_with(said[0].substr(2) + ".")) << said[0];
        // Green in the row with act comes from opening the port. The other rows must still show
        // the colour the window began with.
        EXPECT_EQ(rig.view.colour(), c.act ? StatusColour::Green : StatusColour::Normal) << "no signal of its own";
    }
}

// A file read leaves the note on the panel: a file named at the start would
// hide it at once. Anything else the panel says replaces it, hint and all.
TEST(WindowRulesRemember, TheNoteOnPanel1LastsUntilThePanelHasMoreToSay) {
    Rig rig;
    MemoryStore store;
    store.trouble = SettingsStore::Contents::Trouble::Unreadable;
    store.readProblem = "Permission denied";
    rig.logic->rememberIn(store, {});
    // Set aside and compared after the load, so that the test does not depend on the words.
    const std::string hint = rig.view.hints[1];
    ASSERT_NE(hint, "");
    rig.load(patternBytes(100));
    EXPECT_EQ(rig.view.panels[1], "Настройки сброшены.");
    EXPECT_EQ(rig.view.hints[1], hint);
    // Shows that the file was read although panel 1 says nothing of it: 100 bytes, padded to one
    // block of 256.
    EXPECT_EQ(rig.view.panels[2], "256 Байт.");

    rig.view.texts[Field::StartAddress] = "20";
    // 20 is no address, so panel 1 gets its error text. The note's hint must go with the note and
    // not stay behind under the new text.
    rig.logic->startAddressChanged();
    EXPECT_EQ(rig.view.panels[1], "Ошибка Адреса!");
    EXPECT_EQ(rig.view.hints[1], "");
}

TEST(WindowSettingsPlace, NamedOrBesideThePortsFile) {
    const struct {
        std::map<std::string, std::string> environment;
        // XDG_CONFIG_HOME counts as an absolute path: the relative cfg and the empty text both
        // fall back to .config under HOME. TIRN_SETTINGS goes before HOME and is taken as it
        // stands, with true marking a file that was named; set but empty, it counts as not set.
        // With an empty environment there is no path.
        SettingsFileName file;
    } cases[] = {
        {{{"HOME", "/home/u"}}, {"/home/u/.config/tirn/tirn.conf"}},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}}, {"/cfg/tirn/tirn.conf"}},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "cfg"}}, {"/home/u/.config/tirn/tirn.conf"}},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", ""}}, {"/home/u/.config/tirn/tirn.conf"}},
        {{{"HOME", "/home/u"}, {"TIRN_SETTINGS", "/tmp/t.conf"}}, {"/tmp/t.conf", true}},
        {{{"HOME", "/home/u"}, {"TIRN_SETTINGS", ""}}, {"/home/u/.config/tirn/tirn.conf"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        const Environment env = [&](const std::string& name) -> std::optional<std::string> {
            // A name that is not set gives nullopt, and one set to nothing gives an empty string.
            // The rows with empty values depend on that difference reaching settingsFile().
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? std::nullopt : std::optional(it->second);
        };
        EXPECT_EQ(settingsFile(env), c.file) << c.file.path;
    }
}

}  // namespace
}  // namespace tirn::test

namespace tirn::test {
namespace {

// What is said on stderr, in Russian as in English: a reason the store gives
// as the catalogue's id in the window's language, the system's words as they are.
TEST(SettingsWords, InTheWindowsLanguage) {
    using Trouble = SettingsStore::Contents::Trouble;
    // One text for each state the loop below brings the store into. The store's name, the keys and
    // the system's words are the same in both languages; the sentence around them and the reasons
    // from the catalogue change.
    const struct {
        const char* language;
        const char *unusable, *unreadable, *notOurs, *movedAside, *unwritable;
    } cases[] = {
        {"ru",
         "в настройках окна в memory есть непригодные значения (comNumber — не число от 1 до 20, speed — не скорость "
         "из списка); вместо них используются начальные",
         "не удалось прочитать настройки окна из memory: Permission denied; окно начинает с начальных значений и ничего "
         "туда не сохраняет",
         "memory — не настройки окна (это не текстовый файл): окно оставляет его как есть, начинает с начальных значений "
         "и ничего туда не сохраняет",
         "memory оказался не настройками окна (в нём есть строки, не похожие на настройки): он сохранён как "
         "memory.broken, а окно начинает с начальных значений",
         "не удалось сохранить настройки окна в memory: Permission denied"},
        {"en",
         "the window's settings in memory hold what it cannot use (comNumber is not a number from 1 to 20, speed is "
         "not one of the listed speeds); it starts with its initial values for that",
         "cannot read the window's settings in memory: Permission denied; the window starts with its initial values "
         "and keeps nothing there",
         "memory is not the window's settings (it is not a text file): the window leaves it as it is, starts with its "
         "initial values and keeps nothing there",
         "memory was not the window's settings (it has lines that are no settings): it is kept as memory.broken, and "
         "the window starts with its initial values",
         "cannot keep the window's settings in memory: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const i18n::Catalogue catalogue(c.language);
        MemoryStore store;
        store.values = {{key::kComNumber, StoredValue::of(99)}, {key::kSpeed, StoredValue::of(std::string("fast"))}};
        EXPECT_EQ(loadWindowSettings(store, catalogue).warning, c.unusable);
        const std::pair<Trouble, const char*> troubles[] = {{Trouble::Unreadable, c.unreadable},
                                                            {Trouble::NotOurs, c.notOurs},
                                                            {Trouble::MovedAside, c.movedAside}};
        // The two bad values are still in the store, yet each trouble must give its own line and
        // say nothing of them.
        for (const auto& [trouble, said] : troubles) {
            store.trouble = trouble;
            // The first text is the system's and passes through unchanged. The other two are
            // catalogue ids: one constant has to give the Russian reason in the first round and
            // the English one in the second.
            store.readProblem = trouble == Trouble::Unreadable ? "Permission denied"
                                : trouble == Trouble::NotOurs  ? texts::kSettingsFileNotText
                                                               : texts::kSettingsFileNotSettings;
            store.movedTo = "memory.broken";
            EXPECT_EQ(loadWindowSettings(store, catalogue).warning, said);
        }

        // The trouble and the bad values have to go first. From an empty store restore() has
        // nothing to tell, so the single line expected at the end can come from the refused write
        // alone.
        store.trouble = Trouble::None;
        store.values.clear();
        RecordingView view;
        std::vector<std::string> warnings;
        SettingsKeeper keeper{view, store, catalogue,
                              [&](SettingsNews, const std::string& line) { warnings.push_back(line); }};
        keeper.restore();
        store.writeFailure = "Permission denied";
        // 2 differs from the initial 1; without a change keep() would try no write, and there
        // would be no refusal to tell.
        view.com = 2;
        keeper.keep();
        EXPECT_EQ(warnings, std::vector<std::string>{c.unwritable});
    }
}

}  // namespace
}  // namespace tirn::test
