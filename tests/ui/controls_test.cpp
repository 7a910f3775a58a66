// The port bar, the start-address box, the status signal, the error box and the
// About box, driven through the real widgets.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "form/texts.h"
#include "serial/EComPortError.h"
#include "testkit/fakes.h"
#include "testkit/tempfile.h"
#include "ui/UpDown.h"
#include "window.h"

namespace tirn::ui::test {
namespace {

TEST(SpeedBox, TypedTextCompletesToTheItemItBegins) {
    const struct {
        const char* typed;
        const char* shown;
        int item;
    } cases[] = {
        {"br96", "br9600", 3},   {"br1", "br1200", 0},    {"br11", "br115200", 9}, {"br5", "br56000", 7},
        {"br57", "br57600", 8},  {"BR19", "BR19200", 5},  {"br9601", "br9601", -1}, {"9600", "9600", -1},
        {"", "", -1},
    };
    Window w;
    for (const auto& c : cases) {
        w.retype("CB_Speed", c.typed);
        EXPECT_EQ(w.get<QComboBox>("CB_Speed")->currentText(), c.shown) << c.typed;
        EXPECT_EQ(w.form1.speedIndex(), c.item) << c.typed;
    }
}

TEST(SpeedBox, AnUnlistedSpeedKeepsThePortClosed) {
    Window w;
    w.retype("CB_Speed", "9600");
    w.click("BtnCom");
    EXPECT_TRUE(w.opened.empty());
    EXPECT_EQ(w.panel(1), texts::kSpeedNotListed);
    EXPECT_EQ(w.statusColour(), kRed);
    EXPECT_EQ(w.get<QPushButton>("BtnCom")->text(), texts::kOpen);

    w.retype("CB_Speed", "br38");
    w.click("BtnCom");
    ASSERT_EQ(w.opened.size(), 1u);
    EXPECT_EQ(w.opened[0], std::pair(1, 38400));
    EXPECT_EQ(w.panel(0), texts::kPortOpened);
    EXPECT_EQ(w.panel(1), texts::kSpeedNotListed);
    EXPECT_EQ(w.statusColour(), kGreen);
}

TEST(PortNumber, TheArrowsStepItWithinOneToTwenty) {
    Window w;
    auto* ud = w.get<TUpDown>("UDCom");
    QTest::mouseClick(ud->downButton(), Qt::LeftButton);
    EXPECT_EQ(w.get<QLineEdit>("EdtCom")->text(), "1");
    for (int i = 0; i < 11; ++i) QTest::mouseClick(ud->upButton(), Qt::LeftButton);
    EXPECT_EQ(w.get<QLineEdit>("EdtCom")->text(), "12");
    w.click("BtnCom");
    ASSERT_EQ(w.opened.size(), 1u);
    EXPECT_EQ(w.opened[0], std::pair(12, 115200));

    ud->setFocus();
    for (int i = 0; i < 10; ++i) QTest::keyClick(ud, Qt::Key_Up);
    EXPECT_EQ(w.get<QLineEdit>("EdtCom")->text(), "20");
}

TEST(StartBox, TypedAddressesAreChecked) {
    const std::pair<const char*, bool> cases[] = {
        {"0a00h", false}, {"01000", false}, {"0100H", false}, {"FF00h", true}, {"", false}, {"3F00h", true},
    };
    Window w;
    for (auto [typed, valid] : cases) {
        w.form1.setPanelText(1, "before");
        w.retype("StartBox", typed);
        EXPECT_EQ(w.get<QComboBox>("StartBox")->currentText(), typed);
        EXPECT_EQ(w.panel(1), valid ? "" : texts::kAddressError) << typed;
    }
}

TEST(StartBox, EveryKeystrokeIsChecked) {
    Window w;
    w.retype("StartBox", "");
    EXPECT_EQ(w.panel(1), texts::kAddressError);
    auto* edit = w.get<QComboBox>("StartBox")->lineEdit();
    const QString address = "0A00h";
    for (int i = 0; i < address.size(); ++i) {
        w.form1.setPanelText(1, "before");
        QTest::keyClicks(edit, address.mid(i, 1));
        EXPECT_EQ(w.panel(1), i < 4 ? texts::kAddressError : "") << i;
    }
    // No more than five characters go in.
    QTest::keyClicks(edit, "0");
    EXPECT_EQ(edit->text(), address);
    // A valid text never signals green.
    EXPECT_EQ(w.statusColour(), kRed);
}

TEST(StartBox, PickingFromTheListIsChecked) {
    Window w;
    w.retype("StartBox", "zz");
    EXPECT_EQ(w.panel(1), texts::kAddressError);
    QTest::keyClick(w.get("StartBox"), Qt::Key_Up);
    EXPECT_EQ(w.get<QComboBox>("StartBox")->currentText(), "0000h");
    EXPECT_EQ(w.panel(1), "");
}

TEST(StatusSignal, HoldsUntilFiveSecondsAfterTheLastSignal) {
    Window w;
    QTimer& tmr1 = *w.form2.tmr1;
    w.retype("StartBox", "x");  // a red signal
    EXPECT_EQ(w.statusColour(), kRed);
    EXPECT_TRUE(tmr1.isActive());
    QTest::qWait(200);
    const int leftOfFirst = tmr1.remainingTime();
    w.click("BtnCom");  // a green one, before the first has run out
    EXPECT_EQ(w.statusColour(), kGreen);
    // The interval starts again from the second signal.
    EXPECT_GT(tmr1.remainingTime(), leftOfFirst);
    EXPECT_LE(tmr1.remainingTime(), 5000);

    // Its tick, without waiting for it: the bar's own face again, the timer stopped.
    QTimerEvent tick(tmr1.timerId());
    QCoreApplication::sendEvent(&tmr1, &tick);
    EXPECT_EQ(w.statusColour(), w.form1.palette().color(QPalette::Window));
    EXPECT_FALSE(tmr1.isActive());
}

TEST(ErrorBox, StopIconOneOkButtonAndTheApplicationTitle) {
    auto box = makeErrorBox(nullptr, "Error opening port COM3.");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->windowTitle(), "TIRN");
    EXPECT_EQ(box->text(), "Error opening port COM3.");
}

TEST(ErrorBox, AFailedOpeningShowsTheMessageAndChangesNothing) {
    Window w;
    w.openPort = [](int portNo, int) -> std::unique_ptr<IPort> {
        throw EComPortError("Error opening port COM" + std::to_string(portNo));
    };
    // The real box this time: modal, with the period added.
    w.form1.setErrorBox([&w](const QString& text) { execErrorBox(&w.form1, text); });
    QTest::mouseClick(w.get<TUpDown>("UDCom")->upButton(), Qt::LeftButton);
    const QStringList before = w.state();
    QString shown;
    whenModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) shown = box->text();
    });
    w.click("BtnCom");
    EXPECT_EQ(shown, "Error opening port COM2.");
    EXPECT_EQ(w.state(), before);
    EXPECT_EQ(w.form1.core().Port, nullptr);
}

