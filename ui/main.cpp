// Start-up of the window program: title, the three windows in their order, the
// message loop. Two options serve demonstrations: --demo runs against the
// controller simulator, --screenshot FILE saves the window as a picture.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "serial/serial_port.h"
#include "ui/AboutBox.h"
#include "ui/ErrorBox.h"
#include "ui/HolderWindow.h"
#include "ui/MainWindow.h"
#include "ui/QtDispatcher.h"

namespace {

// Starts tirn-sim from beside this program and makes its pseudo-terminal COM1.
std::unique_ptr<QProcess> startSimulator() {
    auto sim = std::make_unique<QProcess>();
    const QString received = QDir::temp().filePath("tirn-demo-received.bin");
    sim->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Timed as a real line would be, so that the progress bar can be watched.
    sim->start(QCoreApplication::applicationDirPath() + "/tirn-sim", {"--line-rate", "-o", received});
    if (!sim->waitForStarted(5000) || !sim->waitForReadyRead(5000)) {
        std::fprintf(stderr, "tirn: cannot start tirn-sim beside this program\n");
        return nullptr;
    }
    const QByteArray pty = sim->readLine().trimmed();
    qputenv("TIRN_COM1", pty);
    // Its summary of each transfer goes on to the terminal.
    QObject::connect(sim.get(), &QProcess::readyReadStandardOutput, sim.get(), [p = sim.get()] {
        QTextStream(stdout) << p->readAllStandardOutput() << Qt::flush;
    });
    // Something to send for those who have no Вектор06Ц file at hand.
    const QString sample = QDir::temp().filePath("tirn-demo.rom");
    QFile file(sample);
    if (file.open(QIODevice::WriteOnly)) {
        QByteArray bytes(16384, Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 37 + i / 256) & 0xFF);
        file.write(bytes);
    }
    QTextStream(stderr) << "tirn: demo: the controller simulator listens on " << pty
                        << " as COM1; open COM1 at any speed, load a file (for example " << sample
                        << ") and press \"РС -> TIRN\".\n"
                        << "tirn: demo: what the simulator receives is written to " << received << "\n";
    return sim;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    tirn::ui::initApplication();

    const QStringList args = app.arguments();
    std::unique_ptr<QProcess> sim;
    if (args.contains("--demo") && !(sim = startSimulator())) return 1;
    const qsizetype shot = args.indexOf("--screenshot");
    if (shot >= 0 && shot + 1 >= args.size()) {
        std::fprintf(stderr, "usage: tirn [--demo] [--screenshot FILE.png]\n");
        return 2;
    }

    tirn::ui::QtDispatcher dispatcher;
    tirn::ui::MainWindow mainWindow(
        [&dispatcher](int comNumber, int baud) { return std::make_unique<tirn::SerialPort>(comNumber, baud, dispatcher); });
    tirn::ui::AboutBox aboutBox;
    tirn::ui::HolderWindow holder;
    mainWindow.attach(aboutBox, holder);
    mainWindow.show();

    if (shot >= 0) {
        QCoreApplication::processEvents();
        if (!mainWindow.grab().save(args.at(shot + 1))) {
            std::fprintf(stderr, "tirn: cannot write %s\n", qPrintable(args.at(shot + 1)));
            return 1;
        }
        return 0;
    }
    return app.exec();
}
