/*
 * Turns a transfer's events into the title, the taskbar share and the outcome panel's words.
 * started() opens a run and finished() closes it; replies, progress and ticks outside a run are
 * ignored. Replies and ticks pass through the silence watch, whose news changes both the panel and
 * the title. What was last shown is kept, so that the view is called only when something differs.
 */
#include "app/transfer_presenter.h"

#include <algorithm>
#include <utility>

#include "app/notice_texts.h"
#include "app/progress_estimate.h"
#include "app/texts.h"
#include "app/window_design.h"

namespace tirn {

void TransferPresenter::lineBusy() {
    busyShown_ = true;
    view_.setStatusText(StatusPanel::Outcome, catalogue_.text(texts::kLineNoisy));
    view_.setStatusHint(StatusPanel::Outcome, catalogue_.text(texts::kLineNoisyHint));
}

// The shown share is reset to -1, which no real share equals, so even 0 reaches the taskbar. The
// silence watch starts before showProgress(), which asks it which title to use.
void TransferPresenter::started(int total, Instant t) {
    // The line has fallen quiet at last.
    if (std::exchange(busyShown_, false)) {
        view_.setStatusText(StatusPanel::Outcome, catalogue_.text(texts::kSending));
        view_.setStatusHint(StatusPanel::Outcome, "");
    }
    running_ = true;
    total_ = total;
    position_ = 0;
    started_ = t;
    shownPermille_ = -1;
    silence_.burstSent(t);
    showProgress(t);
}

void TransferPresenter::replied(Instant t) {
    if (running_) showSilence(silence_.replied(t), t);
}

void TransferPresenter::progressed(int position, Instant t) {
    if (!running_) return;
    position_ = position;
    showProgress(t);
}

void TransferPresenter::tick(Instant t) {
    if (running_) showSilence(silence_.tick(t), t);
}

// The noise hint is cleared before the running check, since a transfer can end before its burst
// ever went out. silent() is asked before stop(), while the watch still knows of the silence whose
// hint must go.
void TransferPresenter::finished(TransferOutcome outcome, Instant t) {
    // The outcome is in the panel already; the hint goes with the transfer.
    if (std::exchange(busyShown_, false)) view_.setStatusHint(StatusPanel::Outcome, "");
    if (!running_) return;
    running_ = false;
    if (silence_.silent()) view_.setStatusHint(StatusPanel::Outcome, "");
    silence_.stop();
    title_ = catalogue_.text(design::kWindowTitle);
    view_.setWindowTitle(title_);
    // A failure stays on the button, red where it stopped, until the next transfer.
    const bool failed = outcome != TransferOutcome::Sent && outcome != TransferOutcome::Stopped;
    // A failure at 437 permille leaves the button at 0.437; the floor of 0 keeps the -1 mark from
    // reaching the view.
    view_.setTaskbarProgress(failed ? TaskbarProgress::Failed : TaskbarProgress::None,
                             double(std::max(shownPermille_, 0)) / 1000);
    if (t - started_ > kLongTransfer && !view_.windowActive())
        view_.callAttention(catalogue_.text(texts::kTransferEndedSummary), catalogue_.text(texts::outcomeText(outcome)));
}

// Silence outranks the time left in the title, and without an estimate the title gives the
// percentage alone.
void TransferPresenter::showProgress(Instant t) {
    const ProgressEstimate e = estimateProgress(position_, total_, t - started_);
    const char* windowTitle = catalogue_.text(design::kWindowTitle);
    std::string title = silence_.silent()
                            ? catalogue_.format(texts::kSendingTitleNoReply,
                                                {{"percent", e.percent}, {"title", windowTitle}})
                        : e.secondsLeft ? catalogue_.format(texts::kSendingTitle, {{"percent", e.percent},
                                                                                 {"left", clockText(*e.secondsLeft)},
                                                                                 {"title", windowTitle}})
                                      : catalogue_.format(texts::kSendingTitleEarly,
                                                          {{"percent", e.percent}, {"title", windowTitle}});
    // Progress comes every few milliseconds on a fast line; the desktop hears only of changes.
    if (title != title_) {
        title_ = std::move(title);
        view_.setWindowTitle(title_);
    }
    // Cut to whole thousandths, 0.4379 becomes 437, and the button is not touched again until the
    // share reaches another thousandth.
    const int permille = int(e.fraction * 1000);
    if (permille != shownPermille_) {
        shownPermille_ = permille;
        view_.setTaskbarProgress(TaskbarProgress::Running, double(permille) / 1000);
    }
}

// The title is redone at both ends of a silence because its wording depends on it; a silence that
// merely lasts changes nothing here.
void TransferPresenter::showSilence(SilenceWatch::News news, Instant t) {
    switch (news) {
    case SilenceWatch::News::Began:
        view_.setStatusText(StatusPanel::Outcome, catalogue_.text(texts::kNoReply));
        view_.setStatusHint(StatusPanel::Outcome, catalogue_.text(texts::kNoReplyHint));
        showProgress(t);
        break;
    case SilenceWatch::News::Ended:
        view_.setStatusText(StatusPanel::Outcome, catalogue_.text(texts::kSending));
        view_.setStatusHint(StatusPanel::Outcome, "");
        showProgress(t);
        break;
    case SilenceWatch::News::Lasts:
    case SilenceWatch::News::None: break;
    }
}

}  // namespace tirn
