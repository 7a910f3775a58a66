// Start-up of the window program: title, the three windows in their order, a
// file named on the command line, the message loop. Two options serve
// demonstrations: --demo runs against the controller simulator (--keep keeps
// what it received), --screenshot FILE saves the window as a picture.
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/error_text.h"
#include "app/i18n.h"
#include "app/language.h"
#include "app/texts.h"
#include "app/window_arguments.h"
#include "app/window_settings.h"
#include "serial/serial_port.h"
#include "ui/qt/AboutBox.h"
#include "ui/qt/DesktopBus.h"
#include "ui/qt/ErrorBox.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/NotifiedPort.h"
#include "ui/qt/QtTranslations.h"
#include "ui/qt/SettingsFile.h"

namespace {

// One line on the terminal.
void say(const std::string& line) { std::fprintf(stderr, "tirn: %s\n", line.c_str()); }  // i18n: keep

// What --demo adds to the window: tirn-sim from beside this program, its
// pseudo-terminal made COM1, and a folder of this run's own for the sample,
// what the simulator receives and the demo's settings. Both end with the
// window: the simulator is ended before its QProcess goes, and the folder is
// removed unless the user asked to keep it.
class Demo {
public:
    // file: what the window loads; a sample written into the folder when none is given.
    static std::unique_ptr<Demo> start(std::optional<std::string>& file, bool keep,
                                       const tirn::i18n::Catalogue& catalogue);
    ~Demo();
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // The demo remembers in its folder: it starts on COM1, and leaves the user's settings alone.
    std::string settingsPath() const { return QFile::encodeName(folder_.filePath("tirn.conf")).toStdString(); }

private:
    Demo(bool keep, const tirn::i18n::Catalogue& catalogue)
        : folder_(QDir::temp().filePath("tirn-demo-XXXXXX")), keep_(keep), catalogue_(catalogue) {
        folder_.setAutoRemove(false);  // removed by hand, to say so when it cannot be
    }
    bool startSimulator(std::optional<std::string>& file);

