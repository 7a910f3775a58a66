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

#include "app/texts.h"
#include "serial/serial_error.h"
#include "testkit/fakes.h"
#include "testkit/tempfile.h"
#include "ui/UpDown.h"
#include "window.h"

namespace tirn::ui::test {
namespace {

// item is the index in the list, or -1 when the text is not an item. With several candidates the
// first in the list wins: "br1" begins both item 0 and item 9 and becomes br1200, and only "br11"
// reaches br115200. What was typed keeps its case and just the rest is added, so "BR19" gives
// "BR19200". Text that begins no item stays as typed.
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
        w.retype("speedBox", c.typed);
        EXPECT_EQ(w.get<QComboBox>("speedBox")->currentText(), c.shown) << c.typed;
        EXPECT_EQ(w.mainWindow.speedIndex(), c.item) << c.typed;
    }
}

// The first click must not reach the port opener at all, and the button goes on offering to open.
// Then "br38" completes to br38400, and the same button opens port 1 at 38400. That success is
// told in panel 0 and by the colour, while panel 1 still holds the earlier refusal.
TEST(SpeedBox, AnUnlistedSpeedKeepsThePortClosed) {
    Window w;
    w.retype("speedBox", "9600");
    w.click("portButton");
    EXPECT_TRUE(w.opened.empty());
    EXPECT_EQ(w.panel(1), texts::kSpeedNotListed);
    EXPECT_EQ(w.statusColour(), kRed);
    EXPECT_EQ(w.get<QPushButton>("portButton")->text(), texts::kOpen);

    w.retype("speedBox", "br38");
    w.click("portButton");
    ASSERT_EQ(w.opened.size(), 1u);
    EXPECT_EQ(w.opened[0], std::pair(1, 38400));
    EXPECT_EQ(w.panel(0), texts::kPortOpened);
    EXPECT_EQ(w.panel(1), texts::kSpeedNotListed);
    EXPECT_EQ(w.statusColour(), kGreen);
}

// Down at 1 stays at 1, and eleven steps up give 12, the number the opening is then asked for. Ten
// more by keyboard would make 22, so the stop at 20 is reached and held.
TEST(PortNumber, TheArrowsStepItWithinOneToTwenty) {
    Window w;
    auto* ud = w.get<UpDown>("comUpDown");
    QTest::mouseClick(ud->downButton(), Qt::LeftButton);
    EXPECT_EQ(w.get<QLineEdit>("comNumberEdit")->text(), "1");
    for (int i = 0; i < 11; ++i) QTest::mouseClick(ud->upButton(), Qt::LeftButton);
    EXPECT_EQ(w.get<QLineEdit>("comNumberEdit")->text(), "12");
    w.click("portButton");
    ASSERT_EQ(w.opened.size(), 1u);
    EXPECT_EQ(w.opened[0], std::pair(12, 115200));

    ud->setFocus();
    for (int i = 0; i < 10; ++i) QTest::keyClick(ud, Qt::Key_Up);
    EXPECT_EQ(w.get<QLineEdit>("comNumberEdit")->text(), "20");
}

TEST(StartAddressBox, TypedAddressesAreChecked) {
    const std::pair<const char*, bool> cases[] = {
        {"0a00h", false}, {"01000", false}, {"0100H", false}, {"FF00h", true}, {"", false}, {"3F00h", true},
    };
    Window w;
    for (auto [typed, valid] : cases) {
        // A marker that neither outcome writes, so a check that did not run would show. A valid
        // address must clear the panel, and a bad one must replace the marker with the error.
        // FF00h and 3F00h pass; a lower-case digit, a missing h, a capital H and an empty text do
        // not.
        w.mainWindow.setStatusText(StatusPanel::Outcome, "before");
        w.retype("startAddressBox", typed);
        EXPECT_EQ(w.get<QComboBox>("startAddressBox")->currentText(), typed);
        EXPECT_EQ(w.panel(1), valid ? "" : texts::kAddressError) << typed;
    }
}

