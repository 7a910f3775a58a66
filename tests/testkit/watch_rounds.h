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

    // Waits for the first transfer, then changes the file in place (in two
    // pieces well inside the sender's quiet time, so it must not take the file
    // half-written), by a rename, to an empty file and back to a good one.
    // Each time the sender's next lines (nextLine reads one) must announce the
    // round (announced) and its outcome, and the simulator must then hold what
    // was sent. afterRefusal runs once the empty version has been refused.
    void play(Sim& sim, const std::string& image, const std::string& announced,
              const std::function<std::string()>& nextLine, const std::function<void()>& afterRefusal = {}) const;

private:
    const TempDir& dir_;
    std::string file_;
};

}  // namespace tirn::test
