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

#include "form/texts.h"
#include "ui/UpDown.h"
#include "window.h"

namespace tirn::ui::test {
namespace {

QString shownText(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    if (auto* u = qobject_cast<TUpDown*>(w)) return QString::number(u->position());
    return {};
}

// The nearest ancestor that is one of the window's named controls.
QString owner(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith("qt_")) return p->objectName();
    return {};
}

TEST(InitialState, EveryControlAsDesigned) {
    struct Control {
        const char* name;
        const char* kind;
        const char* parent;
        QRect place;  // width 0: sized by its text
        const char* text;
        const char* hint;
        bool enabled;
    };
    const Control controls[] = {
        {"Panel1", "QFrame", "Form1", {0, 0, 481, 25}, "", "", true},
        {"Label4", "QLabel", "Panel1", {53, 3, 0, 0}, "COM", "", true},
        {"EdtCom", "QLineEdit", "Panel1", {88, 0, 25, 24}, "1", "Номер СОМ-порта", true},
        {"UDCom", "tirn::ui::TUpDown", "Panel1", {113, 0, 24, 24}, "1", "Изменить номер СОМ-порта", true},
        {"CB_Speed", "QComboBox", "Panel1", {152, 0, 105, 24}, "br115200", "", true},
        {"BtnCom", "QPushButton", "Panel1", {272, 0, 81, 25}, "Открыть", "Открыть/Закрыть СОМ-порт", true},
        {"BtnH", "QPushButton", "Panel1", {456, 0, 25, 25}, "?", "", true},
        {"PageControl1", "QTabWidget", "Form1", {0, 32, 481, 180}, "", "", true},
        {"Edt_z_name", "QLineEdit", "TabSheet1", {24, 16, 169, 24}, "", "Имя файла", true},
        {"Btn_z_open", "QPushButton", "TabSheet1", {200, 16, 129, 25}, "Открыть файл",
         "Выбрать файл для  выгрузки в TIRN", true},
        {"Btn_z_tirn", "QPushButton", "TabSheet1", {352, 8, 113, 41}, "РС -> TIRN", "Выгрузить файл в TIRN", false},
        {"Label1", "QLabel", "TabSheet1", {24, 59, 0, 0}, "Начальный Адрес в ОЗУ:", "", true},
        {"StartBox", "QComboBox", "TabSheet1", {200, 56, 73, 24}, "0100h", "", true},
        {"Label2", "QLabel", "TabSheet1", {56, 94, 0, 0}, "Количество Блоков:", "", true},
        {"Edt_kol", "QLineEdit", "TabSheet1", {200, 88, 49, 24}, "0", "Количество выгружаемых Блоков", true},
        {"GB_err", "QGroupBox", "TabSheet1", {320, 64, 145, 49}, "Ошибки передачи", "", true},
        {"Label5", "QLabel", "GB_err", {32, 20, 0, 0}, "КС :", "", true},
        {"Edt_err_ks", "QLineEdit", "GB_err", {72, 16, 41, 24}, "0", "Кол-во несовпадений контр. суммы за сеанс", true},
        {"PBar", "QProgressBar", "TabSheet1", {8, 120, 457, 17}, "", "", true},
        {"Label3", "QLabel", "TabSheet2", {160, 64, 0, 0}, "Зарезервировано :)", "", true},
        {"stat1", "QFrame", "Form1", {0, 211, 482, 19}, "", "", true},
    };
    Window w;
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* widget = w.get(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), c.kind);
        EXPECT_EQ(owner(widget), c.parent);
        EXPECT_EQ(widget->pos(), c.place.topLeft());
        if (c.place.width() > 0) {
            EXPECT_EQ(widget->size(), c.place.size());
        }
        EXPECT_EQ(shownText(widget), c.text);
        EXPECT_EQ(widget->toolTip(), c.hint);
        EXPECT_EQ(widget->isEnabled(), c.enabled);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            EXPECT_TRUE(edit->isReadOnly());
        }
    }

    auto* speed = w.get<QComboBox>("CB_Speed");
    ASSERT_EQ(speed->count(), 10);
    const char* speeds[] = {"br1200",  "br2400",  "br4800",  "br9600",  "br14400",
                            "br19200", "br38400", "br56000", "br57600", "br115200"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(speed->itemText(i), speeds[i]);
    EXPECT_EQ(speed->currentIndex(), 9);
    EXPECT_EQ(speed->maxVisibleItems(), 10);
    EXPECT_TRUE(speed->isEditable());
    EXPECT_EQ(w.form1.speedIndex(), 9);

    auto* start = w.get<QComboBox>("StartBox");
    ASSERT_EQ(start->count(), 2);
    EXPECT_EQ(start->itemText(0), "0000h");
    EXPECT_EQ(start->itemText(1), "0100h");
    EXPECT_EQ(start->currentIndex(), 1);
    EXPECT_TRUE(start->isEditable());
    EXPECT_EQ(start->lineEdit()->maxLength(), 5);

    auto* ud = w.get<TUpDown>("UDCom");
    ud->setPosition(0);
    EXPECT_EQ(ud->position(), 1);
    ud->setPosition(21);
    EXPECT_EQ(ud->position(), 20);

    auto* pages = w.get<QTabWidget>("PageControl1");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), "Загрузчик");
    EXPECT_EQ(pages->tabText(1), "TIRN");
    EXPECT_EQ(pages->currentIndex(), 0);

    EXPECT_EQ(w.get<QProgressBar>("PBar")->value(), 0);
}

