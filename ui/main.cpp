// Start-up of the window program: title, the three windows in their order, the
// message loop. Two options serve demonstrations: --demo runs against the
// controller simulator, --screenshot FILE saves the window as a picture.
#include <sys/prctl.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "app/texts.h"
#include "serial/serial_port.h"
#include "ui/AboutBox.h"
#include "ui/ErrorBox.h"
#include "ui/HolderWindow.h"
#include "ui/MainWindow.h"
#include "ui/QtDispatcher.h"

namespace {

// Starts tirn-sim from beside this program and makes its pseudo-terminal COM1.
std::unique_ptr<QProcess> startSimulator() {
    // A folder of this run's own: fixed names in /tmp would collide with another user's.
    QTemporaryDir folder(QDir::temp().filePath("tirn-demo-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "tirn: cannot make a folder for the demo: %s\n", qPrintable(folder.errorString()));
        return nullptr;
    }
    folder.setAutoRemove(false);  // what the simulator received stays to be looked at
    auto sim = std::make_unique<QProcess>();
    const QString received = QDir(folder.path()).filePath("received.bin");
    sim->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Ends with the window however the window ends, a kill included.
    sim->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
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
    const QString sample = QDir(folder.path()).filePath("tirn-demo.rom");
    QFile file(sample);
    if (file.open(QIODevice::WriteOnly)) {
        QByteArray bytes(16384, Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 37 + i / 256) & 0xFF);
        file.write(bytes);
    }
    QTextStream(stderr) << "tirn: demo: the controller simulator listens on " << pty
                        << " as COM1; open COM1 at any speed, load a file (for example " << sample
                        << ") and press \"" << tirn::texts::kSend << "\".\n"
                        << "tirn: demo: what the simulator receives is written to " << received << "\n";
    return sim;
}

const char* kUsage =
    "Usage: tirn [--demo] [--screenshot FILE.png]\n"
    "The window that sends a file to the TIRN controller of a Вектор06Ц.\n"
    "\n"
    "  --demo             start the controller simulator as COM1 beside the window\n"
    "  --screenshot FILE  save a picture of the window and end\n"
    "  -h, --help         this text\n"
    "      --version      the program's version\n"
    "\n"
    "Without a display, tirn-send sends from the command line.\n";

// Answered before Qt starts: they need no display, and without one Qt would
// abort the program with a core dump.
std::optional<int> answerWithoutWindow(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("tirn %s\n", TIRN_VERSION);
            return 0;
        }
    }
    const bool platformChosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (!platformChosen && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "tirn: no display to show the window on (DISPLAY is not set); tirn-send works without one\n");
        return 1;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const auto status = answerWithoutWindow(argc, argv)) return *status;
    QApplication app(argc, argv);
    tirn::ui::initApplication();

    const QStringList args = app.arguments();
    std::unique_ptr<QProcess> sim;
    if (args.contains("--demo") && !(sim = startSimulator())) return 1;
    const qsizetype shot = args.indexOf("--screenshot");
    if (shot >= 0 && shot + 1 >= args.size()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    tirn::ui::QtDispatcher dispatcher;
    const tirn::PortDirectory ports;
    tirn::ui::MainWindow mainWindow(
        [&](int comNumber, int baud) { return std::make_unique<tirn::SerialPort>(ports, comNumber, baud, dispatcher); },
        [&](int comNumber) { return ports.describe(comNumber); });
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
