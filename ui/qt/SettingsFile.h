#pragma once
// The window's settings in a file of Qt's settings format, where a Linux
// desktop keeps a program's settings: tirn.conf beside the ports file.
#include <string>

#include "app/window_settings.h"

namespace tirn::ui {

class SettingsFile final : public SettingsStore {
public:
    // path in the file system's encoding; the file and its folder are made at the first write.
    explicit SettingsFile(std::string path) : path_(std::move(path)) {}

    std::string place() const override { return path_; }
    Contents read(const std::vector<std::string>& keys) override;
    std::string write(const StoredValues& values) override;

private:
    std::string path_;
};

}  // namespace tirn::ui
