// COM numbers on Windows: the system names its ports itself and keeps each
// adapter's number; Device Manager changes it. The present ones are listed
// under HARDWARE\DEVICEMAP\SERIALCOMM, kernel device name to "COMn".
#include "serial/port_directory.h"

#include <windows.h>

#include <map>

#include "win32/text.h"

namespace tirn {

namespace {

// COM number to the kernel's name for the device behind it (\Device\VCP0 for
// a USB adapter, \Device\Serial0 for a UART).
std::map<int, std::string> presentPorts() {
    std::map<int, std::string> ports;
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
        if (number > 0) ports[number] = win32::narrow(std::wstring_view(name, nameLength));
    }
    ::RegCloseKey(key);
    return ports;
}

// Any user may open a COM port. Whether another program holds it shows only
// by opening it, which a listing must not do: opening raises DTR, and some
// devices restart on that.
PortInfo infoFor(int comNumber, const std::string& kernelName, const std::string& device) {
    return PortInfo{comNumber, device, {}, kernelName, true, {}};
}

}  // namespace

PortDirectory::PortDirectory(SystemRoots roots) : roots_(std::move(roots)) {}

// The device namespace reaches every number; the bare name only COM1..COM9.
std::string PortDirectory::devicePath(int comNumber) const {
    return "\\\\.\\COM" + std::to_string(unsigned(comNumber));
}

PortInfo PortDirectory::describe(int comNumber) const {
    const auto ports = presentPorts();
    if (const auto it = ports.find(comNumber); it != ports.end())
        return infoFor(comNumber, it->second, devicePath(comNumber));
    return PortInfo{comNumber, {}, {}, {}, false, {}};
}

std::vector<PortInfo> PortDirectory::list() const {
    std::vector<PortInfo> all;
    for (const auto& [number, kernelName] : presentPorts()) all.push_back(infoFor(number, kernelName, devicePath(number)));
    return all;
}

// Windows makes no node for a port that has no hardware behind it.
std::optional<std::string> PortDirectory::refusal(const std::string&) const { return std::nullopt; }

}  // namespace tirn
