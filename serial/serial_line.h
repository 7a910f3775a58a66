#pragma once
// One open COM device, used from one thread: opening and line set-up,
// writing, and waiting for input together with a stop signal. It has no
// thread of its own; ThreadedPort adds one where a window needs it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "serial/platform.h"
#include "serial/port_directory.h"
#include "serial/serial_error.h"

namespace tirn {

class SerialLine {
public:
    // Opens COM comNumber, as directory finds it now, at baud; "COMn" names it
    // in messages. Throws SerialError.
    SerialLine(const PortDirectory& directory, int comNumber, int baud);
    // Opens a device by path; the path is the line's name in messages. With a
    // directory, a device it knows to be empty is refused unopened.
    SerialLine(const std::string& devicePath, int baud, const PortDirectory* directory = nullptr);
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Throws SerialError, also when the line takes nothing for a while (its
    // output stopped): a write never holds the program for long.
    void write(std::span<const std::uint8_t> bytes);
    // Sleeps until bytes arrive, wake() or stop() is called or limitMs pass (no
    // limit when negative), then reads what has arrived, at most buffer.size()
    // bytes. Returns how many; 0 when stopped, out of time, or woken for
    // nothing. Throws SerialError.
    std::size_t read(std::span<std::uint8_t> buffer, int limitMs = -1);
    // Drops what has arrived and not been read, as before a transfer that
    // must not take an earlier one's late replies for its own. Throws SerialError.
    void discardInput();
    // Async-signal-safe and thread-safe: ends the current and every later
    // wait, and a write waiting for room (the rest is dropped). For a program
    // that is stopping.
    void stop() noexcept;
    // Thread-safe: ends the current and every later wait, and nothing else.
    void wake() noexcept;
    // What a face's own event loop may watch for input instead of read()'s
    // wait: readable or hung up when a read would find something; -1 where
    // the platform has no such thing. read(buffer, 0) then takes what came.
    int readinessDescriptor() const noexcept { return platform::readinessDescriptor(*waiter_); }

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    // The adapter's latency timer as opening left it, when it has one.
    const std::optional<AdapterLatency>& latency() const { return latency_; }

    // Throws the error a failed platform call means for this line.
    void check(const platform::Status& status) const;

private:
    SerialLine(const PortLookup& lookup, std::string name, int baud, const PortDirectory* directory);

    const std::string name_;
    const std::string path_;
    const SerialError::Facts found_;  // where the device was found; nothing when given by path
    platform::DeviceHandle device_;
    platform::WaiterHandle waiter_;  // after the device: closed first
    std::optional<AdapterLatency> latency_;
};

}  // namespace tirn
