/*
 * Collects, for successive frames, the time from one write to the read that let the next go, less
 * the line's own time, and gives the median.
 */
#include "app/session/line_meter.h"

#include <algorithm>

#include "protocol/frames.h"

namespace tirn {

namespace {

// Ten bits a byte: a start bit, eight data bits, a stop bit.
constexpr long long kFrameBits = (protocol::kFrameSize + 2) * 10;

}  // namespace

LineMeter::LineMeter(int baud)
    : lineTime_(baud > 0 ? std::chrono::duration_cast<Duration>(std::chrono::nanoseconds(kFrameBits * 1'000'000'000 / baud))
                         : Duration::zero()) {}

void LineMeter::frameWritten(TimePoint letGoAt, TimePoint writtenAt) {
    ++framesWritten_;
    // The first frame has no wait to close, and a read older than the last write cannot have ended
    // one.
    if (lastWritten_ && letGoAt >= *lastWritten_) excess_.push_back(letGoAt - *lastWritten_ - lineTime_);
    lastWritten_ = writtenAt;
}

std::optional<LineMeter::Duration> LineMeter::medianExcess() const {
    if (excess_.empty()) return std::nullopt;
    std::vector<Duration> sorted = excess_;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t mid = sorted.size() / 2;
    // An even count takes the mean of the middle two: 4, 6, 10 and 20 ms give 8 ms.
    return sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

}  // namespace tirn
