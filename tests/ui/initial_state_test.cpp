// The windows as they stand after start-up.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "app/texts.h"
#include "ui/UpDown.h"
#include "window.h"

namespace tirn::ui::test {
namespace {

// Builds the program's windows afresh in each test and compares what the widgets report with the
// designed layout, texts and state, then walks the Tab order and measures later texts against
// their boxes. A test looks a control up by object name through Window. shownText and owner reduce
// different widget types to one string, so one table can describe them all. shownText returns an
// empty string for types without a text of their own, such as a plain frame or a progress bar.
// Changes a test makes, such as enabling the send button, stay in its own Window.
QString shownText(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    if (auto* u = qobject_cast<UpDown*>(w)) return QString::number(u->position());
    return {};
}

// The nearest ancestor that is one of the window's named controls.
QString owner(QWidget* w) {
    // Climbs past unnamed widgets and the "qt_" names Qt gives its internals, so a helper widget
    // between a control and its designed parent does not count.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith("qt_")) return p->objectName();
    // A widget with no named ancestor, such as a top-level window, gives an empty string.
    return {};
}

TEST(InitialState, EveryControlAsDesigned) {
    struct Control {
        const char* name;
        // Exact class name from the meta-object, with its namespace; a subclass with its own
        // Q_OBJECT would not match.
        const char* kind;
        const char* parent;
        QRect place;  // width 0: sized by its text
        const char* text;
        const char* hint;
        bool enabled;
    };
    const Control controls[] = {
        {"portBar", "QFrame", "mainWindow", {0, 0, 481, 25}, "", "", true},
        {"comLabel", "QLabel", "portBar", {53, 3, 0, 0}, "COM", "", true},
        {"comNumberEdit", "QLineEdit", "portBar", {88, 0, 25, 24}, "1", "Номер СОМ-порта", true},
        {"comUpDown", "tirn::ui::UpDown", "portBar", {113, 0, 24, 24}, "1", "Изменить номер СОМ-порта", true},
        {"speedBox", "QComboBox", "portBar", {152, 0, 105, 24}, "br115200", "", true},
        {"portButton", "QPushButton", "portBar", {272, 0, 81, 25}, "Открыть", "Открыть/Закрыть СОМ-порт", true},
        {"aboutButton", "QPushButton", "portBar", {456, 0, 25, 25}, "?", "", true},
        {"pages", "QTabWidget", "mainWindow", {0, 32, 481, 180}, "", "", true},
        {"fileNameEdit", "QLineEdit", "loaderPage", {24, 16, 169, 24}, "", "Имя файла", true},
        {"openFileButton", "QPushButton", "loaderPage", {200, 16, 129, 25}, "Открыть файл",
         "Выбрать файл для  выгрузки в TIRN", true},
        {"sendButton", "QPushButton", "loaderPage", {352, 8, 113, 41}, "РС -> TIRN", "Выгрузить файл в TIRN", false},
        {"startAddressLabel", "QLabel", "loaderPage", {24, 59, 0, 0}, "Начальный Адрес в ОЗУ:", "", true},
        {"startAddressBox", "QComboBox", "loaderPage", {200, 56, 73, 24}, "0100h", "", true},
        {"blockCountLabel", "QLabel", "loaderPage", {56, 94, 0, 0}, "Количество Блоков:", "", true},
        {"blockCountEdit", "QLineEdit", "loaderPage", {200, 88, 49, 24}, "0", "Количество выгружаемых Блоков", true},
        {"errorsGroup", "QGroupBox", "loaderPage", {320, 64, 145, 49}, "Ошибки передачи", "", true},
        {"checksumLabel", "QLabel", "errorsGroup", {32, 20, 0, 0}, "КС :", "", true},
        {"checksumErrorsEdit", "QLineEdit", "errorsGroup", {72, 16, 41, 24}, "0", "Кол-во несовпадений контр. суммы за сеанс", true},
        {"progressBar", "QProgressBar", "loaderPage", {8, 120, 457, 17}, "", "", true},
        {"reservedLabel", "QLabel", "tirnPage", {160, 64, 0, 0}, "Зарезервировано :)", "", true},
        {"statusBar", "QFrame", "mainWindow", {0, 211, 482, 19}, "", "", true},
    };
    Window w;
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* widget = w.get(c.name);
        // ASSERT leaves the whole test, since the checks below dereference the widget.
        ASSERT_NE(widget, nullptr);
        // STREQ compares the characters; EQ on two C strings would compare pointers.
        EXPECT_STREQ(widget->metaObject()->className(), c.kind);
        EXPECT_EQ(owner(widget), c.parent);
        // pos() is relative to the direct parent widget, even when that is an unnamed one that
        // owner() skips.
        EXPECT_EQ(widget->pos(), c.place.topLeft());
        // A label's size follows the font, so for {53, 3, 0, 0} only the corner 53, 3 is checked.
        if (c.place.width() > 0) {
            EXPECT_EQ(widget->size(), c.place.size());
        }
        EXPECT_EQ(shownText(widget), c.text);
        EXPECT_EQ(widget->toolTip(), c.hint);
        // isEnabled() is also false under a disabled ancestor, so a true here covers the parents
        // too.
        EXPECT_EQ(widget->isEnabled(), c.enabled);
        // Reaches the line edits listed in the table, not the ones inside the editable combo
        // boxes.
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            EXPECT_TRUE(edit->isReadOnly());
        }
    }

