#include "tools/send/file_watch.h"

#include <optional>

namespace tirn::send {

// Every change starts the quiet time again: an assembler writes its output in
// pieces, and an editor may write a file and then rename it into place.
FileWatch::End FileWatch::waitForChange(std::chrono::milliseconds quiet) {
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> settles;
    for (;;) {
        int limitMs = -1;
        if (settles) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*settles - Clock::now());
            if (left.count() <= 0) return End::Changed;
            limitMs = int(left.count());
        }
        switch (next(limitMs)) {
        case Seen::Interrupt: return End::Interrupted;
        case Seen::Change: settles = Clock::now() + quiet; break;
        case Seen::Nothing: break;
        }
    }
}

}  // namespace tirn::send
