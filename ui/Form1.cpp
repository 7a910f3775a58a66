/*
 * Builds the main window's widgets and carries calls both ways between them and the core. The
 * constructor makes the controls first and the core second; attach then binds the other two
 * windows and connects the signals, so until then clicks and edits reach no handler. After that a
 * signal runs a core handler inside guarded, and the core answers through the IView setters and
 * getters, which map Button and Edit values to widgets. The widgets themselves hold the shown
 * state: captions and texts are read back from them.
 */
#include "ui/Form1.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "form/ErrorText.h"
#include "form/texts.h"
#include "ui/AboutBox.h"
#include "ui/Form2.h"
#include "ui/Layout.h"
#include "ui/UpDown.h"

namespace tirn::ui {

namespace {

QLineEdit* readOnlyEdit(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& text,
                        const QString& hint) {
    auto* e = place(new QLineEdit(text, parent), name, x, y, w, h);
    e->setReadOnly(true);
    e->setToolTip(hint);
    return e;
}

QPushButton* pushButton(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& caption,
                        const QString& hint = {}) {
    auto* b = place(new QPushButton(caption, parent), name, x, y, w, h);
    b->setToolTip(hint);
    return b;
}

QComboBox* typedCombo(QWidget* parent, const char* name, int x, int y, int w, int h, const QStringList& items,
                      int selected) {
    auto* c = place(new QComboBox(parent), name, x, y, w, h);
    c->setEditable(true);
    c->addItems(items);
    c->setCurrentIndex(selected);
    // Typed texts are values, never new items.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TForm1::TForm1(tirn::TForm1::PortFactory openPort, QWidget* parent)
    : QWidget(parent), errorBox_([this](const QString& text) { execErrorBox(this, text); }) {
    createControls();
    // The controls must exist by now, because the core may call the view while it is being
    // constructed. tmr1_ has no timer yet, so a setEnabled made here has no effect, and attach
    // does not make up for it.
    core_ = std::make_unique<tirn::TForm1>(*this, tmr1_, std::move(openPort));
}

// The core goes first: its port may still hand deliveries to the widgets.
TForm1::~TForm1() { core_.reset(); }

void TForm1::createControls() {
    setObjectName("Form1");
    setWindowTitle("TIRN Вектор06Ц");
    // The frame belongs to the window manager; the client area is what is fixed.
    setFixedSize(482, 230);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);

    // Created before Panel1, so that it comes first in the keyboard order; the pages
    // are in place before their controls are made.
    PageControl1 = place(new QTabWidget(this), "PageControl1", 0, 32, 481, 180);
    // The pages get no parent here; addTab hands them to PageControl1, which then owns them.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName("TabSheet2");
    PageControl1->addTab(TabSheet1, "Загрузчик");
    PageControl1->addTab(TabSheet2, "TIRN");
    PageControl1->setCurrentIndex(0);

    // Each container's controls are created in keyboard order: Qt's focus chain follows creation.
    Btn_z_open = pushButton(TabSheet1, "Btn_z_open", 200, 16, 129, 25, "Открыть файл", "Выбрать файл для  выгрузки в TIRN");
    Edt_z_name = readOnlyEdit(TabSheet1, "Edt_z_name", 24, 16, 169, 24, "", "Имя файла");
    Btn_z_tirn = pushButton(TabSheet1, "Btn_z_tirn", 352, 8, 113, 41, texts::kSend, "Выгрузить файл в TIRN");
    Btn_z_tirn->setEnabled(false);
    Label1 = label(TabSheet1, "Label1", 24, 59, "Начальный Адрес в ОЗУ:");
    StartBox = typedCombo(TabSheet1, "StartBox", 200, 56, 73, 24, {"0000h", "0100h"}, 1);
    // Five characters are just enough for the form of the list's items, such as 0100h.
    StartBox->lineEdit()->setMaxLength(5);
    // Every keystroke is checked as it stands; completing would hide the warning.
    StartBox->setCompleter(nullptr);
    Label2 = label(TabSheet1, "Label2", 56, 94, "Количество Блоков:");
    Edt_kol = readOnlyEdit(TabSheet1, "Edt_kol", 200, 88, 49, 24, "0", "Количество выгружаемых Блоков");
    PBar = place(new QProgressBar(TabSheet1), "PBar", 8, 120, 457, 17);
    PBar->setRange(0, 100);
    PBar->setValue(0);
    PBar->setTextVisible(false);
    GB_err = place(new QGroupBox("Ошибки передачи", TabSheet1), "GB_err", 320, 64, 145, 49);
    Label5 = label(GB_err, "Label5", 32, 20, "КС :");
    Edt_err_ks = readOnlyEdit(GB_err, "Edt_err_ks", 72, 16, 41, 24, "0", "Кол-во несовпадений контр. суммы за сеанс");
    Label3 = label(TabSheet2, "Label3", 160, 64, "Зарезервировано :)");

    Panel1 = place(new QFrame(this), "Panel1", 0, 0, 481, 25);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Label4 = label(Panel1, "Label4", 53, 3, "COM");
    EdtCom = readOnlyEdit(Panel1, "EdtCom", 88, 0, 25, 24, "1", "Номер СОМ-порта");
    UDCom = place(new TUpDown(Panel1), "UDCom", 113, 0, 24, 24);
    UDCom->setRange(1, 20);
    UDCom->setPosition(1);
    UDCom->setToolTip("Изменить номер СОМ-порта");
    BtnCom = pushButton(Panel1, "BtnCom", 272, 0, 81, 25, texts::kOpen, "Открыть/Закрыть СОМ-порт");
    BtnH = pushButton(Panel1, "BtnH", 456, 0, 25, 25, "?");
    // Item 9, br115200, is selected at the start. speedIndex returns positions in this list, so
    // inserting or reordering items changes its results.
    CB_Speed = typedCombo(Panel1, "CB_Speed", 152, 0, 105, 24,
                          {"br1200", "br2400", "br4800", "br9600", "br14400", "br19200", "br38400", "br56000",
                           "br57600", "br115200"},
                          9);
    CB_Speed->setMaxVisibleItems(10);
    auto* completer = new QCompleter(CB_Speed->model(), CB_Speed);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    CB_Speed->setCompleter(completer);

    stat1 = place(new QFrame(this), "stat1", 0, 211, 482, 19);
    stat1->setAutoFillBackground(true);
    // A size smaller than the window's lets the longest outcome fit its 150 pixels.
    QFont small = font();
    small.setPixelSize(11);
    stat1->setFont(small);
    normalStatus_ = stat1->palette();
    // Left edge and width of each panel: 0 to 200, 200 to 350 and 350 to 450, which leaves 32 of
    // the strip's 482 pixels free at the right.
    const std::array<std::pair<int, int>, 3> spans = {{{0, 200}, {200, 150}, {350, 100}}};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(stat1);
        panel->setObjectName(QString("panel%1").arg(i));
        panel->setGeometry(spans[i].first, 0, spans[i].second, 19);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(2);
        panels_[i] = panel;
    }
    panels_[0]->setText(texts::kPortClosed);
}

// To be called once: a second call would connect the handlers again, and one click would then run
// its handler twice. Neither window is owned here; the QPointers turn null when the windows are
// destroyed.
void TForm1::attach(TAboutBox& aboutBox, TForm2& form2) {
    aboutBox_ = &aboutBox;
    form2_ = &form2;
    tmr1_.tmr1 = form2.tmr1;
    connectActions();
}

void TForm1::connectActions() {
    auto on = [this](auto* sender, auto signal, void (tirn::TForm1::*handler)()) {
        // The core is looked up when the signal arrives, not when it is connected. Having this as
        // context ends the connection with the window, even for tmr1, which belongs to another
        // one.
        connect(sender, signal, this, [this, handler] { guarded([&] { (core_.get()->*handler)(); }); });
    };
    on(BtnCom, &QPushButton::clicked, &tirn::TForm1::BtnComClick);
    on(Btn_z_open, &QPushButton::clicked, &tirn::TForm1::FileOpen1Execute);
    on(Btn_z_tirn, &QPushButton::clicked, &tirn::TForm1::Btn_z_tirnClick);
    // Typed and picked alike; the core's own writes are kept out (see setText).
    on(StartBox, &QComboBox::editTextChanged, &tirn::TForm1::StartBoxChange);
    on(form2_->tmr1, &QTimer::timeout, &tirn::TForm1::tmr1Timer);
    connect(BtnH, &QPushButton::clicked, this, &TForm1::HelpAbout1Execute);
    // The number shown only mirrors UDCom; comNumber asks UDCom itself.
    connect(UDCom, &TUpDown::positionChanged, EdtCom, [this](int n) { EdtCom->setText(QString::number(n)); });
}

template <class Handler>
void TForm1::guarded(Handler&& handler) {
    // A std::exception thrown by a handler ends here as an error box instead of passing through
    // Qt's signal delivery. Whatever the handler had changed before the throw stays changed.
    try {
        handler();
    } catch (const std::exception& e) {
        showError(e.what());
    }
}

void TForm1::HelpAbout1Execute() {
    if (aboutBox_) aboutBox_->exec();
}

void TForm1::Tmr1Link::setEnabled(bool enabled) {
    if (!tmr1) return;
    if (enabled)
        tmr1->start();
    else
        tmr1->stop();
}

QPushButton* TForm1::button(Button b) const {
    switch (b) {
    case Button::BtnCom:
        return BtnCom;
    case Button::Btn_z_open:
        return Btn_z_open;
    case Button::Btn_z_tirn:
        return Btn_z_tirn;
    }
    // Callers use the result without a check, so a new Button value needs its own case above.
    return nullptr;
}

// at throws std::out_of_range for a panel outside 0 to 2.
void TForm1::setPanelText(int panel, const std::string& text) { panels_.at(panel)->setText(q(text)); }

void TForm1::setCaption(Button b, const std::string& caption) { button(b)->setText(q(caption)); }

std::string TForm1::caption(Button b) const { return button(b)->text().toStdString(); }

void TForm1::setEnabled(Button b, bool enabled) { button(b)->setEnabled(enabled); }

void TForm1::setText(Edit e, const std::string& text) {
    switch (e) {
    case Edit::Edt_z_name:
        return Edt_z_name->setText(q(text));
    case Edit::Edt_kol:
        return Edt_kol->setText(q(text));
    case Edit::Edt_err_ks:
        return Edt_err_ks->setText(q(text));
    case Edit::StartBox: {
        // Only the user's changes are checked, not the program's own.
        const QSignalBlocker quiet(StartBox);
        // quiet lives until the return is done, so the change sends no editTextChanged and
        // StartBoxChange is not run.
        return StartBox->setEditText(q(text));
    }
    }
}

std::string TForm1::text(Edit e) const {
    switch (e) {
    case Edit::Edt_z_name:
        return Edt_z_name->text().toStdString();
    case Edit::Edt_kol:
        return Edt_kol->text().toStdString();
    case Edit::Edt_err_ks:
        return Edt_err_ks->text().toStdString();
    case Edit::StartBox:
        return StartBox->currentText().toStdString();
    }
    return {};
}

// setProgressPos clamps to the range set here, so the maximum has to come first. A max of 0 gives
// the range 0 to 1, where position 0 is an empty bar.
void TForm1::setProgressMax(int max) {
    // An empty range would show Qt's busy animation instead of an empty bar.
    PBar->setRange(0, std::max(max, 1));
}

// QProgressBar ignores a value outside its range; clamped, 300 with a maximum of 256 shows a full
// bar.
void TForm1::setProgressPos(int pos) { PBar->setValue(std::clamp(pos, PBar->minimum(), PBar->maximum())); }

void TForm1::setStatusColour(StatusColour c) {
    // Starting from the saved palette lets Normal simply restore it, whatever colour was shown
    // before. A value other than Normal and Green is shown red.
    QPalette p = normalStatus_;
    if (c != StatusColour::Normal) p.setColor(QPalette::Window, c == StatusColour::Green ? QColor(0, 128, 0) : QColor(255, 0, 0));
    stat1->setPalette(p);
}

// Waiting clicks, edits and timer ticks are delivered inside this call, so a core handler can
// start while the one that called is still running.
void TForm1::processEvents() { QCoreApplication::processEvents(); }

// Without Form2 the answer is the same as for a cancelled dialog.
std::optional<std::string> TForm1::chooseFile() { return form2_ ? form2_->chooseFile() : std::nullopt; }

int TForm1::comNumber() const { return UDCom->position(); }

// MatchFixedString compares whole texts and ignores case: BR9600 gives 3, a text not in the list
// gives -1.
int TForm1::speedIndex() const {
    // The item whose text is shown, as completion or the list left it; none for other texts.
    return CB_Speed->findText(CB_Speed->currentText(), Qt::MatchFixedString);
}

void TForm1::showError(const std::string& message) { errorBox_(q(ErrorBoxText(message))); }

}  // namespace tirn::ui