TEST(ErrorBox, AWriteRefusedAtTheStartIsShown) {
    Window w;
    w.openPort = [](int, int) {
        auto port = std::make_unique<tirn::test::RecordingPort>();
        port->refuseWrites = true;
        return port;
    };
    w.click("BtnCom");
    tirn::test::TempDir dir;
    w.load(dir.write("a.rom", {1, 2, 3}));
    w.click("Btn_z_tirn");
    EXPECT_EQ(w.errorBoxes, QStringList{"Error writing port COM1."});
    EXPECT_EQ(w.get<QPushButton>("Btn_z_tirn")->text(), texts::kStop);
}

TEST(ErrorBox, ReceiverFailureIsShown) {
    Window w;
    w.click("BtnCom");
    ASSERT_NE(w.port, nullptr);
    w.port->receiverFailed("Error reading port COM1");
    EXPECT_EQ(w.errorBoxes, QStringList{"Error reading port COM1."});
}

TEST(AboutBox, ShownModallyFromTheQuestionMark) {
    Window w;
    bool checked = false;
    whenModal([&](QWidget* modal) {
        checked = true;
        EXPECT_EQ(modal, &w.aboutBox);
        EXPECT_EQ(modal->windowTitle(), "О прграмме");
        EXPECT_EQ(modal->size(), QSize(298, 218));
        EXPECT_EQ(modal->minimumSize(), modal->maximumSize());
        EXPECT_EQ(QApplication::focusWidget(), w.aboutBox.OKButton);
        EXPECT_TRUE(w.aboutBox.OKButton->isDefault());
        const QPoint centre = modal->screen()->availableGeometry().center();
        EXPECT_LE((modal->frameGeometry().center() - centre).manhattanLength(), 1);
        const std::pair<const char*, const char*> labels[] = {
            {"ProductName", "Product Name: TIRN Вектор06Ц."},
            {"Version", "Version: Загрузчик ОЗУ, КД (256КБ)"},
            {"Comments", "Comments:"},
            {"Label1", "Передача файла через СОМ-порт"},
            {"Label2", "на Контроллер TIRN Вектора06Ц."},
        };
        for (auto [name, text] : labels) {
            auto* l = modal->findChild<QLabel*>(name);
            ASSERT_NE(l, nullptr) << name;
            EXPECT_EQ(l->text(), text);
            EXPECT_EQ(l->parentWidget()->objectName(), "Panel1");
        }
        QTest::keyClick(modal, Qt::Key_Return);  // the default button closes it
        EXPECT_FALSE(modal->isVisible());
    });
    w.click("BtnH");
    EXPECT_TRUE(checked);
    EXPECT_EQ(w.aboutBox.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace tirn::ui::test
