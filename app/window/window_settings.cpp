/*
 * Carries the remembered settings between a SettingsStore and a View. loadWindowSettings checks
 * each stored value by itself and gathers the complaints into one warning; storedValues goes the
 * other way. SettingsKeeper joins both to a window: restore loads and shows the values, while keep
 * compares the window with kept_, the last state taken, and writes only on a difference. restore
 * has to run before keep: until then kept_ holds the initial values and keepsNothing_ is false, so
 * keep could write over a store not yet read. settingsFile separately works out a settings path
 * from the environment.
 */
#include "app/window/window_settings.h"

#include <algorithm>

#include "app/session/start_address.h"
#include "app/texts/notice_texts.h"

namespace tirn {

namespace key = settings_key;

namespace {

// A number as it may be stored: a number, or text that is one and nothing else
// (a settings file holds only text).
std::optional<long long> numberIn(const StoredValue& v) {
    if (v.kind == StoredValue::Kind::Number) return v.number;
    // Twelve characters cannot overflow a long long, so the loop below needs no overflow check.
    if (v.kind != StoredValue::Kind::Text || v.text.empty() || v.text.size() > 12) return std::nullopt;
    long long n = 0;
    // "-57" starts at i = 1, n becomes 5 and then 57, and the result is -57. A lone "-" has no
    // digit and is refused, as is a "+" or a space anywhere.
    std::size_t i = v.text[0] == '-' ? 1 : 0;
    if (i == v.text.size()) return std::nullopt;
    for (; i < v.text.size(); ++i) {
        if (v.text[i] < '0' || v.text[i] > '9') return std::nullopt;
        n = n * 10 + (v.text[i] - '0');
    }
    return v.text[0] == '-' ? -n : n;
}

// A stored number is not turned into text, so a start address or folder kept as a number is
// reported as unusable.
std::optional<std::string> textIn(const StoredValue& v) {
    if (v.kind != StoredValue::Kind::Text) return std::nullopt;
    return v.text;
}

// A folder's name as a face writes one: no control characters, and not endless.
bool plausibleFolder(const std::string& text) {
    constexpr std::size_t kLongestPath = 32767 * 3;  // Windows' longest, in UTF-8
    // The cast matters where char is signed: the UTF-8 bytes of a Cyrillic name would be negative,
    // hence below 0x20, and the folder would be refused. An empty name passes, since it means the
    // system's own starting folder.
    return text.size() <= kLongestPath &&
           std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

LoadedSettings loadWindowSettings(SettingsStore& store, const i18n::Catalogue& catalogue) {
    LoadedSettings loaded;
    WindowSettings& s = loaded.settings;
    const SettingsStore::Contents contents =
        store.read({key::kComNumber, key::kSpeed, key::kStartAddress, key::kOpenFolder, key::kOpenFilter});
    using Trouble = SettingsStore::Contents::Trouble;
    const char* why = catalogue.text(contents.problem.c_str());
    switch (contents.trouble) {
    case Trouble::None: break;
    case Trouble::Unreadable:
    case Trouble::NotOurs:
        // This makes SettingsKeeper::keep return before it writes; the settings go back at their
        // initial values.
        loaded.keepsNothing = true;
        loaded.warning = catalogue.format(
            contents.trouble == Trouble::Unreadable ? texts::kSettingsUnreadable : texts::kSettingsNotOurs,
            {{"place", store.place()}, {"why", why}});
        return loaded;
    case Trouble::MovedAside:
        // keepsNothing stays false here, so a later keep may write to the place that is now free.
        loaded.warning = catalogue.format(texts::kSettingsMovedAside,
                                          {{"place", store.place()}, {"why", why}, {"aside", contents.movedTo}});
        return loaded;
    }

    std::vector<std::string> unusable;
    // A missing key gives null and is passed over without a complaint. The pointer leads into
    // contents.values, so it is good only within this function.
    auto value = [&](const char* k) -> const StoredValue* {
        const auto it = contents.values.find(k);
        return it == contents.values.end() || it->second.kind == StoredValue::Kind::Missing ? nullptr : &it->second;
    };
    // The range is tested before the value is narrowed to int. On failure into keeps its initial
    // value: a stored COM number of 0 is below 1, so the number stays 1 and one complaint is
    // added.
    auto number = [&](const char* k, long long first, long long last, int& into) {
        const StoredValue* v = value(k);
        if (!v) return;
        if (const auto n = numberIn(*v); n && *n >= first && *n <= last) {
            into = int(*n);
            return;
        }
        unusable.push_back(catalogue.format(texts::kSettingNotNumber, {{"key", k}, {"first", first}, {"last", last}}));
    };

    number(key::kComNumber, design::kComFirst, design::kComLast, s.comNumber);
    // The store holds the rate in baud, the window an item's position in kSpeeds. A changed order
    // of the list therefore leaves a remembered speed right, and a rate not in the list is
    // unusable.
    if (const StoredValue* v = value(key::kSpeed)) {
        const auto n = numberIn(*v);
        const auto it = n ? std::find(kSpeeds.begin(), kSpeeds.end(), *n) : kSpeeds.end();
        if (it != kSpeeds.end())
            s.speedItem = int(it - kSpeeds.begin());
        else
            unusable.push_back(catalogue.format(texts::kSettingNotSpeed, {{"key", key::kSpeed}}));
    }
    if (const StoredValue* v = value(key::kStartAddress)) {
        if (const auto t = textIn(*v); t && isValidStartAddress(*t))
            s.startAddress = *t;
        else
            unusable.push_back(catalogue.format(texts::kSettingNotAddress, {{"key", key::kStartAddress}}));
    }
    if (const StoredValue* v = value(key::kOpenFolder)) {
        if (const auto t = textIn(*v); t && plausibleFolder(*t))
            s.dialog.folder = *t;
        else
            unusable.push_back(catalogue.format(texts::kSettingNotFolder, {{"key", key::kOpenFolder}}));
    }
    // The four filters allow 0 to 3.
    number(key::kOpenFilter, 0, static_cast<long long>(design::fileFilters().size()) - 1, s.dialog.filter);

    if (!unusable.empty()) {
        std::string what;
        for (const std::string& u : unusable) what += (what.empty() ? "" : ", ") + u;
        loaded.warning = catalogue.format(texts::kSettingsUnusable, {{"place", store.place()}, {"what", what}});
    }
    return loaded;
}

// Gives all five keys at once, whichever value changed. at() throws for a speedItem outside
// kSpeeds; loadWindowSettings and shown() let only valid items through.
StoredValues storedValues(const WindowSettings& s) {
    return {{key::kComNumber, StoredValue::of(s.comNumber)},
            {key::kSpeed, StoredValue::of(kSpeeds.at(std::size_t(s.speedItem)))},
            {key::kStartAddress, StoredValue::of(s.startAddress)},
            {key::kOpenFolder, StoredValue::of(s.dialog.folder)},
            {key::kOpenFilter, StoredValue::of(s.dialog.filter)}};
}

// The view, store and catalogue are held by reference and must outlive the keeper. An empty warn
// is allowed: the notices are then dropped.
SettingsKeeper::SettingsKeeper(View& view, SettingsStore& store, const i18n::Catalogue& catalogue, Warn warn)
    : view_(view), store_(store), catalogue_(catalogue), warn_(std::move(warn)) {}

void SettingsKeeper::restore() {
    LoadedSettings loaded = loadWindowSettings(store_, catalogue_);
    if (!loaded.warning.empty() && warn_) warn_(SettingsNews::NotRead, loaded.warning);
    kept_ = loaded.settings;
    keepsNothing_ = loaded.keepsNothing;
    addressByFile_ = false;
    view_.setComNumber(kept_.comNumber);
    view_.setSpeedIndex(kept_.speedItem);
    if (view_.startAddress() != kept_.startAddress) view_.setText(Field::StartAddress, kept_.startAddress);
    view_.setDialogStart(kept_.dialog);
}

// What the window shows, where it is something to keep: a speed typed that is
// no item, an address that is no page, or one a file put in the box leaves the
// one kept before.
WindowSettings SettingsKeeper::shown() const {
    // Starting from kept_ lets each failed check below fall back on the old value: a speedIndex of
    // -1 keeps the last speed, and a face without a dialog start keeps the last folder and filter.
    WindowSettings s = kept_;
    const int com = view_.comNumber();
    if (com >= design::kComFirst && com <= design::kComLast) s.comNumber = com;
    const int speed = view_.speedIndex();
    if (speed >= 0 && speed < int(kSpeeds.size())) s.speedItem = speed;
    if (const std::string address = view_.startAddress(); !addressByFile_ && isValidStartAddress(address))
        s.startAddress = address;
    if (const auto dialog = view_.dialogStart()) s.dialog = *dialog;
    return s;
}

void SettingsKeeper::keep() {
    if (keepsNothing_) return;
    const WindowSettings now = shown();
    if (now == kept_) return;
    // Set before the outcome of the write is known, so an unchanged window does not repeat a
    // failed write. The next change sends every value, those missed before included.
    kept_ = now;
    const std::string failure = store_.write(storedValues(now));
    if (failure.empty() || toldUnwritable_) return;
    // Nothing clears this again, so the notice comes once in the keeper's life.
    toldUnwritable_ = true;
    if (warn_)
        warn_(SettingsNews::NotKept, catalogue_.format(texts::kSettingsUnwritable,
                                                       {{"place", store_.place()}, {"why", catalogue_.text(failure.c_str())}}));
}

SettingsFileName settingsFile(const Environment& env) {
    // A variable set to nothing counts as unset, which also makes sure that front() below has a
    // character to read.
    const auto set = [&](const char* name) {
        auto value = env(name);
        return value && !value->empty() ? value : std::nullopt;
    };
    // The named file comes first and is used as given. Otherwise an XDG_CONFIG_HOME of "/cfg"
    // gives "/cfg/tirn/tirn.conf", while "cfg" is passed over and HOME decides; named stays false
    // for both.
    if (auto named = set(kSettingsVariable)) return {*named, true};
    // A relative base directory is invalid and ignored, as the base directory rules say.
    if (auto config = set("XDG_CONFIG_HOME"); config && config->front() == '/') return {*config + "/tirn/tirn.conf"};
    if (auto home = set("HOME")) return {*home + "/.config/tirn/tirn.conf"};
    return {};
}

}  // namespace tirn
