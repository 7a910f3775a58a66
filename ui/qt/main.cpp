// Start-up of the window program: title, the three windows in their order, a
// file named on the command line, the message loop. Two options serve
// demonstrations: --demo runs against the controller simulator,
// --screenshot FILE saves the window as a picture.
#include <sys/prctl.h>
#include <unistd.h>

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
#include <string>

#include "app/texts.h"
#include "app/window_arguments.h"
#include "ui/qt/AboutBox.h"
#include "ui/qt/ErrorBox.h"
#include "ui/qt/HolderWindow.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/NotifiedPort.h"

namespace {

// Starts tirn-sim from beside this program and makes its pseudo-terminal COM1;
// sample is where it puts a file to send.
std::unique_ptr<QProcess> startSimulator(std::string& sample) {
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
    // Ends with the window however the window ends, a kill included. A window
    // gone before the signal was asked for would never send it, so the child
    // checks that its parent is still the window. Tests widen that moment
    // with TIRN_TEST_DEMO_START_PAUSE_MS.
    const pid_t window = ::getpid();
    const int pauseMs = qEnvironmentVariableIntValue("TIRN_TEST_DEMO_START_PAUSE_MS");
    sim->setChildProcessModifier([window, pauseMs] {
        if (pauseMs > 0) ::usleep(useconds_t(pauseMs) * 1000);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != window) ::_exit(1);
    });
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
    // Something to send for those who have no Vector-06C file at hand.
    const QString samplePath = QDir(folder.path()).filePath("sample.rom");
    sample = QFile::encodeName(samplePath).toStdString();
    QFile file(samplePath);
    if (file.open(QIODevice::WriteOnly)) {
        QByteArray bytes(16384, Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 37 + i / 256) & 0xFF);
        file.write(bytes);
    }
    QTextStream(stderr) << "tirn: demo: the controller simulator listens on " << pty
                        << " as COM1; the window has loaded a sample, " << samplePath
                        << ": open COM1 at any speed and press \"" << tirn::texts::kSend << "\".\n"
                        << "tirn: demo: what the simulator receives is written to " << received << "\n";
    return sim;
}

constexpr tirn::WindowOptions kOffered{.demo = true};

// Answered before Qt starts: they need no display, and without one Qt would
// abort the program with a core dump.
std::optional<int> answerWithoutWindow(const tirn::WindowArguments& args) {
    switch (args.action) {
    case tirn::WindowArguments::Action::Help:
        std::printf("%s\nWithout a display, tirn-send sends from the command line.\n",
                    tirn::windowHelp(kOffered).c_str());
        return 0;
    case tirn::WindowArguments::Action::Version: std::printf("tirn %s\n", TIRN_VERSION); return 0;
    case tirn::WindowArguments::Action::Refuse:
        std::fprintf(stderr, "tirn: %s\n%s\n", args.complaint.c_str(), tirn::windowUsageLine(kOffered).c_str());
        return 2;
    case tirn::WindowArguments::Action::ShowWindow: break;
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
    const tirn::WindowArguments args = tirn::parseWindowArguments({argv + 1, argv + argc}, kOffered);
    if (const auto status = answerWithoutWindow(args)) return *status;
    QApplication app(argc, argv);
    tirn::ui::initApplication();

    std::optional<std::string> file = args.file;
    std::unique_ptr<QProcess> sim;
    if (args.demo) {
        std::string sample;
        if (!(sim = startSimulator(sample))) return 1;
        if (!file) file = sample;
    }

    const tirn::PortDirectory ports;
    tirn::ui::MainWindow mainWindow(
        [&](int comNumber, int baud) { return std::make_unique<tirn::ui::NotifiedPort>(ports, comNumber, baud); },
        [&](int comNumber) { return ports.describe(comNumber); });
    tirn::ui::AboutBox aboutBox;
    tirn::ui::HolderWindow holder;
    mainWindow.attach(aboutBox, holder);
    mainWindow.show();
    if (file) mainWindow.logic().openFile(*file);

    if (!args.screenshot.empty()) {
        QCoreApplication::processEvents();
        if (!mainWindow.grab().save(QFile::decodeName(args.screenshot.c_str()))) {
            std::fprintf(stderr, "tirn: cannot write %s\n", args.screenshot.c_str());
            return 1;
        }
        return 0;
    }
    return app.exec();
}
