/*
 * Drives the Qt windows for the face tests by sending mouse, key, drag and help events to the real
 * widgets, then reading the outcome back as plain strings, numbers and places. makeFace builds a
 * Window on a prepared settings folder; restartFace closes one and builds another on the same
 * folder, so the second meets the file the first left. The constructor points the main window's
 * callbacks at recorders that tests read afterwards. Modal boxes are examined from within by
 * whenModal, which has to be called before the action that opens the box.
 */
#include "window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <fstream>
#include <iterator>

#include "ui/qt/UpDown.h"

namespace tirn::test {
// The settings file is laid out before the Window is made, because the constructor builds its
// settings from home->name. With StoreBefore::Nothing the name stays SettingsHome's default, a
// path at which nothing has been written.
std::unique_ptr<FaceDriver> makeFace(std::string_view language, StoreBefore store) {
    auto home = std::make_shared<ui::test::SettingsHome>();
    switch (store) {
    case StoreBefore::Nothing: break;
    case StoreBefore::NotTheWindows: {
        const std::string notes = "# the cable\nTODO: solder the cable; buy DB9\nspeed 9600, 8N1\n";
        home->name = {home->folder.write("notes.txt", {notes.begin(), notes.end()}), true};
        break;
    }
    case StoreBefore::Unwritable:
        // A file where its folder would be: refused to whoever writes, root too.
        home->name = {home->folder.write("tirn", {}) + "/tirn.conf", false};
        break;
    }
    return std::make_unique<ui::test::Window>(home, language);
}

// Home and language are copied out before the reset, since both are read from the window about to
// be destroyed; the shared pointer keeps the folder alive in between. The old window is gone
// before the new one is built, so the two never use the settings file at once. The cast requires a
// face that really is a Window.
std::unique_ptr<FaceDriver> restartFace(std::unique_ptr<FaceDriver> face) {
    auto& window = static_cast<ui::test::Window&>(*face);
    window.closeWindow();
    const auto home = window.settingsHome;
    const std::string language(window.catalogue.language());
    face.reset();
    return std::make_unique<ui::test::Window>(home, language);
}
}  // namespace tirn::test

namespace tirn::ui::test {

namespace {

design::Rgb rgb(QColor c) { return {c.red(), c.green(), c.blue()}; }

}  // namespace

// A null home is replaced by a new one. Members are initialised in the order of their declaration,
// so settingsHome is ready when settings takes its name, and qtDispatcher exists before the main
// window whose callback uses it.
Window::Window(std::shared_ptr<SettingsHome> home, std::string_view language)
    : FaceDriver(language),
      settingsHome(home ? std::move(home) : std::make_shared<SettingsHome>()),
      settings(settingsHome->name),
      mainWindow(
          catalogue,
          [this](int comNumber, int baud) -> std::unique_ptr<Port> {
              // The attempt is recorded before anything can fail, so tests also see the ones
              // openPort refuses. Without an openPort, each opening gets a new ControllerPort over
              // the same port member.
              opened.emplace_back(comNumber, baud);
              if (openPort) return openPort(comNumber, baud);
              return std::make_unique<ControllerPort>(qtDispatcher, &port);
          },
          [this](int comNumber) {
              PortInfo nothing;
              nothing.comNumber = comNumber;
              return describePort ? describePort(comNumber) : nothing;
          }),
      aboutBox(catalogue) {
    // The recorder takes the error box's place before the settings are attached and the window is
    // shown, so an error's text lands in errorBoxes and no modal box holds up the test.
    mainWindow.setAboutBox(aboutBox);
    mainWindow.setErrorBox([this](const QString& text) { errorBoxes.push_back(text.toStdString()); });
    mainWindow.logic().rememberIn(settings, [this](const std::string& line) { settingsWarnings.push_back(line); });
    mainWindow.show();
    mainWindow.activateWindow();
    // Focus is the application's only while its window is active, and the key and focus methods
    // depend on that. ADD_FAILURE is used because gtest's ASSERT macros return from the function,
    // which a constructor does not allow.
    if (!QTest::qWaitForWindowActive(&mainWindow)) ADD_FAILURE() << "the window never became active";
}

// "(none)" means the file could not be opened, which keeps it apart from an empty file, read as
// "". Binary mode leaves the line ends as they were written.
std::string Window::settingsContents() const {
    std::ifstream file(settings.place(), std::ios::binary);
    return file ? std::string(std::istreambuf_iterator<char>(file), {}) : "(none)";
}

void Window::click(Control c) {
    QTest::mouseClick(get(c), Qt::LeftButton);
}

void Window::clickArrow(bool up) {
    auto* upDown = get<UpDown>(Control::ComUpDown);
    QTest::mouseClick(up ? upDown->upButton() : upDown->downButton(), Qt::LeftButton);
}

void Window::arrowKey(Control c, bool up) {
    QWidget* target = get(c);
    target->setFocus();
    QTest::keyClick(target, up ? Qt::Key_Up : Qt::Key_Down);
}

// Adds at the cursor without clearing what is there. Single key presses make the field treat the
// text as a user's editing, which setText would not. A '\b' becomes Backspace: "12\b3" typed into
// an empty field that takes digits leaves 13.
void Window::type(Control combo, const std::string& text) {
    auto* edit = get<QComboBox>(combo)->lineEdit();
    edit->setFocus();
    for (QChar ch : QString::fromStdString(text)) {
        if (ch == '\b')
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, QString(ch));
    }
}

