// Whole flows through either face, with a controller behind a fake port.
#include <gtest/gtest.h>

#include "testkit/face_driver.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

std::vector<std::uint8_t> padded(std::vector<std::uint8_t> content) {
    content.resize((content.size() + 255) / 256 * 256, 0);
    return content;
}

struct Transfer : ::testing::Test {
    // Port open, a 1000-byte file loaded.
    void SetUp() override {
        face->click(Control::PortButton);
        ASSERT_NE(face->port, nullptr);
        face->pickFile(face->writeFile("demo.rom", file));
        ASSERT_EQ(face->panel(StatusPanel::Outcome), texts::kFileRead);
    }
    // Starts and lets the controller answer `frames` frames, then fall silent.
    void startAndStallAfter(int frames) {
        face->port->framesToAnswer = frames;
        face->click(Control::SendButton);
        ASSERT_TRUE(face->waitUntil([&] { return face->port->frames > frames; }));
    }

    std::vector<std::uint8_t> file = patternBytes(1000);
    std::unique_ptr<FaceDriver> face = makeFace();
};

TEST_F(Transfer, TheLoadedFileIsShown) {
    EXPECT_EQ(face->panel(StatusPanel::Size), "1024 Байт.");
    EXPECT_EQ(face->text(Control::BlockCountEdit), "4");
    EXPECT_EQ(face->text(Control::FileNameEdit), "demo.rom");
    EXPECT_TRUE(face->enabled(Control::SendButton));
    EXPECT_EQ(shownColour(*face), "green");
}

TEST_F(Transfer, RunsToTheEndBetweenTheWindowsEvents) {
    face->click(Control::SendButton);
    EXPECT_EQ(face->text(Control::SendButton), texts::kStop);
    // The hint, and what a screen reader hears, say what a click does now.
    EXPECT_EQ(face->hint(Control::SendButton), "Остановить выгрузку файла");
    EXPECT_EQ(face->description(Control::SendButton), "Остановить выгрузку файла");
    EXPECT_FALSE(face->enabled(Control::OpenFileButton));
    ASSERT_TRUE(face->waitUntil([&] { return face->panel(StatusPanel::Outcome) == texts::kSendDone; }));
    EXPECT_EQ(face->port->frames, 4 + 32);
    EXPECT_EQ(face->port->image, padded(file));
    EXPECT_EQ(face->progress(), 0);
    EXPECT_EQ(face->text(Control::SendButton), texts::kSend);
    EXPECT_EQ(face->hint(Control::SendButton), "Выгрузить файл в TIRN");
    EXPECT_EQ(face->description(Control::SendButton), "Выгрузить файл в TIRN");
    EXPECT_TRUE(face->enabled(Control::OpenFileButton));
    EXPECT_EQ(shownColour(*face), "green");
}

TEST_F(Transfer, StopMidway) {
    startAndStallAfter(10);
    EXPECT_EQ(face->text(Control::SendButton), texts::kStop);
    EXPECT_FALSE(face->enabled(Control::OpenFileButton));
    EXPECT_GT(face->progress(), 0);

    face->click(Control::SendButton);
    EXPECT_EQ(face->text(Control::SendButton), texts::kSend);
    EXPECT_EQ(face->panel(StatusPanel::Outcome), texts::kSendStopped);
    EXPECT_EQ(face->progress(), 0);
    EXPECT_EQ(shownColour(*face), "red");
    EXPECT_TRUE(face->enabled(Control::OpenFileButton));

    // A late reply finds nothing to answer: once both are handled, nothing more was written.
    const int writes = face->port->writes;
    face->port->reply(0x06);
    face->port->reply(0x05);
    bool handled = false;
    face->dispatcher().post([&] { handled = true; });
    ASSERT_TRUE(face->waitUntil([&] { return handled; }));
    EXPECT_EQ(face->port->writes, writes);
}

// The last acknowledgement has brought the whole file: what the window's
// events bring after it leaves it sent, and a hang-up is told after the
// outcome, as at any moment with no transfer.
TEST_F(Transfer, WhatComesAfterTheLastAcknowledgementLeavesItSent) {
    const struct {
        const char* what;
        bool hangUp;  // or СТОП
    } cases[] = {{"the line hangs up", true}, {"СТОП", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!face->port) face->click(Control::PortButton);
        ASSERT_NE(face->port, nullptr);
        face->port->afterAck = [&](int frame) {
            if (frame != 4 + 32) return;
            if (c.hangUp)
                face->port->receiverFailed(SerialStep::Reading);
            else
                face->click(Control::SendButton);
        };
        face->click(Control::SendButton);
        ASSERT_TRUE(face->waitUntil([&] { return !face->logic().session().active(); }));
        EXPECT_EQ(face->panel(StatusPanel::Outcome), texts::kSendDone);
        EXPECT_EQ(face->text(Control::SendButton), texts::kSend);
        EXPECT_EQ(face->progress(), 0);
        if (c.hangUp) {
            EXPECT_EQ(face->errorBoxes, std::vector<std::string>{"Error reading port COM1.\n" + kHungUp});
            EXPECT_EQ(face->port, nullptr);
            EXPECT_EQ(face->panel(StatusPanel::Port), texts::kPortClosed);
            EXPECT_EQ(shownColour(*face), "red");
        } else {
            EXPECT_EQ(face->port->image, padded(file));
            EXPECT_EQ(shownColour(*face), "green");
        }
        face->errorBoxes.clear();
    }
}

