// COM numbers on Linux: an environment variable, then the user's ports file,
// then what the machine has — UARTs that are really fitted keep their own
// numbers, and USB and ACM adapters take the lowest free ones in the order of
// their stable names, so the same adapters always get the same numbers.
#include "serial/port_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "serial/platform.h"
#include "serial/terminals_linux.h"

namespace tirn {

namespace fs = std::filesystem;

namespace {

std::string readFirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The serial driver's name for a UART type (linux/serial_core.h); 0 is none
// fitted. Empty for a type it has no name for.
std::string uartName(int type) {
    static const std::map<int, const char*> names = {
        {1, "8250"},     {2, "16450"},   {3, "16550"},      {4, "16550A"}, {5, "Cirrus"},   {6, "16650"},
        {7, "16650V2"}, {8, "16750"},   {9, "Startech"},   {10, "16C950"}, {11, "16654"},  {12, "16850"},
        {13, "RSA"},     {14, "NS16550A"}, {15, "XScale"}, {16, "RM9000"}, {17, "OCTEON"}, {18, "AR7"},
        {19, "U6_16550A"}, {20, "Tegra"}, {21, "XR17D15X"}, {22, "LPC3220"}, {23, "8250_CIR"}, {24, "XR17V35X"},
        {25, "BRCM_TRUMANAGE"}, {26, "ALTR_16550_F32"}, {27, "ALTR_16550_F64"}, {28, "ALTR_16550_F128"}, {29, "RT2880"},
        {30, "16550A_FSL64"},
    };
    const auto it = names.find(type);
    return it == names.end() ? std::string() : it->second;
}

// k for a name ttyS<k>, else -1.
int uartIndex(const std::string& name) {
    const std::string prefix = "ttyS";
    if (name.size() <= prefix.size() || name.rfind(prefix, 0) != 0) return -1;
    int k = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        k = std::min(k * 10 + (name[i] - '0'), 1 << 20);  // beyond any COM number, and no overflow
    }
    return k;
}

// -1 when the driver does not say.
int uartType(const std::string& sys, const std::string& name) {
    const std::string text = readFirstLine(fs::path(sys) / "class/tty" / name / "type");
    if (text.empty()) return -1;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() ? -1 : int(v);
}

struct Adapter {
    std::string name;      // ttyUSB0
    std::string stableName;  // full path under dev/serial/by-id, or empty
};

// The USB adapters and modems present, in the order of their stable names.
std::vector<Adapter> adapters(const std::string& dev, const std::string& sys) {
    std::vector<Adapter> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(sys) / "class/tty", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0) found.push_back({name, {}});
    }
    for (const auto& link : fs::directory_iterator(fs::path(dev) / "serial/by-id", ec)) {
        std::error_code lec;
        const fs::path target = fs::read_symlink(link.path(), lec);
        if (lec) continue;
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
    fs::path at = fs::canonical(fs::path(sys) / "class/tty" / name / "device", ec);
    if (ec) return {};
    for (int up = 0; up < 4 && !at.empty(); ++up, at = at.parent_path()) {
        if (const std::string product = readFirstLine(at / "product"); !product.empty()) return product;
    }
    return {};
}

std::string baseName(const std::string& path) { return fs::path(path).filename().string(); }

// The kernel's name of the terminal path leads to, through any links.
std::string terminalName(const std::string& path) {
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    return ec ? baseName(path) : real.filename().string();
}

// The FTDI driver keeps each chip's latency timer in a file beside the port;
// other adapters pass bytes on without one.
std::optional<AdapterLatency> latencyOf(const std::string& sys, const std::string& name, LowLatency request) {
    const fs::path device = fs::path(sys) / "class/tty" / name / "device";
    std::error_code ec;
    const std::string driver = fs::read_symlink(device / "driver", ec).filename().string();
    if (ec || driver != "ftdi_sio") return std::nullopt;
    const fs::path file = device / "latency_timer";
    const std::string text = readFirstLine(file);
    char* end = nullptr;
    const long ms = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || ms < 0 || ms > 255) return std::nullopt;
    return AdapterLatency{driver, int(ms), request == LowLatency::Refused, file.string()};
}

}  // namespace

