#pragma once
// The main window: the toolkit-free TForm1 seen through Qt widgets. Every rule
// lives in the core; this class binds widgets to IView and forwards events.
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

#include "form/form1.h"
#include "form/view.h"
#include "ui/ErrorBox.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

namespace tirn::ui {

class TAboutBox;
class TForm2;
class TUpDown;

class TForm1 : public QWidget, public IView {
    Q_OBJECT
public:
    // The core's creation handler runs here, before the other windows exist.
    explicit TForm1(tirn::TForm1::PortFactory openPort, QWidget* parent = nullptr);
    ~TForm1() override;

    // Binds the windows created after this one and wires every event.
    void attach(TAboutBox& aboutBox, TForm2& form2);
    void setErrorBox(ErrorBoxHook hook) { errorBox_ = std::move(hook); }
    tirn::TForm1& core() { return *core_; }

    void HelpAbout1Execute();

    // IView
    void setPanelText(int panel, const std::string& text) override;
    void setCaption(Button b, const std::string& caption) override;
    std::string caption(Button b) const override;
    void setEnabled(Button b, bool enabled) override;
    void setText(Edit e, const std::string& text) override;
    std::string text(Edit e) const override;
    void setProgressMax(int max) override;
    void setProgressPos(int pos) override;
    void setStatusColour(StatusColour c) override;
    void processEvents() override;
    std::optional<std::string> chooseFile() override;
    int comNumber() const override;
    int speedIndex() const override;
    void showError(const std::string& message) override;

private:
    // tmr1 lives on Form2, which is created after this window and the core.
    class Tmr1Link : public ITimer {
    public:
        void setEnabled(bool enabled) override;
        QPointer<QTimer> tmr1;
    };

    void createControls();
    void connectActions();
    template <class Handler>
    void guarded(Handler&& handler);
    QPushButton* button(Button b) const;

    QFrame* Panel1;
    QLabel* Label4;
    QLineEdit* EdtCom;
    TUpDown* UDCom;
    QComboBox* CB_Speed;
    QPushButton* BtnCom;
    QPushButton* BtnH;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QLineEdit* Edt_z_name;
    QPushButton* Btn_z_open;
    QPushButton* Btn_z_tirn;
    QLabel* Label1;
    QComboBox* StartBox;
    QLabel* Label2;
    QLineEdit* Edt_kol;
    QGroupBox* GB_err;
    QLabel* Label5;
    QLineEdit* Edt_err_ks;
    QProgressBar* PBar;
    QWidget* TabSheet2;
    QLabel* Label3;
    QFrame* stat1;
    std::array<QLabel*, 3> panels_;
    QPalette normalStatus_;

    Tmr1Link tmr1_;
    // Created after this window, and gone before it at the end.
    QPointer<TAboutBox> aboutBox_;
    QPointer<TForm2> form2_;
    ErrorBoxHook errorBox_;
    std::unique_ptr<tirn::TForm1> core_;
};

}  // namespace tirn::ui
