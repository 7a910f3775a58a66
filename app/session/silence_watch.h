#pragma once
// Whether the controller answers. The transfer keeps waiting as long as it
// must; this only tells when it has waited long enough to say so. Fed the sync
// burst, each reply and the ticks of a clock the caller owns (a virtual one
// in tests), it says when silence begins, when it lasts on, and when it ends.
#include <chrono>
#include <optional>

namespace tirn {

// A moment on the caller's steady clock.
using Instant = std::chrono::steady_clock::time_point;

class SilenceWatch {
public:
    enum class News {
        None,
        Began,  // nothing heard for kFirstNotice since the burst or the last reply
        Lasts,  // another kRepeat of silence has passed since the last news
        Ended,  // a reply after silence was told
    };
    static constexpr std::chrono::seconds kFirstNotice{3};
    static constexpr std::chrono::seconds kRepeat{30};

    // The sync burst went out at t: watching from then.
    void burstSent(Instant t);
    // Any reply at t.
    News replied(Instant t);
    // The clock says t: at most one news, however long since the last tick.
    News tick(Instant t);
    // The transfer has ended: nothing more to tell.
    void stop();

    bool watching() const { return watching_; }
    bool silent() const { return notices_ > 0; }
    // When tick will next have news, for a timer; nothing while not watching.
    std::optional<Instant> nextNews() const;
    // How long nothing has been heard at t.
    std::chrono::seconds quietFor(Instant t) const;

private:
    bool watching_ = false;
    Instant lastHeard_{};
    long long notices_ = 0;  // Began and Lasts given since lastHeard_
};

}  // namespace tirn
