#include "ui/qt/EndingSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <csignal>

namespace tirn::ui {

namespace {

// The handler only writes the signal's number down a pipe, which the window's
// loop reads once it runs: a file's loading lets events run before, when
// quitting would not end a loop that has not begun.
int gSignalPipe[2] = {-1, -1};

void onEndingSignal(int signal) {
    const char number = char(signal);
    [[maybe_unused]] const auto written = ::write(gSignalPipe[1], &number, 1);
}

}  // namespace

void catchEndingSignals() {
    ::signal(SIGPIPE, SIG_IGN);
    if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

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

}  // namespace tirn::ui
