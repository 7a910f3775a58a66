#include "ui/qt/Demo.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <csignal>

#include "app/texts/texts.h"

namespace tirn::ui {

Demo::Demo(bool keep, const i18n::Catalogue& catalogue, Say say)
    : folder_(QDir::temp().filePath("tirn-demo-XXXXXX")), keep_(keep), catalogue_(catalogue), say_(std::move(say)) {
    folder_.setAutoRemove(false);  // removed by hand, to say so when it cannot be
}

std::unique_ptr<Demo> Demo::start(std::optional<std::string>& file, bool keep, const i18n::Catalogue& catalogue,
                                  Say say) {
    std::unique_ptr<Demo> demo(new Demo(keep, catalogue, std::move(say)));
    if (!demo->folder_.isValid()) {
        demo->say_(catalogue.format("cannot make a folder for the demo: {reason}",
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
        say_(catalogue_.text("cannot start tirn-sim beside this program"));
        return false;
    }
    const QByteArray pty = sim_.readLine().trimmed();
    qputenv("TIRN_COM1", pty);
    // Its summary of each transfer is a line for scripts, in no language of
    // the user's: the window tells the outcome. Read, so that the pipe never fills.
    QObject::connect(&sim_, &QProcess::readyReadStandardOutput, &sim_, [p = &sim_] { p->readAllStandardOutput(); });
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
    say_(catalogue_.format(told, {{"device", pty.toStdString()}, {"file", *file}, {"button", catalogue_.text(texts::kSend)}}));
    const std::string receivedName = QFile::encodeName(received).toStdString();
    say_(keep_ ? catalogue_.format("demo: what the simulator receives is written to {file}, and stays when the window closes",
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
        say_(catalogue_.format("demo: what the simulator received stays in {folder}", {{"folder", folder}}));
    else if (!folder_.remove())
        say_(catalogue_.format("demo: cannot remove {folder}; delete it by hand", {{"folder", folder}}));
}

}  // namespace tirn::ui
