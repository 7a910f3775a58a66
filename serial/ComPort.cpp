/*
 * Opens and owns one serial line, and throws EComPortError when opening, set-up or writing fails.
 * Both public constructors lead to Impl, which opens the device, sets the line, purges it and only
 * then starts the receiver, so the thread never meets a half-prepared device. Writes go to the
 * device on the caller's thread. The handlers live in the PortLink shared with the receiver and
 * change only under its mutex.
 */
#include "serial/ComPort.h"

#include <cstdlib>
#include <mutex>

#include "serial/ReadThread.h"
#include "serial/messages.h"
#include "serial/tty.h"

namespace tirn {

std::string ResolveComDevice(int portNo) {
    const unsigned n = unsigned(portNo);
    const std::string variable = "TIRN_COM" + std::to_string(n);
    // A variable that is set but empty counts as unset. The /dev/ttyS devices count from 0, so
    // port 1 falls back to /dev/ttyS0.
    if (const char* path = std::getenv(variable.c_str()); path && *path) return path;
    return "/dev/ttyS" + std::to_string(n - 1);
}

std::string ExplainComPortError(const EComPortError& error, const std::string& devicePath) {
    const int reason = error.sysError();
    if (reason == 0) return {};
    std::string text = devicePath + ": " + tty::describe(reason);
    switch (tty::classify(reason)) {
    case tty::Fault::Denied:
        // When no group name is found the advice is left out and the system's reason stands alone.
        if (const std::string group = tty::deviceGroup(devicePath); !group.empty())
            text += ". Join the group " + group + " that owns it (sudo usermod -aG " + group +
                    " $USER) and log in again";
        break;
    case tty::Fault::Busy:
        text += ". Another program has it open";
        break;
    case tty::Fault::Missing:
        text += ". Set TIRN_COM<n> to the device, e.g. TIRN_COM1=/dev/ttyUSB0";
        break;
    default:
        break;
    }
    return text;
}

struct TComPort::Impl {
    Impl(const std::string& devicePath, std::string portName, int baud, IDispatcher& dispatcher);
    ~Impl();

    const std::string name;
    int device = -1;
    // Shared with the receiver and with the calls it posts: one that runs after the port has gone
    // still finds the closed flag here.
    std::shared_ptr<PortLink> link = std::make_shared<PortLink>();
    std::mutex writing;  // keeps concurrent writes whole
    std::unique_ptr<TReadThread> reader;
};

TComPort::Impl::Impl(const std::string& devicePath, std::string portName, int baud, IDispatcher& dispatcher)
    : name(std::move(portName)) {
    // Stands outside the try block, as a failed opening leaves no device to close.
    if (const tty::Status s = tty::openDevice(devicePath, device); !s.ok())
        throw EComPortError(ComStepMessage(ComStep::Opening, name), s.error);
    // From here a failure closes the device again before the error leaves.
    try {
        if (const tty::Status s = tty::setLine(device, baud); !s.ok())
            throw EComPortError(ComStepMessage(ComStep::SettingState, name), s.error);
        // No outcome is looked at, so a line that cannot do this still opens.
        tty::askLowLatency(device);
        if (const tty::Status s = tty::purge(device); !s.ok())
            throw EComPortError(ComStepMessage(ComStep::Purging, name), s.error);
        reader = std::make_unique<TReadThread>(device, name, dispatcher, link);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the device has to
        // be closed here.
        tty::closeDevice(device);
        throw;
    }
}

TComPort::Impl::~Impl() {
    reader.reset();  // the receiver ends before the device it waits on closes
    tty::closeDevice(device);
}

TComPort::TComPort(int PortNo, int Baud, IDispatcher& dispatcher)
    : impl_(std::make_unique<Impl>(ResolveComDevice(PortNo), "COM" + std::to_string(unsigned(PortNo)), Baud, dispatcher)) {}

TComPort::TComPort(const std::string& devicePath, int Baud, IDispatcher& dispatcher)
    : impl_(std::make_unique<Impl>(devicePath, devicePath, Baud, dispatcher)) {}

TComPort::~TComPort() = default;

void TComPort::Write(std::span<const std::uint8_t> Data) {
    // This is not the link's mutex, so a slow write holds up neither a change of handler nor the
    // receiver's hand-over.
    std::lock_guard lock(impl_->writing);
    if (const tty::Status s = tty::writeAll(impl_->device, Data); !s.ok())
        throw EComPortError(ComStepMessage(ComStep::Writing, impl_->name), s.error);
}

void TComPort::setOnReceive(ReceiveEvent handler) {
    // A delivery copies the handler under this same mutex just before calling it. A change
    // therefore counts from the next delivery, and a handler already running finishes undisturbed.
    std::lock_guard lock(impl_->link->mutex);
    impl_->link->onReceive = std::move(handler);
}

void TComPort::setOnError(ErrorEvent handler) {
    // A posted error looks up its handler only when it runs, so one set before then still gets the
    // message; with none set, the message is dropped.
    std::lock_guard lock(impl_->link->mutex);
    impl_->link->onError = std::move(handler);
}

const std::string& TComPort::name() const { return impl_->name; }

TReadThread* TComPort::readThread() const { return impl_->reader.get(); }

}  // namespace tirn
