#pragma once
// The hidden holder window: the file-open dialog and the status signal's timer.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/view.h"
#include "app/i18n.h"

class QFileDialog;
class QTimer;

namespace tirn::ui {

class HolderWindow : public QWidget {
    Q_OBJECT
public:
    // The dialog's filters are named in the catalogue's language.
    explicit HolderWindow(const i18n::Catalogue& catalogue, QWidget* parent = nullptr);
    ~HolderWindow() override;

    // Runs the open dialog: the chosen path in the file system's encoding, or nothing when cancelled.
    std::optional<std::string> chooseFile();
    // Where the next dialog starts: the folder of the file last chosen, and its filter.
    DialogStart dialogStart() const;
    void setDialogStart(const DialogStart& start);

    // Replaces the dialog (tests); it may pick a filter in openDialog as a user would.
    using Chooser = std::function<std::optional<std::string>()>;
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

    std::unique_ptr<QFileDialog> openDialog;  // a window of its own, so not a child
    QTimer* statusTimer;

private:
    Chooser chooser_;
    QString lastFilter_;
    QString lastFolder_;  // empty: where the dialog starts by itself
};

}  // namespace tirn::ui
