#include "ui/Form2.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include "form/view.h"

namespace tirn::ui {

TForm2::TForm2(QWidget* parent) : QWidget(parent), dlgOpen1(std::make_unique<QFileDialog>()), tmr1(new QTimer(this)) {
    setObjectName("Form2");
    setWindowTitle("Form2");

    dlgOpen1->setObjectName("dlgOpen1");
    // Qt's own dialog behaves the same on every desktop and can be driven by tests.
    dlgOpen1->setOption(QFileDialog::DontUseNativeDialog);
    dlgOpen1->setOption(QFileDialog::HideNameFilterDetails);
    dlgOpen1->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a missing file comes back; loading rejects it.
    dlgOpen1->setFileMode(QFileDialog::AnyFile);
    // The labels keep their patterns in view; "*" is "every file" here, as "*.*" is on Windows.
    dlgOpen1->setNameFilters({"All (*.*) (*)", "rom, com (*.rom *.com)", "r0m, bin (*.r0m *.bin)", "EDD (*.edd)"});
    lastFilter_ = dlgOpen1->nameFilters().at(1);

    tmr1->setObjectName("tmr1");
    tmr1->setInterval(kStatusInterval_ms);
    tmr1->setTimerType(Qt::PreciseTimer);
}

TForm2::~TForm2() = default;

std::optional<std::string> TForm2::chooseFile() {
    if (chooser_) return chooser_();
    dlgOpen1->selectNameFilter(lastFilter_);
    const bool chosen = dlgOpen1->exec() == QDialog::Accepted && !dlgOpen1->selectedFiles().isEmpty();
    std::optional<std::string> path;
    if (chosen) {
        // With the patterns hidden the dialog names its filter by the label alone.
        const QString label = dlgOpen1->selectedNameFilter();
        for (const QString& filter : dlgOpen1->nameFilters())
            if (filter.left(filter.lastIndexOf(" (")) == label) lastFilter_ = filter;
        path = QFile::encodeName(dlgOpen1->selectedFiles().constFirst()).toStdString();
    }
    // The next use starts without a preselected file.
    if (auto* name = dlgOpen1->findChild<QLineEdit*>("fileNameEdit")) name->clear();
    return path;
}

}  // namespace tirn::ui
