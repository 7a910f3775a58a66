#include "ui/qt/MainWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QFile>
#include <QCompleter>
#include <QFrame>
#include <QGroupBox>
#include <QStyle>
#include <QStyleFactory>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <limits>

#include "app/texts/notice_texts.h"
#include "app/texts/texts.h"
#include "ui/qt/AboutBox.h"
#include "ui/qt/UpDown.h"

namespace tirn::ui {

using design::Control;
using design::Kind;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// A list that takes typing, named for what it holds: Qt's own would name it
// by the item it shows on Linux, where a label was meant to name it instead.
class NamedList : public QAccessibleWidget {
public:
    explicit NamedList(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return box()->accessibleName();
        if (t == QAccessible::Value) return box()->currentText();
        return QAccessibleWidget::text(t);
    }
    // The list of items, then the field, as Qt's own has them.
    int childCount() const override { return 2; }
    QAccessibleInterface* child(int index) const override {
        QObject* part = index == 0 ? static_cast<QObject*>(box()->view()) : index == 1 ? box()->lineEdit() : nullptr;
        return part ? QAccessible::queryAccessibleInterface(part) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        if (child->object() == box()->view()) return 0;
        return child->object() == box()->lineEdit() ? 1 : -1;
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

// What a screen reader is told the window and its controls are: the window is
// the application's one frame (a bare top-level widget would be filler), the
// port bar a panel, the status bar a status bar, and the lists named.
QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
    if (auto* window = qobject_cast<MainWindow*>(object))
        return new QAccessibleWidget(window, QAccessible::Window, window->windowTitle());
    auto* w = qobject_cast<QWidget*>(object);
    if (!w || !qobject_cast<MainWindow*>(w->window())) return nullptr;
    for (const auto& d : design::kControls) {
        if (w->objectName() != QLatin1String(d.name)) continue;
        if (d.role == design::Role::Panel) return new QAccessibleWidget(w, QAccessible::Pane);
        if (d.role == design::Role::StatusBar) return new QAccessibleWidget(w, QAccessible::StatusBar);
        if (d.kind == Kind::TypedCombo) return new NamedList(static_cast<QComboBox*>(w));
    }
    return nullptr;
}

QColor colour(design::Rgb c) { return QColor(c.red, c.green, c.blue); }

std::vector<DroppedItem> droppedItems(const QMimeData* data) {
    std::vector<DroppedItem> items;
    for (const QUrl& url : data->urls())
        items.push_back({url.isLocalFile() ? std::optional(QFile::encodeName(url.toLocalFile()).toStdString()) : std::nullopt});
    return items;
}

}  // namespace

MainWindow::MainWindow(const i18n::Catalogue& catalogue, MainWindowLogic::PortOpener openPort,
                       MainWindowLogic::PortDescriber describePort, QWidget* parent)
    : QWidget(parent), catalogue_(catalogue), fileChooser_(catalogue), errorBox_([this](const QString& text) { execErrorBox(this, text); }) {
    static const bool factoryInstalled = (QAccessible::installFactory(accessibleFor), true);
    (void)factoryInstalled;
    createControls();
    fillControls();
    nameForScreenReaders();
    takeDropsEverywhere();
    statusTimer_.timer = new QTimer(this);
    statusTimer_.timer->setObjectName("statusTimer");
    statusTimer_.timer->setInterval(kStatusSignalMs);
    statusTimer_.timer->setTimerType(Qt::PreciseTimer);
    transferTimer_.timer = new QTimer(this);
    transferTimer_.timer->setObjectName("transferTimer");
    transferTimer_.timer->setSingleShot(true);
    transferTimer_.timer->setTimerType(Qt::PreciseTimer);
    logic_ = std::make_unique<MainWindowLogic>(catalogue_, *this, statusTimer_, transferTimer_, std::move(openPort),
                                               std::move(describePort));
    connect(transferTimer_.timer, &QTimer::timeout, this, [this] { logic_->transferTimeReached(); });
    connectActions();
    comNumberHintChanged();
}

// A text of the design in the catalogue's language.
QString MainWindow::translated(const char* text) const { return QString::fromUtf8(catalogue_.text(text)); }

// The COM number's hint says which device the number opens at the moment it is shown.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == comNumberEdit_ && event->type() == QEvent::ToolTip) comNumberHintChanged();
    // The box a user is on takes Up and Down, as a Windows up-down's buddy does.
    if (watched == comNumberEdit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            comUpDown_->setPosition(comUpDown_->position() + (key == Qt::Key_Up ? 1 : -1));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A screen reader hears the tooltip as the box's description: it follows the
// number shown and the port opened, not only the mouse.
void MainWindow::comNumberHintChanged() {
    if (logic_) comNumberEdit_->setToolTip(q(logic_->comNumberHint(comUpDown_->position())));
}

// The logic goes first: its port may still hand deliveries to the widgets.
MainWindow::~MainWindow() { logic_.reset(); }

void MainWindow::createControls() {
    setObjectName("mainWindow");
    QWidget::setWindowTitle(translated(design::kWindowTitle));
    // The frame belongs to the window manager; the client area is what is fixed.
    setFixedSize(design::kClientWidth, design::kClientHeight);
    QFont f = font();
    f.setPixelSize(design::kFontPixels);
    setFont(f);
    // Qt's focus chain follows creation, and the design lists the controls in keyboard order.
    for (const auto& d : design::kControls) {
        QWidget* w = createControl(d);
        w->setObjectName(d.name);
        if (d.place.width > 0)
            w->setGeometry(d.place.x, d.place.y, d.place.width, d.place.height);
        else if (d.kind != Kind::Page) {
            w->move(d.place.x, d.place.y);
            w->adjustSize();
        }
        w->setToolTip(translated(d.hint));
        w->setEnabled(d.enabled);
        controls_[std::size_t(d.id)] = w;
    }
}

QWidget* MainWindow::createControl(const design::ControlDesign& d) {
    QWidget* parent = d.parent == design::kWindow ? this : control(d.parent);
    switch (d.kind) {
    case Kind::Pages: return new QTabWidget(parent);
    case Kind::Page: {
        auto* page = new QWidget;
        static_cast<QTabWidget*>(parent)->addTab(page, translated(d.text));
        return page;
    }
    case Kind::Bar: {
        auto* bar = new QFrame(parent);
        bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
        return bar;
    }
    case Kind::Label: return new QLabel(translated(d.text), parent);
    case Kind::ReadOnlyEdit: {
        auto* edit = new QLineEdit(translated(d.text), parent);
        edit->setReadOnly(true);
        return edit;
    }
    case Kind::Button: return new QPushButton(translated(d.text), parent);
    case Kind::TypedCombo: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        // Typed texts are values, never new items.
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    }
    case Kind::UpDown: return new UpDown(parent);
    case Kind::ProgressBar: return new QProgressBar(parent);
    case Kind::GroupBox: {
        auto* group = new QGroupBox(translated(d.text), parent);
        // The design places a group's parts below a title that sits on the
        // frame's top line, as Windows draws it; the desktop styles draw the
        // title above a frame that starts lower, across the parts.
        if (QStyle* windows = QStyleFactory::create("Windows")) {
            windows->setParent(group);
            group->setStyle(windows);
        }
        return group;
    }
    case Kind::StatusBar: {
        auto* bar = new QFrame(parent);
        bar->setAutoFillBackground(true);
        QFont small = font();
        small.setPixelSize(design::kStatusFontPixels);
        bar->setFont(small);
        int x = 0;
        for (std::size_t i = 0; i < statusPanels_.size(); ++i) {
            auto* panel = new QLabel(bar);
            panel->setObjectName(design::kPanelNames[i]);
            panel->setGeometry(x, 0, design::kStatusPanelWidths[i], d.place.height);
            panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            panel->setIndent(2);
            x += design::kStatusPanelWidths[i];
            statusPanels_[i] = panel;
        }
        return bar;
    }
    }
    return nullptr;
}

// What each kind of control holds beyond its text.
void MainWindow::fillControls() {
    comNumberEdit_ = static_cast<QLineEdit*>(control(Control::ComNumberEdit));
    comUpDown_ = static_cast<UpDown*>(control(Control::ComUpDown));
    speedBox_ = static_cast<QComboBox*>(control(Control::SpeedBox));
    startAddressBox_ = static_cast<QComboBox*>(control(Control::StartAddressBox));
    progressBar_ = static_cast<QProgressBar*>(control(Control::ProgressBar));
    statusBar_ = control(Control::StatusBar);

    comNumberEdit_->installEventFilter(this);
    comUpDown_->setRange(design::kComFirst, design::kComLast);
    comUpDown_->setPosition(design::kComFirst);

    for (const std::string& item : design::speedItems()) speedBox_->addItem(q(item));
    speedBox_->setCurrentIndex(kDefaultSpeedItem);
    speedBox_->setMaxVisibleItems(design::kSpeedRowsShown);
    auto* completer = new QCompleter(speedBox_->model(), speedBox_);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    speedBox_->setCompleter(completer);

    for (const char* item : design::kStartItems) startAddressBox_->addItem(item);
    startAddressBox_->setCurrentIndex(design::kDefaultStartItem);
    startAddressBox_->lineEdit()->setMaxLength(design::kStartAddressLength);
    // Every keystroke is checked as it stands; completing would hide the warning.
    startAddressBox_->setCompleter(nullptr);

    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    normalStatus_ = statusBar_->palette();
    statusPanels_[0]->setText(translated(texts::kPortClosed));
}

// Each control is named by its label, or by the name the design gives it.
void MainWindow::nameForScreenReaders() {
    for (const auto& d : design::kControls) {
        if (!*d.accessibleName) continue;
        control(d.id)->setAccessibleName(translated(d.accessibleName));
        // A list's field is heard on its own when it takes the focus.
        if (d.kind == Kind::TypedCombo)
            static_cast<QComboBox*>(control(d.id))->lineEdit()->setAccessibleName(translated(d.accessibleName));
    }
    comUpDown_->upButton()->setAccessibleName(translated(design::kComUpName));
    comUpDown_->downButton()->setAccessibleName(translated(design::kComDownName));
    for (auto [label, named] : design::kLabels) static_cast<QLabel*>(control(label))->setBuddy(control(named));
}

// A drop anywhere on the window is the window's: no field takes a dropped
// file's name as text.
void MainWindow::takeDropsEverywhere() {
    for (QWidget* w : findChildren<QWidget*>()) w->setAcceptDrops(false);
    setAcceptDrops(true);
}

// Refused, a drop shows as refused at the pointer. Taken, it is a copy
// whatever the source proposes: a move would let the source delete the file.
bool MainWindow::takeDrop(QDropEvent* event) {
    if (!logic_->droppedFile(droppedItems(event->mimeData()))) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) { takeDrop(event); }

void MainWindow::dragMoveEvent(QDragMoveEvent* event) { takeDrop(event); }

// Loaded once the drop has ended, as a click's load: the source is not kept waiting.
void MainWindow::dropEvent(QDropEvent* event) {
    if (!takeDrop(event)) return;
    QMetaObject::invokeMethod(
        this, [this, items = droppedItems(event->mimeData())] { logic_->filesDropped(items); }, Qt::QueuedConnection);
}

void MainWindow::connectActions() {
    auto on = [this](auto* sender, auto signal, void (MainWindowLogic::*handler)()) {
        connect(sender, signal, this, [this, handler] { (logic_.get()->*handler)(); });
    };
    on(button(Button::Port), &QPushButton::clicked, &MainWindowLogic::portButtonClicked);
    on(button(Button::OpenFile), &QPushButton::clicked, &MainWindowLogic::openFileClicked);
    on(button(Button::Send), &QPushButton::clicked, &MainWindowLogic::sendButtonClicked);
    // Typed and picked alike; the logic's own writes are kept out (see setText).
    on(startAddressBox_, &QComboBox::editTextChanged, &MainWindowLogic::startAddressChanged);
    on(statusTimer_.timer, &QTimer::timeout, &MainWindowLogic::statusTimerElapsed);
    connect(static_cast<QPushButton*>(control(Control::AboutButton)), &QPushButton::clicked, this,
            &MainWindow::showAbout);
    connect(comUpDown_, &UpDown::positionChanged, comNumberEdit_, [this](int n) {
        comNumberEdit_->setText(QString::number(n));
        comNumberHintChanged();
    });
}

void MainWindow::showAbout() {
    if (aboutBox_) aboutBox_->exec();
}

void MainWindow::StatusBeat::start() { timer->start(); }

void MainWindow::StatusBeat::stop() { timer->stop(); }

void MainWindow::TransferTimer::wakeAt(TimePoint when) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - now()).count();
    timer->start(int(std::clamp<long long>(left, 0, std::numeric_limits<int>::max())));
}

