// One transfer from tirn-send: load, plan, answer the controller on one thread.
#include <array>
#include <chrono>
#include <cstdio>

#include "app/texts.h"
#include "app/transfer_plan.h"
#include "image/loader.h"
#include "tools/send/console.h"
#include "tools/send/console_progress.h"
#include "tools/send/sender.h"
#include "transfer/transfer.h"

namespace tirn::send {
namespace {

using Clock = std::chrono::steady_clock;

// Reading a file draws nothing here; only its size counts.
struct FileSize final : LoadProgress {
    void sized(long long fileSize) override { size = fileSize; }
    void read(int) override {}
    long long size = 0;
};

}  // namespace

int sendFile(const Options& o, Link& link) {
    FileSize fileSize;
    const LoadResult loaded = loadImage(o.file, fileSize);
    if (!loaded.ok()) {
        std::fprintf(stderr, "%s\n", loaded.reason.c_str());
        if (!o.quiet) std::printf("%s\n", texts::kFileNotRead);
        std::fflush(stdout);
        return kUsage;
    }
    auto plan = planTransfer(loaded.image, shortNameOf(o.file), startAddressFor(fileSize.size, o.start));
    if (!plan) {
        std::fprintf(stderr, "%s\n", texts::kAddressError);
        return kUsage;
    }

    ConsoleProgress progress(!o.quiet && console::stderrIsTerminal());
    Transfer transfer;
    std::optional<TransferOutcome> result;
    std::optional<SerialError> linkError;
    // The time-out counts time without progress: a controller that only
    // ever answers 0xF4 is as stuck as a silent one.
    Clock::time_point lastProgress = Clock::now();
    // The system's reason and the fix on a second line, wherever the link failed.
    auto reportLinkError = [&](const SerialError& e) {
        progress.clearBar();
        std::fprintf(stderr, "%s\n", e.what());
        if (const std::string why = explainSerialError(e, o.device.empty()); !why.empty())
            std::fprintf(stderr, "%s\n", why.c_str());
        return kLinkError;
    };

    try {
        SerialLine& line = link.ready();

        // Does what the transfer asks: writes, shows, and goes on after a pause.
        auto follow = [&](Reaction r) {
            for (;;) {
                if (r.outSize > 0) {
                    try {
                        line.write(r.toWrite());
                    } catch (const SerialError& e) {
                        linkError = e;
                        r = transfer.stop(TransferOutcome::LinkFailed);
                    }
                }
                if (r.checksumErrors) progress.checksumErrorsCounted(*r.checksumErrors);
                if (r.position) progress.progressed(*r.position);
                if (r.frameAcknowledged) lastProgress = Clock::now();
                if (r.outcome) {
                    result = r.outcome;
                    progress.finished();
                }
                if (!r.paused) return;
                r = transfer.proceed();
            }
        };

        // One thread: wait for the line or the stop signal, read, answer.
        progress.started(plan->dataSize());
        follow(transfer.start(std::move(*plan)));
        std::array<std::uint8_t, 256> received{};
        while (transfer.active()) {
            if (gInterruptStatus) {
                follow(transfer.stop());
                break;
            }
            int limitMs = -1;
            if (o.timeout > 0) {
                const auto left = lastProgress + std::chrono::duration<double>(o.timeout) - Clock::now();
                if (left <= Clock::duration::zero()) {
                    progress.clearBar();
                    std::fprintf(stderr, "The controller acknowledged no frame for %g s\n", o.timeout);
                    follow(transfer.stop(TransferOutcome::TimedOut));
                    break;
                }
                limitMs = int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
            }
            const std::size_t got = line.read(received, limitMs);
            if (got > 0) follow(transfer.received(std::span(received).first(got)));
        }
    } catch (const SerialError& e) {
        // Opening failed, or the line did while waiting or reading.
        return reportLinkError(e);
    }
    if (linkError) return reportLinkError(*linkError);
    progress.clearBar();
    const TransferOutcome outcome = result.value_or(TransferOutcome::Stopped);
    if (!o.quiet) std::printf("%s КС: %d\n", texts::outcomeText(outcome), transfer.checksumErrors());
    std::fflush(stdout);
    switch (outcome) {
    case TransferOutcome::Sent: return kDone;
    case TransferOutcome::Stopped: return gInterruptStatus ? gInterruptStatus.load() : kInterrupted;
    case TransferOutcome::UnexpectedReply: return kTransferError;
    case TransferOutcome::LinkFailed: return kLinkError;
    case TransferOutcome::TimedOut: return kTimeout;
    }
    return kTransferError;
}

}  // namespace tirn::send