PortDirectory::PortDirectory(SystemRoots roots) : roots_(std::move(roots)) {}

std::optional<std::string> PortDirectory::env(const std::string& name) const {
    if (roots_.environment) return roots_.environment(name);
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string PortDirectory::portsFile() const {
    if (!roots_.portsFile.empty()) return roots_.portsFile;
    // A relative base directory is invalid and ignored, as the base directory rules say.
    if (auto config = env("XDG_CONFIG_HOME"); config && !config->empty() && config->front() == '/')
        return *config + "/tirn/ports.conf";
    if (auto home = env("HOME"); home && !home->empty()) return *home + "/.config/tirn/ports.conf";
    return {};
}

namespace {

struct Assignment {
    std::string device;
    std::string stableName;
    std::string description;
    int uartType = 0;
    std::string variable;  // the TIRN_COMn that gave it
    int line = 0;          // the ports file's line that gave it
};

// Where a's device was found, for a fix should it be missing.
SerialError::Facts origin(int comNumber, const Assignment& a, const std::string& portsFile) {
    SerialError::Facts found;
    found.comNumber = comNumber;
    found.setBy = a.variable;
    found.portsFile = portsFile;
    found.portsFileLine = a.line;
    return found;
}

using Environment = std::function<std::optional<std::string>(const std::string&)>;

// Enough for every COM number many times over; anything longer is no ports file.
constexpr std::size_t kMaxPortsFileBytes = 64 * 1024;
// What the system opens: PATH_MAX counts the terminating zero.
constexpr std::size_t kMaxDevicePathBytes = PATH_MAX - 1;

class Warnings {
public:
    Warnings(const SystemRoots& roots, std::set<PortsFileNote>& told) : roots_(roots), told_(told) {}
    // Each is told once per run.
    void operator()(PortsFileNote note) const {
        if (!roots_.warn || !told_.insert(note).second) return;
        roots_.warn(note);
    }

private:
    const SystemRoots& roots_;
    std::set<PortsFileNote>& told_;
};

// The ports file's text. One that is there but cannot be used is told, so
// that its lines are not lost without a word. Opened non-blocking, so a FIFO
// cannot hold the program; read only when it is a regular file of sane size.
std::string readPortsFile(const std::string& path, const Warnings& warn) {
    const auto unusable = [&](PortsFileNote::Kind kind, std::string reason = {}) {
        PortsFileNote note;
        note.kind = kind;
        note.file = path;
        note.maxBytes = kMaxPortsFileBytes;
        note.reason = std::move(reason);
        warn(note);
        return std::string();
    };
    using Kind = PortsFileNote::Kind;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        struct stat st {};
        // No file at all is the usual case; a link to nothing is a file gone wrong.
        if ((e == ENOENT || e == ENOTDIR) && ::lstat(path.c_str(), &st) != 0) return {};
        // A socket cannot be opened at all.
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return unusable(Kind::NotRegular);
        return unusable(Kind::Unreadable, std::strerror(e));
    }
    std::string text;
    struct stat st {};
    std::optional<Kind> failed;
    std::string why;
    if (::fstat(fd, &st) != 0) {
        failed = Kind::Unreadable;
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        failed = Kind::NotRegular;
    } else {
        // One byte more than allowed tells a file that grew since fstat.
        char buf[4096];
        for (ssize_t n; text.size() <= kMaxPortsFileBytes && (n = ::read(fd, buf, sizeof buf)) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                failed = Kind::Unreadable;
                why = std::strerror(errno);
                break;
            }
            text.append(buf, std::size_t(n));
        }
        if (!failed && text.size() > kMaxPortsFileBytes) failed = Kind::TooLarge;
    }
    ::close(fd);
    return failed ? unusable(*failed, why) : text;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A line COM<n>=DEVICE, blanks allowed around the parts: n from 1 to
// kMaxComNumber written without leading zeros, DEVICE without blanks. 0 when
// the line is not one.
int parsePortsLine(std::string_view line, std::string& device) {
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    if (line.substr(0, 3) != "COM") return 0;
    line.remove_prefix(3);
    int number = 0;
    std::size_t digits = 0;
    for (; digits < line.size() && line[digits] >= '0' && line[digits] <= '9'; ++digits) {
        if (digits == 2 || (digits == 1 && number == 0)) return 0;  // too long, or a leading zero
        number = number * 10 + (line[digits] - '0');
    }
    if (number < 1 || number > kMaxComNumber) return 0;
    line.remove_prefix(digits);
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() != '=') return 0;
    line.remove_prefix(1);
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    if (line.empty() || std::any_of(line.begin(), line.end(), isBlank)) return 0;
    device.assign(line);
    return number;
}

