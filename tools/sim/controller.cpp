/*
 * Plays the receiving side of an upload as a state machine fed with bytes, returning what it would
 * do as a list of actions instead of doing any I/O. Three sync bytes start a transfer; then each
 * group is one service frame followed by eight data frames, and each reply goes through one
 * function where a faulty byte or a pause can be put in. A frame that passes its checksum is
 * accepted even if its fields are wrong: the departure is counted and reported, and the transfer
 * goes on.
 */
#include "tools/sim/controller.h"

#include <algorithm>
#include <cstdio>

namespace tirn::sim {

namespace {

std::uint8_t checksum(const std::array<std::uint8_t, kFrameSize>& f) {
    unsigned sum = 0;
    for (std::size_t i = kNumberAt; i < kChecksumAt; ++i) sum += f[i];
    return std::uint8_t(sum);
}

bool allZero(const std::uint8_t* first, const std::uint8_t* last) {
    return std::all_of(first, last, [](std::uint8_t b) { return b == 0; });
}

Action action(Action::Kind kind, std::size_t at, std::uint8_t byte = 0, Note note = {}) {
    return {kind, at, byte, note, 0};
}

std::string hex2(unsigned v) {
    char s[8];
    std::snprintf(s, sizeof s, "%02X", v & 0xFFu);
    return s;
}

}  // namespace

Controller::Controller(const Faults& faults) : faults_(faults), rng_(faults.seed) {}

// Each action's position is the number of bytes of this call consumed when it arose, so the first
// byte gives 1.
std::vector<Action> Controller::feed(std::span<const std::uint8_t> bytes) {
    std::vector<Action> out;
    for (std::size_t i = 0; i < bytes.size() && phase_ != Phase::Gone; ++i) take(bytes[i], i + 1, out);
    return out;
}

std::vector<Action> Controller::lineIdle() { return forgetPartial(Note::What::FrameDroppedIdle); }

std::vector<Action> Controller::hangUp() { return forgetPartial(Note::What::FrameDroppedHangUp); }

// Only the unfinished frame and sync run are forgotten; the phase and the transfer stay, so the
// next byte begins a frame afresh. A note is made only when part of a frame was really held.
std::vector<Action> Controller::forgetPartial(Note::What why) {
    std::vector<Action> out;
    if (phase_ == Phase::Frames && have_ > 0) out.push_back(action(Action::Kind::Note, 0, 0, {why, 0, 0, have_}));
    have_ = 0;
    syncRun_ = 0;
    return out;
}

void Controller::take(std::uint8_t b, std::size_t at, std::vector<Action>& out) {
    ++bytesRead_;
    // The count runs over the controller's whole life, not one transfer, and the byte that reaches
    // the limit is not processed.
    if (faults_.vanishAfterBytes && bytesRead_ >= *faults_.vanishAfterBytes) {
        phase_ = Phase::Gone;
        out.push_back(action(Action::Kind::Vanish, at));
        return;
    }
    switch (phase_) {
    case Phase::Gone:
    case Phase::Silent:
        return;
    case Phase::Idle:
        syncRun_ = b == kSync ? syncRun_ + 1 : 0;
        if (syncRun_ == 3) startTransfer(at, out);
        return;
    case Phase::Frames:
        frame_[have_++] = b;
        // The PC never starts a frame with 0x55: three of them are a new start.
        if (have_ == 3 && frame_[0] == kSync && frame_[1] == kSync && frame_[2] == kSync) {
            out.push_back(action(Action::Kind::Note, at, 0, {Note::What::SyncMidTransfer, 0, 0, group_}));
            startTransfer(at, out);
        } else if (have_ == kFrameSize) {
            onFrame(at, out);
        }
        return;
    }
}

// The counters behind the silence, the pause and the one bad reply are left alone, so those faults
// do not start over with a new transfer.
void Controller::startTransfer(std::size_t at, std::vector<Action>& out) {
    t_ = Upload{};
    phase_ = Phase::Frames;
    syncRun_ = 0;
    have_ = 0;
    firstService_ = true;
    group_ = 0;
    dataNo_ = 0;
    seq_ = 0;
    serviceF4_ = 0;
    tries_ = 0;
    out.push_back(action(Action::Kind::Started, at));
    reply(kEnq, FaultPoint::Sync, at, out);
}

bool Controller::injectError() {
    // The caller has already counted this try, so a failFirst of 2 refuses tries 1 and 2 of each
    // frame and lets the third through.
    if (tries_ <= faults_.failFirst) return true;
    if (faults_.checksumErrors <= 0) return false;
    // Shifting a 64-bit draw by 11 leaves 53 bits, scaled to at least 0 and below 1, so a rate of
    // 1 refuses every frame.
    return double(rng_() >> 11) * 0x1.0p-53 < faults_.checksumErrors;
}

void Controller::onFrame(std::size_t at, std::vector<Action>& out) {
    have_ = 0;
    ++framesSeen_;
    // A limit of 3 answers three frames and falls silent on the fourth; in that phase not even a
    // new sync is heard.
    if (faults_.silentAfterFrames && ++framesRead_ > *faults_.silentAfterFrames) {
        phase_ = Phase::Silent;
        return;
    }
    ++t_.frames;
    ++tries_;
    const bool service = dataNo_ == 0;
    const FaultPoint answerPoint = service ? FaultPoint::AckService : FaultPoint::AckData;
    // Evaluated when the ENQ is sent, after acceptance has moved the state on, so it names the
    // frame being asked for. The answer's point is fixed beforehand, because it belongs to the
    // frame just received.
    const auto enqPoint = [&] {
        if (dataNo_ != 0) return FaultPoint::Data;
        return firstService_ ? FaultPoint::None : FaultPoint::Service;
    };

    if (frame_[0] != kHeader || checksum(frame_) != frame_[kChecksumAt] || injectError()) {
        ++t_.checksumErrors;
        if (service && !firstService_) ++serviceF4_;
        reply(kChecksumError, answerPoint, at, out);
        reply(kEnq, enqPoint(), at, out);
        return;
    }
    tries_ = 0;
    if (service)
        acceptService(at, out);
    else
        acceptData(at, out);
    reply(kAck, answerPoint, at, out);
    if (t_.complete) {
        phase_ = Phase::Idle;
        out.push_back(action(Action::Kind::Completed, at));
        return;
    }
    reply(kEnq, enqPoint(), at, out);
}

void Controller::acceptService(std::size_t at, std::vector<Action>& out) {
    const auto& f = frame_;
    if (f[kNumberAt] != 0) violation(Note::What::ServiceExpected, f[kNumberAt], 0, at, out);
    if (firstService_) {
        if (f[kSequenceAt] != 0) violation(Note::What::FirstServiceByte2, f[kSequenceAt], 0, at, out);
        if (!allZero(&f[kNameEnd], &f[kStartPageAt])) violation(Note::What::FirstServiceNotZero, 0, 0, at, out);
        if (f[kBlockCountAt] != f[kBlockCountAgainAt])
            violation(Note::What::BlockCountsDiffer, f[kBlockCountAt], f[kBlockCountAgainAt], at, out);
        std::copy(&f[kPayloadAt], &f[kNameEnd], t_.name.begin());
        // A RAM file of 32 KB also counts 0x80; only the 256 KB image carries a name.
        const bool named = !allZero(&f[kPayloadAt], &f[kNameEnd]);
        if (named && f[kBlockCountAt] == 0x80) {
            t_.image256 = true;
            t_.blocks = kImageBlocks;
        } else {
            if (named) violation(Note::What::NameWithBlockCount, f[kBlockCountAt], 0, at, out);
            // One byte cannot hold 256, so a count of 0 stands for it.
            t_.blocks = f[kBlockCountAt] == 0 ? 256 : f[kBlockCountAt];
        }
        t_.startPage = f[kStartPageAt];
        // Sized in full at once, so that acceptData can copy into place without growing it.
        t_.image.assign(std::size_t(t_.blocks) * 256, 0);
        // The first group's data frames must carry this frame's checksum as their sequence byte;
        // later groups carry the sequence byte of their own service frame.
        seq_ = f[kChecksumAt];
        firstService_ = false;
    } else {
        // Each refusal of this service frame lowers the expected value by one more: after 0x10 and
        // two refusals it is 0x0D. The cast wraps below zero, so 0x00 leads to 0xFF.
        const std::uint8_t expected = std::uint8_t(seq_ - 1 - serviceF4_);
        if (f[kSequenceAt] != expected) violation(Note::What::ServiceSequence, f[kSequenceAt], expected, at, out);
        if (!allZero(&f[kPayloadAt], &f[kChecksumAt])) violation(Note::What::ServiceNotZero, 0, 0, at, out);
        // The received value is kept even when it was wrong, so the data frames are judged against
        // what the sender really used.
        seq_ = f[kSequenceAt];
    }
    serviceF4_ = 0;
    dataNo_ = 1;
}

void Controller::acceptData(std::size_t at, std::vector<Action>& out) {
    const auto& f = frame_;
    // The numbers in a group run 8, 1, 2 up to 7.
    const unsigned expectedNo = dataNo_ == 1 ? 8 : dataNo_ - 1;
    if (f[kNumberAt] != expectedNo) violation(Note::What::DataNumber, f[kNumberAt], expectedNo, at, out);
    if (f[kSequenceAt] != seq_) violation(Note::What::DataSequence, f[kSequenceAt], seq_, at, out);
    // The place comes from the controller's own counts, not the frame's number, so a misnumbered
    // frame still lands in order: the third frame of group 2 goes to 512 + 64 = 576.
    std::copy(&f[kPayloadAt], &f[kChecksumAt], t_.image.begin() + std::ptrdiff_t(group_) * 256 + (dataNo_ - 1) * 32);
    if (++dataNo_ > 8) {
        dataNo_ = 0;
        if (++group_ == t_.blocks) t_.complete = true;
    }
}

void Controller::reply(std::uint8_t b, FaultPoint point, std::size_t at, std::vector<Action>& out) {
    if (point != FaultPoint::None && point == faults_.badReplyAt && !badReplyDone_) {
        badReplyDone_ = true;
        b = faults_.badReply;
    }
    // Tested after the substitution above, so an ENQ replaced by another byte brings no pause.
    // Refused frames count too, and a setting of 0 pauses before the ENQ that answers the sync.
    if (b == kEnq && !pauseDone_ && faults_.pauseAfterFrames && framesSeen_ == *faults_.pauseAfterFrames) {
        pauseDone_ = true;
        Action pause = action(Action::Kind::Pause, at);
        pause.ms = faults_.pauseMs;
        out.push_back(std::move(pause));
    }
    out.push_back(action(Action::Kind::Reply, at, b));
}

void Controller::violation(Note::What what, unsigned got, unsigned expected, std::size_t at, std::vector<Action>& out) {
    ++t_.violations;
    out.push_back(action(Action::Kind::Violation, at, 0, {what, got, expected, 0}));
}

std::string displayName(const Upload& t) {
    if (!t.image256) return "-";
    // Trailing blanks are cut from each field, but one inside is escaped, as is the backslash, so
    // the name stays a single word and its escapes are unambiguous: "AB C" with "BIN" gives
    // AB\x20C.BIN.
    const auto field = [&](std::size_t from, std::size_t len) {
        while (len > 0 && t.name[from + len - 1] == ' ') --len;
        std::string s;
        for (std::size_t i = from; i < from + len; ++i) {
            const std::uint8_t c = t.name[i];
            if (c > 0x20 && c < 0x7F && c != '\\')
                s += char(c);
            else
                s += "\\x" + hex2(c);
        }
        return s;
    };
    return field(0, 8) + "." + field(8, 3);
}

// Read by scripts and tests, so the same in every language.
std::string summaryLine(const Upload& t, double seconds) {
    char s[256];
    std::snprintf(s, sizeof s,
                  "complete name=%s start=%02X blocks=%u bytes=%zu frames=%llu checksum-errors=%llu "  // i18n: keep
                  "violations=%llu time=%.6fs",
                  displayName(t).c_str(), unsigned(t.startPage), t.blocks, t.image.size(),
                  (unsigned long long)t.frames, (unsigned long long)t.checksumErrors,
                  (unsigned long long)t.violations, seconds);
    return s;
}

}  // namespace tirn::sim
