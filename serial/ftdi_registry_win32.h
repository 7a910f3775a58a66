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

// Where Windows lists the serial ports present now, under HKEY_LOCAL_MACHINE:
// a value per port, its device ("\Device\VCP0" for FTDI's driver) naming
// its COM name.
inline constexpr const wchar_t* kSerialCommKey = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

// The latency timer in ms of the FTDI adapter named COM comNumber, under
// ftdiBus (the key above, or a test's own); nothing when no FTDI adapter
// present has that name. Windows keeps the keys of adapters unplugged long
// ago, which may share the name: an entry counts while its device is there
// (the volatile Control key the system adds to a started device) or while
// serialComm (the key above, or a test's; may be null) lists the COM name
// for FTDI's driver. Among those the largest timer is taken, as the one that
// would hold the replies longest. A timer outside 1-255 ms is no timer the
// driver takes, and counts as none.
std::optional<int> ftdiLatencyTimer(HKEY ftdiBus, HKEY serialComm, int comNumber);

}  // namespace tirn::win32