// The ports file's COM numbers; a line that gives none is told with its number.
void readPortsLines(const std::string& portsFile, const Warnings& warn, std::map<int, Assignment>& com) {
    const std::string text = readPortsFile(portsFile, warn);
    std::map<int, int> lineOf;  // COM number to the line that gave it
    std::size_t at = 0;
    for (int number = 1; at < text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line(text.data() + at, end - at);
        at = end + 1;
        const auto first = std::find_if_not(line.begin(), line.end(), isBlank);
        if (first == line.end() || *first == '#') continue;
        using Kind = PortsFileNote::Kind;
        const auto note = [&](Kind kind, int comNumber = 0) {
            PortsFileNote made;
            made.kind = kind;
            made.file = portsFile;
            made.line = number;
            made.comNumber = comNumber;
            return made;
        };
        std::string device;
        const int n = parsePortsLine(line, device);
        if (n == 0) {
            warn(note(Kind::NotALine));
        } else if (device.size() > kMaxDevicePathBytes) {
            PortsFileNote tooLong = note(Kind::PathTooLong, n);
            tooLong.maxBytes = kMaxDevicePathBytes;
            warn(tooLong);
        } else if (const auto [given, fresh] = lineOf.try_emplace(n, number); !fresh) {
            PortsFileNote repeated = note(Kind::Repeated, n);
            repeated.firstLine = given->second;
            warn(repeated);
        } else {
            com.try_emplace(n, Assignment{device, {}, {}, 0, {}, number});
        }
    }
}

// Two paths name one device when they lead to the same node, through any
// number of links.
std::string sameDeviceKey(const std::string& path) {
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    return ec ? fs::path(path).lexically_normal().string() : real.string();
}

// Every COM number with a device, in the order of precedence.
std::map<int, Assignment> assign(const SystemRoots& roots, const Environment& env, const std::string& portsFile,
                                 std::set<PortsFileNote>& warned) {
    std::map<int, Assignment> com;
    for (int n = 1; n <= kMaxComNumber; ++n) {
        const std::string variable = "TIRN_COM" + std::to_string(n);
        if (auto path = env(variable); path && !path->empty()) com[n] = {*path, {}, {}, 0, variable, 0};
    }

    if (!portsFile.empty()) readPortsLines(portsFile, Warnings(roots, warned), com);

    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(roots.sys) / "class/tty", ec)) {
        const std::string name = entry.path().filename().string();
        const int k = uartIndex(name);
        if (k < 0 || k + 1 > kMaxComNumber) continue;
        if (const int type = uartType(roots.sys, name); type > 0)
            com.try_emplace(k + 1, Assignment{roots.dev + "/" + name, {}, uartName(type), type, {}, 0});
    }

    // An adapter someone named already keeps that number only.
    std::set<std::string> named;
    for (const auto& [n, a] : com) named.insert(sameDeviceKey(a.device));
    int next = 1;
    for (const auto& adapter : adapters(roots.dev, roots.sys)) {
        const std::string device = roots.dev + "/" + adapter.name;
        if (named.count(sameDeviceKey(device))) continue;
        while (next <= kMaxComNumber && com.count(next)) ++next;
        if (next > kMaxComNumber) break;
        com[next] = {device, adapter.stableName, usbProduct(roots.sys, adapter.name), 0, {}, 0};
    }
    return com;
}

}  // namespace

