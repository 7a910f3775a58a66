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
    Window w;
    for (const auto& d : design::kControls) {
        if (!*d.accessibleName) continue;
        QWidget* control = w.get(d.id);
        EXPECT_EQ(control->accessibleName(), QString::fromUtf8(d.accessibleName)) << d.name;
        QAccessibleInterface* a = accessible(control);
        ASSERT_NE(a, nullptr) << d.name;
        // An editable combo box on X11 reports its text as its name and is named through its label.
        if (!qobject_cast<QComboBox*>(control)) {
            EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(d.accessibleName)) << d.name;
        }
    }
    for (auto [label, named] : design::kLabels) {
        bool labelled = false;
        for (const auto& [other, relation] : accessible(w.get(named))->relations(QAccessible::Label))
            labelled = labelled || other->object() == w.get(label);
        EXPECT_TRUE(labelled) << design::control(named).name << " is not labelled by " << design::control(label).name;
    }
}

TEST(Accessibility, TheStatusBarsThreeTextsCanBeRead) {
    Window w;
    w.mainWindow.setStatusText(StatusPanel::Outcome, texts::kFileRead);
    w.mainWindow.setStatusText(StatusPanel::Size, "1024 Байт.");
    const char* shown[] = {texts::kPortClosed, texts::kFileRead, "1024 Байт."};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* a = accessible(w.mainWindow.statusPanel(StatusPanel(i)));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(shown[i])) << i;
    }
}

}  // namespace
}  // namespace tirn::ui::test
