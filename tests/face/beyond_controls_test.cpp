// What a transfer shows beyond the controls, through either face: the title
// while sending, status panel 1 and its hint while the controller is silent,
// the taskbar and a word to a user who works elsewhere; fed on a virtual clock.
#include <gtest/gtest.h>

#include "app/notice_texts.h"
#include "app/transfer_presenter.h"
#include "testkit/face_driver.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;

const Instant t0{};

TEST(BeyondControls, TheTitleWhileSending) {
    auto face = makeFace();
    TransferPresenter presenter(face->view(), face->catalogue);
    presenter.started(10000, t0);
    EXPECT_EQ(face->windowTitle(), "0 % — TIRN Вектор06Ц");
    presenter.progressed(4200, t0 + 60s);
    EXPECT_EQ(face->windowTitle(), "42 % · осталось 1:23 — TIRN Вектор06Ц");
    presenter.finished(TransferOutcome::Sent, t0 + 140s);
    EXPECT_EQ(face->windowTitle(), design::kWindowTitle);
}

TEST(BeyondControls, NoReplyIsSaidWithWhatToCheck) {
    auto face = makeFace();
    TransferPresenter presenter(face->view(), face->catalogue);
    face->view().setStatusText(StatusPanel::Outcome, texts::kSending);
    presenter.started(1000, t0);
    presenter.tick(t0 + 2999ms);
    EXPECT_EQ(face->panel(StatusPanel::Outcome), texts::kSending);
    EXPECT_EQ(face->panelHint(StatusPanel::Outcome), "");

    presenter.tick(t0 + 3s);
    EXPECT_EQ(face->panel(StatusPanel::Outcome), "Нет ответа");
    EXPECT_EQ(face->panelHint(StatusPanel::Outcome), texts::kNoReplyHint);
    EXPECT_EQ(face->panelDescription(StatusPanel::Outcome), texts::kNoReplyHint);
    EXPECT_EQ(shownColour(*face), "resting");

    presenter.replied(t0 + 4s);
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
    presenter.started(1000, t0);
    presenter.progressed(500, t0 + 5s);
    presenter.finished(TransferOutcome::UnexpectedReply, t0 + 20s);
    presenter.started(1000, t0 + 30s);
    presenter.finished(TransferOutcome::Sent, t0 + 45s);
    face->letEventsRun();
    EXPECT_EQ(face->windowTitle(), design::kWindowTitle);
    EXPECT_TRUE(face->errorBoxes.empty());
}

}  // namespace
}  // namespace tirn::test