TEST(InitialState, WindowStatusBarAndHolder) {
    Window w;
    EXPECT_EQ(w.form1.objectName(), "Form1");
    EXPECT_EQ(w.form1.windowTitle(), "TIRN Вектор06Ц");
    EXPECT_EQ(w.form1.size(), QSize(482, 230));
    EXPECT_EQ(w.form1.minimumSize(), QSize(482, 230));
    EXPECT_EQ(w.form1.maximumSize(), QSize(482, 230));
    EXPECT_EQ(QApplication::applicationDisplayName(), "TIRN");

    const int x[] = {0, 200, 350}, width[] = {200, 150, 100};
    const QString text[] = {"СОМ-порт Закрыт.", "", ""};
    for (int i = 0; i < 3; ++i) {
        auto* p = w.get<QLabel>(qPrintable(QString("panel%1").arg(i)));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->parentWidget()->objectName(), "stat1");
        EXPECT_EQ(p->x(), x[i]);
        EXPECT_EQ(p->width(), width[i]);
        EXPECT_EQ(p->text(), text[i]);
    }
    EXPECT_EQ(w.statusColour(), w.form1.palette().color(QPalette::Window));

    EXPECT_EQ(w.form2.objectName(), "Form2");
    EXPECT_EQ(w.form2.windowTitle(), "Form2");
    EXPECT_FALSE(w.form2.isVisible());
    EXPECT_FALSE(w.form2.tmr1->isActive());
    EXPECT_EQ(w.form2.tmr1->interval(), 5000);
    EXPECT_FALSE(w.aboutBox.isVisible());

    QFileDialog& dlg = *w.form2.dlgOpen1;
    EXPECT_EQ(dlg.objectName(), "dlgOpen1");
    EXPECT_TRUE(dlg.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dlg.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dlg.nameFilters(),
              QStringList({"All (*.*) (*)", "rom, com (*.rom *.com)", "r0m, bin (*.r0m *.bin)", "EDD (*.edd)"}));
}

TEST(InitialState, KeyboardOrder) {
    Window w;
    // Disabled buttons are skipped; enable the send button to see its place.
    w.form1.setEnabled(Button::Btn_z_tirn, true);
    auto focused = [] {
        QWidget* f = QApplication::focusWidget();
        if (!f) return QString("(none)");
        // Inner parts (the tab bar, a combo box's edit) stand for their control.
        return f->objectName().isEmpty() || f->objectName().startsWith("qt_") ? owner(f) : f->objectName();
    };
    const QStringList expected = {"PageControl1", "Btn_z_open", "Edt_z_name", "Btn_z_tirn", "StartBox", "Edt_kol",
                                  "Edt_err_ks",   "EdtCom",     "UDCom",      "BtnCom",     "BtnH",     "CB_Speed",
                                  "PageControl1"};
    QStringList seen = {focused()};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << focused();
    }
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace tirn::ui::test

namespace tirn::ui::test {
namespace {

// Longer texts the window shows later must not be cut off by their boxes.
TEST(Texts, FitTheirBoxes) {
    Window w;
    const std::pair<int, std::vector<const char*>> panelTexts[] = {
        {0, {texts::kPortClosed, texts::kPortOpened, texts::kWriteNoPort}},
        {1,
         {texts::kSending, texts::kSendDone, texts::kSendError, texts::kSendStopped, texts::kFileRead,
          texts::kFileNotRead, texts::kSpeedNotListed, texts::kAddressError}},
        {2, {"262144 Байт."}},
    };
    for (const auto& [i, candidates] : panelTexts) {
        auto* p = w.get<QLabel>(qPrintable(QString("panel%1").arg(i)));
        for (const char* text : candidates)
            EXPECT_LE(p->fontMetrics().horizontalAdvance(QString::fromUtf8(text)) + p->indent(),
                      p->contentsRect().width())
                << text;
    }
    QWidget* about = w.aboutBox.findChild<QWidget*>("Panel1");
    for (auto* label : about->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;
        EXPECT_LE(label->geometry().right(), about->contentsRect().right()) << label->text().toStdString();
    }
}

}  // namespace
}  // namespace tirn::ui::test
