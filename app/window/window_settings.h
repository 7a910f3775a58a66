#pragma once
// What the window remembers between runs, free of any toolkit: the COM
// number, the speed, the start address and where the open dialog starts. The
// file to send is not remembered, and nothing here opens the port. A value a
// store holds is used only when it is one the window could have shown itself;
// anything else gives way to the window's initial value, and is said once.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/session/speeds.h"
#include "app/texts/i18n.h"
#include "app/texts/texts.h"
#include "app/window/view.h"
#include "app/window/window_design.h"

namespace tirn {

struct WindowSettings {
    int comNumber = design::kComFirst;
    int speedItem = kDefaultSpeedItem;
    std::string startAddress = texts::kDefaultStart;
    DialogStart dialog{"", design::kFirstFilter};
    bool operator==(const WindowSettings&) const = default;
};

// One value as a store holds it.
struct StoredValue {
    enum class Kind {
        Missing,
        Number,
        Text,
        Other,  // a kind this program never writes (a list, binary data)
    };
    Kind kind = Kind::Missing;
    long long number = 0;
    std::string text;  // UTF-8

    static StoredValue of(long long n) { return {Kind::Number, n, {}}; }
    static StoredValue of(std::string t) { return {Kind::Text, 0, std::move(t)}; }
    bool operator==(const StoredValue&) const = default;
};
using StoredValues = std::map<std::string, StoredValue>;

// Where the settings live: a file, the registry, a map in a test. A store
// writes only over what reads as its own (its keys, nothing else): anything
// else may be someone's file or key, and is left as it is.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // As a message names it: a file's path, a registry key.
    virtual std::string place() const = 0;
    struct Contents {
        StoredValues values;  // by key; a key not found is missing
        enum class Trouble {
            None,
            Unreadable,  // the system refused to read it: left as it is, and nothing is kept there
            NotOurs,     // it holds what the window never writes: left as it is, and nothing is kept there
            MovedAside,  // it was not the window's, in the window's own place: moved to movedTo, the place is free
        };
        Trouble trouble = Trouble::None;
        // Why, which empties values: one of texts::kSettingsFile* or kSettingsKeyNotOurs,
        // which the catalogue translates, or the system's words.
        std::string problem;
        std::string movedTo;  // as place() names places
    };
    virtual Contents read(const std::vector<std::string>& keys) = 0;
    // Keeps every value given, over what reads as the store's own or nothing;
    // why it could not, as problem says it, or empty.
    virtual std::string write(const StoredValues& values) = 0;
};

// The keys, the same in every store.
namespace settings_key {
inline constexpr const char* kComNumber = "comNumber";
inline constexpr const char* kSpeed = "speed";  // in baud
inline constexpr const char* kStartAddress = "startAddress";
inline constexpr const char* kOpenFolder = "openFolder";
inline constexpr const char* kOpenFilter = "openFilter";  // counted from 0
}  // namespace settings_key

struct LoadedSettings {
    WindowSettings settings;
    std::string warning;  // what could not be used, in one line; empty when nothing
    bool keepsNothing = false;  // the store is left as it is: nothing is written there this run
};
// What store holds, each missing or unusable value at its initial one; the warning in catalogue's language.
LoadedSettings loadWindowSettings(SettingsStore& store, const i18n::Catalogue& catalogue);
StoredValues storedValues(const WindowSettings& settings);

// What the keeper tells: the settings as read at the start, or a write refused.
enum class SettingsNews { NotRead, NotKept };

// The window's side of it: shows what was remembered, and keeps what the
// window shows whenever it differs from what was kept last.
class SettingsKeeper {
public:
    // Gets one line (without the program's name) for each thing to say.
    using Warn = std::function<void(SettingsNews news, const std::string& line)>;
    SettingsKeeper(View& view, SettingsStore& store, const i18n::Catalogue& catalogue, Warn warn);

    void restore();
    // A store that refuses is said once; the next change tries again quietly.
    void keep();
    // The start address box shows what a file's own rule put there (a 256 KB
    // image, a .r0m program), or what the user chose or typed: only the user's
    // is kept, so that the next run does not send a small file to 0000h unasked.
    void startAddressPutByFile() { addressByFile_ = true; }
    void startAddressChosen() { addressByFile_ = false; }

private:
    WindowSettings shown() const;

    View& view_;
    SettingsStore& store_;
    const i18n::Catalogue& catalogue_;
    Warn warn_;
    WindowSettings kept_;
    bool keepsNothing_ = false;
    bool toldUnwritable_ = false;
    bool addressByFile_ = false;
};

// The environment variable that points the settings elsewhere: a file on
// Linux, a key under HKEY_CURRENT_USER on Windows. Tests and the demo use it.
inline constexpr const char* kSettingsVariable = "TIRN_SETTINGS";
// Where they live on Windows by default, under HKEY_CURRENT_USER.
inline constexpr const char* kSettingsKey = "Software\\TIRN";
// The settings file on Linux: the one TIRN_SETTINGS names, else tirn.conf in
// the user's configuration folder beside the ports file ($XDG_CONFIG_HOME/tirn
// when that is an absolute path, else ~/.config/tirn); empty when there is none.
struct SettingsFileName {
    std::string path;
    // Named by TIRN_SETTINGS: a file that may be anyone's. The folder of the
    // window's own is where a file that is not its settings may be moved aside.
    bool named = false;
    bool operator==(const SettingsFileName&) const = default;
};
using Environment = std::function<std::optional<std::string>(const std::string& name)>;
SettingsFileName settingsFile(const Environment& env);

}  // namespace tirn