TEST_F(Transfer, ClosingThePortMidway) {
    startAndStallAfter(10);
    face->click(Control::PortButton);
    EXPECT_EQ(face->port, nullptr);
    EXPECT_EQ(face->panel(StatusPanel::Port), texts::kPortClosed);
    EXPECT_EQ(face->text(Control::PortButton), texts::kOpen);
    EXPECT_FALSE(face->enabled(Control::SendButton));
    EXPECT_EQ(face->text(Control::SendButton), texts::kStop);
    EXPECT_EQ(shownColour(*face), "red");
}

TEST_F(Transfer, ButtonsRestWhileAFileIsRead) {
    // Runs inside the load, at its first letting-events-run.
    std::vector<bool> during;
    face->dispatcher().post(
        [&] { during = {face->enabled(Control::OpenFileButton), face->enabled(Control::SendButton)}; });
    face->pickFile(face->writeFile("big.rom", patternBytes(4096)));
    EXPECT_EQ(during, (std::vector{false, false}));
    EXPECT_TRUE(face->enabled(Control::OpenFileButton));
    EXPECT_TRUE(face->enabled(Control::SendButton));
}

// The whole store and a .r0m program go to 0000h; the box keeps it for the
// next file, until another address is typed.
TEST_F(Transfer, AWholeStoreOrAR0mProgramSwitchesTheStartAddressWithoutAWarning) {
    const struct {
        const char* file;
        std::size_t size;
        const char* blocks;
    } files[] = {{"game.edd", 262144, "1024"}, {"prog.r0m", 300, "2"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        face->retype(Control::StartAddressBox, "0100h");
        face->pickFile(face->writeFile(f.file, patternBytes(f.size)));
        EXPECT_EQ(face->text(Control::StartAddressBox), texts::kStartOfImage);
        EXPECT_EQ(face->panel(StatusPanel::Outcome), texts::kFileRead);
        EXPECT_EQ(face->text(Control::BlockCountEdit), f.blocks);
        face->pickFile(face->writeFile("next.rom", patternBytes(300)));
        EXPECT_EQ(face->text(Control::StartAddressBox), texts::kStartOfImage);
    }
}

// A file named on the command line, or picked, that is refused: the size
// panel has room for a word at most, and its hint and what a screen reader
// hears with it say why in full, as tirn-send would. A file that loads takes
// the hint away.
TEST_F(Transfer, ARefusedFileSaysWhyOnTheSizePanel) {
    const std::string empty = face->writeFile("empty.rom", {}), big = face->writeFile("big.rom", patternBytes(70000));
    const std::string folder = empty.substr(0, empty.find_last_of("/\\"));
    const std::string typo = folder + empty.substr(folder.size(), 1) + "typo.rom";
    const struct {
        const char* what;
        std::string path;
        const char* size;
        std::string hint;  // how it begins
    } cases[] = {
        // The system's reason follows, in the system's words.
        {"a file that is not there", typo, "", typo + ": "},
        {"a folder", folder, "", folder + ": это не обычный файл"},
        {"an empty file", empty, texts::kFileEmpty, empty + ": файл пуст"},
        {"a file too long for RAM", big, texts::kFileTooLongForRam,
         big + ": 70000 байт; файл для ОЗУ занимает не больше 65536 байт, длиннее может быть только образ 256 КБ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string why = face->logic().openFile(c.path);
        face->letEventsRun();
        EXPECT_EQ(face->panel(StatusPanel::Outcome), texts::kFileNotRead);
        EXPECT_EQ(face->panel(StatusPanel::Size), c.size);
        const std::string hint = face->panelHint(StatusPanel::Size);
        EXPECT_EQ(hint.rfind(c.hint, 0), 0u) << hint;
        if (c.hint.ends_with(": ")) {
            EXPECT_GT(hint.size(), c.hint.size()) << "no reason";
        }
        EXPECT_EQ(face->panelDescription(StatusPanel::Size), hint);
        EXPECT_EQ(why, hint) << "what the window says on its terminal";
        EXPECT_TRUE(face->errorBoxes.empty()) << face->errorBoxes.front();
    }
    face->pickFile(face->writeFile("next.rom", patternBytes(300)));
    EXPECT_EQ(face->panelHint(StatusPanel::Size), "");
    EXPECT_EQ(face->panelDescription(StatusPanel::Size), "");
}

TEST_F(Transfer, NoLoadDuringATransfer) {
    startAndStallAfter(3);
    EXPECT_FALSE(face->enabled(Control::OpenFileButton));
    face->pickFile(face->writeFile("other.rom", patternBytes(300)));
    EXPECT_EQ(face->text(Control::FileNameEdit), "demo.rom");
    EXPECT_EQ(face->text(Control::SendButton), texts::kStop);
}

}  // namespace
}  // namespace tirn::test
