/*
 * Lays out the main window, names its controls for screen readers and joins them to
 * MainWindowLogic. The controls are made first, because both the naming and the logic's calls need
 * them. attach then supplies the About box and the holder window with its timer and connects the
 * signals; until then no click, edit or timer tick reaches the logic. From there signals run the
 * logic's handlers, whose effects come back through the setters here, while the getters read the
 * widgets' current state.
 */
#include "ui/MainWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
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

#include "app/texts.h"
#include "ui/AboutBox.h"
#include "ui/HolderWindow.h"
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

namespace {

// A screen reader looks for an application's frame; a bare top-level widget
// would report itself as filler.
QAccessibleInterface* mainWindowAccessible(const QString&, QObject* object) {
    // Qt offers this factory other objects too; null leaves them to Qt's own handling.
    auto* window = qobject_cast<MainWindow*>(object);
    return window ? new QAccessibleWidget(window, QAccessible::Window, window->windowTitle()) : nullptr;
}

}  // namespace

MainWindow::MainWindow(MainWindowLogic::PortOpener openPort, MainWindowLogic::PortDescriber describePort,
                       QWidget* parent)
    : QWidget(parent), errorBox_([this](const QString& text) { execErrorBox(this, text); }) {
    // A static's initialiser runs once in the process, so further windows do not install the
    // factory again; the comma expression just gives the variable a value.
    static const bool factoryInstalled = (QAccessible::installFactory(mainWindowAccessible), true);
    (void)factoryInstalled;
    createControls();
    nameForScreenReaders();
    // The controls stand ready for calls the logic may make during its own construction.
    // statusTimer_ is passed on before attach gives it a QTimer.
    logic_ = std::make_unique<MainWindowLogic>(*this, statusTimer_, std::move(openPort), std::move(describePort));
}

// The COM number's hint says which device the number opens at the moment it is shown.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the ToolTip event before the edit does and lets it pass on, so the text set
    // here is the one that then appears. logic_ is null while the controls are being made and
    // again once the destructor has reset it.
    if (watched == comNumberEdit_ && event->type() == QEvent::ToolTip && logic_)
        comNumberEdit_->setToolTip(q(logic_->comNumberHint(comUpDown_->position())));
    return QWidget::eventFilter(watched, event);
}

// The logic goes first: its port may still hand deliveries to the widgets.
MainWindow::~MainWindow() { logic_.reset(); }

