#include "transfer/transfer.h"

#include <algorithm>
#include <array>

#include "protocol/frames.h"

namespace tirn {

using namespace protocol;

Transfer::Transfer(const TransferSource& source, Link& link, TransferEvents& events)
    : source_(source), link_(link), events_(events) {}

void Transfer::start() {
    state_ = State::Starting;
    runStart();
}

void Transfer::stop() { finish(TransferOutcome::Stopped); }

void Transfer::abandon() { finish(TransferOutcome::LinkFailed); }

void Transfer::received(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    step(bytes[0]);
    // An adapter often hands over the reply to a frame and the controller's
    // next reply in one read. That second byte is the next reply, as it would
    // be in a read of its own: an ENQ goes on, anything else is an error, and
    // never a wait for an ENQ that has already come. Further bytes are noise.
    const bool answeredFrame = bytes[0] == kAck || bytes[0] == kChecksumError;
    if (answeredFrame && bytes.size() > 1 && awaitingEnq()) step(bytes[1]);
}

bool Transfer::awaitingEnq() const {
    return state_ == State::AwaitEnqForService || state_ == State::AwaitEnqForData;
}

void Transfer::runStart() {
    events_.started(source_.dataSize());
    sequence_ = 0;
    position_ = 0;
    checksumErrors_ = 0;
    acknowledged_ = 0;
    link_.send(kSyncBurst);  // a refused write leaves Starting: the next delivery starts again
    state_ = State::AwaitEnqForService;
}

void Transfer::step(std::uint8_t reply) {
    switch (state_) {
    case State::Idle:
        return;
    case State::Starting:
        return runStart();
    case State::AwaitEnqForService:
        if (reply != kEnq) return finish(TransferOutcome::UnexpectedReply);
        // An ENQ after the last block asks for nothing.
        if (position_ >= source_.dataSize()) return;
        if (position_ == 0) {
            sequence_ = 0;
            const Frame frame = encodeFirstServiceFrame(source_.dataSize(), source_.startAddress(), source_.shortName());
            sequence_ = frame.back();  // its checksum numbers the transfer
            link_.send(frame);
        } else {
            // Each later block, and each resend of its service frame, counts one lower.
            --sequence_;
            link_.send(encodeLaterServiceFrame(sequence_));
        }
        state_ = State::AwaitServiceReply;
        return;
    case State::AwaitServiceReply:
        if (reply == kAck) {
            ++acknowledged_;
            framesInBlock_ = 0;
            state_ = State::AwaitEnqForData;
        } else if (reply == kChecksumError) {
            countChecksumError(State::AwaitEnqForService);
        } else {
            finish(TransferOutcome::UnexpectedReply);
        }
        return;
    case State::AwaitEnqForData: {
        if (reply != kEnq) return finish(TransferOutcome::UnexpectedReply);
        // Past the image's end (it cannot shrink mid-transfer, but never read beyond it) zeros go out.
        std::array<std::uint8_t, kDataPerFrame> data{};
        const auto image = source_.image();
        if (position_ < int(image.size()))
            std::copy_n(image.begin() + position_, std::min<std::size_t>(kDataPerFrame, image.size() - position_),
                        data.begin());
        link_.send(encodeDataFrame(sequence_, data, std::uint8_t(framesInBlock_)));
        state_ = State::AwaitDataReply;
        return;
    }
    case State::AwaitDataReply:
        if (reply == kAck) {
            ++acknowledged_;
            ++framesInBlock_;
            position_ += kDataPerFrame;
            events_.progressed(position_);
            events_.letEventsRun();
            // A stop (or a new start) pressed meanwhile has the last word.
            if (state_ != State::AwaitDataReply) return;
            if (position_ < source_.dataSize())
                state_ = framesInBlock_ < kFramesPerBlock ? State::AwaitEnqForData : State::AwaitEnqForService;
            else
                finish(TransferOutcome::Sent);
        } else if (reply == kChecksumError) {
            countChecksumError(State::AwaitEnqForData);
        } else {
            finish(TransferOutcome::UnexpectedReply);
        }
        return;
    }
}

void Transfer::countChecksumError(State next) {
    ++checksumErrors_;
    events_.checksumErrorsCounted(checksumErrors_);
    state_ = next;
}

void Transfer::finish(TransferOutcome outcome) {
    state_ = State::Idle;
    events_.finished(outcome);
}

}  // namespace tirn
