// Files dropped on either face, over a file loaded before with the port open.
#include <gtest/gtest.h>

#include "testkit/face_driver.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

struct Drop : ::testing::Test {
    void SetUp() override {
        face->click(Control::PortButton);
        loadDemo();
    }
    void loadDemo() {
        face->pickFile(demo);
        ASSERT_EQ(face->text(Control::FileNameEdit), "demo.rom");
    }

    std::unique_ptr<FaceDriver> face = makeFace();
    const std::string demo = face->writeFile("demo.rom", patternBytes(1000));
    const std::string game = face->writeFile("game.rom", patternBytes(300));
};

// A taken drop loads as the dialog does, with its texts and refusals; any
// other changes nothing, and where the face can say so the pointer refuses it.
TEST_F(Drop, OneRegularFileOnly) {
    const std::string folder = game.substr(0, game.find_last_of("/\\"));
    const struct {
        const char* what;
        std::vector<std::string> items;
        const char* outcome;  // nullptr: not taken
        std::string size, name;
    } cases[] = {
        {"one file", {game}, texts::kFileRead, "512 Байт.", "game.rom"},
        {"a Cyrillic name", {face->writeFile("игра.r0m", patternBytes(700))}, texts::kFileRead, "768 Байт.",
         "игра.r0m"},
        // Refused, nothing is loaded any more, and the box says why.
        {"an empty file", {face->writeFile("empty.rom", {})}, texts::kFileNotRead, texts::kFileEmpty, ""},
        {"a file too long for RAM", {face->writeFile("big.rom", patternBytes(70000))}, texts::kFileNotRead,
         texts::kFileTooLongForRam, ""},
        {"a folder", {folder}, nullptr, "", ""},
        {"two files", {game, demo}, nullptr, "", ""},
        {"a URL", {"http://example.org/game.rom"}, nullptr, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        loadDemo();
        const auto before = state(*face);
        const std::optional<bool> shown = face->drop(c.items);
        if (shown) {
            EXPECT_EQ(*shown, c.outcome != nullptr);
        }
        if (c.outcome) {
            EXPECT_EQ(face->panel(StatusPanel::Outcome), c.outcome);
            EXPECT_EQ(face->panel(StatusPanel::Size), c.size);
            EXPECT_EQ(face->text(Control::FileNameEdit), c.name);
            EXPECT_EQ(face->enabled(Control::SendButton), c.outcome == std::string(texts::kFileRead));
            EXPECT_EQ(face->errorBoxes.size(), c.name.empty() ? 1u : 0u);
            face->errorBoxes.clear();
        } else {
            EXPECT_EQ(state(*face), before);
            EXPECT_EQ(face->text(Control::FileNameEdit), "demo.rom");
        }
    }
}

TEST_F(Drop, TheDroppedFileIsTheOneSent) {
    face->drop({game});
    face->click(Control::SendButton);
    ASSERT_TRUE(face->waitUntil([&] { return face->panel(StatusPanel::Outcome) == texts::kSendDone; }));
    auto sent = patternBytes(300);
    sent.resize(512);  // two whole blocks
    EXPECT_EQ(face->port->image, sent);
}

TEST_F(Drop, NotTakenWhileAFileIsRead) {
    bool dropped = false;
    std::optional<bool> shown;
    // Runs inside the load, at its first letting-events-run.
    face->dispatcher().post([&] {
        shown = face->drop({game});
        dropped = true;
    });
    face->pickFile(face->writeFile("long.rom", patternBytes(4096)));
    ASSERT_TRUE(dropped);
    EXPECT_EQ(shown, false) << "the pointer shows the drop as taken";
    face->letEventsRun();
    EXPECT_EQ(face->text(Control::FileNameEdit), "long.rom");
    EXPECT_EQ(face->panel(StatusPanel::Size), "4096 Байт.");
}

TEST_F(Drop, NotTakenWhileAFileIsSent) {
    face->port->framesToAnswer = 3;
    face->click(Control::SendButton);
    ASSERT_TRUE(face->waitUntil([&] { return face->port->frames > 3; }));
    const auto before = state(*face);
    const std::optional<bool> shown = face->drop({game});
    EXPECT_EQ(shown, false) << "the pointer shows the drop as taken";
    EXPECT_EQ(state(*face), before);
    EXPECT_EQ(face->text(Control::FileNameEdit), "demo.rom");

    // Once it has stopped, the same drop is taken.
    face->click(Control::SendButton);
    face->drop({game});
    EXPECT_EQ(face->text(Control::FileNameEdit), "game.rom");
}

}  // namespace
}  // namespace tirn::test
