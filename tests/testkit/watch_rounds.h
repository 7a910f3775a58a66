#pragma once
// The versions of one file that a `tirn-send --watch` test goes through, the
// same on Linux and under Wine.
#include <functional>
#include <string>

#include "testkit/sim.h"
#include "testkit/tempfile.h"

namespace tirn::test {

class WatchRounds {
public:
    // Writes the file's first version in dir.
    explicit WatchRounds(const TempDir& dir);
    const std::string& file() const { return file_; }

    // Waits for the first transfer, then changes the file in place (in pieces
    // each well inside the sender's quiet time, together longer, so it must
    // not take the file half-written), by a rename, to an empty file, deletes
    // it, writes it back, and writes another file beside it before the next
    // version. Each time the sender's next lines (nextLine reads one) must
    // announce the round, naming the file as shown, and tell its outcome, and
    // the simulator must then hold what was sent. afterNothingSent runs after
    // each round that sends nothing.
    void play(Sim& sim, const std::string& image, const std::string& shown,
              const std::function<std::string()>& nextLine,
              const std::function<void()>& afterNothingSent = {}) const;

private:
    const TempDir& dir_;
    std::string file_;
};

// A line of the watch with its leading local time, HH:MM:SS, written as
// "<time>"; a line without one as it is.
std::string withTimeMasked(const std::string& line);

}  // namespace tirn::test
