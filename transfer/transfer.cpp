#include "transfer/transfer.h"

#include <algorithm>
#include <utility>

namespace tirn {

using namespace protocol;

Transfer::Delivery Transfer::Delivery::of(std::span<const std::uint8_t> bytes) {
    Delivery d{bytes[0], std::nullopt};
    if ((d.first == kAck || d.first == kChecksumError) && bytes.size() > 1) d.merged = bytes[1];
    return d;
}

Reaction Transfer::start(TransferPlan plan) {
    plan_ = std::move(plan);
    sequence_ = 0;
    position_ = 0;
    framesInBlock_ = 0;
    checksumErrors_ = 0;
    held_.reset();
    waiting_.clear();
    frameSent_ = false;
    state_ = State::AwaitEnqForService;
    Reaction r;
    write(kSyncBurst, r);
    return r;
}

Reaction Transfer::stop(TransferOutcome outcome) {
    Reaction r;
    // The last data frame acknowledged, the controller has the whole file:
    // whatever stops the pause after it ends a transfer that was sent.
    if (state_ == State::DataAcknowledged && position_ >= plan_.dataSize()) outcome = TransferOutcome::Sent;
    if (active()) finish(outcome, r);
    return r;
}

Reaction Transfer::received(std::span<const std::uint8_t> bytes) {
    Reaction r;
    if (bytes.empty() || !active()) return r;
    const Delivery d = Delivery::of(bytes);
    if (holding()) {
        waiting_.push_back(d);
        return r;
    }
    handle(d, r);
    return r;
}

// An adapter often hands over the reply to a frame and the controller's next
// reply in one read. That second byte is the next reply, as it would be in a
// read of its own: an ENQ goes on, anything else is an error, and never a wait
// for an ENQ that has already come.
void Transfer::handle(const Delivery& d, Reaction& r) {
    // A stopped transfer's frame that the controller was still taking in is
    // answered late; whatever came behind that answer is the earlier transfer's too.
    const bool answersAFrame = d.first == kAck || d.first == kChecksumError;
    if (answersAFrame && !frameSent_ && state_ == State::AwaitEnqForService) return;
    step(d.first, r);
    if (!d.merged) return;
    if (state_ == State::DataAcknowledged)
        held_ = d.merged;
    else if (awaitingEnq())
        step(*d.merged, r);
}

Reaction Transfer::proceed() {
    Reaction r;
    if (!holding()) return r;
    if (state_ == State::DataAcknowledged) {
        if (position_ < plan_.dataSize())
            state_ = framesInBlock_ < kFramesPerBlock ? State::AwaitEnqForData : State::AwaitEnqForService;
        else
            finish(TransferOutcome::Sent, r);
        if (const auto next = std::exchange(held_, std::nullopt); next && awaitingEnq()) step(*next, r);
    }
    // Each as if it came now; one frame per reaction, so the rest may wait again.
    while (active() && !waiting_.empty() && r.outSize == 0 && state_ != State::DataAcknowledged) {
        const Delivery d = waiting_.front();
        waiting_.pop_front();
        handle(d, r);
    }
    r.paused = holding();
    return r;
}

bool Transfer::awaitingEnq() const {
    return state_ == State::AwaitEnqForService || state_ == State::AwaitEnqForData;
}

void Transfer::write(std::span<const std::uint8_t> bytes, Reaction& r) {
    std::copy(bytes.begin(), bytes.end(), r.out.begin());
    r.outSize = bytes.size();
}

void Transfer::step(std::uint8_t reply, Reaction& r) {
    switch (state_) {
    case State::Idle:
    case State::DataAcknowledged:
        return;
    case State::AwaitEnqForService:
        if (reply != kEnq) return refuse(reply, r);
        // An ENQ after the last block asks for nothing.
        if (position_ >= plan_.dataSize()) return;
        if (position_ == 0) {
            const Frame frame = encodeFirstServiceFrame(plan_.startPage, plan_.blockCount, plan_.name);
            sequence_ = frame[kChecksumAt];  // its checksum numbers the transfer
            write(frame, r);
        } else {
            // Each later block, and each resend of its service frame, counts one lower.
            --sequence_;
            write(encodeLaterServiceFrame(sequence_), r);
        }
        frameSent_ = true;
        state_ = State::AwaitServiceReply;
        return;
    case State::AwaitServiceReply:
        if (reply == kAck) {
            r.frameAcknowledged = true;
            framesInBlock_ = 0;
            state_ = State::AwaitEnqForData;
        } else if (reply == kChecksumError) {
            countChecksumError(State::AwaitEnqForService, r);
        } else {
            refuse(reply, r);
        }
        return;
    case State::AwaitEnqForData: {
        if (reply != kEnq) return refuse(reply, r);
        const auto data = std::span(plan_.bytes).subspan(std::size_t(position_)).first<kDataPerFrame>();
        write(encodeDataFrame(sequence_, data, std::uint8_t(framesInBlock_)), r);
        state_ = State::AwaitDataReply;
        return;
    }
    case State::AwaitDataReply:
        if (reply == kAck) {
            ++framesInBlock_;
            position_ += kDataPerFrame;
            r.frameAcknowledged = true;
            r.position = position_;
            r.paused = true;
            state_ = State::DataAcknowledged;
        } else if (reply == kChecksumError) {
            countChecksumError(State::AwaitEnqForData, r);
        } else {
            refuse(reply, r);
        }
        return;
    }
}

void Transfer::countChecksumError(State next, Reaction& r) {
    ++checksumErrors_;
    r.checksumErrors = checksumErrors_;
    state_ = next;
}

// Ends on a reply that has no place here, telling what was due and at which frame.
void Transfer::refuse(std::uint8_t reply, Reaction& r) {
    using U = UnexpectedReply;
    U u{.byte = reply, .due = awaitingEnq() ? U::Due::Enq : U::Due::FrameReply};
    if (state_ == State::AwaitEnqForService || state_ == State::AwaitServiceReply) {
        if (frameSent_) u = {u.byte, u.due, U::Frame::Service, position_ / kBlockSize + 1, plan_.dataSize() / kBlockSize};
    } else {
        u = {u.byte, u.due, U::Frame::Data, position_ / kDataPerFrame + 1, plan_.dataSize() / kDataPerFrame};
    }
    finish(TransferOutcome::UnexpectedReply, r);
    r.unexpected = u;
}

void Transfer::finish(TransferOutcome outcome, Reaction& r) {
    state_ = State::Idle;
    held_.reset();
    waiting_.clear();
    r.outcome = outcome;
}

}  // namespace tirn
