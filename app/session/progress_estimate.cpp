/*
 * Turns byte counts and elapsed time into a share, a pace and a time left, and formats that time.
 */
#include "app/session/progress_estimate.h"

#include <algorithm>
#include <cstdio>

namespace tirn {

ProgressEstimate estimateProgress(long long done, long long total, std::chrono::duration<double> elapsed) {
    ProgressEstimate e;
    if (total <= 0) return e;
    done = std::clamp(done, 0LL, total);
    e.fraction = double(done) / double(total);
    // Integer division keeps 100 for the very end: 1023 of 1024 is 99.
    e.percent = int(done * 100 / total);
    const double seconds = elapsed.count();
    // Requiring done above 0 also keeps the pace from being a zero divisor below.
    if (done > 0 && elapsed >= kPaceSettles) {
        e.bytesPerSecond = double(done) / seconds;
        e.secondsLeft = int(double(total - done) / e.bytesPerSecond + 0.5);
    }
    return e;
}

std::string clockText(int seconds) {
    seconds = std::max(seconds, 0);
    char text[24];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

}  // namespace tirn