TEST(StartAddressBox, EveryKeystrokeIsChecked) {
    Window w;
    w.retype("startAddressBox", "");
    EXPECT_EQ(w.panel(1), texts::kAddressError);
    auto* edit = w.get<QComboBox>("startAddressBox")->lineEdit();
    const QString address = "0A00h";
    for (int i = 0; i < address.size(); ++i) {
        // The marker is put back before each key, so every keystroke has to run the check itself.
        // "0", "0A", "0A0" and "0A00" are all errors; the h, at index 4, completes the address and
        // clears the panel.
        w.mainWindow.setStatusText(StatusPanel::Outcome, "before");
        QTest::keyClicks(edit, address.mid(i, 1));
        EXPECT_EQ(w.panel(1), i < 4 ? texts::kAddressError : "") << i;
    }
    // No more than five characters go in.
    QTest::keyClicks(edit, "0");
    EXPECT_EQ(edit->text(), address);
    // A valid text never signals green.
    EXPECT_EQ(w.statusColour(), kRed);
}

TEST(StartAddressBox, PickingFromTheListIsChecked) {
    Window w;
    w.retype("startAddressBox", "zz");
    EXPECT_EQ(w.panel(1), texts::kAddressError);
    // The key goes to the box, not to its line edit, so the text changes by selection and not by
    // typing. The check has to follow that way of changing it too.
    QTest::keyClick(w.get("startAddressBox"), Qt::Key_Up);
    EXPECT_EQ(w.get<QComboBox>("startAddressBox")->currentText(), "0000h");
    EXPECT_EQ(w.panel(1), "");
}

TEST(StatusSignal, HoldsUntilFiveSecondsAfterTheLastSignal) {
    Window w;
    QTimer& timer = *w.holder.statusTimer;
    w.retype("startAddressBox", "x");  // a red signal
    EXPECT_EQ(w.statusColour(), kRed);
    EXPECT_TRUE(timer.isActive());
    QTest::qWait(200);
    // After the 200 ms wait about 4800 of the 5000 ms are left. A timer that merely ran on could
    // not show more than this later, so a larger value after the second signal proves a restart.
    const int leftOfFirst = timer.remainingTime();
    w.click("portButton");  // a green one, before the first has run out
    EXPECT_EQ(w.statusColour(), kGreen);
    // The interval starts again from the second signal.
    EXPECT_GT(timer.remainingTime(), leftOfFirst);
    EXPECT_LE(timer.remainingTime(), 5000);

    // Its tick, without waiting for it: the bar's own face again, the timer stopped.
    QTimerEvent tick(timer.timerId());
    // sendEvent delivers at once, so the colour and the stopped timer can be checked right after
    // it.
    QCoreApplication::sendEvent(&timer, &tick);
    EXPECT_EQ(w.statusColour(), w.mainWindow.palette().color(QPalette::Window));
    EXPECT_FALSE(timer.isActive());
}

TEST(ErrorBox, StopIconOneOkButtonAndTheApplicationTitle) {
    // The box is built but not run, so its properties can be read without a modal loop.
    auto box = makeErrorBox(nullptr, "Error opening port COM3.");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->windowTitle(), "TIRN");
    EXPECT_EQ(box->text(), "Error opening port COM3.");
}

TEST(ErrorBox, AFailedOpeningShowsTheMessageAndChangesNothing) {
    Window w;
    w.openPort = [](int portNo, int) -> std::unique_ptr<Port> {
        throw SerialError("Error opening port COM" + std::to_string(portNo));
    };
    // The real box this time: modal, with the period added.
    w.mainWindow.setErrorBox([&w](const QString& text) { execErrorBox(&w.mainWindow, text); });
    // Steps the number from 1 to 2, so that COM2 in the message shows the number came from the
    // field. The state is taken after this step, and the comparison then covers the failed opening
    // alone.
    QTest::mouseClick(w.get<UpDown>("comUpDown")->upButton(), Qt::LeftButton);
    const QStringList before = w.state();
    QString shown;
    // Set up before the click, because the click does not return while the modal box is open.
    whenModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) shown = box->text();
    });
    w.click("portButton");
    EXPECT_EQ(shown, "Error opening port COM2.");
    EXPECT_EQ(w.state(), before);
    EXPECT_FALSE(w.mainWindow.logic().portOpen());
}

