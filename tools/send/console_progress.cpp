#include "tools/send/console_progress.h"

#include <cstdio>
#include <string>

#include "app/command_line_texts.h"
#include "app/progress_estimate.h"
#include "tools/send/console.h"

namespace tirn::send {

using Clock = std::chrono::steady_clock;

void ConsoleProgress::started(int total) {
    running_ = true;
    total_ = total;
    position_ = 0;
    checksumErrors_ = 0;
    end_.reset();
    started_ = Clock::now();
}

void ConsoleProgress::progressed(int position) {
    position_ = position;
    drawBar(position >= total_);
}

void ConsoleProgress::checksumErrorsCounted(int count) {
    checksumErrors_ = count;
    drawBar(false);
}

void ConsoleProgress::finished(const TransferEnd& end) {
    running_ = false;
    silence_.stop();
    end_ = end;
}

void ConsoleProgress::lineBusy() {
    if (!tellSilence_) return;
    clearBar();
    console::print(stderr, texts::lineBusyLine(catalogue_, TransferSession::kBusyLineNotice) + "\n");
    drawBar(true);
}

void ConsoleProgress::syncBurstSent() { silence_.burstSent(Clock::now()); }

void ConsoleProgress::replied() { silence_.replied(Clock::now()); }

std::optional<Clock::time_point> ConsoleProgress::nextTick() const { return silence_.nextNews(); }

void ConsoleProgress::tick() {
    const auto now = Clock::now();
    const std::string line = texts::silenceLine(catalogue_, silence_, silence_.tick(now), now);
    if (line.empty() || !tellSilence_) return;
    clearBar();
    console::print(stderr, line + "\n");
    std::fflush(stderr);
    drawBar(true);
}

void ConsoleProgress::drawBar(bool force) {
    if (!showBar_ || !running_ || total_ <= 0) return;
    const auto now = Clock::now();
    if (!force && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;

    const ProgressEstimate e = estimateProgress(position_, total_, now - started_);
    texts::ProgressShown shown;
    shown.position = position_;
    shown.total = total_;
    shown.share = e.fraction;
    shown.checksumErrors = checksumErrors_;
    if (e.secondsLeft) {
        shown.bytesPerSecond = e.bytesPerSecond;
        shown.secondsLeft = *e.secondsLeft;
    }
    console::print(stderr, "\r\033[K" + texts::progressLine(catalogue_, shown));
    std::fflush(stderr);
    barShown_ = true;
}

void ConsoleProgress::clearBar() {
    if (!barShown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    barShown_ = false;
}

}  // namespace tirn::send
