#pragma once
// One open COM device: opening and line set-up, writing, and a receiver thread
// that hands what it reads to the main thread, one delivery at a time.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "form/dispatcher.h"
#include "serial/EComPortError.h"
#include "transfer/port.h"

namespace tirn {

// The device behind "COM"+portNo: $TIRN_COM<n> when set, else /dev/ttyS<n-1>.
std::string ResolveComDevice(int portNo);

// A second line for a command-line report of error: the system's reason for
// devicePath and, for a permission problem, the group to join. Empty when the
// error carries no reason.
std::string ExplainComPortError(const EComPortError& error, const std::string& devicePath);

class TComPort final : public IPort {
public:
    // Opens "COM"+PortNo at Baud. Deliveries and the receiver's failure reach the
    // main thread through dispatcher. Throws EComPortError.
    TComPort(int PortNo, int Baud, IDispatcher& dispatcher);
    // Opens a device by path; the path is the port's name in messages.
    TComPort(const std::string& devicePath, int Baud, IDispatcher& dispatcher);
    ~TComPort() override;
    TComPort(const TComPort&) = delete;
    TComPort& operator=(const TComPort&) = delete;

    void Write(std::span<const std::uint8_t> Data) override;
    void setOnReceive(ReceiveEvent handler) override;
    void setOnError(ErrorEvent handler) override;

    const std::string& name() const;
    // The receiver: the Sender of every delivery. Lives as long as the port.
    TReadThread* readThread() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tirn
