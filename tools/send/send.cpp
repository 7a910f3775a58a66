// One transfer from tirn-send: load, choose the page, and run the session on
// one thread: wait for the line or the session's time, read, hand it over.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

#include "app/session/start_address.h"
#include "app/session/transfer_plan.h"
#include "app/session/transfer_session.h"
#include "app/texts/adapter_note.h"
#include "app/texts/command_line_texts.h"
#include "app/texts/error_text.h"
#include "app/texts/texts.h"
#include "app/texts/transfer_summary.h"
#include "image/loader.h"
#include "tools/send/console.h"
#include "tools/send/console_progress.h"
#include "tools/send/sender.h"

namespace tirn::send {
namespace {

// The session's time, kept for the wait on the line.
class WakeTime final : public TransferClock {
public:
    void wakeAt(TimePoint when) override { wake_ = when; }
    void cancelWake() override { wake_.reset(); }
    // Whether the time asked for has come; it is then spent.
    bool due() {
        if (!wake_ || now() < *wake_) return false;
        wake_.reset();
        return true;
    }
    // How long the line may be waited on: -1 for as long as it takes.
    int limitMs() const {
        if (!wake_) return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wake_ - now()).count();
        // A far time is waited for in steps.
        return int(std::clamp<long long>(left, 0, 60'000));
    }

private:
    std::optional<TimePoint> wake_;
};

}  // namespace

int sendFile(const Options& o, Link& link, const i18n::Catalogue& catalogue) {
    const LoadResult loaded = loadImage(o.file);
    if (!loaded.ok()) {
        // The headline first, where both streams go to one terminal.
        if (!o.quiet) console::print(stdout, std::string(catalogue.text(texts::kFileNotRead)) + "\n");
        std::fflush(stdout);
        console::print(stderr, loadRefusal(catalogue, loaded) + "\n");
        return kUsage;
    }
    std::optional<std::uint8_t> asked;
    if (o.start) {
        asked = pageOf(*o.start);
        if (!asked) {
            console::print(stderr, std::string(catalogue.text(texts::kAddressError)) + "\n");
            return kUsage;
        }
    }
    const std::uint8_t page = startPageFor(loaded.image, o.file, asked);

    ConsoleProgress progress(catalogue, !o.quiet && console::stderrIsTerminal(), !o.quiet);
    // The system's reason and the fix on a second line, wherever the link failed.
    auto reportLinkError = [&](const SerialError& e) {
        progress.clearBar();
        console::print(stderr, serialErrorMessage(e) + "\n");
        if (const std::string why = serialErrorExplanation(catalogue, e); !why.empty())
            console::print(stderr, why + "\n");
        return kLinkError;
    };

    std::optional<LineMeter> meter;
    std::optional<AdapterLatency> adapter;
    std::chrono::steady_clock::duration took{};
    try {
        SerialLine& line = link.ready();
        adapter = line.latency();
        if (link.takeFresh() && !o.quiet && texts::holdsReplies(adapter))
            for (const std::string& l : texts::slowAdapterNote(catalogue, line.name(), *adapter))
                console::print(stderr, l + "\n");
        WakeTime clock;
        TransferSession session([&line](std::span<const std::uint8_t> bytes) { line.write(bytes); }, progress, clock);
        session.traceTo(link.trace());
        const std::optional<TransferSession::Seconds> patience =
            o.timeout > 0 ? std::optional(TransferSession::Seconds(o.timeout)) : std::nullopt;
        const auto began = clock.now();
        session.start(loaded.image, shortNameOf(o.file), page, kSpeeds[std::size_t(o.speedItem)], patience);
        std::array<std::uint8_t, 256> received{};
        while (session.active()) {
            if (gInterruptStatus) {
                session.stop();
                break;
            }
            if (clock.due()) {
                session.timeReached();
                continue;
            }
            std::size_t got = 0;
            try {
                got = line.read(received, clock.limitMs());
            } catch (const SerialError& e) {
                // The cable pulled, the controller gone: the session's end, and the trace's, say why.
                session.lineFailed(e);
                break;
            }
            if (got > 0) session.received(std::span(received).first(got));
        }
        took = clock.now() - began;
        meter = session.lineMeter();
    } catch (const SerialError& e) {
        // Opening failed.
        return reportLinkError(e);
    }
    const TransferEnd end = progress.end().value_or(TransferEnd{});
    if (end.lineError) return reportLinkError(*end.lineError);
    progress.clearBar();
    if (end.outcome == TransferOutcome::TimedOut)
        console::print(stderr, (end.beforeSyncBurst ? texts::lineNeverQuiet(catalogue, o.timeout)
                                                    : texts::noFrameAcknowledged(catalogue, o.timeout)) +
                                   "\n");
    if (!o.quiet) console::print(stdout, texts::outcomeLine(catalogue, end.outcome, end.checksumErrors) + "\n");
    std::fflush(stdout);
    if (!o.quiet && end.unexpected)
        for (const std::string& l : unexpectedReplyLines(catalogue, *end.unexpected)) console::print(stderr, l + "\n");
    if (!o.quiet && end.outcome == TransferOutcome::Sent && meter)
        for (const std::string& l : texts::transferSummary(catalogue, loaded.image.dataSize(), took, *meter, adapter))
            console::print(stderr, l + "\n");
    switch (end.outcome) {
    case TransferOutcome::Sent: return kDone;
    case TransferOutcome::Stopped: return gInterruptStatus ? gInterruptStatus.load() : kInterrupted;
    case TransferOutcome::UnexpectedReply: return kTransferError;
    case TransferOutcome::LinkFailed: return kLinkError;
    case TransferOutcome::TimedOut: return kTimeout;
    }
    return kTransferError;
}

}  // namespace tirn::send
