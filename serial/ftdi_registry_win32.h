#pragma once
// The FTDI driver's settings for its adapters, which it keeps in the registry
// under Enum\FTDIBUS, one key per adapter that was ever plugged in:
// <VID+PID+serial>\<instance>\Device Parameters holds its PortName ("COM5")
// and its LatencyTimer. Only read: writing them needs an administrator.
#include <windows.h>

#include <optional>

namespace tirn::win32 {

// Where the driver keeps them, under HKEY_LOCAL_MACHINE.
inline constexpr const wchar_t* kFtdiBusKey = L"SYSTEM\\CurrentControlSet\\Enum\\FTDIBUS";

// The latency timer in ms of the FTDI adapter named COM comNumber, under
// ftdiBus (the key above, or a test's own); nothing when no FTDI adapter has
// that name. Adapters unplugged long ago keep their keys and may share the
// name: the largest timer among them is taken, as the one that would hold
// the replies longest.
std::optional<int> ftdiLatencyTimer(HKEY ftdiBus, int comNumber);

}  // namespace tirn::win32
