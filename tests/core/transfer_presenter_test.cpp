// What a transfer shows beyond the controls: the estimate, the controller's
// silence, and, of the session's progress, the title, the taskbar and a word
// to a user who works elsewhere.
#include <gtest/gtest.h>

#include "app/session/progress_estimate.h"
#include "app/session/silence_watch.h"
#include "app/texts/notice_texts.h"
#include "app/window/transfer_presenter.h"
#include "testkit/fakes.h"
#include "testkit/progress.h"

namespace tirn::test {
namespace {

using namespace std::chrono_literals;
using News = SilenceWatch::News;
using Attention = std::vector<std::pair<std::string, std::string>>;

const Instant t0{};

TEST(ProgressEstimate, ShareAndTimeLeftAtThePaceSoFar) {
    const struct {
        long long done, total;
        std::chrono::milliseconds elapsed;
        int percent;
        std::optional<int> left;
    } cases[] = {
        {0, 1024, 0ms, 0, std::nullopt},
        {0, 1024, 5000ms, 0, std::nullopt},      // nothing done: no pace
        {512, 1024, 499ms, 50, std::nullopt},    // too early to tell
        {512, 1024, 500ms, 50, 1},
        {4200, 10000, 60000ms, 42, 83},
        // A 256 KB image at about 960 bytes a second, a minute in.
        {57600, 262144, 60000ms, 21, 213},
        {1023, 1024, 10000ms, 99, 0},
        {1024, 1024, 10000ms, 100, 0},
        {2000, 1024, 10000ms, 100, 0},
        {100, 0, 1000ms, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const ProgressEstimate e = estimateProgress(c.done, c.total, c.elapsed);
        EXPECT_EQ(e.percent, c.percent) << c.done << "/" << c.total;
        EXPECT_EQ(e.secondsLeft, c.left) << c.done << "/" << c.total;
    }
    EXPECT_DOUBLE_EQ(estimateProgress(57600, 262144, 60s).bytesPerSecond, 960);
}

TEST(ProgressEstimate, TimeLeftAsMinutesAndSeconds) {
    const std::pair<int, const char*> cases[] = {{0, "0:00"}, {5, "0:05"}, {83, "1:23"}, {2400, "40:00"}, {-4, "0:00"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(clockText(seconds), text);
}

// burst at 0, then each step: what happened at which second, and the news it gives.
TEST(SilenceWatch, TellsOnceAfterThreeSecondsThenEveryThirty) {
    enum Kind { Tick, Reply };
    const struct {
        Kind kind;
        std::chrono::milliseconds at;
        News news;
    } steps[] = {
        {Tick, 2999ms, News::None},   {Tick, 3000ms, News::Began},  {Tick, 10000ms, News::None},
        {Tick, 32999ms, News::None},  {Tick, 33000ms, News::Lasts}, {Tick, 40000ms, News::None},
        {Reply, 41000ms, News::Ended}, {Tick, 43999ms, News::None}, {Reply, 43999ms, News::None},
        {Tick, 46998ms, News::None},  {Tick, 46999ms, News::Began},
        // Ticks far apart give one news each, not one for each 30 s missed.
        {Tick, 200000ms, News::Lasts}, {Tick, 200001ms, News::None}, {Tick, 226999ms, News::Lasts},
    };
    SilenceWatch watch;
    watch.burstSent(t0);
    for (const auto& s : steps) {
        const News news = s.kind == Tick ? watch.tick(t0 + s.at) : watch.replied(t0 + s.at);
        EXPECT_EQ(news, s.news) << (s.kind == Tick ? "tick at " : "reply at ") << s.at.count();
    }
}

TEST(SilenceWatch, SaysWhenItWillHaveNewsAndNothingOnceStopped) {
    SilenceWatch watch;
    EXPECT_EQ(watch.tick(t0 + 10s), News::None) << "not watching before the burst";
    EXPECT_EQ(watch.nextNews(), std::nullopt);
    watch.burstSent(t0);
    EXPECT_EQ(watch.nextNews(), t0 + 3s);
    watch.tick(t0 + 3s);
    EXPECT_TRUE(watch.silent());
    EXPECT_EQ(watch.nextNews(), t0 + 33s);
    watch.stop();
    EXPECT_EQ(watch.tick(t0 + 40s), News::None);
    EXPECT_EQ(watch.replied(t0 + 41s), News::None);
    EXPECT_EQ(watch.nextNews(), std::nullopt);
}

struct Presenter : ::testing::Test {
    RecordingView view;
    TransferPresenter presenter{view, originalCatalogue()};
    const std::string title = design::kWindowTitle;
};

TEST_F(Presenter, TheTitleShowsShareAndTimeLeftWhileSending) {
    presenter.started(progressOf(0, 10000));
    EXPECT_EQ(view.titles.back(), "0 % — " + title);
    presenter.progressed(progressOf(4200, 10000, 60s));
    EXPECT_EQ(view.titles.back(), "42 % · осталось 1:23 — TIRN Вектор06Ц");
    // Progress that changes nothing shown is not shown again.
    const std::size_t shown = view.titles.size(), onTaskbar = view.taskbar.size();
    presenter.progressed(progressOf(4200, 10000, 60s));
    EXPECT_EQ(view.titles.size(), shown);
    EXPECT_EQ(view.taskbar.size(), onTaskbar);
    EXPECT_EQ(view.taskbar.back(), std::pair(TaskbarProgress::Running, 0.42));
    presenter.finished(TransferOutcome::Sent, progressOf(10000, 10000, 140s));
    EXPECT_EQ(view.titles.back(), title);
    EXPECT_EQ(view.taskbar.back().first, TaskbarProgress::None);
}

TEST_F(Presenter, AFailureStaysRedOnTheTaskbarWhereItStopped) {
    const struct {
        TransferOutcome outcome;
        TaskbarProgress shown;
    } cases[] = {{TransferOutcome::Sent, TaskbarProgress::None},
                 {TransferOutcome::Stopped, TaskbarProgress::None},
                 {TransferOutcome::UnexpectedReply, TaskbarProgress::Failed},
                 {TransferOutcome::LinkFailed, TaskbarProgress::Failed},
                 {TransferOutcome::TimedOut, TaskbarProgress::Failed}};
    for (const auto& c : cases) {
        presenter.started(progressOf(0, 1000));
        presenter.progressed(progressOf(250, 1000, 1s));
        presenter.finished(c.outcome, progressOf(250, 1000, 2s));
        EXPECT_EQ(view.taskbar.back().first, c.shown) << texts::outcomeText(c.outcome);
        if (c.shown == TaskbarProgress::Failed) {
            EXPECT_DOUBLE_EQ(view.taskbar.back().second, 0.25);
        }
        EXPECT_EQ(view.titles.back(), title);
    }
}

// When the silence is told is the session's to say (its tests check that).
TEST_F(Presenter, NoReplyIsSaidUntilOneArrives) {
    view.panels[1] = texts::kSending;
    presenter.started(progressOf(0, 1000));
    presenter.progressed(progressOf(250, 1000, 1s));
    EXPECT_EQ(view.titles.back(), "25 % · осталось 0:03 — " + title);
    presenter.controllerSilence(progressOf(250, 1000, 4s, 3s));
    EXPECT_EQ(view.panels[1], "Нет ответа");
    EXPECT_EQ(view.hints[1], texts::kNoReplyHint);
    // A time left that no longer shrinks would mislead: the title says it waits.
    EXPECT_EQ(view.titles.back(), "25 % · нет ответа — " + title);
    const std::vector<StatusColour> colours = view.colours;
    // Silence that lasts on shows nothing new.
    const RecordingView before = view;
    presenter.controllerSilence(progressOf(250, 1000, 34s, 33s));
    EXPECT_EQ(view.titles, before.titles);
    EXPECT_EQ(view.panels, before.panels);
    EXPECT_EQ(view.hints, before.hints);
    presenter.controllerSilence(progressOf(250, 1000, 41s));
    EXPECT_EQ(view.panels[1], texts::kSending);
    EXPECT_EQ(view.hints[1], "");
    EXPECT_EQ(view.titles.back(), "25 % · осталось 2:03 — " + title);
    EXPECT_EQ(view.colours, colours) << "the status colour is left as it is";
    presenter.controllerSilence(progressOf(250, 1000, 44s, 3s));
    EXPECT_EQ(view.panels[1], "Нет ответа");
    // The outcome is the window's to write; the hint goes with the transfer.
    view.panels[1] = texts::kSendStopped;
    presenter.finished(TransferOutcome::Stopped, progressOf(250, 1000, 45s));
    EXPECT_EQ(view.panels[1], texts::kSendStopped);
    EXPECT_EQ(view.hints[1], "");
    // A silence told after the end would be stale.
    presenter.controllerSilence(progressOf(250, 1000, 48s, 3s));
    EXPECT_EQ(view.panels[1], texts::kSendStopped);
}

// Before the sync burst the line may never fall quiet: said with what to
// check until the burst goes out at last or the transfer ends unbegun.
TEST_F(Presenter, ALineThatNeverFallsQuietIsSaidUntilTheBurstOrTheEnd) {
    const struct {
        const char* what;
        bool burst;
        const char* panel;  // after
    } cases[] = {{"quiet at last", true, texts::kSending}, {"stopped unbegun", false, texts::kSendStopped}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view.panels[1] = texts::kSending;
        presenter.lineBusy();
        EXPECT_EQ(view.panels[1], "Шум на линии");
        EXPECT_EQ(view.hints[1], texts::kLineNoisyHint);
        if (c.burst) {
            presenter.started(progressOf(0, 1000));
        } else {
            view.panels[1] = texts::kSendStopped;
            presenter.finished(TransferOutcome::Stopped, progressOf(0, 1000));
        }
        EXPECT_EQ(view.panels[1], c.panel);
        EXPECT_EQ(view.hints[1], "");
        presenter.finished(TransferOutcome::Stopped, progressOf(0, 1000, 1s));
    }
}

TEST_F(Presenter, ALongTransferEndingUnseenIsToldOf) {
    const struct {
        std::chrono::milliseconds took;
        bool active;
        bool told;
    } cases[] = {{10000ms, false, false}, {10001ms, false, true}, {60000ms, true, false}, {2000ms, false, false}};
    for (const auto& c : cases) {
        view.attention.clear();
        view.active = c.active;
        presenter.started(progressOf(0, 1000));
        presenter.finished(TransferOutcome::UnexpectedReply, progressOf(0, 1000, c.took));
        const Attention told{{"TIRN: передача окончена", texts::kSendError}};
        EXPECT_EQ(view.attention, c.told ? told : Attention{})
            << c.took.count() << (c.active ? " active" : " elsewhere");
    }
}

// The face tests see no notification: its words in English are checked here.
TEST(PresenterInEnglish, TheWordElsewhereIsEnglish) {
    RecordingView view;
    view.active = false;
    const i18n::Catalogue english("en");
    TransferPresenter presenter{view, english};
    presenter.started(progressOf(0, 1000));
    presenter.controllerSilence(progressOf(0, 1000, 3s, 3s));
    EXPECT_EQ(view.titles.back(), "0% · no answer — TIRN Vector-06C");
    presenter.finished(TransferOutcome::UnexpectedReply, progressOf(0, 1000, 20s));
    const Attention told{{"TIRN: transfer finished", "Error while sending!"}};
    EXPECT_EQ(view.attention, told);
}

}  // namespace
}  // namespace tirn::test
