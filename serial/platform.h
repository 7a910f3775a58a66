#pragma once
// The operating system's side of a serial device, as SerialLine uses it.
// Each platform supplies these few functions in files named
// for it (device_linux.cpp, device_win32.cpp); the build picks one, and
// nothing above this header branches on the platform.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "serial/port_directory.h"
#include "serial/serial_error.h"
#include "serial/steps.h"

namespace tirn::platform {

// The outcome of a call. A failure names its step and keeps the system's own
// error code (0 when it gave none), captured where it happened.
struct [[nodiscard]] Status {
    bool failed = false;
    SerialStep step{};
    int reason = 0;
    bool ok() const { return !failed; }
};
inline Status success() { return {}; }
inline Status failure(SerialStep step, int reason) { return {true, step, reason}; }

// An open device, and what a read waits on; both the platform's own.
struct Device;
struct Waiter;
struct DeviceCloser {
    void operator()(Device* device) const noexcept;  // releases exclusivity and closes
};
struct WaiterCloser {
    void operator()(Waiter* waiter) const noexcept;
};
using DeviceHandle = std::unique_ptr<Device, DeviceCloser>;
using WaiterHandle = std::unique_ptr<Waiter, WaiterCloser>;

// Opens a serial device read/write and exclusively; anything that is not a
// serial device is refused before it is touched.
Status openDevice(const std::string& path, DeviceHandle& device);
// Raw binary line at baud, 8N1, both queues emptied, woken by every arriving
// byte. The line's other settings stay as the device had them.
Status configure(Device& device, int baud);
// What came of configure's request for low latency, where the platform makes one.
LowLatency lowLatency(const Device& device);
// Hands every byte to the device in order; the caller's bytes are free on return.
// Waits for room in the device's queue at most kWriteRoomLimitMs in all (a line
// whose output is stopped must not hold the program), and not at all once
// interruptWrites has been called: then the rest is dropped without a failure.
Status write(Device& device, std::span<const std::uint8_t> bytes);
// Async-signal-safe and thread-safe: ends a write waiting for room, and makes
// every later write return at once. For a program that is stopping.
void interruptWrites(Device& device) noexcept;
inline constexpr int kWriteRoomLimitMs = 2000;

// What a read sleeps on: the device's input and a stop signal.
Status makeWaiter(Device& device, WaiterHandle& waiter);
// Thread-safe: ends the current or the next waitInput.
void wake(Waiter& waiter) noexcept;
// Why a wait ended.
enum class WaitEnd { Input, Woken, TimedOut };
// Sleeps until bytes may be waiting, wake is called, or limitMs pass (no
// limit when it is negative).
Status waitInput(Waiter& waiter, int limitMs, WaitEnd& end);
// Reads what is waiting, at most buffer.size() bytes; got 0 when nothing was.
Status readWaiting(Waiter& waiter, std::span<std::uint8_t> buffer, std::size_t& got);
// Drops what has arrived and not been read.
Status discardInput(Waiter& waiter);
// A descriptor that an event loop of the face's own may watch instead of
// waitInput: readable, or hung up, whenever waitInput would end with input or
// a failure. -1 where the platform has none to give.
int readinessDescriptor(const Waiter& waiter) noexcept;

// The one place that reads the system's error codes: what kind of failure a
// code means, and the system's own words for it.
SerialError::Kind errorKind(int reason);
std::string describe(int reason);
// What the system knows that a fix for kind on devicePath needs: the group
// that owns a device this user may not open. Where a COM number's device was
// found, PortDirectory tells.
SerialError::Facts factsFor(SerialError::Kind kind, const std::string& devicePath);

// The error a failed call becomes, for the port named portName on devicePath.
SerialError errorOf(const Status& status, const std::string& portName, const std::string& devicePath);

}  // namespace tirn::platform
