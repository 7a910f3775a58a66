#include "ui/qt/NotifiedPort.h"

#include <QSocketNotifier>

namespace tirn::ui {

NotifiedPort::NotifiedPort(const PortDirectory& directory, int comNumber, int baud) : line_(directory, comNumber, baud) {
    watch();
}

NotifiedPort::NotifiedPort(const std::string& devicePath, int baud) : line_(devicePath, baud) { watch(); }

void NotifiedPort::watch() {
    notifier_ = new QSocketNotifier(line_.readinessDescriptor(), QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { readable(); });
}

NotifiedPort::~NotifiedPort() {
    notifier_->setEnabled(false);
    notifier_->disconnect();
    notifier_->deleteLater();
}

void NotifiedPort::write(std::span<const std::uint8_t> bytes) { line_.write(bytes); }

// One read of what has come. A handler may run the window's events, and this
// again from inside them, or end the port: each call reads into a buffer of its
// own and touches nothing of the port once its handler has started.
void NotifiedPort::readable() {
    std::array<std::uint8_t, 256> buffer{};
    std::size_t got = 0;
    try {
        got = line_.read(buffer, 0);
    } catch (const SerialError& e) {
        // Nothing more can come: said once, as a ThreadedPort says its end.
        notifier_->setEnabled(false);
        if (const ErrorHandler handler = onError_) handler(e);
        return;
    }
    if (got == 0) return;
    if (const ReceiveHandler handler = onReceive_) handler(std::span(buffer).first(got));
}

}  // namespace tirn::ui
