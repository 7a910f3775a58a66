#pragma once
// How the controller's replies reach the line: which go in one write, which
// no longer answer anything, and when each may leave. No I/O here either.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/sim/controller.h"

namespace tirn::sim {

using Clock = std::chrono::steady_clock;

// One thing to do on the line: a write of one or two replies, or another action.
struct Step {
    const Action* action = nullptr;  // when set, not a write
    std::array<std::uint8_t, 2> bytes{};
    std::size_t size = 0;
    std::size_t at = 0;  // as Action::at, for the last byte written
};

// The actions of one read in the order they take effect. With merge, an ACK
// or 0xF4 and the ENQ straight after it (both answer the same frame) go in one
// write. Replies before a sync burst in the same read are left out: the PC has
// started afresh without them.
std::vector<Step> lineSteps(const std::vector<Action>& actions, bool merge);

// When each reply is due on the line. At line rate the PC's bytes are taken as
// arriving one after another from when they were read, and a reply is due once
// the byte it answers and the replies before it are over. A reply answering
// the same byte as the one before it (the ENQ after an ACK or 0xF4) keeps
// `gap` after that one.
class ReplyClock {
public:
    ReplyClock(bool lineRate, unsigned baud, std::chrono::microseconds gap);

    // The line's speed from the next read on.
    void setBaud(unsigned baud);

    // n bytes from the PC, read at `now`.
    void received(Clock::time_point now, std::size_t n);
    // When the at-th byte of the last read has fully arrived.
    Clock::time_point arrival(std::size_t at) const;
    // When the next reply, answering the at-th byte of the last read, is due in full.
    Clock::time_point due(std::size_t at);
    // The replies due so far went out at `now`: off line rate, the gap runs from here.
    void sent(Clock::time_point now);

private:
    bool lineRate_;
    Clock::duration byte_;
    Clock::duration gap_;
    Clock::time_point rxStart_{}, rxEnd_{}, txEnd_{};
    std::optional<std::size_t> lastAt_;  // of the last reply due since the last read
};

}  // namespace tirn::sim
