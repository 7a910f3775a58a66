#pragma once
// How far a transfer has come and how long it still needs, at the pace the
// line has kept since the start: the one estimate behind the window's title,
// the taskbar and tirn-send's progress line.
#include <chrono>
#include <optional>
#include <string>

namespace tirn {

struct ProgressEstimate {
    double fraction = 0;              // done of total, 0 to 1
    int percent = 0;                  // the share done, rounded down
    double bytesPerSecond = 0;        // the pace so far; 0 while it says nothing yet
    std::optional<int> secondsLeft;   // at that pace, rounded; nothing while the pace says nothing
};

// Over the first few frames a pace says nothing: it is taken once something
// is done and this much time has passed.
inline constexpr std::chrono::milliseconds kPaceSettles{500};

// done of total bytes, elapsed since the transfer started.
ProgressEstimate estimateProgress(long long done, long long total, std::chrono::duration<double> elapsed);

// A time left as minutes and seconds: "1:23", "0:05", "40:00".
std::string clockText(int seconds);

}  // namespace tirn
