#pragma once
// One transfer of the image to the controller: a machine that owns no port,
// thread or clock. It is given a plan at the start; each call returns what
// the caller must do (the bytes to write, what changed, the outcome), and
// nothing of the caller runs inside a call. The face chooses the words.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "protocol/frames.h"

namespace tirn {

// Everything a transfer sends, settled before it starts.
struct TransferPlan {
    std::vector<std::uint8_t> bytes;  // the image, whole 256-byte blocks
    std::uint8_t startPage = 0;
    std::uint8_t blockCount = 0;
    protocol::NameField name{};  // the 256 KB image's 8.3 name; zeros for a file for RAM
    int dataSize() const { return int(bytes.size()); }
};

enum class TransferOutcome {
    Sent,             // the last data frame was acknowledged
    UnexpectedReply,  // the controller answered something the protocol has no place for
    Stopped,          // stopped by the user
    LinkFailed,       // the line failed: a write was refused, or nothing more can arrive
    TimedOut,         // the caller's patience ran out
};

// A reply the protocol has no place for, and where in the exchange it came.
struct UnexpectedReply {
    // What was due instead: an ENQ asking for a frame, or a frame's ACK or 0xF4.
    enum class Due { Enq, FrameReply };
    // The frame that ENQ would have asked for, or the one being answered;
    // None for the ENQ that answers the sync burst.
    enum class Frame { None, Service, Data };

    std::uint8_t byte = 0;
    Due due = Due::Enq;
    Frame frame = Frame::None;
    int number = 0;  // that frame's place among the transfer's frames of its kind, from 1
    int count = 0;   // the transfer's frames of that kind

    friend bool operator==(const UnexpectedReply&, const UnexpectedReply&) = default;
};

// What the caller does after a call, in this order: write, show, end.
struct Reaction {
    std::array<std::uint8_t, protocol::kFrameSize> out{};
    std::size_t outSize = 0;
    std::optional<int> position;        // image bytes acknowledged, when a data frame was
    std::optional<int> checksumErrors;  // the count, when a 0xF4 was counted
    bool frameAcknowledged = false;     // a service or data frame was
    // The engine holds still until proceed(): after an acknowledged data frame
    // (a window repaints and takes clicks first, so that a stop pressed then
    // wins, unless the frame was the last), and while deliveries that came
    // meanwhile still wait their turn.
    bool paused = false;
    std::optional<TransferOutcome> outcome;  // the transfer has ended
    std::optional<UnexpectedReply> unexpected;  // with the outcome UnexpectedReply

    std::span<const std::uint8_t> toWrite() const { return {out.data(), outSize}; }
};

class Transfer {
public:
    enum class State {
        Idle,  // deliveries are ignored
        AwaitEnqForService,
        AwaitServiceReply,
        AwaitEnqForData,
        AwaitDataReply,
        DataAcknowledged,  // paused: proceed() goes on
    };

    // The sync burst; the controller's ENQ then asks for the first frame.
    Reaction start(TransferPlan plan);
    // One delivery (the bytes of one read). The reply to a frame and the next
    // reply may come in the same read: both count, the second after the pause
    // that follows an acknowledged data frame. A delivery that comes while the
    // engine holds still waits, in order, for proceed(). Before the first
    // frame has gone out, an ACK or a 0xF4 answers a frame of an earlier,
    // stopped transfer: that delivery is dropped and the wait for ENQ goes on.
    Reaction received(std::span<const std::uint8_t> bytes);
    // Goes on after the pause: the held reply, then the deliveries that came
    // meanwhile, until one brings a frame to write, another pause or the end.
    // Nothing when not paused.
    Reaction proceed();
    // Ends at once, for outcome (Stopped, LinkFailed or TimedOut); nothing more
    // is sent and later replies are ignored. In the pause after the last data
    // frame was acknowledged the file has arrived whole: the outcome is Sent.
    // Nothing when idle.
    Reaction stop(TransferOutcome outcome = TransferOutcome::Stopped);

    State state() const { return state_; }
    bool active() const { return state_ != State::Idle; }
    int position() const { return position_; }  // image offset of the next data frame
    int checksumErrors() const { return checksumErrors_; }

private:
    // What a delivery means: its first byte, and behind an ACK or a 0xF4 the
    // reply that came with it. Anything further is noise.
    struct Delivery {
        std::uint8_t first = 0;
        std::optional<std::uint8_t> merged;
        static Delivery of(std::span<const std::uint8_t> bytes);
    };

    bool holding() const { return state_ == State::DataAcknowledged || !waiting_.empty(); }
    void handle(const Delivery& d, Reaction& r);
    void step(std::uint8_t reply, Reaction& r);
    bool awaitingEnq() const;
    void write(std::span<const std::uint8_t> bytes, Reaction& r);
    void countChecksumError(State next, Reaction& r);
    void refuse(std::uint8_t reply, Reaction& r);
    void finish(TransferOutcome outcome, Reaction& r);

    TransferPlan plan_;
    State state_ = State::Idle;
    std::optional<std::uint8_t> held_;  // a reply that came behind an acknowledged data frame
    std::deque<Delivery> waiting_;      // deliveries that came while the engine held still
    bool frameSent_ = false;            // a frame of this transfer has gone out
    int position_ = 0;
    int framesInBlock_ = 0;  // data frames acknowledged since the service frame
    int checksumErrors_ = 0;
    std::uint8_t sequence_ = 0;
};

}  // namespace tirn
