/*
 * Bytes are counted in two places: those waiting for the next tick, and a queue of timed packets.
 * Arrivals join the first and move to the queue by tick or as full packets; release takes what is
 * due from the queue's front, which relies on calls coming in time order.
 */
#include "tools/sim/adapter.h"

#include <utility>

namespace tirn::sim {

Adapter::Adapter(Clock::duration latency, Clock::time_point start) : latency_(latency), beat_(start) {}

Adapter::Clock::time_point Adapter::tickAfter(Clock::time_point t) const {
    if (t < beat_) return beat_ + latency_;
    // The division truncates, so a time exactly on a tick gets the following one: with the beat at
    // 0 and 16 ms latency, 16 gives 32.
    return beat_ + latency_ * ((t - beat_) / latency_ + 1);
}

void Adapter::send(Clock::time_point at, std::size_t bytes) {
    if (!sent_.empty() && sent_.back().at == at)
        sent_.back().bytes += bytes;
    else
        sent_.push_back({at, bytes});
}

void Adapter::arrive(Clock::time_point at, std::size_t n) {
    if (n == 0) return;
    // Returning here also keeps tickAfter from dividing by zero.
    if (latency_ <= Clock::duration::zero()) return send(at, n);
    // A tick that came before these bytes took what waited then.
    if (waiting_ > 0 && tick_ <= at) send(tick_, std::exchange(waiting_, 0));
    if (waiting_ == 0) tick_ = tickAfter(at);
    waiting_ += n;
    if (waiting_ < kPacketBytes) return;
    // A full packet goes at once, and the timer counts from it.
    const std::size_t full = waiting_ / kPacketBytes * kPacketBytes;
    // With 130 bytes waiting, 124 go now and 6 stay for the restarted timer.
    send(at, full);
    waiting_ -= full;
    beat_ = at;
    tick_ = at + latency_;
}

std::optional<Adapter::Clock::time_point> Adapter::nextRelease() const {
    if (!sent_.empty()) return sent_.front().at;
    if (waiting_ > 0) return tick_;
    return std::nullopt;
}

std::size_t Adapter::release(Clock::time_point now) {
    if (waiting_ > 0 && tick_ <= now) send(tick_, std::exchange(waiting_, 0));
    std::size_t n = 0;
    while (!sent_.empty() && sent_.front().at <= now) {
        n += sent_.front().bytes;
        sent_.pop_front();
    }
    return n;
}

std::size_t Adapter::drop() {
    std::size_t n = std::exchange(waiting_, 0);
    for (const Packet& p : sent_) n += p.bytes;
    sent_.clear();
    return n;
}

}  // namespace tirn::sim
