/*
 * Plays the sending side of a transfer as a state machine driven by reply bytes. An ENQ makes
 * TestPc build the next 36-byte frame and the ACK after it moves on, so a caller passes each
 * received byte to onReply and sends whatever comes back. One service frame opens each 256-byte
 * block and eight 32-byte data frames carry it. The image position moves only on a data frame's
 * ACK, so a checksum error there sends the same data again.
 */
#pragma once
// The PC's side of a transfer, written by hand from the frame table, so the
// simulator is checked against the wire format rather than against the core.
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace tirn::test {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t ENQ = 0x05, ACK = 0x06, kChecksumError = 0xF4;
inline const Bytes kSyncBurst{0x55, 0x55, 0x55};

// Adds bytes 1 to 34, leaving out the 0xE6 lead byte and the checksum's own place, and keeps the
// low 8 bits: a total of 0x123 gives 0x23.
inline std::uint8_t sum1to34(const Bytes& f) {
    return std::uint8_t(std::accumulate(f.begin() + 1, f.begin() + 35, 0u));
}

inline Bytes sealed(Bytes f) {
    f[35] = sum1to34(f);
    return f;
}

// name: the 11 bytes of the 8.3 fields, or empty for a RAM file.
inline Bytes firstService(const std::string& name, std::uint8_t page, std::uint8_t count,
                          std::uint8_t countAgain) {
    Bytes f(36, 0);
    f[0] = 0xE6;
    std::copy(name.begin(), name.end(), f.begin() + 3);
    f[32] = page;
    f[33] = count;
    f[34] = countAgain;
    return sealed(f);
}

class TestPc {
public:
    // image: whole 256-byte blocks.
    TestPc(Bytes image, std::uint8_t page, std::string name = {})
        : image_(std::move(image)), page_(page), name_(std::move(name)) {}

    // The bytes to send in answer to one reply; nothing while waiting.
    Bytes onReply(std::uint8_t r) {
        switch (state_) {
        case State::EnqService:
            if (r != ENQ) return fail(r);
            state_ = State::ReplyService;
            if (pos_ == 0) {
                // Counts 256-byte units for a RAM file and 2048-byte units for a named one, so
                // 4096 bytes give 16 or 2.
                const auto count = std::uint8_t(name_.empty() ? image_.size() >> 8 : image_.size() >> 11);
                Bytes f = firstService(name_, page_, count, count);
                seq_ = f[35];
                return f;
            } else {
                --seq_;
                Bytes f(36, 0);
                f[0] = 0xE6;
                // The other summed bytes are zero, so the sum is the sequence byte itself and
                // sealed() isn't needed.
                f[2] = f[35] = seq_;
                return f;
            }
        case State::ReplyService:
            if (r == kChecksumError) return retry(State::EnqService);
            if (r != ACK) return fail(r);
            frameNo_ = 0;
            state_ = State::EnqData;
            return {};
        case State::EnqData: {
            if (r != ENQ) return fail(r);
            state_ = State::ReplyData;
            // Frames are numbered 8, then 1 to 7, never 0: byte 1 is 0 in a service frame.
            Bytes f{0xE6, std::uint8_t(frameNo_ == 0 ? 8 : frameNo_), seq_};
            f.insert(f.end(), image_.begin() + long(pos_), image_.begin() + long(pos_ + 32));
            f.push_back(0);
            return sealed(f);
        }
        case State::ReplyData:
            if (r == kChecksumError) return retry(State::EnqData);
            if (r != ACK) return fail(r);
            ++frameNo_;
            pos_ += 32;
            // Eight frames make 256 bytes; the next ENQ then calls for a service frame, unless the
            // image has ended.
            state_ = pos_ >= image_.size() ? State::Done : frameNo_ < 8 ? State::EnqData : State::EnqService;
            return {};
        case State::Done:
        case State::Failed:
            return {};
        }
        return {};
    }

    bool done() const { return state_ == State::Done; }
    bool failed() const { return state_ == State::Failed; }
    unsigned checksumErrors() const { return checksumErrors_; }

private:
    enum class State { EnqService, ReplyService, EnqData, ReplyData, Done, Failed };

    Bytes fail(std::uint8_t) {
        state_ = State::Failed;
        return {};
    }
    Bytes retry(State next) {
        ++checksumErrors_;
        state_ = next;
        return {};
    }

    Bytes image_;
    std::uint8_t page_;
    std::string name_;
    State state_ = State::EnqService;
    std::size_t pos_ = 0;
    unsigned frameNo_ = 0;
    std::uint8_t seq_ = 0;
    unsigned checksumErrors_ = 0;
};

}  // namespace tirn::test