    auto* speed = w.get<QComboBox>("speedBox");
    ASSERT_EQ(speed->count(), 10);
    const char* speeds[] = {"br1200",  "br2400",  "br4800",  "br9600",  "br14400",
                            "br19200", "br38400", "br56000", "br57600", "br115200"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(speed->itemText(i), speeds[i]);
    // In an editable box the shown text can differ from the selected item, so the index is checked
    // apart from the table's "br115200".
    EXPECT_EQ(speed->currentIndex(), 9);
    EXPECT_EQ(speed->maxVisibleItems(), 10);
    EXPECT_TRUE(speed->isEditable());
    // The main window's own answer must agree with the box.
    EXPECT_EQ(w.mainWindow.speedIndex(), 9);

    auto* start = w.get<QComboBox>("startAddressBox");
    ASSERT_EQ(start->count(), 2);
    EXPECT_EQ(start->itemText(0), "0000h");
    EXPECT_EQ(start->itemText(1), "0100h");
    EXPECT_EQ(start->currentIndex(), 1);
    EXPECT_TRUE(start->isEditable());
    // Five characters are just enough for an address such as "0100h".
    EXPECT_EQ(start->lineEdit()->maxLength(), 5);

    auto* ud = w.get<UpDown>("comUpDown");
    // Positions are held to 1..20: 0 becomes 1 and 21 becomes 20.
    ud->setPosition(0);
    EXPECT_EQ(ud->position(), 1);
    ud->setPosition(21);
    EXPECT_EQ(ud->position(), 20);

    auto* pages = w.get<QTabWidget>("pages");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), "Загрузчик");
    EXPECT_EQ(pages->tabText(1), "TIRN");
    EXPECT_EQ(pages->currentIndex(), 0);

    // A QProgressBar that was never given a value reports -1, so 0 has to be set explicitly.
    EXPECT_EQ(w.get<QProgressBar>("progressBar")->value(), 0);
}

TEST(InitialState, WindowStatusBarAndHolder) {
    Window w;
    EXPECT_EQ(w.mainWindow.objectName(), "mainWindow");
    EXPECT_EQ(w.mainWindow.windowTitle(), "TIRN Вектор06Ц");
    // Equal minimum and maximum sizes keep the user from resizing the window. The status bar ends
    // at its lower edge: 211 + 19 = 230.
    EXPECT_EQ(w.mainWindow.size(), QSize(482, 230));
    EXPECT_EQ(w.mainWindow.minimumSize(), QSize(482, 230));
    EXPECT_EQ(w.mainWindow.maximumSize(), QSize(482, 230));
    EXPECT_EQ(QApplication::applicationDisplayName(), "TIRN");

    // The panels adjoin: 0 + 200 = 200, 200 + 150 = 350, and the last ends at 450.
    const int x[] = {0, 200, 350}, width[] = {200, 150, 100};
    const QString text[] = {"СОМ-порт Закрыт.", "", ""};
    for (int i = 0; i < 3; ++i) {
        auto* p = w.get<QLabel>(qPrintable(kPanelNames[std::size_t(i)]));
        ASSERT_NE(p, nullptr);
        // The direct parent this time, with no helper widget allowed between.
        EXPECT_EQ(p->parentWidget()->objectName(), "statusBar");
        EXPECT_EQ(p->x(), x[i]);
        EXPECT_EQ(p->width(), width[i]);
        EXPECT_EQ(p->text(), text[i]);
    }
    // At the start the status bar has the plain window background, with no colour marking a
    // result.
    EXPECT_EQ(w.statusColour(), w.mainWindow.palette().color(QPalette::Window));

    EXPECT_EQ(w.holder.objectName(), "holderWindow");
    EXPECT_EQ(w.holder.windowTitle(), "Form2");
    EXPECT_FALSE(w.holder.isVisible());
    // The interval is already set, but the timer must not run until something starts it.
    EXPECT_FALSE(w.holder.statusTimer->isActive());
    EXPECT_EQ(w.holder.statusTimer->interval(), 5000);
    EXPECT_FALSE(w.aboutBox.isVisible());

    QFileDialog& dlg = *w.holder.openDialog;
    EXPECT_EQ(dlg.objectName(), "openDialog");
    EXPECT_TRUE(dlg.testOption(QFileDialog::DontUseNativeDialog));
    // AnyFile also accepts a name that does not exist, so a mistyped name can leave the dialog.
    EXPECT_EQ(dlg.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptOpen);
    // The order counts in this comparison. Qt takes the pattern from the last parentheses, so the
    // first filter is "*", which also matches names without a dot.
    EXPECT_EQ(dlg.nameFilters(),
              QStringList({"All (*.*) (*)", "rom, com (*.rom *.com)", "r0m, bin (*.r0m *.bin)", "EDD (*.edd)"}));
}

