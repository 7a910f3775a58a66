#pragma once
// The USB serial adapter between the controller and the PC, as an FTDI chip
// behaves: what the line brings waits in the chip until its latency timer runs
// out, counted from its last packet to the PC, or goes at once when a
// packet's worth waits. The chip sends a packet at every tick, empty or not,
// so its ticks keep one beat until a full packet restarts them. So an ACK and
// the ENQ after it reach the PC together, at the next tick. No I/O, no clock
// of its own: arrival times in, release times out.
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

namespace tirn::sim {

class Adapter {
public:
    using Clock = std::chrono::steady_clock;
    // Data bytes in one packet to the PC: 64 less the chip's two status bytes.
    static constexpr std::size_t kPacketBytes = 62;

    // With latency 0 every byte passes at once. The timer's first tick is
    // latency after `start`.
    Adapter(Clock::duration latency, Clock::time_point start);

    // n bytes reach the chip at `at`, no earlier than the last call's time.
    // They go at the first tick after `at`.
    void arrive(Clock::time_point at, std::size_t n);
    // When the next bytes go to the PC; nothing while none wait.
    std::optional<Clock::time_point> nextRelease() const;
    // How many bytes have gone to the PC by `now`, oldest first; they leave the chip.
    std::size_t release(Clock::time_point now);
    // The PC has closed the port: what waits is lost. Returns how much.
    std::size_t drop();

private:
    struct Packet {
        Clock::time_point at;
        std::size_t bytes;
    };
    Clock::time_point tickAfter(Clock::time_point t) const;
    void send(Clock::time_point at, std::size_t bytes);

    Clock::duration latency_;
    Clock::time_point beat_;     // the last packet that set the beat: the start, or a full packet
    std::deque<Packet> sent_;    // gone, or going, to the PC and not yet taken by release()
    std::size_t waiting_ = 0;    // in the chip, for the next tick
    Clock::time_point tick_{};   // that tick, while some wait
};

}  // namespace tirn::sim
