// The engine on its own, with no window: fed byte arrays, it writes frames to a
// link and reports what happened as events and an outcome.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/frames.h"
#include "testkit/tempfile.h"
#include "transfer/transfer.h"

namespace tirn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using protocol::kAck;
using protocol::kEnq;

struct Recorder final : TransferSource, Link, TransferEvents {
    Bytes file;
    int dataSize() const override { return int(file.size()); }
    std::span<const std::uint8_t> image() const override { return file; }
    std::string shortName() const override { return "GAME.EDD"; }
    std::string startAddress() const override { return "0100h"; }

    void send(std::span<const std::uint8_t> bytes) override { sent.emplace_back(bytes.begin(), bytes.end()); }
    void started(int total) override { events.push_back("started " + std::to_string(total)); }
    void progressed(int position) override { events.push_back("at " + std::to_string(position)); }
    void checksumErrorsCounted(int count) override { events.push_back("errors " + std::to_string(count)); }
    void letEventsRun() override { events.push_back("events"); }
    void finished(TransferOutcome outcome) override {
        events.push_back(outcome == TransferOutcome::Sent ? "sent" : outcome == TransferOutcome::Stopped ? "stopped" : "bad reply");
    }

    std::vector<Bytes> sent;
    std::vector<std::string> events;
};

TEST(TransferEngine, ReportsEveryStepOfAOneBlockTransfer) {
    Recorder r;
    r.file = patternBytes(256);
    Transfer t(r, r, r);
    t.start();
    const std::uint8_t checksumError = protocol::kChecksumError;
    // ENQ, service frame, ACK; the first data frame refused once; then the rest.
    for (std::uint8_t reply : {kEnq, kAck, kEnq, checksumError}) t.received(Bytes{reply});
    while (t.active()) {
        t.received(Bytes{kEnq});
        t.received(Bytes{kAck});
    }
    std::vector<std::string> want = {"started 256", "errors 1"};
    for (int pos = 32; pos <= 256; pos += 32) {
        want.push_back("at " + std::to_string(pos));
        want.push_back("events");
    }
    want.push_back("sent");
    EXPECT_EQ(r.events, want);
    ASSERT_EQ(r.sent.size(), 1u + 1 + 9);  // sync, service, the refused frame again, eight data frames
    EXPECT_EQ(r.sent[0], Bytes(3, protocol::kSync));
    EXPECT_EQ(r.sent[2], r.sent[3]);
    EXPECT_EQ(t.checksumErrors(), 1);
}

TEST(TransferEngine, AStopEndsItAndLaterRepliesSendNothing) {
    Recorder r;
    r.file = patternBytes(512);
    Transfer t(r, r, r);
    t.start();
    t.received(Bytes{kEnq});
    t.stop();
    EXPECT_EQ(t.state(), Transfer::State::Idle);
    EXPECT_EQ(r.events.back(), "stopped");
    const auto sent = r.sent.size();
    for (std::uint8_t reply : {kAck, kEnq, kAck}) t.received(Bytes{reply});
    EXPECT_EQ(r.sent.size(), sent);
}

TEST(TransferEngine, NothingToSendAnswersNoEnq) {
    Recorder r;
    Transfer t(r, r, r);
    t.start();
    for (int i = 0; i < 5; ++i) t.received(Bytes{kEnq});
    EXPECT_EQ(r.sent.size(), 1u);  // the sync burst alone
    EXPECT_EQ(t.state(), Transfer::State::AwaitEnqForService);
}

}  // namespace
}  // namespace tirn::test
