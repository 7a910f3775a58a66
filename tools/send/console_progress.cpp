#include "tools/send/console_progress.h"

#include <cstdio>
#include <string>

#include "app/command_line_texts.h"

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
    end_ = end;
}

void ConsoleProgress::drawBar(bool force) {
    if (!showBar_ || !running_ || total_ <= 0) return;
    const auto now = Clock::now();
    if (!force && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;

    texts::ProgressShown shown;
    shown.position = position_;
    shown.total = total_;
    shown.share = double(position_) / total_;
    shown.checksumErrors = checksumErrors_;
    // A rate over the first few frames says nothing; wait for half a second of them.
    const double secs = std::chrono::duration<double>(now - started_).count();
    if (position_ > 0 && secs >= 0.5) {
        const double rate = position_ / secs;
        shown.bytesPerSecond = rate;
        shown.secondsLeft = int((total_ - position_) / rate + 0.5);
    }
    std::fprintf(stderr, "\r\033[K%s", texts::progressLine(shown).c_str());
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
