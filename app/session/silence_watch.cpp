/*
 * Tracks silence by two values: when something was last heard and how many notices have been due
 * since. A burst or a reply resets both, ticks raise the count, and a count above zero means
 * silence has been told.
 */
#include "app/session/silence_watch.h"

namespace tirn {

void SilenceWatch::burstSent(Instant t) {
    watching_ = true;
    lastHeard_ = t;
    notices_ = 0;
}

SilenceWatch::News SilenceWatch::replied(Instant t) {
    if (!watching_) return News::None;
    // Must be read before notices_ is cleared, since silent() is derived from it.
    const bool wasSilent = silent();
    lastHeard_ = t;
    notices_ = 0;
    return wasSilent ? News::Ended : News::None;
}

SilenceWatch::News SilenceWatch::tick(Instant t) {
    if (!watching_ || t < lastHeard_ + kFirstNotice) return News::None;
    // The notices due by t: the first, then one for each whole repeat since.
    const long long due = 1 + (t - lastHeard_ - kFirstNotice) / kRepeat;
    if (due <= notices_) return News::None;
    const bool first = notices_ == 0;
    // Takes the whole count due, so missed notices are not made up: a first tick 70 s in makes it
    // 3, and the next news comes at 93 s.
    notices_ = due;
    return first ? News::Began : News::Lasts;
}

void SilenceWatch::stop() {
    watching_ = false;
    notices_ = 0;
}

std::optional<Instant> SilenceWatch::nextNews() const {
    if (!watching_) return std::nullopt;
    if (notices_ == 0) return lastHeard_ + kFirstNotice;
    return lastHeard_ + kFirstNotice + notices_ * kRepeat;
}

std::chrono::seconds SilenceWatch::quietFor(Instant t) const {
    return std::chrono::duration_cast<std::chrono::seconds>(t - lastHeard_);
}

}  // namespace tirn
