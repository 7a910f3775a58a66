/*
 * Runs a transfer in two phases: a wait until the line is quiet, then the engine's exchange with
 * the controller. Reads, timer calls and stops come in from the face; follow() carries out the
 * engine's reactions until it has to wait for input, and finish() reports the end. One wake-up
 * serves every deadline, so setWake() must run after a change to any of them. The plan moves into
 * the engine at the sync burst, so dataSize_ keeps the total.
 */
#include "app/session/transfer_session.h"

#include <algorithm>
#include <utility>

#include "app/session/transfer_plan.h"

namespace tirn {

namespace {

using Clock = std::chrono::steady_clock;

// Longer than anyone waits; keeps the deadline's arithmetic in range.
constexpr TransferSession::Seconds kLongestPatience{1e9};

}  // namespace

std::chrono::microseconds quietTimeAt(int baud) {
    // Ten bits a byte: a start bit, eight data bits, a stop bit.
    constexpr long long kBits = 2 * protocol::kFrameSize * 10;
    // Rounds up, so the wait is not cut short: 720 bits at 9600 baud take 75,000 µs. At 115200
    // they take 6,250 µs, and the 20 ms minimum applies.
    const std::chrono::microseconds frames(baud > 0 ? (kBits * 1'000'000 + baud - 1) / baud : 0);
    return std::max<std::chrono::microseconds>(frames, std::chrono::milliseconds(20));
}

TransferSession::TransferSession(Write write, TransferEvents& events, TransferClock& clock)
    : write_(std::move(write)), events_(events), clock_(clock) {}

void TransferSession::start(const LoadedImage& image, std::string_view shortName, std::uint8_t startPage, int baud,
                            std::optional<Seconds> patience) {
    if (active()) return;
    engine_ = Transfer();
    plan_ = planTransfer(image, shortName, startPage);
    dataSize_ = plan_.dataSize();
    patience_ = patience ? std::optional(std::min(*patience, kLongestPatience)) : std::nullopt;
    quietTime_ = quietTimeAt(baud);
    meter_ = LineMeter(baud);
    waitingForQuiet_ = true;
    const auto now = clock_.now();
    quietAt_ = now + quietTime_;
    // Fixed at the start, unlike quietAt_, which each read pushes on; a chattering line therefore
    // still gets its notice.
    busyAt_ = now + kBusyLineNotice;
    busyTold_ = false;
    lastProgress_ = now;
    burstAt_.reset();
    if (trace_) trace_->started(now, shortName, dataSize_, startPage, baud);
    setWake();
}

void TransferSession::received(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    // Kept for the meter: a frame written in reaction to this read counts as let go at this
    // moment.
    readAt_ = clock_.now();
    if (trace_) trace_->received(readAt_, bytes);
    if (waitingForQuiet_) {
        // What the line brings now answers an earlier transfer: the quiet starts again.
        quietAt_ = clock_.now() + quietTime_;
        setWake();
        return;
    }
    if (engine_.active() && silence_.replied(readAt_) == SilenceWatch::News::Ended)
        events_.controllerSilence(progressAt(readAt_));
    follow(engine_.received(bytes));
}

void TransferSession::stop(TransferOutcome outcome) {
    // The engine has not started in this phase, so the session ends the transfer itself.
    if (waitingForQuiet_) return finish(outcome);
    follow(engine_.stop(outcome));
}

void TransferSession::lineFailed(const SerialError& error) {
    if (waitingForQuiet_) return finish(TransferOutcome::LinkFailed, error);
    if (engine_.active()) follow(engine_.stop(TransferOutcome::LinkFailed), error);
}

void TransferSession::timeReached() {
    const auto now = clock_.now();
    // Without this, setWake() could find the same time still wanted and ask for no new call.
    wake_.reset();  // spent
    if (waitingForQuiet_ && now >= quietAt_) return sendSyncBurst();
    // Patience runs during the wait for quiet as well, so a line that never falls quiet can also
    // end as TimedOut.
    if (active() && patience_ && now - lastProgress_ >= *patience_) return stop(TransferOutcome::TimedOut);
    if (waitingForQuiet_ && !busyTold_ && now >= busyAt_) {
        busyTold_ = true;
        events_.lineBusy(progressAt(now));
    }
    if (engine_.active() && silence_.tick(now) != SilenceWatch::News::None) events_.controllerSilence(progressAt(now));
    setWake();
}

void TransferSession::sendSyncBurst() {
    waitingForQuiet_ = false;
    // The controller's time starts with the burst.
    const auto now = clock_.now();
    // Patience starts afresh here; the wait for quiet does not use up the controller's share.
    lastProgress_ = now;
    burstAt_ = now;
    Reaction burst = engine_.start(std::move(plan_));
    silence_.burstSent(now);
    events_.syncBurstSent(progressAt(now));
    follow(std::move(burst));
}

// Does what the engine asks: writes, shows, and after an acknowledged data
// frame lets the face's events run before it goes on.
void TransferSession::follow(Reaction r, std::optional<SerialError> failure) {
    std::optional<SerialError> refused = std::move(failure);
    for (;;) {
        if (r.outSize > 0) {
            try {
                write_(r.toWrite());
                const auto written = clock_.now();
                // Only writes of a frame's size are metered.
                if (r.outSize == protocol::kFrameSize) meter_.frameWritten(readAt_, written);
                if (trace_) trace_->sent(written, r.toWrite(), engine_.position());
            } catch (const SerialError& e) {
                refused = e;
                // The engine must be stopped as well, and its outcome is the one that counts: it
                // may say the file had already arrived.
                r.outcome = engine_.stop(TransferOutcome::LinkFailed).outcome;
                r.paused = false;
            }
        }
        if (r.frameAcknowledged) lastProgress_ = clock_.now();
        if (r.checksumErrors) events_.checksumErrorsCounted(progress());
        if (r.position) events_.progressed(progress());
        // A failure after the file arrived whole ends nothing that was sent.
        if (r.outcome && *r.outcome != TransferOutcome::LinkFailed) refused.reset();
        if (r.outcome) return finish(*r.outcome, std::move(refused), r.unexpected);
        if (!r.paused) break;
        // The events may call stop() and so run follow() nested; proceed() comes after them to
        // meet the engine as they left it.
        events_.letEventsRun();
        r = engine_.proceed();
    }
    setWake();
}

void TransferSession::finish(TransferOutcome outcome, std::optional<SerialError> lineError,
                             std::optional<UnexpectedReply> unexpected) {
    // Clears the flag while remembering it, so that setWake() below no longer sees a wait for
    // quiet.
    const bool beforeSyncBurst = std::exchange(waitingForQuiet_, false);
    silence_.stop();
    setWake();
    const TransferEnd end{outcome, position(), checksumErrors(), std::move(lineError), unexpected, beforeSyncBurst};
    // Before the face hears of it: the trace is whole once the outcome is told.
    if (trace_) trace_->ended(clock_.now(), end);
    // Comes last, when the timer, the silence watch and the trace are already settled for this
    // transfer.
    events_.finished(end);
}

TransferProgress TransferSession::progressAt(TransferClock::TimePoint now) const {
    TransferProgress p;
    p.position = position();
    p.total = dataSize_;
    p.checksumErrors = checksumErrors();
    // Before the burst there is no start to count from, so elapsed stays zero.
    if (burstAt_) p.elapsed = now - *burstAt_;
    if (silence_.silent()) p.silentFor = silence_.quietFor(now);
    p.at = now;
    return p;
}

void TransferSession::setWake() {
    std::optional<TransferClock::TimePoint> want;
    // Once the busy notice is told, its time has passed and must drop out, or the clock would be
    // asked for a past moment again and again.
    if (waitingForQuiet_) want = busyTold_ ? quietAt_ : std::min(quietAt_, busyAt_);
    if (active() && patience_) {
        const auto giveUp = lastProgress_ + std::chrono::duration_cast<Clock::duration>(*patience_);
        want = want ? std::min(*want, giveUp) : giveUp;
    }
    if (engine_.active())
        if (const auto news = silence_.nextNews()) want = want ? std::min(*want, *news) : *news;
    // The clock is bothered only when the earliest deadline has changed.
    if (want == wake_) return;
    wake_ = want;
    if (want)
        clock_.wakeAt(*want);
    else
        clock_.cancelWake();
}

}  // namespace tirn
