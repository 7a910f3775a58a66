#pragma once
// The window's settings in a small file of Qt's settings format, where a Linux
// desktop keeps a program's settings: tirn.conf beside the ports file. Only
// what reads as the window's own (its section and its keys, nothing else) is
// ever written over; a file is replaced whole, through a new file beside it.
#include <string>

#include "app/window/window_settings.h"

namespace tirn::ui {

class SettingsFile final : public SettingsStore {
public:
    // In the file system's encoding; the folder is made at the first write. A
    // file that is not the window's settings is left as it is where the user
    // named the file, and moved aside (tirn.conf.broken) in the window's own place.
    explicit SettingsFile(SettingsFileName name) : name_(std::move(name)) {}

    std::string place() const override { return name_.path; }
    Contents read(const std::vector<std::string>& keys) override;
    std::string write(const StoredValues& values) override;

private:
    SettingsFileName name_;
};

}  // namespace tirn::ui
