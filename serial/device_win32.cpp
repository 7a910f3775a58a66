// Serial devices through the Win32 communications API, with overlapped I/O so
// that the receiver's wait and the main thread's writes share one handle.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "serial/platform.h"
#include "win32/text.h"

namespace tirn::platform {

// The OVERLAPPED structures and the bytes they point at are members, not
// locals: the system writes to them until the operation it started is over,
// so each one lives as long as the handle and is reused only once its last
// operation has finished.
struct Device {
    HANDLE port = INVALID_HANDLE_VALUE;
    HANDLE writeEvent = nullptr;
    HANDLE interrupt = nullptr;  // manual-reset: set once the program is stopping
    OVERLAPPED writing{};
    std::vector<std::uint8_t> written;  // the bytes of the latest write, the device's until it ends
    bool writePending = false;
    int baud = 0;
};

struct Waiter {
    HANDLE port = INVALID_HANDLE_VALUE;
    HANDLE readEvent = nullptr;
    HANDLE stop = nullptr;  // manual-reset: once set, every later wait ends at once
    OVERLAPPED overlapped{};
    DWORD events = 0;  // WaitCommEvent's result, written on completion
    // The last read left bytes queued. EV_RXCHAR fires on arrival, not while
    // bytes wait, so the next wait must not sleep.
    bool moreQueued = false;
};

namespace {

// An operation that has started and not yet ended.
bool isPending(DWORD error) { return error == ERROR_IO_PENDING || error == ERROR_IO_INCOMPLETE; }

// A character device without line settings: NUL, CON.
bool hasNoLineSettings(DWORD error) {
    return error == ERROR_INVALID_HANDLE  // Wine's answer for NUL
           || error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED;
}

Status lastFailure(SerialStep step) { return failure(step, int(::GetLastError())); }

// Waits at most limitMs for an operation started on overlapped to end, then
// takes its result. One that overruns, or that interrupt (when given) cuts
// short, is cancelled and waited for, so that overlapped is free either way;
// it then fails with ERROR_TIMEOUT or ERROR_OPERATION_ABORTED.
bool finish(HANDLE port, OVERLAPPED& overlapped, DWORD limitMs, DWORD& transferred, DWORD& error,
            HANDLE interrupt = nullptr) {
    const HANDLE handles[] = {overlapped.hEvent, interrupt};
    const DWORD waited = ::WaitForMultipleObjects(interrupt ? 2 : 1, handles, FALSE, limitMs);
    if (waited != WAIT_OBJECT_0) {
        error = waited == WAIT_TIMEOUT        ? ERROR_TIMEOUT
                : waited == WAIT_OBJECT_0 + 1 ? ERROR_OPERATION_ABORTED
                                              : ::GetLastError();
        ::CancelIoEx(port, &overlapped);
        ::GetOverlappedResult(port, &overlapped, &transferred, TRUE);
        return false;
    }
    if (!::GetOverlappedResult(port, &overlapped, &transferred, FALSE)) {
        error = ::GetLastError();
        return false;
    }
    return true;
}

// Cancels an operation started on overlapped, if it still runs, and waits
// until the system lets go of it.
void abandon(HANDLE port, OVERLAPPED& overlapped) {
    DWORD ignored = 0;
    ::CancelIoEx(port, &overlapped);
    ::GetOverlappedResult(port, &overlapped, &ignored, TRUE);
}

bool interrupted(const Device& device) { return ::WaitForSingleObject(device.interrupt, 0) == WAIT_OBJECT_0; }

// The line time of the bytes, twice over, and the time a line that takes
// nothing may hold the program: a write still going after that is stuck
// (output stopped by flow control, or the adapter gone).
DWORD writeLimitMs(std::size_t bytes, int baud) {
    return DWORD(kWriteRoomLimitMs + bytes * 10 * 1000 * 2 / std::size_t(std::max(baud, 1)));
}

// The previous write's outcome, once it is over. An interrupt drops what it
// had not sent, without a failure.
Status settleWrite(Device& device) {
    if (!device.writePending) return success();
    device.writePending = false;
    DWORD sent = 0, error = 0;
    if (!finish(device.port, device.writing, writeLimitMs(device.written.size(), device.baud), sent, error,
                device.interrupt))
        return interrupted(device) ? success() : failure(SerialStep::Writing, int(error));
    // A write time-out in the device's settings ends a write short.
    if (sent != device.written.size()) return failure(SerialStep::Writing, ERROR_COUNTER_TIMEOUT);
    return success();
}

// A fresh OVERLAPPED on event, ready for the next operation. The event is
// reset here as well as by the system when an operation goes pending, so that
// no signal left from an earlier one can end the next wait early.
void prepare(OVERLAPPED& overlapped, HANDLE event) {
    overlapped = OVERLAPPED{};
    ::ResetEvent(event);
    overlapped.hEvent = event;
}

}  // namespace

void DeviceCloser::operator()(Device* device) const noexcept {
    if (device->writePending) abandon(device->port, device->writing);
    if (device->writeEvent) ::CloseHandle(device->writeEvent);
    if (device->interrupt) ::CloseHandle(device->interrupt);
    ::CloseHandle(device->port);
    delete device;
}

void WaiterCloser::operator()(Waiter* waiter) const noexcept {
    // waitInput and readWaiting never return with an operation running on
    // the waiter's OVERLAPPED, so only the events are left.
    ::CloseHandle(waiter->readEvent);
    ::CloseHandle(waiter->stop);
    delete waiter;
}

Status openDevice(const std::string& path, DeviceHandle& device) {
    constexpr auto step = SerialStep::OpeningDevice;
    // No sharing: a second opener, this program or another, is refused.
    const HANDLE port = ::CreateFileW(win32::widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        // CON, when the program has no console, cannot be opened at all.
        const DWORD error = ::GetLastError();
        return failure(step, int(hasNoLineSettings(error) ? ERROR_BAD_DEVICE : error));
    }
    DeviceHandle opened(new Device{});
    opened->port = port;
    // A disk file or a pipe named by --device is let go before anything is
    // read from it or written to it.
    if (::GetFileType(port) != FILE_TYPE_CHAR) return failure(step, ERROR_BAD_DEVICE);
    // NUL and CON are character devices too, but a serial port has line settings.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(port, &dcb) && hasNoLineSettings(::GetLastError()))
        return failure(step, ERROR_BAD_DEVICE);
    opened->interrupt = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!opened->interrupt) return lastFailure(SerialStep::PreparingWrites);
    device = std::move(opened);
    return success();
}