void MainWindow::createControls() {
    setObjectName("mainWindow");
    setWindowTitle("TIRN Вектор06Ц");
    // The frame belongs to the window manager; the client area is what is fixed.
    setFixedSize(482, 230);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);

    // Created before the port bar, so that it comes first in the keyboard order;
    // the pages are in place before their controls are made.
    pages_ = place(new QTabWidget(this), "pages", 0, 32, 481, 180);
    loaderPage_ = new QWidget;
    loaderPage_->setObjectName("loaderPage");
    tirnPage_ = new QWidget;
    tirnPage_->setObjectName("tirnPage");
    pages_->addTab(loaderPage_, "Загрузчик");
    pages_->addTab(tirnPage_, "TIRN");
    pages_->setCurrentIndex(0);

    // Each container's controls are created in keyboard order: Qt's focus chain follows creation.
    openFileButton_ = pushButton(loaderPage_, "openFileButton", 200, 16, 129, 25, texts::kOpenFile,
                                 "Выбрать файл для  выгрузки в TIRN");
    fileNameEdit_ = readOnlyEdit(loaderPage_, "fileNameEdit", 24, 16, 169, 24, "", "Имя файла");
    sendButton_ = pushButton(loaderPage_, "sendButton", 352, 8, 113, 41, texts::kSend, "Выгрузить файл в TIRN");
    sendButton_->setEnabled(false);
    startAddressLabel_ = label(loaderPage_, "startAddressLabel", 24, 59, "Начальный Адрес в ОЗУ:");
    startAddressBox_ = typedCombo(loaderPage_, "startAddressBox", 200, 56, 73, 24, {"0000h", "0100h"}, 1);
    // Five characters are just enough for the form of the list's items, such as 0100h.
    startAddressBox_->lineEdit()->setMaxLength(5);
    // Every keystroke is checked as it stands; completing would hide the warning.
    startAddressBox_->setCompleter(nullptr);
    blockCountLabel_ = label(loaderPage_, "blockCountLabel", 56, 94, "Количество Блоков:");
    blockCountEdit_ = readOnlyEdit(loaderPage_, "blockCountEdit", 200, 88, 49, 24, "0", "Количество выгружаемых Блоков");
    progressBar_ = place(new QProgressBar(loaderPage_), "progressBar", 8, 120, 457, 17);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    errorsGroup_ = place(new QGroupBox("Ошибки передачи", loaderPage_), "errorsGroup", 320, 64, 145, 49);
    checksumLabel_ = label(errorsGroup_, "checksumLabel", 32, 20, "КС :");
    checksumErrorsEdit_ = readOnlyEdit(errorsGroup_, "checksumErrorsEdit", 72, 16, 41, 24, "0",
                                       "Кол-во несовпадений контр. суммы за сеанс");
    reservedLabel_ = label(tirnPage_, "reservedLabel", 160, 64, "Зарезервировано :)");

    portBar_ = place(new QFrame(this), "portBar", 0, 0, 481, 25);
    portBar_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    comLabel_ = label(portBar_, "comLabel", 53, 3, "COM");
    comNumberEdit_ = readOnlyEdit(portBar_, "comNumberEdit", 88, 0, 25, 24, "1", texts::kComNumberHint);
    comNumberEdit_->installEventFilter(this);
    comUpDown_ = place(new UpDown(portBar_), "comUpDown", 113, 0, 24, 24);
    comUpDown_->setRange(1, 20);
    comUpDown_->setPosition(1);
    comUpDown_->setToolTip("Изменить номер СОМ-порта");
    portButton_ = pushButton(portBar_, "portButton", 272, 0, 81, 25, texts::kOpen, "Открыть/Закрыть СОМ-порт");
    aboutButton_ = pushButton(portBar_, "aboutButton", 456, 0, 25, 25, "?");
    // speedIndex reports positions in this list and kDefaultSpeedItem is one of them, so inserting
    // or moving an item changes what both stand for.
    speedBox_ = typedCombo(portBar_, "speedBox", 152, 0, 105, 24,
                           {"br1200", "br2400", "br4800", "br9600", "br14400", "br19200", "br38400", "br56000",
                            "br57600", "br115200"},
                           kDefaultSpeedItem);
    speedBox_->setMaxVisibleItems(10);
    auto* completer = new QCompleter(speedBox_->model(), speedBox_);
    // Typing br11 is filled out to br115200 in the edit itself, with no popup.
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    speedBox_->setCompleter(completer);

    statusBar_ = place(new QFrame(this), "statusBar", 0, 211, 482, 19);
    // Without this a child widget would not paint the Window colour that setStatusColour changes.
    statusBar_->setAutoFillBackground(true);
    // A size smaller than the window's lets the longest outcome fit its 150 pixels.
    QFont small = font();
    small.setPixelSize(11);
    statusBar_->setFont(small);
    normalStatus_ = statusBar_->palette();
    // Left edge and width: the panels end at 200, 350 and 450, so 32 of the bar's 482 pixels stay
    // free at the right.
    const std::array<std::pair<int, int>, 3> spans = {{{0, 200}, {200, 150}, {350, 100}}};
    // setStatusText uses StatusPanel's values as indexes into these panels, so the enum and this
    // order must agree.
    const std::array<const char*, 3> names = {"portPanel", "outcomePanel", "sizePanel"};
    for (std::size_t i = 0; i < 3; ++i) {
        auto* panel = new QLabel(statusBar_);
        panel->setObjectName(names[i]);
        panel->setGeometry(spans[i].first, 0, spans[i].second, 19);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(2);
        statusPanels_[i] = panel;
    }
    statusPanels_[0]->setText(texts::kPortClosed);
}

// Each control is named by its label, or by its hint where it has no label.
void MainWindow::nameForScreenReaders() {
    const std::pair<QLabel*, QWidget*> labelled[] = {{comLabel_, comNumberEdit_},
                                                      {startAddressLabel_, startAddressBox_},
                                                      {blockCountLabel_, blockCountEdit_},
                                                      {checksumLabel_, checksumErrorsEdit_}};
    for (auto [label, control] : labelled) {
        label->setBuddy(control);
        // text() returns a copy, so the visible label keeps its colon. "КС :" becomes "КС": the
        // colon goes first, then the space it leaves at the end.
        control->setAccessibleName(label->text().remove(':').trimmed());
    }
    // The hints are read once, so they must be set before this runs. The COM number's edit is
    // named by its label instead, since its hint changes with the number.
    for (QWidget* hinted : std::initializer_list<QWidget*>{fileNameEdit_, comUpDown_})
        hinted->setAccessibleName(hinted->toolTip());
    speedBox_->setAccessibleName("Скорость");
    progressBar_->setAccessibleName("Ход выгрузки");
    statusBar_->setAccessibleName("Состояние");
}

// To be called once: a second call would connect the handlers again and run them twice for one
// click. The pointers are set first because connectActions takes the timer from holder_.
void MainWindow::attach(AboutBox& aboutBox, HolderWindow& holder) {
    aboutBox_ = &aboutBox;
    holder_ = &holder;
    statusTimer_.timer = holder.statusTimer;
    connectActions();
}

