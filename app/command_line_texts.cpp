/*
 * Formats one-line texts about a transfer: its outcome with the checksum-error count, the wait
 * without an acknowledged frame, and a progress bar.
 */
#include "app/command_line_texts.h"

#include "app/progress_estimate.h"

#include <cstdio>

#include "app/texts.h"

namespace tirn::texts {

std::string outcomeLine(TransferOutcome outcome, int checksumErrors) {
    return std::string(outcomeText(outcome)) + " КС: " + std::to_string(checksumErrors);
}

std::string noFrameAcknowledged(double seconds) {
    char line[96];
    std::snprintf(line, sizeof line, "The controller acknowledged no frame for %g s", seconds);
    return line;
}

std::string progressLine(const ProgressShown& p) {
    constexpr int kWidth = 30;
    // The cast truncates, so a cell fills only once it is whole: a share of 0.55 gives 16 marks
    // and 14 dots. share must not be negative, as the size is unsigned.
    std::string bar(std::size_t(p.share * kWidth), '#');
    bar.resize(kWidth, '.');
    char speed[32] = "--.- KB/s";
    char left[32] = "--:--";
    // The dashes stay in place while no pace or time left is known.
    if (p.bytesPerSecond) std::snprintf(speed, sizeof speed, "%.1f KB/s", *p.bytesPerSecond / 1024);
    if (p.secondsLeft) std::snprintf(left, sizeof left, "%s", clockText(*p.secondsLeft).c_str());
    char line[256];
    std::snprintf(line, sizeof line, "[%s] %3d%%  %d/%d B  %s  %s left  КС: %d", bar.c_str(), int(p.share * 100),
                  p.position, p.total, speed, left, p.checksumErrors);
    return line;
}

}  // namespace tirn::texts
