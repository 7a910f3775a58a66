#pragma once
// What tirn-send shows of a transfer: a one-line progress bar on stderr when
// that is a terminal, and how the transfer ended.
#include <chrono>
#include <optional>

#include "app/i18n.h"
#include "app/silence_watch.h"
#include "app/transfer_session.h"

namespace tirn::send {

class ConsoleProgress final : public TransferEvents {
public:
    // With tellSilence, a controller that stays silent, and a line that never
    // falls quiet, are told of on stderr;
    // in the catalogue's language, which outlives this.
    ConsoleProgress(const i18n::Catalogue& catalogue, bool showBar, bool tellSilence)
        : catalogue_(catalogue), showBar_(showBar), tellSilence_(tellSilence) {}

    void started(int total);
    void progressed(int position) override;
    void checksumErrorsCounted(int count) override;
    void lineBusy() override;
    void syncBurstSent() override;
    void replied() override;
    std::optional<std::chrono::steady_clock::time_point> nextTick() const override;
    void tick() override;
    void finished(const TransferEnd& end) override;

    // Erases the bar so that the next line starts clean.
    void clearBar();
    // How the transfer ended, once it has.
    const std::optional<TransferEnd>& end() const { return end_; }

private:
    void drawBar(bool force);

    const i18n::Catalogue& catalogue_;
    bool showBar_;
    bool tellSilence_;
    SilenceWatch silence_;
    bool running_ = false;
    bool barShown_ = false;
    int total_ = 0;
    int position_ = 0;
    int checksumErrors_ = 0;
    std::optional<TransferEnd> end_;
    std::chrono::steady_clock::time_point started_{};
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace tirn::send
