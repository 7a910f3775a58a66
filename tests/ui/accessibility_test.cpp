// What a screen reader finds in the window, and the hints that say more.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "app/texts/texts.h"
#include "ui/qt/UpDown.h"
#include "window.h"

namespace tirn::ui::test {
namespace {

QAccessibleInterface* accessible(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

TEST(Accessibility, TheMainWindowIsTheOnlyFrame) {
    Window w;
    QAccessibleInterface* window = accessible(&w.mainWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), design::kWindowTitle);
    // The bars are a panel and a status bar, not windows of their own.
    EXPECT_EQ(accessible(w.get(Control::PortBar))->role(), QAccessible::Pane);
    EXPECT_EQ(accessible(w.get(Control::StatusBar))->role(), QAccessible::StatusBar);
}

TEST(Accessibility, EveryInputAndTheProgressBarHasAName) {
    Window w;
    for (const auto& d : design::kControls) {
        // An empty name in the table exempts a control. The others must give the same name twice:
        // as the widget's own property and through the interface a screen reader asks.
        if (!*d.accessibleName) continue;
        QWidget* control = w.get(d.id);
        EXPECT_EQ(control->accessibleName(), QString::fromUtf8(d.accessibleName)) << d.name;
        QAccessibleInterface* a = accessible(control);
        ASSERT_NE(a, nullptr) << d.name;
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(d.accessibleName)) << d.name;
        // A list's field is heard on its own when it takes the focus.
        if (auto* list = qobject_cast<QComboBox*>(control)) {
            EXPECT_EQ(accessible(list->lineEdit())->text(QAccessible::Name), d.accessibleName) << d.name;
            // The list as a whole tells its current choice as its value, apart from its name.
            EXPECT_EQ(a->text(QAccessible::Value), list->currentText()) << d.name;
        }
    }
    auto* upDown = w.get<UpDown>(Control::ComUpDown);
    EXPECT_EQ(accessible(upDown->upButton())->text(QAccessible::Name), design::kComUpName);
    EXPECT_EQ(accessible(upDown->downButton())->text(QAccessible::Name), design::kComDownName);
    for (auto [label, named] : design::kLabels) {
        bool labelled = false;
        // The relation is asked of the named control, not of the label. It may have several
        // relations, so one that leads back to the expected label is enough.
        for (const auto& [other, relation] : accessible(w.get(named))->relations(QAccessible::Label))
            labelled = labelled || other->object() == w.get(label);
        EXPECT_TRUE(labelled) << design::control(named).name << " is not labelled by " << design::control(label).name;
    }
}

TEST(Accessibility, TheStatusBarsThreeTextsCanBeRead) {
    Window w;
    w.mainWindow.setStatusText(StatusPanel::Outcome, texts::kFileRead);
    w.mainWindow.setStatusText(StatusPanel::Size, "1024 Байт.");
    // The index is cast to StatusPanel below, so these stand in the panels' order. The first is
    // never set here: a new window must already say that its port is closed.
    const char* shown[] = {texts::kPortClosed, texts::kFileRead, "1024 Байт."};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* a = accessible(w.mainWindow.statusPanel(StatusPanel(i)));
        // Stops the test at a missing interface, as the next line goes through the pointer.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(shown[i])) << i;
    }
}

}  // namespace
}  // namespace tirn::ui::test