void Window::retype(Control combo, const std::string& text) {
    auto* edit = get<QComboBox>(combo)->lineEdit();
    edit->setFocus();
    // Selecting and deleting are steps of their own, so an empty text still clears the field.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    type(combo, text);
}

// Takes the first tab stop in the order of kControls; the return ends the search there.
void Window::focusFirst() {
    for (const auto& d : design::kControls)
        if (d.tabStop) return get(d.id)->setFocus();
}

// The key goes to whichever widget has the focus, so one must have taken it beforehand, as after
// focusFirst.
void Window::pressTab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

void Window::pickFile(std::optional<std::string> path) {
    // The answer must be in place before the click that asks for it. The path is captured by copy,
    // so the callback does not depend on this call's argument.
    mainWindow.fileChooser().setChooser([path] { return path; });
    click(Control::OpenFileButton);
}

void Window::pickFileUnder(int filter, const std::string& path) {
    mainWindow.fileChooser().setChooser([this, filter, path] {
        // filter counts from 0 in the dialog's own list and must lie within it.
        mainWindow.fileChooser().openDialog->selectNameFilter(
            mainWindow.fileChooser().openDialog->nameFilters().at(filter));
        return std::optional(path);
    });
    click(Control::OpenFileButton);
}

// A second top-level window takes the activation away from the main window. It is held in a member
// so that it stays up after this call.
void Window::workElsewhere() {
    elsewhere = std::make_unique<QWidget>();
    elsewhere->setWindowTitle("elsewhere");
    elsewhere->show();
    elsewhere->activateWindow();
    if (!QTest::qWaitForWindowActive(elsewhere.get())) ADD_FAILURE() << "the other window never became active";
}

std::optional<bool> Window::drop(const std::vector<std::string>& items) {
    QList<QUrl> urls;
    QStringList names;
    for (const std::string& item : items) {
        const QString s = QString::fromStdString(item);
        // An item containing "://" is taken as a URL as it stands, anything else as a local path.
        urls.push_back(s.contains("://") ? QUrl(s) : QUrl::fromLocalFile(s));
        names.push_back(urls.back().toString());
    }
    QMimeData data;
    data.setUrls(urls);
    // File managers offer the names as text too, which a field would take.
    data.setText(names.join('\n'));
    // Over the start address's field, through the window as the system hands it a drag.
    QWidget* field = get<QComboBox>(Control::StartAddressBox)->lineEdit();
    // The events are sent to the QWindow, so the position must be in the main window's coordinates
    // and not the field's.
    const QPoint at = field->mapTo(&mainWindow, field->rect().center());
    QWindow* window = mainWindow.windowHandle();
    // A copy or a move, Shift held: the move is what the source proposes.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(window, &enter);
    // Acceptance alone is not enough: the window must also turn the proposed move into a copy,
    // since a move entitles the source to remove its files. On refusal a leave event ends the
    // drag, and no drop is sent.
    if (!enter.isAccepted() || enter.dropAction() != Qt::CopyAction) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
        return false;
    }
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(window, &drop);
    // Lets work that the drop has queued run before the caller looks at its results.
    letEventsRun();
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

