// The Qt window as a sender for the reaction bench: the program's own three
// windows on the offscreen platform, its own port, driven through the window's
// rules as its buttons drive them: open the port, load FILE, send, and end
// with the outcome. Usage: tirn-window-sender DEVICE FILE
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>

#include "app/texts/i18n.h"
#include "app/texts/texts.h"
#include "ui/qt/AboutBox.h"
#include "ui/qt/ErrorBox.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/NotifiedPort.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string device = argv[1], file = argv[2];
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes on an offscreen desktop would fill the bench's report.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const tirn::i18n::Catalogue catalogue(tirn::i18n::kOriginalLanguage);
    tirn::ui::initApplication(catalogue);

    tirn::ui::MainWindow mainWindow(
        catalogue, [&](int, int baud) { return std::make_unique<tirn::ui::NotifiedPort>(device, baud); });
    tirn::ui::AboutBox aboutBox(catalogue);
    mainWindow.setAboutBox(aboutBox);
    mainWindow.setErrorBox([](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    mainWindow.show();

    tirn::MainWindowLogic& logic = mainWindow.logic();
    logic.portButtonClicked();
    logic.openFile(file);
    if (!logic.portOpen() || !logic.fileLoaded()) return 3;
    logic.sendButtonClicked();
    // Looked at between the window's events, as a user would.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (logic.session().active()) return;
        const QString outcome = mainWindow.statusPanel(tirn::StatusPanel::Outcome)->text();
        app.exit(outcome == tirn::texts::kSendDone ? 0 : 1);
    });
    watch.start(50);
    return app.exec();
}
