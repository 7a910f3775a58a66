#pragma once
// How long each frame waits for the reply that lets the next one go, beyond
// the line's own time for it: the frame out and the ACK and ENQ back. What is
// left is the controller's work and whatever sits between, above all a USB
// adapter that holds received bytes for its latency timer. Times in, figures
// out; no clock of its own.
#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace tirn {

class LineMeter {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    // A transfer at baud; 0 leaves the line's own time out.
    explicit LineMeter(int baud = 0);

    // A frame was written at writtenAt, let go by the read that came at
    // letGoAt; that read ends the wait of the frame written before it.
    void frameWritten(TimePoint letGoAt, TimePoint writtenAt);

    // One frame's own time on the line, with its two replies: 380 bits.
    Duration lineTime() const { return lineTime_; }
    std::size_t framesWritten() const { return framesWritten_; }
    // The waits measured: every frame's but the last one's.
    std::size_t waits() const { return excess_.size(); }
    // The median of the waits less the line's own time; nothing before a wait ended.
    std::optional<Duration> medianExcess() const;

private:
    Duration lineTime_{};
    std::size_t framesWritten_ = 0;
    std::optional<TimePoint> lastWritten_;
    std::vector<Duration> excess_;
};

}  // namespace tirn
