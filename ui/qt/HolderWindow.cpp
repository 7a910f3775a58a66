#include "ui/qt/HolderWindow.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include "app/view.h"
#include "app/window_design.h"

namespace tirn::ui {

HolderWindow::HolderWindow(QWidget* parent) : QWidget(parent), openDialog(std::make_unique<QFileDialog>()), statusTimer(new QTimer(this)) {
    setObjectName("holderWindow");
    setWindowTitle(design::kHolderTitle);

    openDialog->setObjectName("openDialog");
    // Qt's own dialog behaves the same on every desktop and can be driven by tests.
    openDialog->setOption(QFileDialog::DontUseNativeDialog);
    openDialog->setOption(QFileDialog::HideNameFilterDetails);
    openDialog->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a missing file comes back; loading rejects it.
    openDialog->setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const auto& [label, patterns] : design::fileFilters()) {
        QStringList shown;
        // "*" is "every file" here, as "*.*" is on Windows.
        for (const char* pattern : patterns) shown << (pattern == std::string_view("*.*") ? "*" : pattern);
        filters << QString("%1 (%2)").arg(label, shown.join(' '));
    }
    openDialog->setNameFilters(filters);
    lastFilter_ = filters.at(design::kFirstFilter);

    statusTimer->setObjectName("statusTimer");
    statusTimer->setInterval(kStatusSignalMs);
    statusTimer->setTimerType(Qt::PreciseTimer);
}

HolderWindow::~HolderWindow() = default;

std::optional<std::string> HolderWindow::chooseFile() {
    if (chooser_) return chooser_();
    openDialog->selectNameFilter(lastFilter_);
    const bool chosen = openDialog->exec() == QDialog::Accepted && !openDialog->selectedFiles().isEmpty();
    std::optional<std::string> path;
    if (chosen) {
        // With the patterns hidden the dialog names its filter by the label alone.
        const QString label = openDialog->selectedNameFilter();
        for (const QString& filter : openDialog->nameFilters())
            if (filter.left(filter.lastIndexOf(" (")) == label) lastFilter_ = filter;
        path = QFile::encodeName(openDialog->selectedFiles().constFirst()).toStdString();
    }
    // The next use starts without a preselected file.
    if (auto* name = openDialog->findChild<QLineEdit*>("fileNameEdit")) name->clear();
    return path;
}

}  // namespace tirn::ui
