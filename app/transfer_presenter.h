#pragma once
// What a transfer shows beyond the window's controls: the share done and the
// time left in the title and on the taskbar button, "Нет ответа" in status
// panel 1 while the controller is silent, "Шум на линии" while the line
// keeps the transfer from beginning, and a word to a user who works
// elsewhere when a long transfer ends. Fed the transfer's events with the
// moment each happened, on a clock the caller owns; it runs no timer itself.
#include <optional>
#include <string>

#include "app/i18n.h"
#include "app/silence_watch.h"
#include "app/view.h"
#include "transfer/transfer.h"

namespace tirn {

class TransferPresenter {
public:
    // A transfer that ends after this long while the user works elsewhere is told of.
    static constexpr std::chrono::seconds kLongTransfer{10};

    // catalogue chooses the texts; it outlives the presenter.
    TransferPresenter(View& view, const i18n::Catalogue& catalogue) : view_(view), catalogue_(catalogue) {}

    // The line has not fallen quiet for the sync burst in a long while.
    void lineBusy();
    // The sync burst of a transfer of total bytes went out at t.
    void started(int total, Instant t);
    // Any reply from the controller.
    void replied(Instant t);
    // position bytes of total are acknowledged.
    void progressed(int position, Instant t);
    // The caller's clock; due at nextTick() at the latest.
    void tick(Instant t);
    // After the window has shown the outcome in its controls.
    void finished(TransferOutcome outcome, Instant t);

    // When tick next has something to show; nothing while no transfer runs.
    std::optional<Instant> nextTick() const { return silence_.nextNews(); }
    bool running() const { return running_; }

private:
    void showProgress(Instant t);
    void showSilence(SilenceWatch::News news, Instant t);

    View& view_;
    const i18n::Catalogue& catalogue_;
    SilenceWatch silence_;
    bool busyShown_ = false;  // "Шум на линии" and its hint
    bool running_ = false;
    int total_ = 0, position_ = 0;
    Instant started_{};
    std::string title_;      // as last shown
    int shownPermille_ = -1;  // on the taskbar, as last shown
};

}  // namespace tirn
