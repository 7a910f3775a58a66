#include "ui/qt/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include "app/window/window_design.h"

namespace tirn::ui {

void initApplication(const i18n::Catalogue& catalogue) {
    QCoreApplication::setApplicationName(QString::fromUtf8(catalogue.text(design::kAppTitle)));
    // Ties the windows to the installed tirn.desktop entry (task bar icon and name).
    QGuiApplication::setDesktopFileName("tirn");
}

std::unique_ptr<QMessageBox> makeErrorBox(QWidget* parent, const QString& text) {
    return std::make_unique<QMessageBox>(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text,
                                         QMessageBox::Ok, parent);
}

void execErrorBox(QWidget* parent, const QString& text) { makeErrorBox(parent, text)->exec(); }

}  // namespace tirn::ui
