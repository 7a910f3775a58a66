#pragma once
// One transfer as every face runs it: the plan, the engine, each frame written
// to the line, the progress and the checksum-error count, the controller's
// silence, the time-out, the quiet line before the sync burst, and the
// outcome as a value. A face gives
// it the write of its open line, a place to show what happened and a clock; it
// reads the line its own way and hands each read to received(). Every call runs
// on the face's one thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "app/session/line_meter.h"
#include "app/session/progress_estimate.h"
#include "app/session/silence_watch.h"
#include "image/loader.h"
#include "serial/serial_error.h"
#include "transfer/transfer.h"

namespace tirn {

// How a transfer ended.
struct TransferEnd {
    TransferOutcome outcome = TransferOutcome::Stopped;
    int position = 0;        // image bytes acknowledged
    int checksumErrors = 0;  // counted since the start
    std::optional<SerialError> lineError;  // LinkFailed: the write or read the line refused
    std::optional<UnexpectedReply> unexpected;  // what came, and where (UnexpectedReply)
    // It ended still waiting for a quiet line: no sync burst, nothing sent.
    bool beforeSyncBurst = false;
};

// Where a session's trace goes: each write and read of the line and the
// outcome, as they happen, with the time on the session's clock.
class TransferTrace {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~TransferTrace() = default;
    virtual void started(TimePoint at, std::string_view shortName, int dataSize, std::uint8_t startPage, int baud) = 0;
    // offset is the image offset the frame stands for (its block's for a service frame).
    virtual void sent(TimePoint at, std::span<const std::uint8_t> bytes, int offset) = 0;
    virtual void received(TimePoint at, std::span<const std::uint8_t> bytes) = 0;
    virtual void ended(TimePoint at, const TransferEnd& end) = 0;
};

// How far a transfer has come, at one moment on the session's clock: the one
// value that the window's title and taskbar and tirn-send's bar show.
struct TransferProgress {
    int position = 0;        // image bytes acknowledged
    int total = 0;           // the image's bytes
    int checksumErrors = 0;  // counted since the start
    std::chrono::steady_clock::duration elapsed{};  // since the sync burst; zero before it
    // The controller has said nothing for this long, which is worth telling;
    // nothing while it answers.
    std::optional<std::chrono::seconds> silentFor;
    std::chrono::steady_clock::time_point at{};  // the moment it was taken

    ProgressEstimate estimate() const { return estimateProgress(position, total, elapsed); }
};

// What a session tells its face as it goes, each with the progress then.
class TransferEvents {
public:
    virtual ~TransferEvents() = default;
    virtual void progressed(const TransferProgress& /*progress*/) {}
    virtual void checksumErrorsCounted(const TransferProgress& /*progress*/) {}
    // After an acknowledged data frame, before the next reply is taken: a
    // window repaints and takes clicks here, so that a stop pressed then wins
    // (after the last frame the file has arrived: it is sent all the same).
    virtual void letEventsRun() {}
    // The line has brought bytes all through TransferSession::kBusyLineNotice
    // of waiting for it to fall quiet: once a transfer, before its sync burst.
    virtual void lineBusy(const TransferProgress& /*progress*/) {}
    virtual void syncBurstSent(const TransferProgress& /*progress*/) {}
    // The controller's silence has begun, or lasted another
    // SilenceWatch::kRepeat (progress.silentFor says how long), or a reply has
    // ended it (nothing there).
    virtual void controllerSilence(const TransferProgress& /*progress*/) {}
    virtual void finished(const TransferEnd& end) = 0;
};

// The session's sense of time: what time it is, and a call back.
class TransferClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~TransferClock() = default;
    virtual TimePoint now() const { return std::chrono::steady_clock::now(); }
    // The face calls TransferSession::timeReached() once `when` has come; a
    // later request replaces an earlier one.
    virtual void wakeAt(TimePoint when) = 0;
    virtual void cancelWake() = 0;
};

// How long a line must have been quiet before a sync burst, at baud: two
// frames' time, at least 20 ms. A stopped transfer's frame may still be on
// its way in, and the controller's answer to it would be taken for the new
// transfer's.
std::chrono::microseconds quietTimeAt(int baud);