TEST(InitialState, KeyboardOrder) {
    Window w;
    // Disabled buttons are skipped; enable the send button to see its place.
    w.mainWindow.setEnabled(Button::Send, true);
    auto focused = [] {
        QWidget* f = QApplication::focusWidget();
        if (!f) return QString("(none)");
        // Inner parts (the tab bar, a combo box's edit) stand for their control.
        return f->objectName().isEmpty() || f->objectName().startsWith("qt_") ? owner(f) : f->objectName();
    };
    // Twelve stops, then "pages" again to show that Tab wraps round. Read-only edits are in the
    // chain because they still take focus.
    const QStringList expected = {"pages", "openFileButton", "fileNameEdit", "sendButton", "startAddressBox", "blockCountEdit",
                                  "checksumErrorsEdit",   "comNumberEdit",     "comUpDown",      "portButton",     "aboutButton",     "speedBox",
                                  "pages"};
    // The first entry is where focus stands before any key, so 13 entries need 12 presses.
    QStringList seen = {focused()};
    for (int i = 1; i < expected.size(); ++i) {
        // The focused widget is asked for anew each time, because the previous Tab moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << focused();
    }
    // Comparing whole lists shows the full order on a failure, not just the first wrong stop.
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace tirn::ui::test

namespace tirn::ui::test {
namespace {

// Longer texts the window shows later must not be cut off by their boxes.
TEST(Texts, FitTheirBoxes) {
    Window w;
    // Texts are grouped by panel index because the panels differ in width: 200, 150 and 100.
    const std::pair<int, std::vector<const char*>> panelTexts[] = {
        {0, {texts::kPortClosed, texts::kPortOpened, texts::kWriteNoPort}},
        {1,
         {texts::kSending, texts::kSendDone, texts::kSendError, texts::kSendStopped, texts::kFileRead,
          texts::kFileNotRead, texts::kSpeedNotListed, texts::kAddressError}},
        {2, {"262144 Байт.", texts::kFileEmpty, texts::kFileTooLongForRam}},
    };
    // Texts are measured with the panel's own font and never set, so the window need not be
    // brought into those states.
    for (const auto& [i, candidates] : panelTexts) {
        auto* p = w.get<QLabel>(qPrintable(kPanelNames[std::size_t(i)]));
        for (const char* text : candidates)
            EXPECT_LE(p->fontMetrics().horizontalAdvance(QString::fromUtf8(text)) + p->indent(),
                      p->contentsRect().width())
                << text;
    }
    QWidget* about = w.aboutBox.findChild<QWidget*>("panel");
    for (auto* label : about->findChildren<QLabel*>()) {
        // A label without text has no words to be cut off.
        if (label->text().isEmpty()) continue;
        // right() is the last pixel inside a rectangle, on both sides: a label at x 10 and 90 wide
        // ends at 99, which just fits contents 100 wide starting at 0.
        EXPECT_LE(label->geometry().right(), about->contentsRect().right()) << label->text().toStdString();
    }
}

}  // namespace
}  // namespace tirn::ui::test
