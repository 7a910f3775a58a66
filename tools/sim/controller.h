#pragma once
// The TIRN controller's end of the transfer protocol. Fed the PC's bytes in any
// cut, it answers with single-byte replies; it does no I/O and keeps no clock,
// so the caller decides when and how each reply reaches the line.
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace tirn::sim {

inline constexpr std::uint8_t kEnq = 0x05;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kChecksumError = 0xF4;
inline constexpr std::uint8_t kHeader = 0xE6;
inline constexpr std::uint8_t kSync = 0x55;
inline constexpr std::size_t kFrameSize = 36;
// Where things stand in a frame, as the controller reads it.
inline constexpr std::size_t kNumberAt = 1;       // a data frame's number; 0 in a service frame
inline constexpr std::size_t kSequenceAt = 2;
inline constexpr std::size_t kPayloadAt = 3;      // a data frame's 32 bytes, or a first service frame's name
inline constexpr std::size_t kNameEnd = 14;       // the name: 8 bytes of base, 3 of extension
inline constexpr std::size_t kStartPageAt = 32;   // the first service frame's start page,
inline constexpr std::size_t kBlockCountAt = 33;  // its block count, and the same again
inline constexpr std::size_t kBlockCountAgainAt = 34;
inline constexpr std::size_t kChecksumAt = 35;
inline constexpr unsigned kImageBlocks = 1024;  // 256 KB in 256-byte blocks

// Where --bad-reply stands in for the controller's own reply; each point fires
// once per run, the first time it is reached.
enum class FaultPoint {
    None,
    Sync,        // the ENQ answering a sync burst
    Service,     // an ENQ before a service frame that follows a complete group
    Data,        // an ENQ before a data frame
    AckService,  // the reply (ACK or 0xF4) to a service frame
    AckData,     // the reply (ACK or 0xF4) to a data frame
};

struct Faults {
    double checksumErrors = 0;  // chance that a good frame is answered 0xF4
    std::uint64_t seed = 1;
    unsigned failFirst = 0;  // 0xF4 to this many tries of every frame
    std::uint8_t badReply = 0;
    FaultPoint badReplyAt = FaultPoint::None;
    std::optional<std::uint64_t> vanishAfterBytes{};   // counted over the whole run
    std::optional<std::uint64_t> silentAfterFrames{};  // counted over the whole run
    std::optional<std::uint64_t> pauseAfterFrames{};   // once, before the ENQ after that frame
    unsigned pauseMs = 1000;
};

// What the controller has received of one transfer.
struct Upload {
    bool image256 = false;                 // the named 256 KB image
    std::array<std::uint8_t, 11> name{};   // 8.3 fields as received, space-filled
    std::uint8_t startPage = 0;
    unsigned blocks = 0;                   // 256-byte blocks announced
    std::vector<std::uint8_t> image;       // blocks * 256 bytes
    std::uint64_t frames = 0;              // every frame received, resends included
    std::uint64_t checksumErrors = 0;      // 0xF4 replies sent
    std::uint64_t violations = 0;
    bool complete = false;
};

// What the controller has to tell the person watching, as values: the
// simulator's face (notes.h) puts them into words.
struct Note {
    enum class What {
        None,
        FrameDroppedIdle,       // count: the bytes of a frame left unfinished by a pause
        FrameDroppedHangUp,     // count: the bytes of a frame left unfinished as the PC closed the line
        SyncMidTransfer,        // count: the block under way, abandoned for a new transfer
        ServiceExpected,        // got: the number of a data frame where a service frame was due
        FirstServiceByte2,      // got: byte 2 of the first service frame, due 00
        FirstServiceNotZero,    // its bytes 14..31 are not zero
        BlockCountsDiffer,      // got, expected: its two block counts
        NameWithBlockCount,     // got: the block count that came with a name
        ServiceSequence,        // got, expected: a later service frame's sequence byte
        ServiceNotZero,         // a later service frame's bytes 3..34 are not zero
        DataNumber,             // got, expected: a data frame's number
        DataSequence,           // got, expected: a data frame's sequence byte
    };
    What what = What::None;
    unsigned got = 0, expected = 0;
    std::uint64_t count = 0;
};

struct Action {
    enum class Kind {
        Reply,      // write `byte` on its own: the PC must read it alone
        Started,    // a sync burst opened a new transfer
        Completed,  // the last block was acknowledged; see upload()
        Violation,  // the PC broke the frame order or contents; see `note`
        Note,       // a transfer abandoned or a frame dropped; see `note`
        Vanish,     // --vanish-after-bytes reached: leave the line at once
        Pause,      // --pause-after-frames reached: hold the next reply for `ms`
    };
    Kind kind;
    std::size_t at = 0;  // bytes of the fed span consumed when this is due
    std::uint8_t byte = 0;
    sim::Note note;
    unsigned ms = 0;
};

class Controller {
public:
    explicit Controller(const Faults& faults = {});

    std::vector<Action> feed(std::span<const std::uint8_t> bytes);
    // The line has been quiet for a long while: a half-received frame or sync
    // burst will never be finished, so forget it.
    std::vector<Action> lineIdle();
    // The PC closed the line: what it left half-sent will never be finished.
    // The transfer stays, as a real controller never learns of the close: a PC
    // that reopens the port goes on, and a new one starts with a sync burst.
    std::vector<Action> hangUp();
    bool midFrame() const { return have_ > 0 || syncRun_ > 0; }

    // The current transfer, or the last one when idle.
    const Upload& upload() const { return t_; }

private:
    enum class Phase { Idle, Frames, Silent, Gone };

    std::vector<Action> forgetPartial(Note::What why);
    void take(std::uint8_t b, std::size_t at, std::vector<Action>& out);
    void startTransfer(std::size_t at, std::vector<Action>& out);
    void onFrame(std::size_t at, std::vector<Action>& out);
    void acceptService(std::size_t at, std::vector<Action>& out);
    void acceptData(std::size_t at, std::vector<Action>& out);
    bool injectError();
    void reply(std::uint8_t b, FaultPoint point, std::size_t at, std::vector<Action>& out);
    void violation(Note::What what, unsigned got, unsigned expected, std::size_t at, std::vector<Action>& out);

    Faults faults_;
    std::mt19937_64 rng_;
    bool badReplyDone_ = false;
    std::uint64_t bytesRead_ = 0;
    std::uint64_t framesRead_ = 0;
    std::uint64_t framesSeen_ = 0;
    bool pauseDone_ = false;

    Phase phase_ = Phase::Idle;
    unsigned syncRun_ = 0;
    std::array<std::uint8_t, kFrameSize> frame_{};
    std::size_t have_ = 0;

    Upload t_;
    bool firstService_ = true;
    unsigned group_ = 0;       // the block being received
    unsigned dataNo_ = 0;      // 0: its service frame is due; 1..8: that data frame
    std::uint8_t seq_ = 0;     // sequence byte of the current group
    unsigned serviceF4_ = 0;   // 0xF4 answered to the due later service frame
    unsigned tries_ = 0;       // arrivals of the due frame
};

// "GAME.EDD" for the 256 KB image (bytes outside printable ASCII as \xHH), "-" otherwise.
std::string displayName(const Upload& t);
// The one-line summary printed after each completed transfer.
std::string summaryLine(const Upload& t, double seconds);

}  // namespace tirn::sim