Status configure(Device& device, int baud) {
    (void)::SetupComm(device.port, 1200, 1200);  // a hint the driver may ignore

    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(device.port, &dcb)) return lastFailure(SerialStep::Configuring);
    dcb.BaudRate = DWORD(baud);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    if (!::SetCommState(device.port, &dcb)) return lastFailure(SerialStep::Configuring);
    device.baud = baud;

    if (!::PurgeComm(device.port, PURGE_RXCLEAR | PURGE_TXCLEAR)) return lastFailure(SerialStep::EmptyingQueues);
    if (!::SetCommMask(device.port, EV_RXCHAR)) return lastFailure(SerialStep::SettingWakeUp);
    if (!device.writeEvent) {
        device.writeEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!device.writeEvent) return lastFailure(SerialStep::PreparingWrites);
    }
    return success();
}

// The FTDI driver's timer is set in the registry alone, by an administrator.
LowLatency lowLatency(const Device&) { return LowLatency::NotAsked; }

// The caller's bytes are free on return, but an overlapped write reads them
// until it ends: so they are copied into the device's own buffer, and a write
// first waits (bounded) for the one before to end, which also keeps the order.
// Replies pace the transfer, so the previous frame is normally long gone.
Status write(Device& device, std::span<const std::uint8_t> bytes) {
    if (const Status s = settleWrite(device); !s.ok()) return s;
    if (bytes.empty() || interrupted(device)) return success();
    device.written.assign(bytes.begin(), bytes.end());
    prepare(device.writing, device.writeEvent);
    if (::WriteFile(device.port, device.written.data(), DWORD(device.written.size()), nullptr, &device.writing)) {
        device.writePending = true;  // done already; settled at the next write like any other
        return success();
    }
    const DWORD error = ::GetLastError();
    if (!isPending(error)) return failure(SerialStep::Writing, int(error));
    device.writePending = true;
    return success();
}

void interruptWrites(Device& device) noexcept { ::SetEvent(device.interrupt); }

Status makeWaiter(Device& device, WaiterHandle& waiter) {
    const HANDLE readEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!readEvent) return lastFailure(SerialStep::PreparingReads);
    const HANDLE stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!stop) {
        const Status s = lastFailure(SerialStep::PreparingReads);
        ::CloseHandle(readEvent);
        return s;
    }
    waiter.reset(new Waiter{});
    waiter->port = device.port;
    waiter->readEvent = readEvent;
    waiter->stop = stop;
    return success();
}

void wake(Waiter& waiter) noexcept { ::SetEvent(waiter.stop); }

