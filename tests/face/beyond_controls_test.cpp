// What a transfer shows beyond the controls, through either face: the title
// while sending, status panel 1 and its hint while the controller is silent,
// the taskbar and a word to a user who works elsewhere; fed the session's progress.
#include <gtest/gtest.h>

#include "app/texts/notice_texts.h"
#include "app/window/transfer_presenter.h"
#include "testkit/face_driver.h"
#include "testkit/progress.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;


TEST(BeyondControls, TheTitleWhileSending) {
    auto face = makeFace();
    TransferPresenter presenter(face->view(), face->catalogue);
    presenter.started(progressOf(0, 10000));
    EXPECT_EQ(face->windowTitle(), "0 % — TIRN Вектор06Ц");
    presenter.progressed(progressOf(4200, 10000, 60s));
    EXPECT_EQ(face->windowTitle(), "42 % · осталось 1:23 — TIRN Вектор06Ц");
    presenter.finished(TransferOutcome::Sent, progressOf(10000, 10000, 140s));
    EXPECT_EQ(face->windowTitle(), design::kWindowTitle);
}

TEST(BeyondControls, NoReplyIsSaidWithWhatToCheck) {
    auto face = makeFace();
    TransferPresenter presenter(face->view(), face->catalogue);
    face->view().setStatusText(StatusPanel::Outcome, texts::kSending);
    presenter.started(progressOf(0, 1000));
    EXPECT_EQ(face->panel(StatusPanel::Outcome), texts::kSending);
    EXPECT_EQ(face->panelHint(StatusPanel::Outcome), "");

    presenter.controllerSilence(progressOf(0, 1000, 3s, 3s));
    EXPECT_EQ(face->panel(StatusPanel::Outcome), "Нет ответа");
    EXPECT_EQ(face->panelHint(StatusPanel::Outcome), texts::kNoReplyHint);
    EXPECT_EQ(face->panelDescription(StatusPanel::Outcome), texts::kNoReplyHint);
    EXPECT_EQ(shownColour(*face), "resting");

    presenter.controllerSilence(progressOf(0, 1000, 4s));
    EXPECT_EQ(face->panel(StatusPanel::Outcome), texts::kSending);
    EXPECT_EQ(face->panelHint(StatusPanel::Outcome), "");
    EXPECT_EQ(face->panelDescription(StatusPanel::Outcome), "");
}

// Where the desktop shows neither, nothing fails and the window goes on.
TEST(BeyondControls, TheTaskbarAndAWordElsewhereFailNothing) {
    auto face = makeFace();
    face->workElsewhere();
    EXPECT_FALSE(face->view().windowActive());
    TransferPresenter presenter(face->view(), face->catalogue);
    presenter.started(progressOf(0, 1000));
    presenter.progressed(progressOf(500, 1000, 5s));
    presenter.finished(TransferOutcome::UnexpectedReply, progressOf(500, 1000, 20s));
    presenter.started(progressOf(0, 1000));
    presenter.finished(TransferOutcome::Sent, progressOf(1000, 1000, 15s));
    face->letEventsRun();
    EXPECT_EQ(face->windowTitle(), design::kWindowTitle);
    EXPECT_TRUE(face->errorBoxes.empty());
}

}  // namespace
}  // namespace tirn::test
