#include "tools/send/console_progress.h"

#include <cstdio>
#include <string>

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

    const double frac = double(position_) / total_;
    constexpr int kWidth = 30;
    std::string bar(std::size_t(frac * kWidth), '#');
    bar.resize(kWidth, '.');
    // A rate over the first few frames says nothing; wait for half a second of them.
    const double secs = std::chrono::duration<double>(now - started_).count();
    const double rate = position_ > 0 && secs >= 0.5 ? position_ / secs : 0;
    char speed[32] = "--.- KB/s";
    char left[32] = "--:--";
    if (rate > 0) {
        std::snprintf(speed, sizeof speed, "%.1f KB/s", rate / 1024);
        const int s = int((total_ - position_) / rate + 0.5);
        std::snprintf(left, sizeof left, "%d:%02d", s / 60, s % 60);
    }
    std::fprintf(stderr, "\r\033[K[%s] %3d%%  %d/%d B  %s  %s left  КС: %d", bar.c_str(), int(frac * 100), position_,
                 total_, speed, left, checksumErrors_);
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
