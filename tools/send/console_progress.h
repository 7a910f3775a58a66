#pragma once
// What tirn-send shows of a transfer: a one-line progress bar on stderr when
// that is a terminal, and the outcome once it ends.
#include <chrono>

namespace tirn::send {

class ConsoleProgress final {
public:
    explicit ConsoleProgress(bool showBar) : showBar_(showBar) {}

    void started(int total);
    void progressed(int position);
    void checksumErrorsCounted(int count);
    void finished();

    // Erases the bar so that the next line starts clean.
    void clearBar();

private:
    void drawBar(bool force);

    bool showBar_;
    bool running_ = false;
    bool barShown_ = false;
    int total_ = 0;
    int position_ = 0;
    int checksumErrors_ = 0;
    std::chrono::steady_clock::time_point started_{};
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace tirn::send
