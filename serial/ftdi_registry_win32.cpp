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
        DWORD length = ARRAYSIZE(name);
        const LSTATUS status = ::RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) return;
        if (status == ERROR_SUCCESS) each(std::wstring(name, length));
    }
}

// The timer of one instance's Device Parameters when its PortName is port.
std::optional<DWORD> timerIfNamed(HKEY parameters, const std::wstring& port) {
    wchar_t name[64] = {};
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
    return timer;
}

}  // namespace

std::optional<int> ftdiLatencyTimer(HKEY ftdiBus, int comNumber) {
    const std::wstring port = L"COM" + std::to_wstring(comNumber);
    std::optional<DWORD> largest;
    eachSubkey(ftdiBus, [&](const std::wstring& adapter) {
        HKEY adapterKey = nullptr;
        if (::RegOpenKeyExW(ftdiBus, adapter.c_str(), 0, KEY_READ, &adapterKey) != ERROR_SUCCESS) return;
        eachSubkey(adapterKey, [&](const std::wstring& instance) {
            HKEY parameters = nullptr;
            const std::wstring path = instance + L"\\Device Parameters";  // i18n: keep
            if (::RegOpenKeyExW(adapterKey, path.c_str(), 0, KEY_READ, &parameters) != ERROR_SUCCESS) return;
            if (const auto timer = timerIfNamed(parameters, port); timer && (!largest || *timer > *largest))
                largest = timer;
            ::RegCloseKey(parameters);
        });
        ::RegCloseKey(adapterKey);
    });
    if (!largest) return std::nullopt;
    return int(*largest);
}

}  // namespace tirn::win32
