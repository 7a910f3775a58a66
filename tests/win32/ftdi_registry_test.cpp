// The FTDI driver's latency timers, read from a scratch copy of its registry
// key that each case lays out: adapters present and unplugged, stale entries
// sharing a COM name, values missing, of the wrong kind or out of range, and
// the system's list of present ports.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "serial/ftdi_registry_win32.h"

namespace tirn::test {
namespace {

// One adapter's instance as the driver writes it; nothing for a value left out.
struct Entry {
    const wchar_t* adapter;  // VID+PID+serial
    const wchar_t* portName;
    std::optional<DWORD> latencyTimer;
    bool timerAsText = false;  // a value of the wrong kind
    bool present = true;       // plugged in: the system has added its Control key
};

// A key of this run under HKEY_CURRENT_USER, deleted with its subkeys at the end.
class ScratchKey {
public:
    explicit ScratchKey(const std::vector<Entry>& entries)
        : path_(L"Software\\tirn-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++made_)) {
        HKEY root = nullptr;
        EXPECT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &root, nullptr),
                  ERROR_SUCCESS);
        if (root) ::RegCloseKey(root);
        for (const Entry& e : entries) {
            const std::wstring at = path_ + L"\\" + e.adapter + L"\\0000\\Device Parameters";
            HKEY key = nullptr;
            EXPECT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, at.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            const std::wstring name = e.portName;
            ::RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                             DWORD((name.size() + 1) * sizeof(wchar_t)));
            if (e.latencyTimer && e.timerAsText) {
                const std::wstring text = std::to_wstring(*e.latencyTimer);
                ::RegSetValueExW(key, L"LatencyTimer", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 DWORD((text.size() + 1) * sizeof(wchar_t)));
            } else if (e.latencyTimer) {
                ::RegSetValueExW(key, L"LatencyTimer", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*e.latencyTimer),
                                 sizeof(DWORD));
            }
            ::RegCloseKey(key);
            if (e.present) {
                const std::wstring control = path_ + L"\\" + e.adapter + L"\\0000\\Control";
                EXPECT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, control.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                            nullptr),
                          ERROR_SUCCESS);
                ::RegCloseKey(key);
            }
        }
        // Read as the program reads: with read access alone.
        EXPECT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &key_), ERROR_SUCCESS);
    }
    // Values of the key itself, as SERIALCOMM lists ports: device name, COM name.
    void value(const std::wstring& name, const std::wstring& data) const {
        HKEY key = nullptr;
        ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_WRITE, &key), ERROR_SUCCESS);
        ::RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         DWORD((data.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
    }
    ~ScratchKey() {
        if (key_) ::RegCloseKey(key_);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    }
    HKEY key() const { return key_; }

private:
    static inline int made_ = 0;
    std::wstring path_;
    HKEY key_ = nullptr;
};

TEST(FtdiRegistry, TheTimerOfTheAdapterNamedByTheComNumber) {
    const ScratchKey bus({
        {L"VID_0403+PID_6001+A1B2C3A", L"COM5", 16},
        {L"VID_0403+PID_6001+OLD0001A", L"COM5", 2},  // unplugged long ago, its name since given again
        {L"VID_0403+PID_6015+D4E5F6A", L"com7", 1},
        {L"VID_0403+PID_6010+G7H8I9A", L"COM8", std::nullopt},  // never set: the driver's default
        {L"VID_0403+PID_6001+J1K2L3A", L"COM10", 4, true},
        {L"VID_0403+PID_6001+M4N5O6A", L"COM11", 32},
    });
    const struct {
        int com;
        std::optional<int> timer;
    } cases[] = {
        {5, 16},  // the largest of the entries sharing the name
        {7, 1},   // names are told apart without case
        {8, 16},
        {10, 16},  // a timer that is no number is as good as none
        {11, 32},
        {1, std::nullopt},  // no FTDI adapter: a built-in port, or another maker's adapter
        {3, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(win32::ftdiLatencyTimer(bus.key(), nullptr, c.com), c.timer) << "COM" << c.com;
}

TEST(FtdiRegistry, NoAdaptersAtAll) {
    const ScratchKey bus({});
    EXPECT_EQ(win32::ftdiLatencyTimer(bus.key(), nullptr, 1), std::nullopt);
}

// Only what the driver takes, 1 to 255 ms, is a timer; the rest is as good as none.
TEST(FtdiRegistry, ATimerOutOfRangeIsNone) {
    const struct {
        DWORD value;
        std::optional<int> timer;
    } cases[] = {
        {1, 1}, {255, 255}, {0, std::nullopt}, {256, std::nullopt}, {1000, std::nullopt},
        {0x80000000u, std::nullopt}, {0xFFFFFFFFu, std::nullopt},
    };
    for (const auto& c : cases) {
        const ScratchKey bus({{L"VID_0403+PID_6001+A1B2C3A", L"COM3", c.value}});
        EXPECT_EQ(win32::ftdiLatencyTimer(bus.key(), nullptr, 3), c.timer) << c.value;
    }
}

// Windows keeps the entries of adapters unplugged long ago: one counts while
// its device is there, or while the system's list of ports gives its COM name
// to FTDI's driver. Wine's COM1, backed by a Linux device, is no FTDI adapter.
TEST(FtdiRegistry, OnlyAnAdapterThatIsThere) {
    const ScratchKey bus({
        {L"VID_0403+PID_6001+GONE001A", L"COM1", 16, false, false},
        {L"VID_0403+PID_6001+HERE002A", L"COM2", 8},
        {L"VID_0403+PID_6001+LIST003A", L"COM4", 12, false, false},
        {L"VID_0403+PID_6001+GONE004A", L"COM5", 16, false, false},
    });
    const ScratchKey ports({});
    ports.value(L"\\Device\\Serial0", L"COM1");  // a built-in port, or Wine's
    ports.value(L"\\Device\\VCP0", L"COM4");
    ports.value(L"\\Device\\Silabser0", L"COM5");  // another maker's adapter took the name
    const struct {
        int com;
        std::optional<int> timer;
    } cases[] = {{1, std::nullopt}, {2, 8}, {4, 12}, {5, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(win32::ftdiLatencyTimer(bus.key(), ports.key(), c.com), c.timer) << "COM" << c.com;
}

}  // namespace
}  // namespace tirn::test
