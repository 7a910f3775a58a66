#pragma once
// One transfer of the image to the controller: a reactive machine that owns no
// port, thread or clock. It is started and stopped, fed each delivery of
// received bytes, writes frames through a Link, and reports events and an
// outcome. The face chooses the words.
#include <cstdint>
#include <span>
#include <string>

namespace tirn {

// Where frames go. May throw the link's own error; the step then ends at the
// write, before its state advances.
class Link {
public:
    virtual ~Link() = default;
    virtual void send(std::span<const std::uint8_t> bytes) = 0;
};

// What is sent, read afresh at every step.
class TransferSource {
public:
    virtual ~TransferSource() = default;
    virtual int dataSize() const = 0;                        // a multiple of 256
    virtual std::span<const std::uint8_t> image() const = 0;  // at least dataSize bytes
    virtual std::string shortName() const = 0;               // Windows-1251 bytes
    virtual std::string startAddress() const = 0;            // as typed, read at the first service frame
};

enum class TransferOutcome {
    Sent,             // the last data frame was acknowledged
    UnexpectedReply,  // the controller answered something the protocol has no place for
    Stopped,          // stop() was called
    LinkFailed,       // abandon() was called: nothing more can arrive
};

class TransferEvents {
public:
    virtual ~TransferEvents() = default;
    // The start step ran (again after a start whose write failed): total bytes to send.
    virtual void started(int total) = 0;
    virtual void progressed(int position) = 0;
    virtual void checksumErrorsCounted(int count) = 0;
    // After each acknowledged data frame: a window repaints and takes clicks
    // here, so stop() or start() may be called from inside it.
    virtual void letEventsRun() = 0;
    virtual void finished(TransferOutcome outcome) = 0;
};

class Transfer {
public:
    enum class State {
        Idle,               // deliveries are ignored
        Starting,           // the sync burst is due; a delivery runs the start again
        AwaitEnqForService,
        AwaitServiceReply,
        AwaitEnqForData,
        AwaitDataReply,
    };

    Transfer(const TransferSource& source, Link& link, TransferEvents& events);

    // Sends the sync burst; the controller's ENQ then brings the first frame.
    void start();
    // Ends at once; nothing more is sent and later replies are ignored.
    void stop();
    // Ends at once because the link has failed.
    void abandon();
    // One delivery (the bytes of one read) runs one step, or two when the
    // reply to a frame and the next reply come in the same read.
    void received(std::span<const std::uint8_t> bytes);

    State state() const { return state_; }
    bool active() const { return state_ != State::Idle; }
    int position() const { return position_; }          // image offset of the next data frame
    int checksumErrors() const { return checksumErrors_; }
    int acknowledged() const { return acknowledged_; }  // frames acknowledged since the start
    std::uint8_t sequence() const { return sequence_; }
    int framesInBlock() const { return framesInBlock_; }  // data frames acknowledged since the service frame

private:
    void step(std::uint8_t reply);
    bool awaitingEnq() const;
    void runStart();
    void countChecksumError(State next);
    void finish(TransferOutcome outcome);

    const TransferSource& source_;
    Link& link_;
    TransferEvents& events_;

    State state_ = State::Idle;
    int position_ = 0;
    int framesInBlock_ = 0;
    int checksumErrors_ = 0;
    int acknowledged_ = 0;
    std::uint8_t sequence_ = 0;
};

}  // namespace tirn
