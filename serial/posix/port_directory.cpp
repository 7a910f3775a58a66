// COM numbers on Linux: an environment variable, then the user's ports file,
// then what the machine has — UARTs that are really fitted keep their own
// numbers, and USB and ACM adapters take the lowest free ones in the order of
// their stable names, so the same adapters always get the same numbers.
#include "serial/port_directory.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "serial/platform.h"

namespace tirn {

namespace fs = std::filesystem;

namespace {

// A file that is missing or cannot be read gives an empty string, just as an empty first line
// does; the callers take both as no answer.
std::string readFirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The serial driver's name for a UART type (linux/serial_core.h); 0 is none fitted.
std::string uartName(int type) {
    static const std::map<int, const char*> names = {
        {1, "8250"},     {2, "16450"},   {3, "16550"},      {4, "16550A"}, {5, "Cirrus"},   {6, "16650"},
        {7, "16650V2"}, {8, "16750"},   {9, "Startech"},   {10, "16C950"}, {11, "16654"},  {12, "16850"},
        {13, "RSA"},     {14, "NS16550A"}, {15, "XScale"}, {16, "RM9000"}, {17, "OCTEON"}, {18, "AR7"},
        {19, "U6_16550A"}, {20, "Tegra"}, {21, "XR17D15X"}, {22, "LPC3220"}, {23, "8250_CIR"}, {24, "XR17V35X"},
        {25, "BRCM_TRUMANAGE"}, {26, "ALTR_16550_F32"}, {27, "ALTR_16550_F64"}, {28, "ALTR_16550_F128"}, {29, "RT2880"},
        {30, "16550A_FSL64"},
    };
    // A type outside the table still gets a text: 31 becomes "UART type 31".
    const auto it = names.find(type);
    return it == names.end() ? "UART type " + std::to_string(type) : it->second;
}

// -1 when the driver does not say.
int uartType(const std::string& sys, const std::string& name) {
    const std::string text = readFirstLine(fs::path(sys) / "class/tty" / name / "type");
    if (text.empty()) return -1;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Text without a number gives -1, not strtol's 0, because 0 has a meaning of its own: assign()
    // numbers only types above 0 and refusal() turns down only type 0, so a UART of unknown type
    // gets no number from the scan but is not refused either.
    return end == text.c_str() ? -1 : int(v);
}

struct Adapter {
    std::string name;      // ttyUSB0
    std::string stableName;  // full path under dev/serial/by-id, or empty
};

// The USB adapters and modems present, in the order of their stable names.
std::vector<Adapter> adapters(const std::string& dev, const std::string& sys) {
    std::vector<Adapter> found;
    // With an error code, a directory that cannot be opened gives an empty loop instead of an
    // exception; where there is no serial/by-id, the adapters simply stay without stable names.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(sys) / "class/tty", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0) found.push_back({name, {}});
    }
    for (const auto& link : fs::directory_iterator(fs::path(dev) / "serial/by-id", ec)) {
        std::error_code lec;
        const fs::path target = fs::read_symlink(link.path(), lec);
        if (lec) continue;
        // Only the last part of the link's target counts, so ../../ttyUSB0 matches ttyUSB0. Where
        // several links lead to one adapter the smallest path wins, which keeps the result
        // independent of the order the directory is read in.
        for (auto& a : found)
            if (target.filename() == a.name && (a.stableName.empty() || link.path().string() < a.stableName))
                a.stableName = link.path().string();
    }
    // Adapters without a stable name go last, by their own names.
    std::sort(found.begin(), found.end(), [](const Adapter& x, const Adapter& y) {
        if (x.stableName.empty() != y.stableName.empty()) return y.stableName.empty();
        return x.stableName.empty() ? x.name < y.name : x.stableName < y.stableName;
    });
    return found;
}

// The product name an adapter's USB device gives.
std::string usbProduct(const std::string& sys, const std::string& name) {
    std::error_code ec;
    // The links are resolved first so that parent_path() climbs the real device tree, not the path
    // under class/tty. The search takes the device's own directory and up to three above it, and
    // the first product text found wins.
    fs::path at = fs::canonical(fs::path(sys) / "class/tty" / name / "device", ec);
    if (ec) return {};
    for (int up = 0; up < 4 && !at.empty(); ++up, at = at.parent_path()) {
        if (const std::string product = readFirstLine(at / "product"); !product.empty()) return product;
    }
    return {};
}

std::string baseName(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

PortDirectory::PortDirectory(SystemRoots roots) : roots_(std::move(roots)) {}

std::optional<std::string> PortDirectory::env(const std::string& name) const {
    // A lookup given in the roots replaces the process environment completely: a name it does not
    // know is not looked for with getenv.
    if (roots_.environment) return roots_.environment(name);
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// A variable that is set but empty counts as unset and the next choice is tried. An empty result
// means there is no ports file, and assign() then skips that step.
std::string PortDirectory::portsFile() const {
    if (!roots_.portsFile.empty()) return roots_.portsFile;
    if (auto config = env("XDG_CONFIG_HOME"); config && !config->empty()) return *config + "/tirn/ports.conf";
    if (auto home = env("HOME"); home && !home->empty()) return *home + "/.config/tirn/ports.conf";
    return {};
}

namespace {

struct Assignment {
    std::string device;
    std::string stableName;
    std::string description;
};

using Environment = std::function<std::optional<std::string>(const std::string&)>;

// Every COM number with a device, in the order of precedence.
std::map<int, Assignment> assign(const SystemRoots& roots, const Environment& env, const std::string& portsFile,
                                 std::set<std::string>& warned) {
    // The sources are read strongest first, and the ports file and the UART scan add with
    // try_emplace, which leaves a taken number alone. So TIRN_COM3 beats a COM3 line in the file,
    // and that line beats a fitted ttyS2.
    std::map<int, Assignment> com;
    for (int n = 1; n <= kMaxComNumber; ++n)
        if (auto path = env("TIRN_COM" + std::to_string(n)); path && !path->empty()) com[n] = {*path, {}, {}};

    if (!portsFile.empty()) {
        std::ifstream in(portsFile);
        static const std::regex line(R"(\s*COM([0-9]+)\s*=\s*(\S+)\s*)");
        std::string text;
        for (int number = 1; std::getline(in, text); ++number) {
            const auto first = text.find_first_not_of(" \t\r");
            if (first == std::string::npos || text[first] == '#') continue;
            std::smatch m;
            // The length is tested before std::stoi runs, so a long row of digits is turned down
            // here and cannot make it throw. COM03 passes as 3; COM003 does not.
            const bool ok = std::regex_match(text, m, line) && m[1].length() <= 2 && std::stoi(m[1]) >= 1 &&
                            std::stoi(m[1]) <= kMaxComNumber;
            if (!ok) {
                const std::string warning = portsFile + ":" + std::to_string(number) +
                                            ": not a line COMn=DEVICE with n from 1 to 20; ignored";
                // The table is built afresh for every question, so the caller's set remembers what
                // was said and each text is given once. The line number is part of the text: a bad
                // line that moves is reported again.
                if (warned.insert(warning).second) {
                    if (roots.warn)
                        roots.warn(warning);
                    else
                        std::fprintf(stderr, "tirn: %s\n", warning.c_str());
                }
                continue;
            }
            // Of two lines for the same number, the first one stays.
            com.try_emplace(std::stoi(m[1]), Assignment{m[2], {}, {}});
        }
    }

    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(roots.sys) / "class/tty", ec)) {
        const std::string name = entry.path().filename().string();
        static const std::regex uart(R"(ttyS([0-9]+))");
        std::smatch m;
        if (!std::regex_match(name, m, uart)) continue;
        const int type = uartType(roots.sys, name);
        // Nodes count from 0 and COM numbers from 1: ttyS0 is COM1.
        const int n = std::stoi(m[1]) + 1;
        if (type > 0 && n <= kMaxComNumber) com.try_emplace(n, Assignment{roots.dev + "/" + name, {}, uartName(type)});
    }

    // An adapter someone named already keeps that number only.
    std::set<std::string> named;
    // Devices are compared by node name, so a by-id link to ../../ttyUSB0 and the plain path
    // /dev/ttyUSB0 both record ttyUSB0. When the device is not a link, or does not exist, the last
    // part of its own path is used.
    for (const auto& [n, a] : com) {
        std::error_code lec;
        const fs::path target = fs::read_symlink(a.device, lec);
        named.insert(lec ? baseName(a.device) : target.filename().string());
    }
    // This only moves forward, past numbers already taken: with COM1 and COM3 in use, three
    // adapters get 2, 4 and 5. Adapters left over when the numbers run out get none.
    int next = 1;
    for (const auto& adapter : adapters(roots.dev, roots.sys)) {
        if (named.count(adapter.name)) continue;
        while (next <= kMaxComNumber && com.count(next)) ++next;
        if (next > kMaxComNumber) break;
        std::string description = usbProduct(roots.sys, adapter.name);
        com[next] = {roots.dev + "/" + adapter.name, adapter.stableName, description};
    }
    return com;
}

}  // namespace

// Looks at the machine anew on each call, so the answer can change when an adapter comes or goes.
// A number with no device still gets a path: COM5 becomes ttyS4.
std::string PortDirectory::devicePath(int comNumber) const {
    const auto com = assign(roots_, [this](const std::string& n) { return env(n); }, portsFile(), warned_);
    if (const auto it = com.find(comNumber); it != com.end()) return it->second.device;
    // Nothing found: the standard name, which opening then judges.
    return roots_.dev + "/ttyS" + std::to_string(unsigned(comNumber) - 1);
}

namespace {

PortInfo infoFor(int comNumber, const Assignment& a) {
    PortInfo info{comNumber, a.device, a.stableName, a.description, false, {}};
    // access() asks about permission without opening the device, so a port another program holds
    // can still show as one that may be opened. Its errno is used just below; a call put in
    // between could overwrite it.
    info.mayOpen = ::access(a.device.c_str(), R_OK | W_OK) == 0;
    if (!info.mayOpen)
        info.accessHint = explainSerialError(platform::errorOf(platform::failure(SerialStep::OpeningDevice, errno), "", a.device));
    return info;
}

}  // namespace

PortInfo PortDirectory::describe(int comNumber) const {
    const auto com = assign(roots_, [this](const std::string& n) { return env(n); }, portsFile(), warned_);
    if (const auto it = com.find(comNumber); it != com.end()) return infoFor(comNumber, it->second);
    // Unlike devicePath(), this does not fall back to a standard name: the empty device tells that
    // nothing was found.
    return PortInfo{comNumber, {}, {}, {}, false, {}};
}

std::vector<PortInfo> PortDirectory::list() const {
    std::vector<PortInfo> all;
    // The map is ordered by number, so the list comes out in ascending COM order.
    for (const auto& [n, a] : assign(roots_, [this](const std::string& name) { return env(name); }, portsFile(), warned_))
        all.push_back(infoFor(n, a));
    return all;
}

std::optional<std::string> PortDirectory::refusal(const std::string& devicePath) const {
    // The driver makes a ttyS node for every UART it might drive; type 0 says none is fitted.
    std::error_code ec;
    // Links are followed to the node itself, so an alias of a ttyS node is judged as that node. If
    // the path cannot be resolved, its own last part is judged instead.
    const fs::path real = fs::canonical(devicePath, ec);
    const std::string name = ec ? baseName(devicePath) : real.filename().string();
    static const std::regex uart(R"(ttyS[0-9]+)");
    if (!std::regex_match(name, uart)) return std::nullopt;
    if (uartType(roots_.sys, name) == 0) return "no serial hardware behind " + roots_.dev + "/" + name;
    return std::nullopt;
}

}  // namespace tirn