PortLookup PortDirectory::lookUp(int comNumber) const {
    const std::string file = portsFile();
    const auto com = assign(roots_, [this](const std::string& n) { return env(n); }, file, warned_);
    if (const auto it = com.find(comNumber); it != com.end())
        return {it->second.device, origin(comNumber, it->second, file)};
    // Nothing found: the standard name, which opening then judges.
    const std::string device = roots_.dev + "/ttyS" + std::to_string(unsigned(comNumber) - 1);
    return {device, origin(comNumber, Assignment{device, {}, {}, 0, {}, 0}, file)};
}

namespace {

// What opening the device would fail with for reason.
SerialError errorFor(int comNumber, const Assignment& a, const std::string& portsFile, int reason) {
    return platform::errorOf(platform::failure(SerialStep::OpeningDevice, reason), "COM" + std::to_string(comNumber),
                             a.device)
        .withOrigin(origin(comNumber, a, portsFile));
}

PortInfo infoFor(const std::string& sys, int comNumber, const Assignment& a, const std::string& portsFile) {
    PortInfo info{comNumber, a.device, a.stableName, a.description, false, {}, {}, {}};
    info.latency = latencyOf(sys, terminalName(a.device), LowLatency::NotAsked);
    // A type with a name needs no number.
    if (a.description.empty()) info.uartType = a.uartType;
    if (::access(a.device.c_str(), R_OK | W_OK) != 0) {
        info.refusedBy = errorFor(comNumber, a, portsFile, errno);
        return info;
    }
    // Only a terminal line is a serial port; /dev/null lets anyone open it.
    struct stat st {};
    using platform::posix::TerminalKind;
    const auto kind = ::stat(a.device.c_str(), &st) == 0 && S_ISCHR(st.st_mode) ? platform::posix::terminalKind(st.st_rdev)
                                                                                : TerminalKind::NotATerminal;
    info.mayOpen = kind == TerminalKind::Line || kind == TerminalKind::Unknown;
    if (!info.mayOpen) info.refusedBy = errorFor(comNumber, a, portsFile, ENOTTY);
    return info;
}

}  // namespace

PortInfo PortDirectory::describe(int comNumber) const {
    const std::string file = portsFile();
    const auto com = assign(roots_, [this](const std::string& n) { return env(n); }, file, warned_);
    if (const auto it = com.find(comNumber); it != com.end()) return infoFor(roots_.sys, comNumber, it->second, file);
    return PortInfo{comNumber, {}, {}, {}, false, {}, {}, {}};
}

std::vector<PortInfo> PortDirectory::list() const {
    const std::string file = portsFile();
    std::vector<PortInfo> all;
    for (const auto& [n, a] : assign(roots_, [this](const std::string& name) { return env(name); }, file, warned_))
        all.push_back(infoFor(roots_.sys, n, a, file));
    return all;
}

std::optional<AdapterLatency> PortDirectory::adapterLatency(const std::string& devicePath, LowLatency request) const {
    return latencyOf(roots_.sys, terminalName(devicePath), request);
}

std::optional<std::string> PortDirectory::emptyNode(const std::string& devicePath) const {
    // The driver makes a ttyS node for every UART it might drive; type 0 says none is fitted.
    const std::string name = terminalName(devicePath);
    if (uartIndex(name) < 0) return std::nullopt;
    if (uartType(roots_.sys, name) == 0) return roots_.dev + "/" + name;
    return std::nullopt;
}

}  // namespace tirn
