/*
 * Turns a transfer's events into one stderr line redrawn in place, with notices printed above it.
 * Position and checksum events go through drawBar, which spaces redraws by the times the events
 * carry. Once finished has stored the end, drawBar does nothing, but a bar already shown stays
 * until clearBar.
 */
#include "tools/send/console_progress.h"

#include <cstdio>
#include <string>

#include "app/texts/command_line_texts.h"
#include "tools/send/console.h"

namespace tirn::send {

void ConsoleProgress::progressed(const TransferProgress& progress) {
    // Reaching the total forces the draw; the 100 ms limit could otherwise leave the bar short of
    // the end.
    drawBar(progress, progress.position >= progress.total);
}

void ConsoleProgress::checksumErrorsCounted(const TransferProgress& progress) { drawBar(progress, false); }

void ConsoleProgress::finished(const TransferEnd& end) { end_ = end; }

void ConsoleProgress::lineBusy(const TransferProgress& progress) {
    if (!tellSilence_) return;
    clearBar();
    console::print(stderr, texts::lineBusyLine(catalogue_, TransferSession::kBusyLineNotice) + "\n");
    drawBar(progress, true);
}

void ConsoleProgress::controllerSilence(const TransferProgress& progress) {
    // A reply that ends the silence is not told.
    if (!progress.silentFor || !tellSilence_) return;
    clearBar();
    console::print(stderr, texts::silenceLine(catalogue_, *progress.silentFor) + "\n");
    std::fflush(stderr);
    // Forced because clearBar has just erased the bar, and the limit could keep it away.
    drawBar(progress, true);
}

void ConsoleProgress::drawBar(const TransferProgress& progress, bool force) {
    if (!showBar_ || end_ || progress.total <= 0) return;
    if (!force && drawnAt_ && progress.at - *drawnAt_ < std::chrono::milliseconds(100)) return;
    drawnAt_ = progress.at;

    const ProgressEstimate e = progress.estimate();
    texts::ProgressShown shown;
    shown.position = progress.position;
    shown.total = progress.total;
    shown.share = e.fraction;
    shown.checksumErrors = progress.checksumErrors;
    // Without an estimate of the time left, the speed stays unset too.
    if (e.secondsLeft) {
        shown.bytesPerSecond = e.bytesPerSecond;
        shown.secondsLeft = *e.secondsLeft;
    }
    console::print(stderr, "\r\033[K" + texts::progressLine(catalogue_, shown));
    std::fflush(stderr);
    barShown_ = true;
}

void ConsoleProgress::clearBar() {
    if (!barShown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    barShown_ = false;
}

}  // namespace tirn::send
