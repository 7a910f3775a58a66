// GoogleTest over a QApplication; the offscreen platform unless told otherwise,
// which test discovery at build time needs as well.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/qt/ErrorBox.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tirn::ui::initApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
