/*
 * Finds an FTDI port's latency timer by walking the bus key two levels down, adapters and then
 * their instances. An instance is matched by its port name and counts only if its device seems
 * present; the largest timer met is kept. The two keys passed in stay the caller's, while keys
 * opened during the walk are closed during it.
 */
#include "serial/ftdi_registry_win32.h"

#include <string>

namespace tirn::win32 {

namespace {

// The driver's own default, when the value was never written.
constexpr DWORD kDefaultTimerMs = 16;

// The names of key's subkeys.
template <class Each>
void eachSubkey(HKEY key, Each&& each) {
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // In and out: the call replaces the buffer's size with the name's length, so it is set
        // afresh for each subkey.
        DWORD length = ARRAYSIZE(name);
        const LSTATUS status = ::RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) return;
        if (status == ERROR_SUCCESS) each(std::wstring(name, length));
    }
}

// The timer of one instance's Device Parameters when its PortName is port.
std::optional<DWORD> timerIfNamed(HKEY parameters, const std::wstring& port) {
    wchar_t name[64] = {};
    // One wchar_t of the zeroed buffer is held back, since a registry string may be stored without
    // its terminator; the comparison below still finds an end.
    DWORD bytes = sizeof name - sizeof(wchar_t), type = 0;
    if (::RegQueryValueExW(parameters, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_SZ || _wcsicmp(name, port.c_str()) != 0)
        return std::nullopt;
    DWORD timer = 0;
    bytes = sizeof timer;
    if (::RegQueryValueExW(parameters, L"LatencyTimer", nullptr, &type, reinterpret_cast<BYTE*>(&timer), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return kDefaultTimerMs;
    // A number out of range drops the entry altogether, unlike a missing or wrongly typed value,
    // which counts as 16.
    if (timer < 1 || timer > 255) return std::nullopt;
    return timer;
}

bool hasSubkey(HKEY key, const std::wstring& name) {
    HKEY sub = nullptr;
    if (::RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS) return false;
    ::RegCloseKey(sub);
    return true;
}

// Whether serialComm lists port for FTDI's driver, whose devices are \Device\VCPn.
bool listedForFtdi(HKEY serialComm, const std::wstring& port) {
    if (!serialComm) return false;
    for (DWORD i = 0;; ++i) {
        wchar_t device[256], name[64] = {};
        DWORD deviceLength = ARRAYSIZE(device), bytes = sizeof name - sizeof(wchar_t), type = 0;
        const LSTATUS status = ::RegEnumValueW(serialComm, i, device, &deviceLength, nullptr, &type,
                                               reinterpret_cast<BYTE*>(name), &bytes);
        if (status == ERROR_NO_MORE_ITEMS) return false;
        if (status != ERROR_SUCCESS || type != REG_SZ || _wcsicmp(name, port.c_str()) != 0) continue;
        // Eleven characters cover the prefix alone, so VCP0 and VCP12 both match; another driver's
        // device with this COM name lets the search go on.
        if (_wcsnicmp(device, L"\\Device\\VCP", 11) == 0) return true;
    }
}

}  // namespace

std::optional<int> ftdiLatencyTimer(HKEY ftdiBus, HKEY serialComm, int comNumber) {
    const std::wstring port = L"COM" + std::to_wstring(comNumber);
    const bool listed = listedForFtdi(serialComm, port);
    std::optional<DWORD> largest;
    eachSubkey(ftdiBus, [&](const std::wstring& adapter) {
        HKEY adapterKey = nullptr;
        if (::RegOpenKeyExW(ftdiBus, adapter.c_str(), 0, KEY_READ, &adapterKey) != ERROR_SUCCESS) return;
        eachSubkey(adapterKey, [&](const std::wstring& instance) {
            HKEY parameters = nullptr;
            const std::wstring path = instance + L"\\Device Parameters";  // i18n: keep
            if (::RegOpenKeyExW(adapterKey, path.c_str(), 0, KEY_READ, &parameters) != ERROR_SUCCESS) return;
            // Control sits beside Device Parameters under the instance. It is not looked for when
            // the port is listed, and then old entries sharing the name count too.
            const bool present = listed || hasSubkey(adapterKey, instance + L"\\Control");  // i18n: keep
            if (const auto timer = timerIfNamed(parameters, port); present && timer && (!largest || *timer > *largest))
                largest = timer;
            ::RegCloseKey(parameters);
        });
        ::RegCloseKey(adapterKey);
    });
    if (!largest) return std::nullopt;
    return int(*largest);
}

}  // namespace tirn::win32
