// What a screen reader finds in the window, and the hints that say more.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>

#include "app/texts.h"
#include "window.h"

namespace tirn::ui::test {
namespace {

QAccessibleInterface* accessible(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

TEST(Accessibility, TheMainWindowIsAFrameWithItsTitle) {
    Window w;
    QAccessibleInterface* window = accessible(&w.mainWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "TIRN Вектор06Ц");
}

TEST(Accessibility, EveryInputAndTheProgressBarHasAName) {
    struct Named {
        const char* control;
        const char* name;
        const char* label;  // the label a screen reader finds it by, if any
    };
    const Named named[] = {
        {"comNumberEdit", "COM", "comLabel"},
        {"comUpDown", "Изменить номер СОМ-порта", nullptr},
        {"speedBox", "Скорость", nullptr},
        {"fileNameEdit", "Имя файла", nullptr},
        {"startAddressBox", "Начальный Адрес в ОЗУ", "startAddressLabel"},
        {"blockCountEdit", "Количество Блоков", "blockCountLabel"},
        {"checksumErrorsEdit", "КС", "checksumLabel"},
        {"progressBar", "Ход выгрузки", nullptr},
    };
    Window w;
    for (const auto& n : named) {
        QWidget* control = w.get(n.control);
        ASSERT_NE(control, nullptr) << n.control;
        EXPECT_EQ(control->accessibleName(), QString::fromUtf8(n.name)) << n.control;
        QAccessibleInterface* a = accessible(control);
        ASSERT_NE(a, nullptr) << n.control;
        // An editable combo box on X11 reports its text as its name and is named through its label.
        if (!qobject_cast<QComboBox*>(control)) {
            EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(n.name)) << n.control;
        }
        if (!n.label) continue;
        bool labelled = false;
        for (const auto& [other, relation] : a->relations(QAccessible::Label))
            labelled = labelled || other->object() == w.get(n.label);
        EXPECT_TRUE(labelled) << n.control << " is not labelled by " << n.label;
    }
}

TEST(Accessibility, TheStatusBarsThreeTextsCanBeRead) {
    Window w;
    w.mainWindow.setStatusText(StatusPanel::Outcome, texts::kFileRead);
    w.mainWindow.setStatusText(StatusPanel::Size, "1024 Байт.");
    const char* shown[] = {texts::kPortClosed, texts::kFileRead, "1024 Байт."};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* a = accessible(w.get<QLabel>(kPanelNames[i]));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(shown[i])) << i;
    }
}

TEST(ComNumberHint, AddsTheDeviceTheNumberOpensNow) {
    Window w;
    w.describePort = [](int n) {
        PortInfo p;
        p.comNumber = n;
        if (n == 1) {
            p.device = "/dev/ttyUSB0";
            p.description = "FT232R USB UART";
        }
        return p;
    };
    auto* edit = w.get<QLineEdit>("comNumberEdit");
    auto hintShown = [&] {
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(edit, &help);
        return edit->toolTip();
    };
    EXPECT_EQ(hintShown(), "Номер СОМ-порта\n/dev/ttyUSB0 — FT232R USB UART");
    QTest::keyClick(w.get("comUpDown"), Qt::Key_Up);
    EXPECT_EQ(edit->text(), "2");
    EXPECT_EQ(hintShown(), "Номер СОМ-порта\nno device");
    QToolTip::hideText();
}

}  // namespace
}  // namespace tirn::ui::test
