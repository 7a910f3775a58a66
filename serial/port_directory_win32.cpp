// COM numbers on Windows: the system names its ports itself and keeps each
// adapter's number; Device Manager changes it. The present ones are listed
// under HARDWARE\DEVICEMAP\SERIALCOMM, kernel device name to "COMn"; the
// Ports class of the device installer says what adapter each one is.
#include "serial/port_directory.h"

#include <windows.h>
#include <setupapi.h>

#include <map>
#include <set>

#include "serial/friendly_name.h"
#include "serial/ftdi_registry_win32.h"
#include "win32/text.h"

namespace tirn {

namespace {

// The COM numbers with a device behind them now.
std::set<int> presentPorts() {
    std::set<int> ports;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return ports;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        wchar_t data[64];
        DWORD nameLength = ARRAYSIZE(name), dataBytes = sizeof data, type = 0;
        const LSTATUS status = ::RegEnumValueW(key, i, name, &nameLength, nullptr, &type,
                                               reinterpret_cast<BYTE*>(data), &dataBytes);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS || type != REG_SZ) continue;
        const std::wstring port(data, dataBytes / sizeof(wchar_t));
        const std::wstring trimmed = port.substr(0, port.find(L'\0'));
        if (trimmed.size() < 4 || _wcsnicmp(trimmed.c_str(), L"COM", 3) != 0) continue;
        const int number = _wtoi(trimmed.c_str() + 3);
        if (number > 0) ports.insert(number);
    }
    ::RegCloseKey(key);
    return ports;
}

struct Adapter {
    std::string friendlyName;  // "USB Serial Port (COM3)"
    std::string hardwareId;    // "FTDIBUS\COMPORT&VID_0403&PID_6001"
};

// GUID_DEVCLASS_PORTS, the class of serial and parallel ports.
constexpr GUID kPortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// A text property of a device; the first of a list.
std::string deviceText(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
    wchar_t text[512] = {};
    if (!::SetupDiGetDeviceRegistryPropertyW(set, &device, property, nullptr, reinterpret_cast<BYTE*>(text),
                                             sizeof text - sizeof(wchar_t), nullptr))
        return {};
    return win32::narrow(text);
}

// The adapters the device installer knows by their COM numbers; none where it
// knows none (Wine's ports).
std::map<int, Adapter> adapters() {
    std::map<int, Adapter> found;
    const HDEVINFO set = ::SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) return found;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; ::SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        Adapter adapter{deviceText(set, device, SPDRP_FRIENDLYNAME), deviceText(set, device, SPDRP_HARDWAREID)};
        if (const auto number = comNumberInFriendlyName(adapter.friendlyName)) found[*number] = std::move(adapter);
    }
    ::SetupDiDestroyDeviceInfoList(set);
    return found;
}

// The FTDI adapter's timer for COM comNumber, as its driver keeps it.
std::optional<AdapterLatency> latencyOf(int comNumber) {
    HKEY bus = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, win32::kFtdiBusKey, 0, KEY_READ, &bus) != ERROR_SUCCESS) return std::nullopt;
    HKEY serialComm = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, win32::kSerialCommKey, 0, KEY_READ, &serialComm) != ERROR_SUCCESS)
        serialComm = nullptr;
    const auto timer = win32::ftdiLatencyTimer(bus, serialComm, comNumber);
    if (serialComm) ::RegCloseKey(serialComm);
    ::RegCloseKey(bus);
    if (!timer) return std::nullopt;
    return AdapterLatency{"FTDIBUS", *timer, false, {}};
}

// The COM number a device path names ("\\.\COM12", "COM3"); 0 for none.
int comNumberOf(const std::string& devicePath) {
    const std::size_t at = devicePath.find_last_of("\\/");
    const std::string name = at == std::string::npos ? devicePath : devicePath.substr(at + 1);
    if (name.size() < 4 || _strnicmp(name.c_str(), "COM", 3) != 0) return 0;
    int number = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || number > kMaxComNumber * 1000) return 0;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// Any user may open a COM port. Whether another program holds it shows only
// by opening it, which a listing must not do: opening raises DTR, and some
// devices restart on that.
PortInfo infoFor(int comNumber, const std::string& device, const std::map<int, Adapter>& known) {
    PortInfo info{comNumber, device, {}, {}, true, {}, {}, {}};
    info.latency = latencyOf(comNumber);
    if (const auto it = known.find(comNumber); it != known.end()) {
        info.stableName = it->second.hardwareId;
        info.description = it->second.friendlyName;
    }
    return info;
}

}  // namespace

PortDirectory::PortDirectory(SystemRoots roots) : roots_(std::move(roots)) {}

// The device namespace reaches every number; the bare name only COM1..COM9.
PortLookup PortDirectory::lookUp(int comNumber) const {
    PortLookup lookup{"\\\\.\\COM" + std::to_string(unsigned(comNumber)), {}};
    lookup.found.comNumber = comNumber;
    return lookup;
}

PortInfo PortDirectory::describe(int comNumber) const {
    if (presentPorts().contains(comNumber)) return infoFor(comNumber, devicePath(comNumber), adapters());
    return PortInfo{comNumber, {}, {}, {}, false, {}, {}, {}};
}

std::vector<PortInfo> PortDirectory::list() const {
    std::vector<PortInfo> all;
    const auto known = adapters();
    for (const int number : presentPorts()) all.push_back(infoFor(number, devicePath(number), known));
    return all;
}

std::optional<AdapterLatency> PortDirectory::adapterLatency(const std::string& devicePath, LowLatency) const {
    const int number = comNumberOf(devicePath);
    return number > 0 ? latencyOf(number) : std::nullopt;
}

// Windows makes no node for a port that has no hardware behind it.
std::optional<std::string> PortDirectory::emptyNode(const std::string&) const { return std::nullopt; }

}  // namespace tirn
