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

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Runs dlgOpen1: the chosen path in the file system's encoding, or nothing when cancelled.
    std::optional<std::string> chooseFile();

    // Replaces the dialog (tests).
    using Chooser = std::function<std::optional<std::string>()>;
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

    std::unique_ptr<QFileDialog> dlgOpen1;  // a window of its own, so not a child
    QTimer* tmr1;

private:
    Chooser chooser_;
    QString lastFilter_;
};

}  // namespace tirn::ui
