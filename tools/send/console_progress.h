#pragma once
// What tirn-send shows of a transfer: a one-line progress bar on stderr when
// that is a terminal, and the outcome once it ends.
#include <chrono>
#include <optional>

#include "runtime/dispatcher.h"
#include "transfer/transfer.h"

namespace tirn::send {

class ConsoleProgress final : public TransferEvents {
public:
    ConsoleProgress(QueueDispatcher& dispatcher, bool showBar) : dispatcher_(dispatcher), showBar_(showBar) {}

    void started(int total) override;
    void progressed(int position) override;
    void checksumErrorsCounted(int count) override;
    void letEventsRun() override { dispatcher_.runPending(); }
    void finished(TransferOutcome outcome) override;

    // Erases the bar so that the next line starts clean.
    void clearBar();

    std::optional<TransferOutcome> outcome;  // set once the transfer has ended

private:
    void drawBar(bool force);

    QueueDispatcher& dispatcher_;
    bool showBar_;
    bool running_ = false;
    bool barShown_ = false;
    int total_ = 0;
    int position_ = 0;
    int checksumErrors_ = 0;
    std::chrono::steady_clock::time_point started_{};
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace tirn::send