Status waitInput(Waiter& waiter, int limitMs, WaitEnd& end) {
    end = WaitEnd::Input;
    if (waiter.moreQueued) {
        waiter.moreQueued = false;
        return success();
    }
    const ULONGLONG deadline = ::GetTickCount64() + ULONGLONG(std::max(limitMs, 0));
    for (;;) {
        prepare(waiter.overlapped, waiter.readEvent);
        waiter.events = 0;
        if (::WaitCommEvent(waiter.port, &waiter.events, &waiter.overlapped)) return success();
        if (const DWORD error = ::GetLastError(); !isPending(error))
            return failure(SerialStep::WaitingForInput, int(error));

        // The input and the stop signal together, and the time left.
        const ULONGLONG now = ::GetTickCount64();
        const DWORD left = limitMs < 0 ? INFINITE : DWORD(deadline > now ? deadline - now : 0);
        const HANDLE handles[] = {waiter.readEvent, waiter.stop};
        const DWORD which = ::WaitForMultipleObjects(2, handles, FALSE, left);
        if (which != WAIT_OBJECT_0) {
            Status s = success();
            if (which == WAIT_OBJECT_0 + 1)
                end = WaitEnd::Woken;
            else if (which == WAIT_TIMEOUT)
                end = WaitEnd::TimedOut;
            else
                s = lastFailure(SerialStep::WaitingForInput);
            abandon(waiter.port, waiter.overlapped);
            return s;
        }
        DWORD ignored = 0;
        if (::GetOverlappedResult(waiter.port, &waiter.overlapped, &ignored, FALSE)) {
            if (waiter.events != 0) return success();
            continue;  // the mask was set anew meanwhile: nothing happened
        }
        const DWORD error = ::GetLastError();
        if (error == ERROR_OPERATION_ABORTED) {
            // Only this waiter cancels its wait, and not here: the driver gave
            // it up without an event. Wine does so with every wait on a
            // pseudo-terminal, whose modem lines it cannot read, after about
            // a millisecond; waiting again still notices arriving bytes. A
            // driver whose device has gone aborts too: asking the device
            // tells the two apart, so a pulled adapter is reported, not
            // waited on in a loop.
            {
                DWORD lineErrors = 0;
                COMSTAT queues{};
                if (!::ClearCommError(waiter.port, &lineErrors, &queues)) return lastFailure(SerialStep::WaitingForInput);
            }
            continue;
        }
        if (isPending(error)) {
            // Signalled, yet the result reads as running: Wine's serial wait
            // can signal before its status lands (Windows never does). Let
            // it go and wait again.
            abandon(waiter.port, waiter.overlapped);
            continue;
        }
        return failure(SerialStep::WaitingForInput, int(error));
    }
}

Status readWaiting(Waiter& waiter, std::span<std::uint8_t> buffer, std::size_t& got) {
    got = 0;
    DWORD lineErrors = 0;  // cleared by the call; a resent frame recovers from them
    COMSTAT state{};
    if (!::ClearCommError(waiter.port, &lineErrors, &state)) return lastFailure(SerialStep::CheckingInput);
    if (state.cbInQue == 0) return success();

    const DWORD want = DWORD(std::min<std::size_t>(state.cbInQue, buffer.size()));
    waiter.moreQueued = state.cbInQue > want;
    prepare(waiter.overlapped, waiter.readEvent);
    DWORD read = 0;
    if (!::ReadFile(waiter.port, buffer.data(), want, nullptr, &waiter.overlapped)) {
        const DWORD error = ::GetLastError();
        if (!isPending(error)) return failure(SerialStep::Reading, int(error));
    }
    // The bytes are queued, so the read ends at once; the bound only guards
    // against a driver that holds it.
    DWORD error = 0;
    if (!finish(waiter.port, waiter.overlapped, 2000, read, error)) return failure(SerialStep::Reading, int(error));
    got = read;
    return success();
}

Status discardInput(Waiter& waiter) {
    waiter.moreQueued = false;
    if (!::PurgeComm(waiter.port, PURGE_RXCLEAR)) return lastFailure(SerialStep::EmptyingQueues);
    return success();
}

// A COM port's readiness is an overlapped wait: the reader thread's to make.
int readinessDescriptor(const Waiter&) noexcept { return -1; }

SerialError::Kind errorKind(int reason) {
    using Kind = SerialError::Kind;
    switch (DWORD(reason)) {
    case 0: return Kind::Unknown;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return Kind::NotFound;
    // A COM port another program holds is refused as access denied.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return Kind::Busy;
    case ERROR_BAD_DEVICE: return Kind::NoHardware;
    case ERROR_OPERATION_ABORTED:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED: return Kind::Gone;
    case ERROR_TIMEOUT:
    case ERROR_COUNTER_TIMEOUT: return Kind::TimedOut;
    case ERROR_INVALID_PARAMETER: return Kind::UnsupportedSetting;
    default: return Kind::Other;
    }
}

std::string describe(int reason) { return win32::systemMessage(DWORD(reason)); }

// Windows names no group and no variable: its fixes need no facts.
SerialError::Facts factsFor(SerialError::Kind, const std::string&) { return {}; }

}  // namespace tirn::platform