void MainWindow::TransferTimer::cancelWake() { timer->stop(); }

QPushButton* MainWindow::button(Button b) const {
    switch (b) {
    case Button::Port: return static_cast<QPushButton*>(control(Control::PortButton));
    case Button::OpenFile: return static_cast<QPushButton*>(control(Control::OpenFileButton));
    case Button::Send: return static_cast<QPushButton*>(control(Control::SendButton));
    }
    return nullptr;
}

void MainWindow::setStatusText(StatusPanel panel, const std::string& text) {
    statusPanels_.at(std::size_t(panel))->setText(q(text));
}

void MainWindow::setCaption(Button b, const std::string& caption) { button(b)->setText(q(caption)); }

// A screen reader reads the tooltip as the description.
void MainWindow::setHint(Button b, const std::string& hint) { button(b)->setToolTip(q(hint)); }

void MainWindow::setEnabled(Button b, bool enabled) { button(b)->setEnabled(enabled); }

void MainWindow::setText(Field f, const std::string& text) {
    auto edit = [this](Control c) { return static_cast<QLineEdit*>(control(c)); };
    switch (f) {
    case Field::FileName: return edit(Control::FileNameEdit)->setText(q(text));
    case Field::BlockCount: return edit(Control::BlockCountEdit)->setText(q(text));
    case Field::ChecksumErrors: return edit(Control::ChecksumErrorsEdit)->setText(q(text));
    case Field::StartAddress: {
        // Only the user's changes are checked, not the program's own.
        const QSignalBlocker quiet(startAddressBox_);
        return startAddressBox_->setEditText(q(text));
    }
    }
}

