#include "tools/send/console_progress.h"

#include <cstdio>
#include <string>

#include "app/progress_estimate.h"

namespace tirn::send {

using Clock = std::chrono::steady_clock;

void ConsoleProgress::started(int total) {
    running_ = true;
    total_ = total;
    position_ = 0;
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

void ConsoleProgress::finished() { running_ = false; }

void ConsoleProgress::drawBar(bool force) {
    if (!showBar_ || !running_ || total_ <= 0) return;
    const auto now = Clock::now();
    if (!force && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;

    const ProgressEstimate e = estimateProgress(position_, total_, now - started_);
    constexpr int kWidth = 30;
    std::string bar(std::size_t(e.fraction * kWidth), '#');
    bar.resize(kWidth, '.');
    char speed[32] = "--.- KB/s";
    std::string left = "--:--";
    if (e.secondsLeft) {
        std::snprintf(speed, sizeof speed, "%.1f KB/s", e.bytesPerSecond / 1024);
        left = clockText(*e.secondsLeft);
    }
    std::fprintf(stderr, "\r\033[K[%s] %3d%%  %d/%d B  %s  %s left  КС: %d", bar.c_str(), e.percent, position_,
                 total_, speed, left.c_str(), checksumErrors_);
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
