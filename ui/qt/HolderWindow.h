#pragma once
// The hidden holder window: the file-open dialog and the status signal's timer.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QFileDialog;
class QTimer;

namespace tirn::ui {

class HolderWindow : public QWidget {
    Q_OBJECT
public:
    explicit HolderWindow(QWidget* parent = nullptr);
    ~HolderWindow() override;

    // Runs the open dialog: the chosen path in the file system's encoding, or nothing when cancelled.
    std::optional<std::string> chooseFile();

    // Replaces the dialog (tests).
    using Chooser = std::function<std::optional<std::string>()>;
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

    std::unique_ptr<QFileDialog> openDialog;  // a window of its own, so not a child
    QTimer* statusTimer;

private:
    Chooser chooser_;
    QString lastFilter_;
};

}  // namespace tirn::ui