std::string MainWindow::startAddress() const { return startAddressBox_->currentText().toStdString(); }

void MainWindow::setProgressMax(int max) {
    // An empty range would show Qt's busy animation instead of an empty bar.
    progressBar_->setRange(0, std::max(max, 1));
}

void MainWindow::setProgressPos(int pos) {
    progressBar_->setValue(std::clamp(pos, progressBar_->minimum(), progressBar_->maximum()));
}

void MainWindow::setStatusColour(StatusColour c) {
    QPalette p = normalStatus_;
    if (c != StatusColour::Normal)
        p.setColor(QPalette::Window, colour(c == StatusColour::Green ? design::kSignalGreen : design::kSignalRed));
    statusBar_->setPalette(p);
}

void MainWindow::processEvents() { QCoreApplication::processEvents(); }

std::optional<std::string> MainWindow::chooseFile() { return fileChooser_.chooseFile(); }

int MainWindow::comNumber() const { return comUpDown_->position(); }

int MainWindow::speedIndex() const {
    // The item whose text is shown, as completion or the list left it; none for other texts.
    return speedBox_->findText(speedBox_->currentText(), Qt::MatchFixedString);
}

void MainWindow::showError(const std::string& text) { errorBox_(q(text)); }

void MainWindow::setComNumber(int comNumber) {
    comUpDown_->setPosition(comNumber);
    comNumberEdit_->setText(QString::number(comUpDown_->position()));
}

void MainWindow::setSpeedIndex(int item) { speedBox_->setCurrentIndex(item); }

std::optional<DialogStart> MainWindow::dialogStart() const { return fileChooser_.dialogStart(); }

void MainWindow::setDialogStart(const DialogStart& start) { fileChooser_.setDialogStart(start); }

void MainWindow::setWindowTitle(const std::string& title) { QWidget::setWindowTitle(q(title)); }

// A screen reader reads the hint as the panel's description.
void MainWindow::setStatusHint(StatusPanel panel, const std::string& hint) {
    QLabel* label = statusPanel(panel);
    label->setToolTip(q(hint));
    label->setAccessibleDescription(q(hint));
}

void MainWindow::setTaskbarProgress(TaskbarProgress state, double fraction) { desktop_.showProgress(state, fraction); }

bool MainWindow::windowActive() const { return isActiveWindow(); }

// A notification, and the window's entry marked until the window is activated.
void MainWindow::callAttention(const std::string& summary, const std::string& outcome) {
    desktop_.notify(q(summary), q(outcome));
    QApplication::alert(this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    logic_->windowClosing();
    QWidget::closeEvent(event);
}

}  // namespace tirn::ui
