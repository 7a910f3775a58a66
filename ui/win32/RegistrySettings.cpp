/*
 * Reads and writes a flat set of named values in one registry key. Both directions open the key,
 * let look() compare its contents with the expected names, and go on to the values only if that
 * finds no trouble. Failures come back as text: in Contents::problem from read, as the returned
 * string from write, where an empty string means success.
 */
#include "ui/win32/RegistrySettings.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include "app/texts/notice_texts.h"
#include "win32/text.h"

namespace tirn::win32ui {

namespace {

// Far more than any folder's name; anything longer is no value of ours.
constexpr DWORD kMaxTextBytes = 64 * 1024;

// Closes the handle on every way out of read and write, early returns included. A handle still
// null was never opened.
class Key {
public:
    ~Key() {
        if (handle) RegCloseKey(handle);
    }
    HKEY handle = nullptr;
};

// Asks the registry twice: first for type and size, then for the data. A failed query gives a
// default StoredValue; another type, a DWORD of the wrong size or an over-long text gives Other.
StoredValue readValue(HKEY key, const std::wstring& name) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD number = 0;
        if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size) != ERROR_SUCCESS)
            return {};
        return StoredValue::of(static_cast<long long>(number));
    }
    if (type == REG_SZ && size <= kMaxTextBytes) {
        // Sizes are in bytes, the string's in characters. "abc" stored with its NUL has 8 bytes:
        // the buffer gets 5 characters, got comes back as 8, the text is cut to 4 and the loop
        // below drops the NUL.
        std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
        DWORD got = DWORD(text.size() * sizeof(wchar_t));
        if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &got) != ERROR_SUCCESS)
            return {};
        // A stored string may or may not end in its NUL.
        text.resize(got / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        return StoredValue::of(win32::narrow(text));
    }
    return {StoredValue::Kind::Other, 0, {}};
}

// The sizes are compared first, which keeps std::equal from running past the end of b. The casts
// are needed because std::tolower is undefined for negative values, which the bytes of non-ASCII
// UTF-8 can be as plain char.
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

using Trouble = SettingsStore::Contents::Trouble;

// Whether the open key is the window's own: no subkey, and no value but those
// named (the registry's names know no capitals). why: as Contents::problem says it.
Trouble look(HKEY key, const std::vector<std::string>& names, std::string& why) {
    DWORD subkeys = 0, count = 0, longest = 0;
    LONG r = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &count, &longest, nullptr,
                              nullptr, nullptr);
    if (r != ERROR_SUCCESS) {
        why = win32::systemMessage(DWORD(r));
        return Trouble::Unreadable;
    }
    // Set ahead of the checks so that both NotOurs returns carry it; it is cleared again when
    // nothing was found.
    why = texts::kSettingsKeyNotOurs;
    if (subkeys > 0) return Trouble::NotOurs;
    // The registry reports the longest name without its NUL, but the buffer needs room for it.
    std::wstring name(longest + 1, L'\0');
    for (DWORD i = 0; i < count; ++i) {
        // RegEnumValueW replaces length with the length of the name found, so it has to be set to
        // the full buffer again for each value.
        DWORD length = DWORD(name.size());
        r = RegEnumValueW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS) {
            why = win32::systemMessage(DWORD(r));
            return Trouble::Unreadable;
        }
        const std::string found = win32::narrow(name.substr(0, length));
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return sameName(n, found); }))
            return Trouble::NotOurs;
    }
    why.clear();
    return Trouble::None;
}

}  // namespace

SettingsStore::Contents RegistrySettings::read(const std::vector<std::string>& keys) {
    Key key;
    // Query access is enough for everything read does: the key's counts, its value names and their
    // data.
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, win32::widen(key_).c_str(), 0, KEY_QUERY_VALUE, &key.handle);
    if (opened == ERROR_FILE_NOT_FOUND) return {};  // nothing remembered yet
    Contents contents;
    if (opened != ERROR_SUCCESS) {
        contents.trouble = Trouble::Unreadable;
        contents.problem = win32::systemMessage(DWORD(opened));
        return contents;
    }
    // Another program's key, or one spoilt by hand, is nobody's to tidy up: it
    // stays as it is, wherever it is.
    contents.trouble = look(key.handle, keys, contents.problem);
    if (contents.trouble != Trouble::None) return contents;
    for (const std::string& name : keys)
        if (StoredValue v = readValue(key.handle, win32::widen(name)); v.kind != StoredValue::Kind::Missing)
            contents.values[name] = std::move(v);
    return contents;
}

std::string RegistrySettings::write(const StoredValues& values) {
    Key key;
    // Opens the key or creates it if absent. Query access is asked for as well because look()
    // examines the key before anything is written.
    const LONG made = RegCreateKeyExW(HKEY_CURRENT_USER, win32::widen(key_).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key.handle, nullptr);
    if (made != ERROR_SUCCESS) return win32::systemMessage(DWORD(made));
    std::vector<std::string> names;
    for (const auto& [name, value] : values) names.push_back(name);
    // The names allowed are just those about to be written. A value in the key that the map lacks
    // refuses the whole write, so a caller must pass every name the key may hold, not only the
    // changed ones.
    if (std::string why; look(key.handle, names, why) != Trouble::None) return why;
    for (const auto& [name, value] : values) {
        // A value that is neither Number nor Text is passed over, and whatever the key holds under
        // its name stays.
        LONG written = ERROR_SUCCESS;
        if (value.kind == StoredValue::Kind::Number) {
            const DWORD number = DWORD(value.number);
            written = RegSetValueExW(key.handle, win32::widen(name).c_str(), 0, REG_DWORD,
                                     reinterpret_cast<const BYTE*>(&number), sizeof number);
        } else if (value.kind == StoredValue::Kind::Text) {
            const std::wstring text = win32::widen(value.text);
            // The size counts the terminating NUL, as REG_SZ expects: "abc" is written as 8 bytes.
            written = RegSetValueExW(key.handle, win32::widen(name).c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * sizeof(wchar_t)));
        }
        // Values are written one by one, so those before a failed one remain changed.
        if (written != ERROR_SUCCESS) return win32::systemMessage(DWORD(written));
    }
    return {};
}

}  // namespace tirn::win32ui
