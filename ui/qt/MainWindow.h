#pragma once
// The main window: MainWindowLogic seen through Qt widgets. Every rule lives in
// the logic; this class binds widgets to View and forwards events.
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

#include "app/texts/i18n.h"
#include "app/window/main_window_logic.h"
#include "app/window/view.h"
#include "app/window/window_design.h"
#include "ui/qt/DesktopBus.h"
#include "ui/qt/ErrorBox.h"
#include "ui/qt/FileChooser.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

namespace tirn::ui {

class AboutBox;
class UpDown;

class MainWindow : public QWidget, public View {
    Q_OBJECT
public:
    // The logic is created here, before the other windows exist. The
    // catalogue gives the design's texts in the user's language; it outlives the window.
    MainWindow(const i18n::Catalogue& catalogue, MainWindowLogic::PortOpener openPort,
               MainWindowLogic::PortDescriber describePort = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The About box, made after this window, which "?" shows.
    void setAboutBox(AboutBox& aboutBox) { aboutBox_ = &aboutBox; }
    void setErrorBox(ErrorBoxHook hook) { errorBox_ = std::move(hook); }
    MainWindowLogic& logic() { return *logic_; }
    QWidget* control(design::Control c) const { return controls_.at(std::size_t(c)); }
    QLabel* statusPanel(StatusPanel p) const { return statusPanels_.at(std::size_t(p)); }
    FileChooser& fileChooser() { return fileChooser_; }
    QTimer* statusTimer() const { return statusTimer_.timer; }

    void showAbout();

    // View
    void setStatusText(StatusPanel panel, const std::string& text) override;
    void setCaption(Button b, const std::string& caption) override;
    void setHint(Button b, const std::string& hint) override;
    void setEnabled(Button b, bool enabled) override;
    void setText(Field f, const std::string& text) override;
    std::string startAddress() const override;
    void setProgressMax(int max) override;
    void setProgressPos(int pos) override;
    void setStatusColour(StatusColour c) override;
    void processEvents() override;
    std::optional<std::string> chooseFile() override;
    int comNumber() const override;
    int speedIndex() const override;
    void showError(const std::string& text) override;
    void setComNumber(int comNumber) override;
    void setSpeedIndex(int item) override;
    std::optional<DialogStart> dialogStart() const override;
    void setDialogStart(const DialogStart& start) override;
    void comNumberHintChanged() override;
    using QWidget::setWindowTitle;
    void setWindowTitle(const std::string& title) override;
    void setStatusHint(StatusPanel panel, const std::string& hint) override;
    void setTaskbarProgress(TaskbarProgress state, double fraction) override;
    bool windowActive() const override;
    void callAttention(const std::string& summary, const std::string& outcome) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The status signal's beat, on a timer of this window.
    class StatusBeat : public StatusTimer {
    public:
        void start() override;
        void stop() override;
        QTimer* timer = nullptr;
    };
    // The transfer's time, on a timer of this window.
    class TransferTimer : public TransferClock {
    public:
        void wakeAt(TimePoint when) override;
        void cancelWake() override;
        QTimer* timer = nullptr;
    };

    void createControls();
    QWidget* createControl(const design::ControlDesign& d);
    void fillControls();
    void nameForScreenReaders();
    void connectActions();
    void takeDropsEverywhere();
    bool takeDrop(QDropEvent* event);
    QPushButton* button(Button b) const;
    QString translated(const char* text) const;

    const i18n::Catalogue& catalogue_;
    std::array<QWidget*, std::size_t(design::Control::Count)> controls_{};
    // The controls this class reads or writes, as their own kinds.
    QLineEdit* comNumberEdit_ = nullptr;
    UpDown* comUpDown_ = nullptr;
    QComboBox* speedBox_ = nullptr;
    QComboBox* startAddressBox_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QWidget* statusBar_ = nullptr;
    std::array<QLabel*, 3> statusPanels_{};
    QPalette normalStatus_;

    StatusBeat statusTimer_;
    TransferTimer transferTimer_;
    FileChooser fileChooser_;
    // Made after this window, and gone before it at the end.
    QPointer<AboutBox> aboutBox_;
    ErrorBoxHook errorBox_;
    DesktopBus desktop_;
    std::unique_ptr<MainWindowLogic> logic_;
};

}  // namespace tirn::ui
