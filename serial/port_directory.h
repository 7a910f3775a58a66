#pragma once
// Which device a COM number means on this system now, and what is there.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "serial/serial_error.h"

namespace tirn {

inline constexpr int kMaxComNumber = 20;

// Whether the driver took the request to pass each received byte on at once.
enum class LowLatency { NotAsked, Granted, Refused };

// A USB adapter that keeps what it receives for a timer of its own before the
// PC gets it (an FTDI chip): what holds every reply that long.
struct AdapterLatency {
    std::string driver;   // "ftdi_sio"; on Windows the driver's bus, "FTDIBUS"
    int timerMs = 0;      // the adapter's latency timer as it stands
    bool requestRefused = false;  // the driver refused the request for low latency
    std::string timerFile;  // Linux: the timer's file under /sys, which root may write
    auto operator<=>(const AdapterLatency&) const = default;
};

struct PortInfo {
    int comNumber = 0;
    std::string device;       // the path that is opened; empty when there is none
    std::string stableName;   // a name that stays with the adapter (Linux: /dev/serial/by-id/...)
    std::string description;  // what is behind it ("FT232R USB UART", "16550A"); may be empty
    bool mayOpen = false;     // this user may open it
    std::optional<SerialError> refusedBy;  // when not: what opening it would fail with
    int uartType = 0;         // a UART the driver has no name for: its type number, and no description
    std::optional<AdapterLatency> latency;  // an adapter with a latency timer: as it stands now
};

// What the ports file, or one of its lines, gives that is not used, as
// values: the program words it.
struct PortsFileNote {
    enum class Kind {
        Unreadable,   // the file cannot be read: reason says why, in the system's words
        NotRegular,   // the file is no regular file
        TooLarge,     // the file is longer than maxBytes
        NotALine,     // line is no COMn=DEVICE with n from 1 to kMaxComNumber
        PathTooLong,  // line's device path is longer than maxBytes
        Repeated,     // line gives comNumber, which firstLine gave already
    };
    Kind kind{};
    std::string file;
    int line = 0;
    int comNumber = 0;
    int firstLine = 0;
    std::size_t maxBytes = 0;
    std::string reason;
    auto operator<=>(const PortsFileNote&) const = default;
};

// Where the system keeps its devices and its settings. Tests point these at
// fixture trees; empty members mean the system's own.
struct SystemRoots {
    std::string dev = "/dev";
    std::string sys = "/sys";
    std::string portsFile;  // default: $XDG_CONFIG_HOME/tirn/ports.conf, else ~/.config/tirn/ports.conf
    std::function<std::optional<std::string>(const std::string& name)> environment;  // default: the process's
    // Told each note once per run, when a COM number is looked up; none is told without it.
    std::function<void(const PortsFileNote& note)> warn;
};

// A COM number's device, and where it was found: what a fix needs should it be
// missing (SerialError::Facts' comNumber, setBy, portsFile, portsFileLine).
struct PortLookup {
    std::string device;
    SerialError::Facts found;
};

class PortDirectory {
public:
    explicit PortDirectory(SystemRoots roots = {});

    PortLookup lookUp(int comNumber) const;
    // The device COM comNumber opens now.
    std::string devicePath(int comNumber) const { return lookUp(comNumber).device; }
    PortInfo describe(int comNumber) const;
    // Every COM number that has a device now, in order.
    std::vector<PortInfo> list() const;
    // The latency timer of the adapter behind devicePath, when it has one;
    // request says what came of asking its driver for low latency.
    std::optional<AdapterLatency> adapterLatency(const std::string& devicePath,
                                                 LowLatency request = LowLatency::NotAsked) const;
    // The UART node devicePath leads to when the driver made it with no UART
    // fitted: a device that must not be opened although it exists. Or nothing.
    std::optional<std::string> emptyNode(const std::string& devicePath) const;

private:
    std::optional<std::string> env(const std::string& name) const;
    std::string portsFile() const;

    SystemRoots roots_;
    // Each unreadable line of the ports file is told once per run.
    mutable std::set<PortsFileNote> warned_;
};

}  // namespace tirn