tirn::test::AboutBoxSeen Window::showAbout() {
    tirn::test::AboutBoxSeen seen;
    // The check is queued before the click because it runs from the event loop while the box is
    // up; seen is read again only after the click returns.
    whenModal([&](QWidget* modal) {
        if (modal != &aboutBox) return;
        seen.title = modal->windowTitle().toStdString();
        seen.width = modal->width();
        seen.height = modal->height();
        for (const auto& part : design::kAboutParts) {
            QWidget* w = modal->findChild<QWidget*>(part.name);
            auto* label = qobject_cast<QLabel*>(w);
            auto* button = qobject_cast<QAbstractButton*>(w);
            // A part that is missing, or is neither label nor button, gives "", so that texts
            // keeps the same positions as kAboutParts.
            seen.texts.push_back(label ? label->text().toStdString() : button ? button->text().toStdString() : "");
        }
        seen.ownerDisabled = modal->isModal() && QApplication::activeModalWidget() == modal;
        seen.okFocused = QApplication::focusWidget() == aboutBox.okButton;
        seen.okDefault = aboutBox.okButton->isDefault();
        const QPoint centre = modal->screen()->availableGeometry().center();
        // One pixel of slack absorbs the rounding of centres to whole pixels: an offset of (1, 0)
        // passes, while (1, 1) adds up to 2 and fails.
        seen.centred = (modal->frameGeometry().center() - centre).manhattanLength() <= 1;
        QTest::keyClick(modal, Qt::Key_Return);  // the default button closes it
        seen.closedByEnter = !modal->isVisible();
    });
    click(Control::AboutButton);
    // Being hidden after Return is not sufficient; the dialog must also have ended as accepted.
    seen.closedByEnter = seen.closedByEnter && aboutBox.result() == QDialog::Accepted;
    return seen;
}

// Swaps the recorder for the real box while action runs, then puts the recorder back. The result
// stays empty if no message box came up.
std::optional<tirn::test::ErrorBoxSeen> Window::withRealErrorBox(const std::function<void()>& action) {
    std::optional<tirn::test::ErrorBoxSeen> seen;
    mainWindow.setErrorBox([this](const QString& text) { execErrorBox(&mainWindow, text); });
    whenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) return;
        seen.emplace();
        seen->caption = box->windowTitle().toStdString();
        seen->text = box->text().toStdString();
        // The standard OK button is reported as "OK" whatever its label says; others give their
        // label without the mnemonic's ampersand.
        for (QAbstractButton* b : box->buttons())
            seen->buttons.push_back(box->standardButton(b) == QMessageBox::Ok ? "OK" : b->text().remove('&').toStdString());
        seen->stopIcon = box->icon() == QMessageBox::Critical;
    });
    action();
    mainWindow.setErrorBox([this](const QString& text) { errorBoxes.push_back(text.toStdString()); });
    return seen;
}

std::string Window::text(Control c) const {
    QWidget* w = get(c);
    // A page carries no title itself, so the text is its tab's, looked up in the parent tab
    // widget.
    if (design::control(c).kind == design::Kind::Page) {
        auto* pages = get<QTabWidget>(design::control(c).parent);
        return pages->tabText(pages->indexOf(w)).toStdString();
    }
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
    if (auto* b = qobject_cast<QComboBox*>(w)) return b->currentText().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title().toStdString();
    return {};
}

