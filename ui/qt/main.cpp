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
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/error_text.h"
#include "app/notice_texts.h"
#include "app/i18n.h"
#include "app/language.h"
#include "app/texts.h"
#include "app/window_arguments.h"
#include "app/window_settings.h"
#include "serial/serial_port.h"
#include "ui/qt/AboutBox.h"
#include "ui/qt/ErrorBox.h"
#include "ui/qt/HolderWindow.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/NotifiedPort.h"
#include "ui/qt/QtTranslations.h"
#include "ui/qt/SettingsFile.h"

namespace {

// One line on the terminal.
void say(const std::string& line) { std::fprintf(stderr, "tirn: %s\n", line.c_str()); }  // i18n: keep

// Starts tirn-sim from beside this program and makes its pseudo-terminal COM1;
// file is what the window loads, a sample written beside the simulator's
// output when none is given.
std::unique_ptr<QProcess> startSimulator(std::optional<std::string>& file, std::string& folderPath,
                                         const tirn::i18n::Catalogue& catalogue) {
    // A folder of this run's own: fixed names in /tmp would collide with another user's.
    QTemporaryDir folder(QDir::temp().filePath("tirn-demo-XXXXXX"));
    if (!folder.isValid()) {
        say(catalogue.format("cannot make a folder for the demo: {reason}", {{"reason", folder.errorString().toStdString()}}));
        return nullptr;
    }
    folder.setAutoRemove(false);  // what the simulator received stays to be looked at
    folderPath = QFile::encodeName(folder.path()).toStdString();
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
    // Timed as a real line would be at the speed chosen, so that the progress bar can be watched.
    sim->start(QCoreApplication::applicationDirPath() + "/tirn-sim", {"--line-rate", "-o", received});
    if (!sim->waitForStarted(5000) || !sim->waitForReadyRead(5000)) {
        say(catalogue.text("cannot start tirn-sim beside this program"));
        return nullptr;
    }
    const QByteArray pty = sim->readLine().trimmed();
    qputenv("TIRN_COM1", pty);
    // Its summary of each transfer goes on to the terminal.
    QObject::connect(sim.get(), &QProcess::readyReadStandardOutput, sim.get(), [p = sim.get()] {
        QTextStream(stdout) << p->readAllStandardOutput() << Qt::flush;
    });
    const char* told =
        "demo: the controller simulator listens on {device} as COM1; the window loads {file}: open COM1 at a speed "
        "of your choice, which the simulator keeps to, and press \"{button}\".";
    // Something to send for those who have no Vector-06C file at hand.
    if (!file) {
        const QString samplePath = QDir(folder.path()).filePath("sample.rom");
        file = QFile::encodeName(samplePath).toStdString();
        told =
            "demo: the controller simulator listens on {device} as COM1; the window loads a sample, {file}: open COM1 "
            "at a speed of your choice, which the simulator keeps to, and press \"{button}\".";
        QFile sample(samplePath);
        if (sample.open(QIODevice::WriteOnly)) {
            QByteArray bytes(16384, Qt::Uninitialized);
            for (int i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 37 + i / 256) & 0xFF);
            sample.write(bytes);
        }
    }
    say(catalogue.format(told, {{"device", pty.toStdString()}, {"file", *file}, {"button", catalogue.text(tirn::texts::kSend)}}));
    say(catalogue.format("demo: what the simulator receives is written to {file}",
                         {{"file", QFile::encodeName(received).toStdString()}}));
    return sim;
}

constexpr tirn::WindowOptions kOffered{.demo = true};

// Answered before Qt starts: they need no display, and without one Qt would
// abort the program with a core dump.
std::optional<int> answerWithoutWindow(const tirn::WindowArguments& args, const tirn::i18n::Catalogue& catalogue) {
    switch (args.action) {
    case tirn::WindowArguments::Action::Help:
        std::printf("%s\n%s\n", tirn::windowHelp(catalogue, kOffered).c_str(),
                    catalogue.text("Without a display, tirn-send sends from the command line."));
        return 0;
    case tirn::WindowArguments::Action::Version: std::printf("tirn %s\n", TIRN_VERSION); return 0;  // i18n: keep
    case tirn::WindowArguments::Action::Refuse:
        say(args.complaint);
        std::fprintf(stderr, "%s\n", tirn::windowUsageLine(catalogue, kOffered).c_str());
        return 2;
    case tirn::WindowArguments::Action::ShowWindow: break;
    }
    const bool platformChosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (!platformChosen && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        say(catalogue.text("no display to show the window on (DISPLAY is not set); tirn-send works without one"));
        return 1;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
    const tirn::i18n::Catalogue catalogue(tirn::i18n::userLanguage());
    const tirn::WindowArguments args = tirn::parseWindowArguments({argv + 1, argv + argc}, kOffered, catalogue);
    if (const auto status = answerWithoutWindow(args, catalogue)) return *status;
    // Qt would take its own options (-reverse, -style...) from anywhere on the
    // line, a file's name after "--" included; the window offers none of them.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    const auto qtTranslations = tirn::ui::installQtTranslations(catalogue.language());
    // After Qt has set the locale from the environment, which would undo it.
    tirn::i18n::systemMessagesIn(std::string(catalogue.language()));
    tirn::ui::initApplication(catalogue);

    std::optional<std::string> file = args.file;
    std::string demoSettings;
    std::unique_ptr<QProcess> sim;
    if (args.demo) {
        std::string demoFolder;
        if (!(sim = startSimulator(file, demoFolder, catalogue))) return 1;
        // The demo remembers in a folder of its own: it starts on COM1, and leaves the user's settings alone.
        demoSettings = demoFolder + "/tirn.conf";
    }

    tirn::SystemRoots roots;
    roots.warn = [&](const tirn::PortsFileNote& note) { say(tirn::portsFileNoteText(catalogue, note)); };
    const tirn::PortDirectory ports(roots);
    const std::string settingsPath = !demoSettings.empty() ? demoSettings : tirn::settingsFile([](const std::string& name) {
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
    std::optional<tirn::ui::SettingsFile> settings;
    if (!settingsPath.empty()) settings.emplace(settingsPath);
    tirn::ui::MainWindow mainWindow(
        catalogue,
        [&](int comNumber, int baud) { return std::make_unique<tirn::ui::NotifiedPort>(ports, comNumber, baud); },
        [&](int comNumber) { return ports.describe(comNumber); });
    tirn::ui::AboutBox aboutBox(catalogue);
    tirn::ui::HolderWindow holder(catalogue);
    mainWindow.attach(aboutBox, holder);
    if (settings)
        mainWindow.logic().rememberIn(*settings, say);
    else
        say(catalogue.text(tirn::texts::kNoSettingsPlace));
    mainWindow.show();
    // Said on the terminal too: whoever typed the name is looking there.
    if (file)
        if (const std::string why = mainWindow.logic().openFile(*file); !why.empty()) say(why);

    if (!args.screenshot.empty()) {
        QCoreApplication::processEvents();
        if (!mainWindow.grab().save(QFile::decodeName(args.screenshot.c_str()))) {
            say(catalogue.format("cannot write {file}", {{"file", args.screenshot}}));
            return 1;
        }
        return 0;
    }
    return app.exec();
}
