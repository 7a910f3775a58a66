// Start-up of the window program: title, the three windows in their order, a
// file named on the command line, the message loop. Two options serve
// demonstrations: --demo runs against the controller simulator (--keep keeps
// what it received), --screenshot FILE saves the window as a picture.
#include <QApplication>
#include <QFile>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/texts/error_text.h"
#include "app/texts/i18n.h"
#include "app/texts/language.h"
#include "app/window/window_arguments.h"
#include "app/window/window_settings.h"
#include "ui/qt/AboutBox.h"
#include "ui/qt/Demo.h"
#include "ui/qt/DesktopBus.h"
#include "ui/qt/EndingSignals.h"
#include "ui/qt/ErrorBox.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/NotifiedPort.h"
#include "ui/qt/QtTranslations.h"
#include "ui/qt/SettingsFile.h"

namespace {

// One line on the terminal.
void say(const std::string& line) { std::fprintf(stderr, "tirn: %s\n", line.c_str()); }  // i18n: keep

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
    // The trace's refusal carries the system's reason.
    tirn::i18n::systemMessagesIn(std::string(catalogue.language()));
    tirn::SystemRoots roots;
    roots.warn = [&](const tirn::PortsFileNote& note) { say(tirn::portsFileNoteText(catalogue, note)); };
    const tirn::PortDirectory ports(roots);
    // Before the window shows: nothing is sent until it does.
    const tirn::OpenTrace trace = tirn::openWindowTrace(args, "tirn " TIRN_VERSION, catalogue, ports, say);
    if (const auto status = answerWithoutWindow(args, catalogue)) return *status;
    tirn::ui::catchEndingSignals();
    leaveASilentBus(catalogue);
    // Qt would take its own options (-reverse, -style...) from anywhere on the
    // line, a file's name after "--" included; the window offers none of them.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    const auto qtTranslations = tirn::ui::installQtTranslations(catalogue.language());
    // Again: Qt has set the locale from the environment, which undoes it.
    tirn::i18n::systemMessagesIn(std::string(catalogue.language()));
    tirn::ui::initApplication(catalogue);

    std::optional<std::string> file = args.file;
    std::unique_ptr<tirn::ui::Demo> demo;  // outlives the windows, which may write its settings as they close
    if (args.demo) {
        if (!(demo = tirn::ui::Demo::start(file, args.keep, catalogue, say))) return 1;
    }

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
    const auto signalNotifier = tirn::ui::closeOnEndingSignal(signalled);
    const int status = app.exec();
    return signalled ? 128 + signalled : status;
}
