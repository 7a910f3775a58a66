#include "ui/qt/FileChooser.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QSplitter>
#include <QTreeView>
#include <QLineEdit>

#include "app/window/view.h"
#include "app/window/window_design.h"

namespace tirn::ui {

FileChooser::FileChooser(const i18n::Catalogue& catalogue) : openDialog(std::make_unique<QFileDialog>()) {
    openDialog->setObjectName("openDialog");
    // Qt's own dialog behaves the same on every desktop and can be driven by tests.
    openDialog->setOption(QFileDialog::DontUseNativeDialog);
    openDialog->setOption(QFileDialog::HideNameFilterDetails);
    openDialog->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a missing file comes back; loading rejects it.
    openDialog->setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const design::FileFilter& filter : design::fileFilters()) {
        QStringList shown;
        // "*" is "every file" here, as "*.*" is on Windows.
        for (const char* pattern : filter.patterns) shown << (pattern == std::string_view("*.*") ? "*" : pattern);
        // The dialog hides the last group, which it filters by, and shows the name with its patterns.
        filters << QString("%1 (%2)").arg(
                       QString::fromStdString(design::filterShown(catalogue.text(filter.label), filter, " ")),
                       shown.join(' '));
    }
    openDialog->setNameFilters(filters);
    // Qt's own sizes cut the columns' headings and the places' names short,
    // the longer Russian ones most.
    openDialog->resize(760, 460);
    if (auto* files = openDialog->findChild<QTreeView*>("treeView")) {
        QHeaderView* header = files->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (auto* splitter = openDialog->findChild<QSplitter*>("splitter")) splitter->setSizes({170, 590});
    lastFilter_ = filters.at(design::kFirstFilter);
}

FileChooser::~FileChooser() = default;

std::optional<std::string> FileChooser::chooseFile() {
    openDialog->selectNameFilter(lastFilter_);
    if (!lastFolder_.isEmpty() && QFileInfo(lastFolder_).isDir()) openDialog->setDirectory(lastFolder_);
    std::optional<std::string> path;
    if (chooser_)
        path = chooser_();
    else if (openDialog->exec() == QDialog::Accepted && !openDialog->selectedFiles().isEmpty())
        path = QFile::encodeName(openDialog->selectedFiles().constFirst()).toStdString();
    if (path) {
        // With the patterns hidden the dialog names its filter by the label alone.
        const QString label = openDialog->selectedNameFilter();
        for (const QString& filter : openDialog->nameFilters())
            if (filter.left(filter.lastIndexOf(" (")) == label) lastFilter_ = filter;
        lastFolder_ = QFileInfo(QFile::decodeName(path->c_str())).absolutePath();
    }
    // The next use starts without a preselected file.
    if (auto* name = openDialog->findChild<QLineEdit*>("fileNameEdit")) name->clear();
    return path;
}

DialogStart FileChooser::dialogStart() const {
    return {lastFolder_.toStdString(), int(openDialog->nameFilters().indexOf(lastFilter_))};
}

void FileChooser::setDialogStart(const DialogStart& start) {
    lastFolder_ = QString::fromStdString(start.folder);
    const QStringList filters = openDialog->nameFilters();
    if (start.filter >= 0 && start.filter < filters.size()) lastFilter_ = filters.at(start.filter);
}

}  // namespace tirn::ui
