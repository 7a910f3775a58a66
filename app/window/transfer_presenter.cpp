/*
 * Shows a running transfer in the window title, on the taskbar button and in the Outcome panel.
 * started() opens the run and finished() closes it; progress and silence reported outside a run
 * are ignored, while lineBusy() may come before it. The flags remember which notice is up, so that
 * whichever call ends its cause takes it down once. showProgress() compares each title and share
 * with the last one shown and passes on only changes.
 */
#include "app/window/transfer_presenter.h"

#include <algorithm>
#include <utility>

#include "app/session/progress_estimate.h"
#include "app/texts/notice_texts.h"
#include "app/texts/texts.h"
#include "app/window/window_design.h"

namespace tirn {

void TransferPresenter::lineBusy() {
    busyShown_ = true;
    view_.setStatusText(StatusPanel::Outcome, catalogue_.text(texts::kLineNoisy));
    view_.setStatusHint(StatusPanel::Outcome, catalogue_.text(texts::kLineNoisyHint));
}

void TransferPresenter::started(const TransferProgress& progress) {
    // The line has fallen quiet at last.
    if (std::exchange(busyShown_, false)) {
        view_.setStatusText(StatusPanel::Outcome, catalogue_.text(texts::kSending));
        view_.setStatusHint(StatusPanel::Outcome, "");
    }
    running_ = true;
    silentShown_ = false;
    // No share from 0 up equals -1, so the first showProgress() sets the taskbar even at 0,
    // replacing a failed bar left by the transfer before.
    shownPermille_ = -1;
    showProgress(progress);
}

void TransferPresenter::progressed(const TransferProgress& progress) {
    if (running_) showProgress(progress);
}

void TransferPresenter::controllerSilence(const TransferProgress& progress) {
    // Silence that lasts on changes nothing shown.
    const bool silent = progress.silentFor.has_value();
    if (!running_ || silent == silentShown_) return;
    // Set before showProgress() below, which picks the title's wording by this flag.
    silentShown_ = silent;
    if (silent) {
        view_.setStatusText(StatusPanel::Outcome, catalogue_.text(texts::kNoReply));
        view_.setStatusHint(StatusPanel::Outcome, catalogue_.text(texts::kNoReplyHint));
    } else {
        view_.setStatusText(StatusPanel::Outcome, catalogue_.text(texts::kSending));
        view_.setStatusHint(StatusPanel::Outcome, "");
    }
    // The title changes at once, without waiting for the next acknowledged bytes.
    showProgress(progress);
}

void TransferPresenter::finished(TransferOutcome outcome, const TransferProgress& progress) {
    // The outcome is in the panel already; the hint goes with the transfer.
    if (std::exchange(busyShown_, false)) view_.setStatusHint(StatusPanel::Outcome, "");
    // A transfer that ended before started() put up no title or share, so there is nothing to
    // restore and no attention is called.
    if (!running_) return;
    running_ = false;
    if (std::exchange(silentShown_, false)) view_.setStatusHint(StatusPanel::Outcome, "");
    // Kept equal to the window's title, or the next transfer would compare with a stale one.
    title_ = catalogue_.text(design::kWindowTitle);
    view_.setWindowTitle(title_);
    // A failure stays on the button, red where it stopped, until the next transfer.
    const bool failed = outcome != TransferOutcome::Sent && outcome != TransferOutcome::Stopped;
    view_.setTaskbarProgress(failed ? TaskbarProgress::Failed : TaskbarProgress::None,
                             double(std::max(shownPermille_, 0)) / 1000);
    // Exactly 10 s is not yet long; a stopped transfer counts as well as a failed one.
    if (progress.elapsed > kLongTransfer && !view_.windowActive())
        view_.callAttention(catalogue_.text(texts::kTransferEndedSummary), catalogue_.text(texts::outcomeText(outcome)));
}

void TransferPresenter::showProgress(const TransferProgress& progress) {
    const ProgressEstimate e = progress.estimate();
    const char* windowTitle = catalogue_.text(design::kWindowTitle);
    // Silence outranks the time left; with neither, the title gives the percentage alone.
    std::string title = silentShown_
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
    // Cut down, not rounded: 0.4379 becomes 437 and is shown as 0.437, and 0.9996 stays at 999.
    const int permille = int(e.fraction * 1000);
    if (permille != shownPermille_) {
        shownPermille_ = permille;
        view_.setTaskbarProgress(TaskbarProgress::Running, double(permille) / 1000);
    }
}

}  // namespace tirn
