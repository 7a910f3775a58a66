// Either face remembers its port bar, its start address and where the open
// dialog starts from one run to the next, each in a store of the test's own;
// neither the file nor an open port carries over.
#include <gtest/gtest.h>

#include "testkit/face_driver.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

TEST(Remembered, TheNextRunStartsAsTheLastEnded) {
    auto face = makeFace();
    face->retype(Control::SpeedBox, "br9600");
    face->retype(Control::StartAddressBox, "2000h");
    const std::string game = face->writeFile("game.rom", patternBytes(300));
    face->pickFileUnder(3, game);
    ASSERT_EQ(face->panel(StatusPanel::Outcome), texts::kFileRead);
    face->click(Control::PortButton);
    ASSERT_EQ(face->opened, (std::vector<std::pair<int, int>>{{1, 9600}}));
    // Changed last, kept as the window closes.
    for (int i = 0; i < 6; ++i) face->clickArrow(true);

    face = restartFace(std::move(face));
    EXPECT_EQ(face->text(Control::ComNumberEdit), "7");
    EXPECT_EQ(face->view().comNumber(), 7);
    EXPECT_EQ(face->text(Control::SpeedBox), "br9600");
    EXPECT_EQ(face->view().speedIndex(), 3);
    EXPECT_EQ(face->text(Control::StartAddressBox), "2000h");
    EXPECT_EQ(face->view().dialogStart(), (DialogStart{game.substr(0, game.find_last_of("/\\")), 3}));
    EXPECT_TRUE(face->settingsWarnings.empty()) << face->settingsWarnings.front();

    // The file is not remembered, and the port is never opened by itself.
    EXPECT_EQ(face->text(Control::FileNameEdit), "");
    EXPECT_FALSE(face->logic().fileLoaded());
    EXPECT_TRUE(face->opened.empty());
    EXPECT_EQ(face->panel(StatusPanel::Port), texts::kPortClosed);
    EXPECT_EQ(face->text(Control::PortButton), texts::kOpen);

    // A number whose device has gone shows as any such number does.
    EXPECT_EQ(face->hint(Control::ComNumberEdit), face->logic().comNumberHint(7));
    EXPECT_NE(face->hint(Control::ComNumberEdit).find(face->catalogue.text(texts::kNoDevice)), std::string::npos);

    // The controls go on from there.
    face->clickArrow(true);
    EXPECT_EQ(face->text(Control::ComNumberEdit), "8");
    face->click(Control::PortButton);
    EXPECT_EQ(face->opened, (std::vector<std::pair<int, int>>{{8, 9600}}));
}

// A speed that is no item and an address that is no page are not kept: the
// next run starts with the last good ones.
TEST(Remembered, OnlyWhatTheWindowCouldHaveShown) {
    auto face = makeFace();
    face->retype(Control::StartAddressBox, "3000h");
    face->retype(Control::SpeedBox, "br4800");
    face->click(Control::PortButton);
    face->click(Control::PortButton);
    face->retype(Control::StartAddressBox, "30");
    face->retype(Control::SpeedBox, "fast");

    face = restartFace(std::move(face));
    EXPECT_EQ(face->text(Control::StartAddressBox), "3000h");
    EXPECT_EQ(face->text(Control::SpeedBox), "br4800");
    EXPECT_EQ(face->panel(StatusPanel::Outcome), "") << "a remembered address is no warning";
    EXPECT_EQ(shownColour(*face), "resting");
}

}  // namespace
}  // namespace tirn::test
