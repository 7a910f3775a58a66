#pragma once
// The window's open port on a system whose line Qt's own loop can watch: the
// line's readiness is one more event source of the loop, one wake-up per
// reply, no thread and nothing to hand over. A modal box's loop runs it too.
#include <QObject>
#include <array>
#include <memory>
#include <string>

#include "serial/port.h"
#include "serial/port_directory.h"
#include "serial/serial_line.h"

class QSocketNotifier;

namespace tirn::ui {

class NotifiedPort final : public Port {
public:
    // Opens COM comNumber, as directory finds it now, at baud. Throws SerialError.
    NotifiedPort(const PortDirectory& directory, int comNumber, int baud);
    // Opens a device by path. Throws SerialError.
    NotifiedPort(const std::string& devicePath, int baud);
    ~NotifiedPort() override;
    NotifiedPort(const NotifiedPort&) = delete;
    NotifiedPort& operator=(const NotifiedPort&) = delete;

    void write(std::span<const std::uint8_t> bytes) override;
    void onReceive(ReceiveHandler handler) override { onReceive_ = std::move(handler); }
    void onError(ErrorHandler handler) override { onError_ = std::move(handler); }
    std::optional<AdapterLatency> latency() const override { return line_.latency(); }

private:
    void watch();
    void readable();

    SerialLine line_;
    ReceiveHandler onReceive_;
    ErrorHandler onError_;
    QSocketNotifier* notifier_ = nullptr;  // deleted by the loop: a handler may end the port from inside its signal
};

}  // namespace tirn::ui