class TransferSession {
public:
    using Seconds = std::chrono::duration<double>;
    // A line that is still not quiet this long after the start is told of: a
    // wrong port, a wrong speed or another device on the line keeps it busy.
    static constexpr std::chrono::seconds kBusyLineNotice{3};
    // Puts bytes on the face's open line; throws SerialError when the line refuses them.
    using Write = std::function<void(std::span<const std::uint8_t> bytes)>;

    TransferSession(Write write, TransferEvents& events, TransferClock& clock);
    TransferSession(const TransferSession&) = delete;
    TransferSession& operator=(const TransferSession&) = delete;

    // Starts sending image under shortName (Windows-1251) to startPage over a
    // line at baud: once the line has been quiet for quietTimeAt(baud), the
    // sync burst. With patience, a transfer that sees no frame acknowledged
    // for that long ends as TimedOut. Ignored while a transfer runs.
    void start(const LoadedImage& image, std::string_view shortName, std::uint8_t startPage, int baud,
               std::optional<Seconds> patience = std::nullopt);
    // The bytes of one read of the line.
    void received(std::span<const std::uint8_t> bytes);
    // Ends the transfer now, for outcome (Stopped, LinkFailed, TimedOut), or
    // as sent in the pause after the last data frame was acknowledged;
    // nothing when none runs.
    void stop(TransferOutcome outcome = TransferOutcome::Stopped);
    // Reading the line has failed: nothing more can arrive. Ends the transfer
    // as LinkFailed with error, so that its end says why (or as sent in the
    // pause after the last data frame was acknowledged); nothing when none runs.
    void lineFailed(const SerialError& error);
    // The time asked for with TransferClock::wakeAt has come.
    void timeReached();

    bool active() const { return waitingForQuiet_ || engine_.active(); }
    // Before the sync burst, while the line is not yet quiet.
    bool waitingForQuiet() const { return waitingForQuiet_; }
    int dataSize() const { return dataSize_; }
    int position() const { return engine_.position(); }
    int checksumErrors() const { return engine_.checksumErrors(); }
    // As it stands now; still there once the transfer has ended.
    TransferProgress progress() const { return progressAt(clock_.now()); }
    const Transfer& engine() const { return engine_; }
    // Each frame's wait for the reply that let the next one go, since start().
    const LineMeter& lineMeter() const { return meter_; }
    // Every transfer from the next start() on is traced there, as it happens;
    // nothing for none. trace outlives the session or the next call.
    void traceTo(TransferTrace* trace) { trace_ = trace; }

private:
    // failure: why the line failed, when that is what r reacts to.
    void follow(Reaction r, std::optional<SerialError> failure = std::nullopt);
    void finish(TransferOutcome outcome, std::optional<SerialError> lineError = std::nullopt,
                std::optional<UnexpectedReply> unexpected = std::nullopt);
    void sendSyncBurst();
    void setWake();
    TransferProgress progressAt(TransferClock::TimePoint now) const;

    const Write write_;
    TransferEvents& events_;
    TransferClock& clock_;
    Transfer engine_;
    TransferPlan plan_;  // until the sync burst hands it to the engine
    int dataSize_ = 0;
    bool waitingForQuiet_ = false;
    std::chrono::microseconds quietTime_{};
    TransferClock::TimePoint quietAt_{};  // when the line will have been quiet long enough
    TransferClock::TimePoint busyAt_{};   // when a line not yet quiet is told of
    bool busyTold_ = false;
    std::optional<Seconds> patience_;
    TransferClock::TimePoint lastProgress_{};  // the start, the sync burst, or the last acknowledged frame
    std::optional<TransferClock::TimePoint> burstAt_;  // the sync burst of the last transfer begun
    SilenceWatch silence_;
    std::optional<TransferClock::TimePoint> wake_;  // as asked of the clock
    LineMeter meter_;
    TransferClock::TimePoint readAt_{};  // when the last read came
    TransferTrace* trace_ = nullptr;
};

}  // namespace tirn
