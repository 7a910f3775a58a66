/*
 * Turns the actions of one read into writes and times them. lineSteps drops overtaken replies and
 * pairs those that answer the same byte. ReplyClock needs received() for each read before due() is
 * asked for its replies in order; sent() then corrects the time off line rate.
 */
#include "tools/sim/replies.h"

#include <algorithm>

namespace tirn::sim {

std::vector<Step> lineSteps(const std::vector<Action>& actions, bool merge) {
    // Stays 0 without a sync burst, so no reply is dropped.
    std::size_t live = 0;
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (actions[i].kind == Action::Kind::Started) live = i;

    std::vector<Step> steps;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const Action& a = actions[i];
        if (a.kind != Action::Kind::Reply) {
            // Points into actions, which must outlive the steps.
            steps.push_back({&a, {}, 0, a.at});
            continue;
        }
        if (i < live) continue;
        Step s{nullptr, {a.byte, 0}, 1, a.at};
        if (merge && i + 1 < actions.size() && actions[i + 1].kind == Action::Kind::Reply &&
            actions[i + 1].at == a.at) {
            ++i;
            s.bytes[1] = actions[i].byte;
            s.size = 2;
            s.at = actions[i].at;
        }
        steps.push_back(s);
    }
    return steps;
}

ReplyClock::ReplyClock(bool lineRate, unsigned baud, std::chrono::microseconds gap)
    : lineRate_(lineRate), gap_(gap) {
    setBaud(baud);
}

void ReplyClock::setBaud(unsigned baud) {
    // Ten bits per byte: 115200 baud gives 86805 ns. Zero leaves the old speed.
    if (baud > 0) byte_ = std::chrono::nanoseconds(10'000'000'000LL / baud);
}

void ReplyClock::received(Clock::time_point now, std::size_t n) {
    rxStart_ = lineRate_ ? std::max(rxEnd_, now) : now;
    rxEnd_ = rxStart_ + byte_ * std::int64_t(n);
    // Positions restart with each read, so an equal one from the last read must not count as the
    // same byte.
    lastAt_.reset();
}

Clock::time_point ReplyClock::arrival(std::size_t at) const {
    return lineRate_ ? rxStart_ + byte_ * std::int64_t(at) : rxStart_;
}

Clock::time_point ReplyClock::due(std::size_t at) {
    Clock::time_point start = arrival(at);
    if (lastAt_ == at)
        start = std::max(start, txEnd_ + gap_);
    else if (lineRate_)
        start = std::max(start, txEnd_);  // the line may still carry earlier replies
    txEnd_ = lineRate_ ? start + byte_ : start;
    lastAt_ = at;
    return txEnd_;
}

void ReplyClock::sent(Clock::time_point now) {
    // At line rate the clock is the line's own; the time of the write call is not.
    if (!lineRate_) txEnd_ = now;
}

}  // namespace tirn::sim
