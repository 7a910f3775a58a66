#pragma once
// The open dialog, and where it starts: the folder and filter of the file last chosen.
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/texts/i18n.h"
#include "app/window/view.h"

class QFileDialog;

namespace tirn::ui {

class FileChooser {
public:
    // The dialog's filters are named in the catalogue's language.
    explicit FileChooser(const i18n::Catalogue& catalogue);
    ~FileChooser();
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;

    // Runs the open dialog: the chosen path in the file system's encoding, or nothing when cancelled.
    std::optional<std::string> chooseFile();
    // Where the next dialog starts: the folder of the file last chosen, and its filter.
    DialogStart dialogStart() const;
    void setDialogStart(const DialogStart& start);

    // Replaces the dialog (tests); it may pick a filter in openDialog as a user would.
    using Chooser = std::function<std::optional<std::string>()>;
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

    std::unique_ptr<QFileDialog> openDialog;  // a window of its own, so not a child

private:
    Chooser chooser_;
    QString lastFilter_;
    QString lastFolder_;  // empty: where the dialog starts by itself
};

}  // namespace tirn::ui
