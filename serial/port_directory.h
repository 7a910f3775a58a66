#pragma once
// Which device a COM number means on this system now, and what is there.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tirn {

inline constexpr int kMaxComNumber = 20;

struct PortInfo {
    int comNumber = 0;
    std::string device;       // the path that is opened; empty when there is none
    std::string stableName;   // a name that stays with the adapter (Linux: /dev/serial/by-id/...)
    std::string description;  // what is behind it ("FT232R USB UART", "16550A"); may be empty
    bool mayOpen = false;     // this user may open it
    std::string accessHint;   // when not: what would let them
};

// Where the system keeps its devices and its settings. Tests point these at
// fixture trees; empty members mean the system's own.
struct SystemRoots {
    std::string dev = "/dev";
    std::string sys = "/sys";
    std::string portsFile;  // default: $XDG_CONFIG_HOME/tirn/ports.conf, else ~/.config/tirn/ports.conf
    std::function<std::optional<std::string>(const std::string& name)> environment;  // default: the process's
    std::function<void(const std::string& warning)> warn;                            // default: standard error
};

class PortDirectory {
public:
    explicit PortDirectory(SystemRoots roots = {});

    // The device COM comNumber opens now.
    std::string devicePath(int comNumber) const;
    PortInfo describe(int comNumber) const;
    // Every COM number that has a device now, in order.
    std::vector<PortInfo> list() const;
    // Why a device must not be opened although it exists (nothing behind it), or nothing.
    std::optional<std::string> refusal(const std::string& devicePath) const;

private:
    std::optional<std::string> env(const std::string& name) const;
    std::string portsFile() const;

    SystemRoots roots_;
    // Each unreadable line of the ports file is told once per run.
    mutable std::set<std::string> warned_;
};

}  // namespace tirn
