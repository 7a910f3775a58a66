#pragma once
// What tirn-send shows of a transfer: a one-line progress bar on stderr when
// that is a terminal, and how the transfer ended. It draws the session's
// progress as handed over, and reads no clock of its own.
#include <optional>

#include "app/session/transfer_session.h"
#include "app/texts/i18n.h"

namespace tirn::send {

class ConsoleProgress final : public TransferEvents {
public:
    // With tellSilence, a controller that stays silent, and a line that never
    // falls quiet, are told of on stderr;
    // in the catalogue's language, which outlives this.
    ConsoleProgress(const i18n::Catalogue& catalogue, bool showBar, bool tellSilence)
        : catalogue_(catalogue), showBar_(showBar), tellSilence_(tellSilence) {}

    void progressed(const TransferProgress& progress) override;
    void checksumErrorsCounted(const TransferProgress& progress) override;
    void lineBusy(const TransferProgress& progress) override;
    void controllerSilence(const TransferProgress& progress) override;
    void finished(const TransferEnd& end) override;

    // Erases the bar so that the next line starts clean.
    void clearBar();
    // How the transfer ended, once it has.
    const std::optional<TransferEnd>& end() const { return end_; }

private:
    void drawBar(const TransferProgress& progress, bool force);

    const i18n::Catalogue& catalogue_;
    bool showBar_;
    bool tellSilence_;
    bool barShown_ = false;
    std::optional<TransferEnd> end_;
    std::optional<std::chrono::steady_clock::time_point> drawnAt_;  // on the session's clock
};

}  // namespace tirn::send
