// Either face as it stands after start-up, against the window's design.
#include <gtest/gtest.h>

#include "testkit/face_driver.h"

namespace tirn::test {
namespace {

using design::Kind;

TEST(InitialState, EveryControlAsDesigned) {
    auto face = makeFace();
    for (const auto& d : design::kControls) {
        SCOPED_TRACE(d.name);
        // A list shows its item, the up-down no text, the status bar its panels.
        if (d.kind != Kind::TypedCombo && d.kind != Kind::UpDown && d.kind != Kind::StatusBar) {
            EXPECT_EQ(face->text(d.id), d.text);
        }
        // The COM number's hint is made as it is shown, naming the device.
        EXPECT_EQ(face->hint(d.id), d.id == Control::ComNumberEdit ? face->logic().comNumberHint(1) : d.hint);
        EXPECT_EQ(face->enabled(d.id), d.enabled);
        if (d.kind == Kind::Page) continue;  // the tab control's display area
        const design::Place p = face->place(d.id);
        EXPECT_EQ(p.x, d.place.x);
        EXPECT_EQ(p.y, d.place.y);
        if (d.place.width > 0) {
            EXPECT_EQ(p.width, d.place.width);
            EXPECT_EQ(p.height, d.place.height);
        }
    }
}

TEST(InitialState, TheListsWithTheirItemPreselected) {
    auto face = makeFace();
    EXPECT_EQ(face->items(Control::SpeedBox), design::speedItems());
    EXPECT_EQ(face->text(Control::SpeedBox), design::speedItems().at(kDefaultSpeedItem));
    EXPECT_EQ(face->view().speedIndex(), kDefaultSpeedItem);
    EXPECT_EQ(face->items(Control::StartAddressBox),
              std::vector<std::string>(design::kStartItems.begin(), design::kStartItems.end()));
    EXPECT_EQ(face->text(Control::StartAddressBox), design::kStartItems[design::kDefaultStartItem]);
    EXPECT_EQ(face->text(Control::ComNumberEdit), "1");
    EXPECT_EQ(face->view().comNumber(), 1);
    EXPECT_EQ(face->progress(), 0);
}

TEST(InitialState, TheWindowAndItsStatusBar) {
    auto face = makeFace();
    EXPECT_EQ(face->windowTitle(), design::kWindowTitle);
    EXPECT_EQ(face->clientSize(), std::pair(design::kClientWidth, design::kClientHeight));
    int left = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(face->panelSpan(StatusPanel(i)), std::pair(left, design::kStatusPanelWidths[std::size_t(i)])) << i;
        left += design::kStatusPanelWidths[std::size_t(i)];
    }
    EXPECT_EQ(face->panel(StatusPanel::Port), texts::kPortClosed);
    EXPECT_EQ(face->panel(StatusPanel::Outcome), "");
    EXPECT_EQ(face->panel(StatusPanel::Size), "");
    EXPECT_EQ(shownColour(*face), "resting");
    EXPECT_FALSE(face->statusTimerRunning());
}

// Named as designed, and otherwise by its own text, as a screen reader asks.
TEST(InitialState, EveryInputAndStateIsNamed) {
    auto face = makeFace();
    for (const auto& d : design::kControls) {
        if (*d.accessibleName) {
            EXPECT_EQ(face->accessibleName(d.id), d.accessibleName) << d.name;
        } else if (d.kind == Kind::Button) {
            EXPECT_EQ(face->accessibleName(d.id), d.text) << d.name;
        }
    }
}

TEST(InitialState, KeyboardOrderAsDesigned) {
    auto face = makeFace();
    // Grey buttons are skipped; the send button is made usable to see its place.
    face->view().setEnabled(Button::Send, true);
    std::vector<std::string> expected, seen;
    for (const auto& d : design::kControls)
        if (d.tabStop) expected.push_back(d.name);
    expected.push_back(expected.front());  // and round again
    auto name = [&] { return face->focused() == Control::Count ? "(none)" : design::control(face->focused()).name; };
    face->focusFirst();
    seen.push_back(name());
    for (std::size_t i = 1; i < expected.size(); ++i) {
        face->pressTab();
        seen.push_back(name());
    }
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace tirn::test