void MainWindow::connectActions() {
    // The lambda takes the logic at the moment of the signal, and this as context drops the
    // connection when the window goes, also for the timer, which the holder window supplies.
    auto on = [this](auto* sender, auto signal, void (MainWindowLogic::*handler)()) {
        connect(sender, signal, this, [this, handler] { (logic_.get()->*handler)(); });
    };
    on(portButton_, &QPushButton::clicked, &MainWindowLogic::portButtonClicked);
    on(openFileButton_, &QPushButton::clicked, &MainWindowLogic::openFileClicked);
    on(sendButton_, &QPushButton::clicked, &MainWindowLogic::sendButtonClicked);
    // Typed and picked alike; the logic's own writes are kept out (see setText).
    on(startAddressBox_, &QComboBox::editTextChanged, &MainWindowLogic::startAddressChanged);
    on(holder_->statusTimer, &QTimer::timeout, &MainWindowLogic::statusTimerElapsed);
    connect(aboutButton_, &QPushButton::clicked, this, &MainWindow::showAbout);
    connect(comUpDown_, &UpDown::positionChanged, comNumberEdit_,
            [this](int n) { comNumberEdit_->setText(QString::number(n)); });
}

void MainWindow::showAbout() {
    if (aboutBox_) aboutBox_->exec();
}

void MainWindow::TimerOnHolder::start() {
    // Without a timer the call is dropped, not remembered. On a running QTimer start begins the
    // interval again.
    if (timer) timer->start();
}

void MainWindow::TimerOnHolder::stop() {
    if (timer) timer->stop();
}

QPushButton* MainWindow::button(Button b) const {
    switch (b) {
    case Button::Port:
        return portButton_;
    case Button::OpenFile:
        return openFileButton_;
    case Button::Send:
        return sendButton_;
    }
    // Callers use the result without a check, so a new Button value needs its own case above.
    return nullptr;
}

void MainWindow::setStatusText(StatusPanel panel, const std::string& text) {
    // at throws std::out_of_range for a value beyond the three panels.
    statusPanels_.at(std::size_t(panel))->setText(q(text));
}

void MainWindow::setCaption(Button b, const std::string& caption) { button(b)->setText(q(caption)); }

void MainWindow::setEnabled(Button b, bool enabled) { button(b)->setEnabled(enabled); }

void MainWindow::setText(Field f, const std::string& text) {
    switch (f) {
    case Field::FileName:
        return fileNameEdit_->setText(q(text));
    case Field::BlockCount:
        return blockCountEdit_->setText(q(text));
    case Field::ChecksumErrors:
        return checksumErrorsEdit_->setText(q(text));
    case Field::StartAddress: {
        // Only the user's changes are checked, not the program's own.
        const QSignalBlocker quiet(startAddressBox_);
        // quiet is released only after the text is set, so no editTextChanged goes out and
        // startAddressChanged is not run.
        return startAddressBox_->setEditText(q(text));
    }
    }
}

std::string MainWindow::startAddress() const { return startAddressBox_->currentText().toStdString(); }

// To be called before setProgressPos, which clamps to this range. A max of 0 gives the range 0 to
// 1, so position 0 still draws an empty bar.
void MainWindow::setProgressMax(int max) {
    // An empty range would show Qt's busy animation instead of an empty bar.
    progressBar_->setRange(0, std::max(max, 1));
}

void MainWindow::setProgressPos(int pos) {
    // QProgressBar ignores a value outside its range; clamped, 300 with a maximum of 256 shows a
    // full bar.
    progressBar_->setValue(std::clamp(pos, progressBar_->minimum(), progressBar_->maximum()));
}

void MainWindow::setStatusColour(StatusColour c) {
    // Each change starts from the palette saved at construction, so Normal brings back the first
    // look whatever was shown before. A value other than Normal and Green is shown red.
    QPalette p = normalStatus_;
    if (c != StatusColour::Normal)
        p.setColor(QPalette::Window, c == StatusColour::Green ? QColor(0, 128, 0) : QColor(255, 0, 0));
    statusBar_->setPalette(p);
}

// Waiting clicks, edits and timer ticks are delivered inside this call, so a handler of the logic
// can start while the one that called is still running.
void MainWindow::processEvents() { QCoreApplication::processEvents(); }

// Without a holder window the answer is an empty one, as if no file had been chosen.
std::optional<std::string> MainWindow::chooseFile() { return holder_ ? holder_->chooseFile() : std::nullopt; }

int MainWindow::comNumber() const { return comUpDown_->position(); }

// MatchFixedString compares whole texts and ignores case: BR9600 gives 3, a text not in the list
// gives -1.
int MainWindow::speedIndex() const {
    // The item whose text is shown, as completion or the list left it; none for other texts.
    return speedBox_->findText(speedBox_->currentText(), Qt::MatchFixedString);
}

void MainWindow::showError(const std::string& text) { errorBox_(q(text)); }

}  // namespace tirn::ui
