#pragma once
// A controller of the test's own on a fresh pseudo-terminal, answering frame
// by frame as the test says, so that the test knows how far a sender has got.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace tirn::test {

class HandMadeController {
public:
    HandMadeController();
    ~HandMadeController();
    HandMadeController(const HandMadeController&) = delete;
    HandMadeController& operator=(const HandMadeController&) = delete;

    // Up to n bytes, or fewer once the limit passes.
    std::vector<std::uint8_t> read(std::size_t n, std::chrono::milliseconds limit);
    void reply(std::uint8_t b);
    // Our own descriptor of the terminal side, for its settings.
    int terminal() const { return slave_; }
    // Suspends the terminal side's output: nothing written to it goes anywhere.
    void stopOutput();
    // Takes the sync burst, then answers `frames` frames ENQ, frame, ACK, each
    // reply `gap` after the last; the sender then waits for the next ENQ.
    void answer(int frames, std::chrono::milliseconds gap = std::chrono::milliseconds(0));
    // The service frame and eight data frames of one block, the ACK and the ENQ apart, as a slow controller sends them.
    void answerOneBlock() { answer(9, std::chrono::milliseconds(5)); }
    // Leaves the line as a controller that is switched off does.
    void vanish();
    // Another device on the line: a zero byte every gap, from a thread of its
    // own, until quiet().
    void babble(std::chrono::milliseconds gap);
    void quiet();

    std::string path;

private:
    int master_ = -1;
    int slave_ = -1;
    std::thread babbler_;
    std::atomic<bool> babbling_{false};
};

}  // namespace tirn::test
