/*
 * Keeps the form's captions, texts and progress as plain values and draws a transfer's bar from
 * them on stderr. Setting the position or the checksum error count triggers a draw, and the send
 * button's caption decides whether one is allowed.
 */
#include "tools/send/console_view.h"

#include <cstdio>

#include "form/texts.h"

namespace tirn::send {

using Clock = std::chrono::steady_clock;

ConsoleView::ConsoleView(QueueDispatcher& dispatcher, bool showBar)
    : dispatcher_(dispatcher), showBar_(showBar), panels_{texts::kPortClosed, "", ""} {
    // caption() and text() look up with at(), which throws for a key never set, so these need
    // starting values.
    captions_ = {{Button::BtnCom, texts::kOpen}, {Button::Btn_z_open, "Открыть файл"}, {Button::Btn_z_tirn, texts::kSend}};
    texts_ = {{Edit::Edt_z_name, ""}, {Edit::Edt_kol, "0"}, {Edit::Edt_err_ks, "0"}, {Edit::StartBox, "0100h"}};
}

void ConsoleView::setText(Edit e, const std::string& t) {
    texts_[e] = t;
    if (e == Edit::Edt_err_ks) drawBar(false);
}

void ConsoleView::setProgressPos(int pos) {
    // Leaving zero starts the clock for the rate, so a new transfer must pass through 0 first.
    if (pos != 0 && progressPos_ == 0) started_ = Clock::now();
    progressPos_ = pos;
    drawBar(pos >= progressMax_);
}

void ConsoleView::drawBar(bool force) {
    // Only a transfer draws: loading reports through the same bar otherwise.
    if (!showBar_ || captions_[Button::Btn_z_tirn] != texts::kStop || progressMax_ <= 0) return;
    const auto now = Clock::now();
    if (!force && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;

    const double frac = double(progressPos_) / progressMax_;
    constexpr int kWidth = 30;
    // At 512 of 2048, 7.5 truncates to 7 marks and resize adds 23 dots; past the maximum, resize
    // cuts the bar to 30.
    std::string bar(std::size_t(frac * kWidth), '#');
    bar.resize(kWidth, '.');
    const double secs = std::chrono::duration<double>(now - started_).count();
    const double rate = progressPos_ > 0 && secs > 0 ? progressPos_ / secs : 0;
    char left[32] = "--:--";
    if (rate > 0) {
        // Adding 0.5 rounds to the nearest second: 1536 bytes left at 1024 a second gives 0:02.
        const int s = int((progressMax_ - progressPos_) / rate + 0.5);
        std::snprintf(left, sizeof left, "%d:%02d", s / 60, s % 60);
    }
    std::fprintf(stderr, "\r\033[K[%s] %3d%%  %d/%d B  %.1f KB/s  %s left  КС: %s", bar.c_str(), int(frac * 100),
                 progressPos_, progressMax_, rate / 1024, left, texts_[Edit::Edt_err_ks].c_str());
    std::fflush(stderr);
    barShown_ = true;
}

void ConsoleView::clearBar() {
    if (!barShown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    barShown_ = false;
}

}  // namespace tirn::send
