#pragma once
// What a transfer shows beyond the window's controls: the share done and the
// time left in the title and on the taskbar button, "Нет ответа" in status
// panel 1 while the controller is silent, "Шум на линии" while the line
// keeps the transfer from beginning, and a word to a user who works
// elsewhere when a long transfer ends. Shows the session's progress as it is
// handed over; it keeps no clock and runs no timer itself.
#include <chrono>
#include <string>

#include "app/session/transfer_session.h"
#include "app/texts/i18n.h"
#include "app/window/view.h"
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
    // The sync burst has gone out.
    void started(const TransferProgress& progress);
    // More bytes are acknowledged.
    void progressed(const TransferProgress& progress);
    // The controller's silence has begun, lasts on or has ended.
    void controllerSilence(const TransferProgress& progress);
    // After the window has shown the outcome in its controls.
    void finished(TransferOutcome outcome, const TransferProgress& progress);

private:
    void showProgress(const TransferProgress& progress);

    View& view_;
    const i18n::Catalogue& catalogue_;
    bool busyShown_ = false;  // "Шум на линии" and its hint
    bool running_ = false;
    bool silentShown_ = false;  // "Нет ответа" and its hint
    std::string title_;      // as last shown
    int shownPermille_ = -1;  // on the taskbar, as last shown
};

}  // namespace tirn
