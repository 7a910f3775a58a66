#pragma once
// The window's settings under the current user's registry key for the
// program, where Windows programs keep theirs: numbers as DWORDs, texts as
// strings. A key holding anything else (a subkey, a value under another name)
// is not the window's: it is read as nothing and never written to, wherever it is.
#include <string>

#include "app/window/window_settings.h"

namespace tirn::win32ui {

class RegistrySettings final : public SettingsStore {
public:
    // key: under HKEY_CURRENT_USER, in UTF-8; made at the first write.
    explicit RegistrySettings(std::string key) : key_(std::move(key)) {}

    std::string place() const override { return "HKEY_CURRENT_USER\\" + key_; }
    Contents read(const std::vector<std::string>& keys) override;
    std::string write(const StoredValues& values) override;

private:
    std::string key_;
};

}  // namespace tirn::win32ui
