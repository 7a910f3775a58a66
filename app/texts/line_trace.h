#pragma once
// A trace of the line: for each transfer a header, then one line per write
// and per read (the time since the start, the direction, the bytes in hex and
// what they are), then the outcome. Its words stay as they are in every
// language: it is a log for whoever answers a question about the line.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/session/transfer_session.h"

namespace tirn {

// What the program wrote to the line: the sync burst, a service frame or a
// data frame. offset is the image offset the frame stands for (the block's
// for a service frame), as the sender knows it: a frame does not carry it.
std::string describeSent(std::span<const std::uint8_t> bytes, int offset);
// What a read brought, byte by byte: ENQ, ACK, checksum error, or other.
std::string describeReceived(std::span<const std::uint8_t> bytes);
// "E6 00 09".
std::string hexBytes(std::span<const std::uint8_t> bytes);

class TraceWriter final : public TransferTrace {
public:
    // Takes each line, its newline included, as soon as it is made.
    using Output = std::function<void(std::string_view line)>;

    // program names the run in each header ("tirn-send 1.0"); transferEnded
    // is called once each transfer's end line is out.
    TraceWriter(std::string program, Output output, std::function<void()> transferEnded = {});

    // The line the next transfers go over, as the user named it.
    void setPort(std::string port) { port_ = std::move(port); }

    // The session's side. Times count from started(); lines before the first
    // started() and after each ended() are not written.
    void started(TimePoint at, std::string_view shortName, int dataSize, std::uint8_t startPage, int baud) override;
    void sent(TimePoint at, std::span<const std::uint8_t> bytes, int offset) override;
    void received(TimePoint at, std::span<const std::uint8_t> bytes) override;
    void ended(TimePoint at, const TransferEnd& end) override;

private:
    void event(TimePoint at, std::string_view direction, const std::string& rest);

    std::string program_;
    std::string port_;
    Output output_;
    std::function<void()> transferEnded_;
    int transfers_ = 0;
    bool running_ = false;
    TimePoint start_{};
    int dataSize_ = 0;
};

}  // namespace tirn
