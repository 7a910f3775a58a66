// The window's settings in the registry: what it gives back, and every value
// or key it cannot use, read or write, each ending in the initial values and
// one line.
#include <windows.h>
#include <gtest/gtest.h>

#include "win32/text.h"
#include "window.h"

namespace tirn::win32ui::test {
namespace {

namespace key = settings_key;

WindowSettings someSettings() {
    WindowSettings s;
    s.comNumber = 12;
    s.speedItem = 0;
    s.startAddress = "A000h";
    s.dialog = {"Z:\\tmp\\Вектор, игры", 2};
    return s;
}

// A value put in the key as another program, or a hand in regedit, would.
void put(const SettingsKey& k, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, win32::widen(k.name).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h,
                              nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(h, win32::widen(name).c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(h);
}

void putNumber(const SettingsKey& k, const char* name, DWORD n) { put(k, name, REG_DWORD, &n, sizeof n); }

void putText(const SettingsKey& k, const char* name, const std::wstring& text, DWORD type = REG_SZ) {
    put(k, name, type, text.c_str(), DWORD((text.size() + 1) * sizeof(wchar_t)));
}

TEST(RegistrySettings, WhatIsWrittenIsReadBackByTheNextRun) {
    SettingsKey k;
    EXPECT_EQ(RegistrySettings(k.name).write(storedValues(someSettings())), "");
    RegistrySettings next(k.name);
    const LoadedSettings loaded = loadWindowSettings(next, i18n::Catalogue(i18n::kOtherLanguage));
    EXPECT_EQ(loaded.settings, someSettings());
    EXPECT_EQ(loaded.warning, "");
}

TEST(RegistrySettings, NoKeyIsNothingToSay) {
    SettingsKey k;
    RegistrySettings store(k.name);
    const LoadedSettings loaded = loadWindowSettings(store, i18n::Catalogue(i18n::kOtherLanguage));
    EXPECT_EQ(loaded.settings, WindowSettings{});
    EXPECT_EQ(loaded.warning, "");
}

// A number as text is still a number; anything of another kind, or out of
// range, gives way alone.
TEST(RegistrySettings, AValueItCannotUseGivesWayAlone) {
    static constexpr BYTE kBytes[] = {7, 0, 0, 0};
    const struct {
        const char* what;
        void (*put)(const SettingsKey&);
        const char* said;  // nothing: used
    } cases[] = {
        {"number as text", [](const SettingsKey& k) { putText(k, key::kComNumber, L"7"); }, nullptr},
        {"out of range", [](const SettingsKey& k) { putNumber(k, key::kComNumber, 25); }, "comNumber is not a number from 1 to 20"},
        {"binary", [](const SettingsKey& k) { put(k, key::kComNumber, REG_BINARY, kBytes, sizeof kBytes); },
         "comNumber is not a number from 1 to 20"},
        {"a number for a text", [](const SettingsKey& k) { putNumber(k, key::kStartAddress, 256); },
         "startAddress is not a start address written XX00h"},
        {"several strings", [](const SettingsKey& k) { putText(k, key::kOpenFolder, std::wstring(L"C:\\a\0C:\\b\0", 10), REG_MULTI_SZ); },
         "openFolder is not a folder's name"},
        {"an unlisted speed", [](const SettingsKey& k) { putNumber(k, key::kSpeed, 300); }, "speed is not one of the listed speeds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsKey k;
        putNumber(k, key::kOpenFilter, 3);
        c.put(k);
        RegistrySettings store(k.name);
        const LoadedSettings loaded = loadWindowSettings(store, i18n::Catalogue(i18n::kOtherLanguage));
        EXPECT_EQ(loaded.settings.dialog.filter, 3) << "the others are used";
        if (!c.said) {
            EXPECT_EQ(loaded.warning, "");
            EXPECT_EQ(loaded.settings.comNumber, 7);
            continue;
        }
        EXPECT_NE(loaded.warning.find(c.said), std::string::npos) << loaded.warning;
        EXPECT_NE(loaded.warning.find("HKEY_CURRENT_USER\\" + k.name), std::string::npos) << loaded.warning;
        WindowSettings initial;
        initial.dialog.filter = 3;
        EXPECT_EQ(loaded.settings, initial);
    }
}

// A key holding what the window never writes is another program's, or spoilt
// by hand: the initial values and one line at the start, and never written
// to, wherever it is.
TEST(RegistrySettings, AKeyNotTheWindowsIsLeftAsItIs) {
    const struct {
        const char* what;
        void (*put)(const SettingsKey&);
    } cases[] = {
        {"a value under another name", [](const SettingsKey& k) { putText(k, "LastFile", L"C:\\notes.txt"); }},
        {"the key's default value", [](const SettingsKey& k) { putText(k, "", L"TIRN"); }},
        {"a subkey",
         [](const SettingsKey& k) {
             HKEY h = nullptr;
             RegCreateKeyExW(HKEY_CURRENT_USER, win32::widen(k.name + "\\Recent").c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                             nullptr, &h, nullptr);
             RegCloseKey(h);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsKey k;
        putNumber(k, key::kComNumber, 7);
        c.put(k);
        const std::string before = keyContents(k.name);
        RegistrySettings store(k.name);
        const LoadedSettings loaded = loadWindowSettings(store, i18n::Catalogue(i18n::kOtherLanguage));
        EXPECT_EQ(loaded.settings, WindowSettings{});
        EXPECT_EQ(loaded.warning, "HKEY_CURRENT_USER\\" + k.name +
                                      " is not the window's settings (it holds values or subkeys the window does not "
                                      "write): the window leaves it as it is, starts with its initial values and keeps "
                                      "nothing there");
        EXPECT_TRUE(loaded.keepsNothing);
        EXPECT_EQ(store.write(storedValues(someSettings())), "it holds values or subkeys the window does not write");
        EXPECT_EQ(keyContents(k.name), before);
    }
}

// Names in the registry know no capitals: a value written by hand as
// COMNUMBER is the window's comNumber.
TEST(RegistrySettings, ANameInOtherCapitalsIsTheWindows) {
    SettingsKey k;
    putNumber(k, "COMNUMBER", 7);
    RegistrySettings store(k.name);
    const LoadedSettings loaded = loadWindowSettings(store, i18n::Catalogue(i18n::kOtherLanguage));
    EXPECT_EQ(loaded.settings.comNumber, 7);
    EXPECT_EQ(loaded.warning, "");
    EXPECT_EQ(store.write(storedValues(someSettings())), "");
}

// Under a key that lives only until the system restarts no lasting key can be
// made: the system's reason is said.
TEST(RegistrySettings, AKeyItCannotMakeIsSaidWithItsReason) {
    SettingsKey parent;
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, win32::widen(parent.name).c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
    RegistrySettings store(parent.name + "\\TIRN");
    const std::string failure = store.write(storedValues(someSettings()));
    EXPECT_EQ(failure, win32::systemMessage(ERROR_CHILD_MUST_BE_VOLATILE));
    EXPECT_FALSE(failure.empty());
}

}  // namespace
}  // namespace tirn::win32ui::test