std::string Window::accessibleName(Control c) const {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(get(c));
    return a ? a->text(QAccessible::Name).toStdString() : "";
}

std::string Window::hint(Control c) const {
    QWidget* w = get(c);
    // As the mouse resting on it would ask for it.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
    // The event goes first so that a tip filled in on demand is set before toolTip() is read.
    // Hiding it keeps it from lingering into later steps.
    QCoreApplication::sendEvent(w, &help);
    QToolTip::hideText();
    return w->toolTip().toStdString();
}

// The position is relative to the control's parent widget, not to the window.
design::Place Window::place(Control c) const {
    const QRect r = get(c)->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

std::vector<std::string> Window::items(Control combo) const {
    std::vector<std::string> items;
    auto* box = get<QComboBox>(combo);
    for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
    return items;
}

// Climbs from the focused widget through its parents, so focus on a child inside a control counts
// as that control. Control::Count means that no control has it.
Control Window::focused() const {
    for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget())
        for (const auto& d : design::kControls)
            if (get(d.id) == f) return d.id;
    return Control::Count;
}

std::string Window::panel(StatusPanel p) const { return mainWindow.statusPanel(p)->text().toStdString(); }

std::string Window::panelHint(StatusPanel p) const {
    QLabel* label = mainWindow.statusPanel(p);
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(label, &help);
    QToolTip::hideText();
    return label->toolTip().toStdString();
}

std::string Window::description(Control c) const {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(get(c));
    return a ? a->text(QAccessible::Description).toStdString() : "";
}

std::string Window::panelDescription(StatusPanel p) const {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(mainWindow.statusPanel(p));
    return a ? a->text(QAccessible::Description).toStdString() : "";
}

std::pair<int, int> Window::panelSpan(StatusPanel p) const {
    const QRect r = mainWindow.statusPanel(p)->geometry();
    return {r.x(), r.width()};
}

int Window::progress() const { return get<QProgressBar>(Control::ProgressBar)->value(); }

design::Rgb Window::statusPixel() const {
    QWidget* bar = get(Control::StatusBar);
    // Right of the last panel, where nothing but the bar's own face shows.
    return rgb(bar->grab().toImage().pixelColor(bar->width() - 10, bar->height() / 2));
}

// The palette's colour, not a painted one; statusPixel reads what is really drawn.
design::Rgb Window::restingFace() const { return rgb(mainWindow.palette().color(QPalette::Window)); }

bool Window::statusTimerRunning() const { return mainWindow.statusTimer()->isActive(); }

int Window::statusTimerInterval() const { return mainWindow.statusTimer()->interval(); }

void Window::tickStatusTimer() {
    // Carrying the timer's own id, the event makes it fire at once, without waiting out the
    // interval.
    QTimerEvent tick(mainWindow.statusTimer()->timerId());
    QCoreApplication::sendEvent(mainWindow.statusTimer(), &tick);
}

// The qualified name reaches the free function; a bare waitUntil would find this member again and
// recurse.
bool Window::waitUntil(const std::function<bool()>& done, int limitMs) { return test::waitUntil(done, limitMs); }

bool waitUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested first, so one that already holds returns true without running any
    // events. Each pass handles events for up to about 10 ms, and the condition is tested once
    // more before the time limit is.
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Returns at once; the timer polls every 10 ms, also inside the event loop that a modal box runs.
void whenModal(const std::function<void(QWidget* modal)>& check) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, check] {
        QWidget* modal = QApplication::activeModalWidget();
        // Active too: until then the focus it sets is not the application's.
        if (!modal || !modal->isVisible() || !modal->isActiveWindow()) return;
        // The timer is stopped before check runs, because check may itself run events and would
        // otherwise be entered again. Deletion is deferred since this lambda is still executing on
        // the timer's behalf.
        poll->deleteLater();
        poll->stop();
        check(modal);
        // Ends the box even if check left it open, so the action that opened it can return. check
        // may close the box but must not destroy it.
        modal->close();
    });
    poll->start(10);
}

}  // namespace tirn::ui::test