    // A folder of this run's own: fixed names in /tmp would collide with another user's.
    QTemporaryDir folder_;
    QProcess sim_;
    const bool keep_;
    const tirn::i18n::Catalogue& catalogue_;
};

std::unique_ptr<Demo> Demo::start(std::optional<std::string>& file, bool keep, const tirn::i18n::Catalogue& catalogue) {
    std::unique_ptr<Demo> demo(new Demo(keep, catalogue));
    if (!demo->folder_.isValid()) {
        say(catalogue.format("cannot make a folder for the demo: {reason}",
                             {{"reason", demo->folder_.errorString().toStdString()}}));
        return nullptr;
    }
    if (!demo->startSimulator(file)) return nullptr;
    return demo;
}

bool Demo::startSimulator(std::optional<std::string>& file) {
    const QString received = folder_.filePath("received.bin");
    sim_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Ends with the window however the window ends, a kill included. A window
    // gone before the signal was asked for would never send it, so the child
    // checks that its parent is still the window. Tests widen that moment
    // with TIRN_TEST_DEMO_START_PAUSE_MS.
    const pid_t window = ::getpid();
    const int pauseMs = qEnvironmentVariableIntValue("TIRN_TEST_DEMO_START_PAUSE_MS");
    sim_.setChildProcessModifier([window, pauseMs] {
        if (pauseMs > 0) ::usleep(useconds_t(pauseMs) * 1000);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != window) ::_exit(1);
    });
    // Timed as a real line would be at the speed chosen, so that the progress bar can be watched.
    sim_.start(QCoreApplication::applicationDirPath() + "/tirn-sim", {"--line-rate", "-o", received});
    if (!sim_.waitForStarted(5000) || !sim_.waitForReadyRead(5000)) {
        say(catalogue_.text("cannot start tirn-sim beside this program"));
        return false;
    }
    const QByteArray pty = sim_.readLine().trimmed();
    qputenv("TIRN_COM1", pty);
    // Its summary of each transfer goes on to the terminal.
    QObject::connect(&sim_, &QProcess::readyReadStandardOutput, &sim_, [p = &sim_] {
        QTextStream(stdout) << p->readAllStandardOutput() << Qt::flush;
    });
    const char* told =
        "demo: the controller simulator listens on {device} as COM1; the window loads {file}: open COM1 at a speed "
        "of your choice, which the simulator keeps to, and press \"{button}\".";
    // Something to send for those who have no Vector-06C file at hand.
    if (!file) {
        const QString samplePath = folder_.filePath("sample.rom");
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
    say(catalogue_.format(told, {{"device", pty.toStdString()}, {"file", *file}, {"button", catalogue_.text(tirn::texts::kSend)}}));
    const std::string receivedName = QFile::encodeName(received).toStdString();
    say(keep_ ? catalogue_.format("demo: what the simulator receives is written to {file}, and stays when the window closes",
                                 {{"file", receivedName}})
              : catalogue_.format("demo: what the simulator receives is written to {file}; the folder goes when the "
                                 "window closes (--keep keeps it)",
                                 {{"file", receivedName}}));
    return true;
}

Demo::~Demo() {
    // A QProcess destroyed while its process runs complains on the terminal.
    if (sim_.state() != QProcess::NotRunning) {
        sim_.terminate();
        if (!sim_.waitForFinished(1000)) {
            sim_.kill();
            sim_.waitForFinished(1000);
        }
    }
    if (!folder_.isValid()) return;
    const std::string folder = QFile::encodeName(folder_.path()).toStdString();
    if (keep_)
        say(catalogue_.format("demo: what the simulator received stays in {folder}", {{"folder", folder}}));
    else if (!folder_.remove())
        say(catalogue_.format("demo: cannot remove {folder}; delete it by hand", {{"folder", folder}}));
}

// Ctrl-C, a closed terminal or a plain kill end the demo as closing its
// window does, so that the simulator and the folder go with it. The handler
// only writes the signal's number down a pipe, which the window's loop reads
// once it runs: a file's loading lets events run before, when quitting would
// not end a loop that has not begun.
int gSignalPipe[2] = {-1, -1};

void onEndingSignal(int signal) {
    const char number = char(signal);
    [[maybe_unused]] const auto written = ::write(gSignalPipe[1], &number, 1);
}

void catchEndingSignals() {
    if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

// Closes the windows and ends the loop on a caught signal, noted in signalled.
std::unique_ptr<QSocketNotifier> closeOnEndingSignal(int& signalled) {
    if (gSignalPipe[0] < 0) return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [&signalled] {
        char number = 0;
        if (::read(gSignalPipe[0], &number, 1) == 1) signalled = number;
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
    return notifier;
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

// A session bus that takes connections and never answers would hold the
// window back for good: the run goes on without one. A desktop answers in
// milliseconds; the patience is for one just starting.
void leaveASilentBus(const tirn::i18n::Catalogue& catalogue) {
    using namespace std::chrono_literals;
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address || tirn::ui::sessionBusAnswers(address, 5s)) return;
    say(catalogue.format("the session bus ({address}) does not answer: the window starts without it, so screen "
                         "readers, notifications and the progress in the dock are off for this run",
                         {{"address", address}}));
    // The library's word for no session bus; unset, it would look for one elsewhere.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace

int main(int argc, char* argv[]) {
    const tirn::i18n::Catalogue catalogue(tirn::i18n::userLanguage());
    tirn::WindowArguments args = tirn::parseWindowArguments({argv + 1, argv + argc}, kOffered, catalogue);
    // Before the window shows: nothing is sent until it does.
    const tirn::OpenTrace trace = tirn::openWindowTrace(args, "tirn " TIRN_VERSION, catalogue, say);
    if (const auto status = answerWithoutWindow(args, catalogue)) return *status;
    leaveASilentBus(catalogue);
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
    std::unique_ptr<Demo> demo;  // outlives the windows, which may write its settings as they close
    if (args.demo) {
        catchEndingSignals();
        if (!(demo = Demo::start(file, args.keep, catalogue))) return 1;
    }

    tirn::SystemRoots roots;
    roots.warn = [&](const tirn::PortsFileNote& note) { say(tirn::portsFileNoteText(catalogue, note)); };
    const tirn::PortDirectory ports(roots);
    // The demo remembers in a folder of its own: it starts on COM1, and leaves the user's settings alone.
    const tirn::SettingsFileName settingsName = demo ? tirn::SettingsFileName{demo->settingsPath()} : tirn::settingsFile([](const std::string& name) {
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
    std::optional<tirn::ui::SettingsFile> settings;
    if (!settingsName.path.empty()) settings.emplace(settingsName);
    tirn::ui::MainWindow mainWindow(
        catalogue,
        [&](int comNumber, int baud) { return std::make_unique<tirn::ui::NotifiedPort>(ports, comNumber, baud); },
        [&](int comNumber) { return ports.describe(comNumber); });
    tirn::ui::AboutBox aboutBox(catalogue);
    mainWindow.setAboutBox(aboutBox);
    mainWindow.logic().traceTo(trace.writer.get());
    if (settings)
        mainWindow.logic().rememberIn(*settings, say);
    else
        mainWindow.logic().rememberNothing(say);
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
    int signalled = 0;
    const auto signalNotifier = closeOnEndingSignal(signalled);
    const int status = app.exec();
    return signalled ? 128 + signalled : status;
}
