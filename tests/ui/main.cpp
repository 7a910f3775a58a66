// GoogleTest over a QApplication; the offscreen platform unless told otherwise,
// which test discovery at build time needs as well. Nothing a test does reaches
// the user's desktop or settings: the session bus is one that is not there
// unless a test starts its own, and the window program, when a test starts
// it, keeps its settings in a folder of this run's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "app/texts/i18n.h"
#include "app/window/window_settings.h"
#include "ui/qt/ErrorBox.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tirn-tests-have-no-session-bus");
    QTemporaryDir settings;
    qputenv(tirn::kSettingsVariable, QFile::encodeName(settings.filePath("tirn.conf")));
    QApplication app(argc, argv);
    tirn::ui::initApplication(tirn::i18n::Catalogue(tirn::i18n::kOriginalLanguage));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
