// Either face remembers its port bar, its start address and where the open
// dialog starts from one run to the next, each in a store of the test's own;
// neither the file nor an open port carries over.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/texts/notice_texts.h"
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

// A file named on the command line (or the demo's sample, or one dropped)
// is where the open dialog starts next, with the filter it had; a name
// without a folder means the program's own.
TEST(Remembered, TheDialogStartsWhereTheFileNamedCameFrom) {
    auto face = makeFace();
    const std::string game = face->writeFile("named.rom", patternBytes(300));
    const std::string folder = game.substr(0, game.find_last_of("/\\"));
    const auto before = face->view().dialogStart();
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(face->logic().openFile(game), "");
    EXPECT_EQ(face->view().dialogStart(), (DialogStart{folder, before->filter}));
    // Refused, it still came from there.
    EXPECT_NE(face->logic().openFile(folder + "/missing.rom"), "");
    EXPECT_EQ(face->view().dialogStart(), (DialogStart{folder, before->filter}));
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

// A 256 KB image and a .r0m program put 0000h in the box, as the original
// does, for the rest of the run; the next run starts from the address the user
// chose, so that a small file is not sent to 0000h unasked.
TEST(Remembered, TheAddressTheUserChoseNotOneAFilePut) {
    const struct {
        const char* name;
        std::size_t size;
    } files[] = {{"disk.edd", 256 * 1024}, {"game.r0m", 300}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        auto face = makeFace();
        face->retype(Control::StartAddressBox, "2000h");
        face->pickFile(face->writeFile(f.name, patternBytes(f.size)));
        ASSERT_EQ(face->text(Control::StartAddressBox), "0000h");
        face->click(Control::PortButton);  // a change kept while the box shows the file's address

        face = restartFace(std::move(face));
        EXPECT_EQ(face->text(Control::StartAddressBox), "2000h");
    }
}

// Another program's file or key: said on status panel 1 in the window's
// language, with the whole line as its hint, and left as it is through
// changes, the close and the next run, which says it again.
TEST(Remembered, AStoreNotTheWindowsIsLeftAsItIsAndSaid) {
    for (const std::string& language : everyLanguage()) {
        SCOPED_TRACE(language);
        auto face = makeFace(language, StoreBefore::NotTheWindows);
        const std::string before = face->settingsContents();
        ASSERT_NE(before, "(none)");
        for (int run = 0; run < 2; ++run) {
            const i18n::Catalogue& c = face->catalogue;
            std::vector<std::string> lines;  // a file's reason or a key's
            for (const char* why : {texts::kSettingsFileNotSettings, texts::kSettingsKeyNotOurs})
                lines.push_back(c.format(texts::kSettingsNotOurs, {{"place", face->settingsPlace()}, {"why", c.text(why)}}));
            ASSERT_EQ(face->settingsWarnings.size(), 1u);
            const std::string line = face->settingsWarnings[0];
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
            EXPECT_EQ(face->panel(StatusPanel::Outcome), c.text(texts::kSettingsReset));
            // The place starts the line: nothing to make a capital.
            EXPECT_EQ(face->panelHint(StatusPanel::Outcome), line + ".");
            EXPECT_EQ(face->panelDescription(StatusPanel::Outcome), line + ".");

            face->retype(Control::StartAddressBox, "2000h");
            face->clickArrow(true);
            face->click(Control::PortButton);
            face = restartFace(std::move(face));
            EXPECT_EQ(face->settingsContents(), before);
        }
        EXPECT_EQ(face->text(Control::StartAddressBox), "0100h");
    }
}

// A store that refuses every write: nothing to say at the start; the first
// change it cannot keep is said on status panel 1, once.
TEST(Remembered, AStoreThatRefusesIsToldInTheWindow) {
    const struct {
        const char *language, *hintStart;
    } cases[] = {{"ru", "Не удалось сохранить настройки окна в "}, {"en", "Cannot keep the window's settings in "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        auto face = makeFace(c.language, StoreBefore::Unwritable);
        EXPECT_EQ(face->panel(StatusPanel::Outcome), "");
        EXPECT_TRUE(face->settingsWarnings.empty());

        face->retype(Control::StartAddressBox, "2000h");
        EXPECT_EQ(face->panel(StatusPanel::Outcome), face->catalogue.text(texts::kSettingsNotKept));
        ASSERT_EQ(face->settingsWarnings.size(), 1u);
        const std::string hint = face->panelHint(StatusPanel::Outcome);
        EXPECT_TRUE(hint.starts_with(c.hintStart + face->settingsPlace() + ": ")) << hint;
        // The line said, made a sentence: its first letter (one or two bytes) aside.
        EXPECT_TRUE(hint.ends_with(face->settingsWarnings[0].substr(2) + ".")) << hint;

        face->retype(Control::StartAddressBox, "3000h");
        EXPECT_EQ(face->panel(StatusPanel::Outcome), "");
        EXPECT_EQ(face->settingsWarnings.size(), 1u);
    }
}

}  // namespace
}  // namespace tirn::test