TEST(ErrorBox, AWriteRefusedAtTheStartIsShown) {
    Window w;
    w.openPort = [](int, int) {
        auto port = std::make_unique<tirn::test::RecordingPort>();
        // Opening still succeeds with this port. The refusal comes with the first write, which is
        // made when the send button starts the transfer, so the error must appear during that
        // click.
        port->refuseWrites = true;
        return port;
    };
    w.click("portButton");
    tirn::test::TempDir dir;
    w.load(dir.write("a.rom", {1, 2, 3}));
    w.click("sendButton");
    EXPECT_EQ(w.errorBoxes, QStringList{"Error writing port COM1."});
    // The transfer has failed and the port is closed: nothing is left half-started.
    EXPECT_EQ(w.get<QPushButton>("sendButton")->text(), texts::kSend);
    EXPECT_EQ(w.get<QPushButton>("portButton")->text(), texts::kOpen);
}

TEST(ErrorBox, ReceiverFailureIsShown) {
    Window w;
    w.click("portButton");
    ASSERT_NE(w.port, nullptr);
    // The message is passed without its period; the box is expected to show it with one.
    w.port->receiverFailed("Error reading port COM1");
    EXPECT_EQ(w.errorBoxes, QStringList{"Error reading port COM1."});
}

TEST(AboutBox, ShownModallyFromTheQuestionMark) {
    Window w;
    // The expectations below run only if the box appears. Without this flag the test would pass
    // when the button opened nothing.
    bool checked = false;
    whenModal([&](QWidget* modal) {
        checked = true;
        EXPECT_EQ(modal, &w.aboutBox);
        EXPECT_EQ(modal->windowTitle(), "О прграмме");
        EXPECT_EQ(modal->size(), QSize(298, 218));
        // Equal minimum and maximum sizes mean that the user cannot resize the box.
        EXPECT_EQ(modal->minimumSize(), modal->maximumSize());
        EXPECT_EQ(QApplication::focusWidget(), w.aboutBox.okButton);
        EXPECT_TRUE(w.aboutBox.okButton->isDefault());
        const QPoint centre = modal->screen()->availableGeometry().center();
        // One pixel of difference is allowed, since the centre of an even-sized rectangle has to
        // be rounded.
        EXPECT_LE((modal->frameGeometry().center() - centre).manhattanLength(), 1);
        const std::pair<const char*, const char*> labels[] = {
            {"productName", "Product Name: TIRN Вектор06Ц."},
            {"version", "Version: Загрузчик ОЗУ, КД (256КБ)"},
            {"comments", "Comments:"},
            {"purposeLine1", "Передача файла через СОМ-порт"},
            {"purposeLine2", "на Контроллер TIRN Вектора06Ц."},
        };
        for (auto [name, text] : labels) {
            auto* l = modal->findChild<QLabel*>(name);
            ASSERT_NE(l, nullptr) << name;
            EXPECT_EQ(l->text(), text);
            EXPECT_EQ(l->parentWidget()->objectName(), "panel");
        }
        QTest::keyClick(modal, Qt::Key_Return);  // the default button closes it
        EXPECT_FALSE(modal->isVisible());
    });
    // Returns only once the box has closed, so its result can be read below.
    w.click("aboutButton");
    EXPECT_TRUE(checked);
    EXPECT_EQ(w.aboutBox.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace tirn::ui::test
