// Destroying a port whatever its receiver is doing, and a receiver that ends
// by an error: nothing may hang, touch freed memory, or end without a word.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

#include "app/texts/error_text.h"
#include "pty.h"
#include "serial/threaded_port.h"

namespace tirn::test {
namespace {

class PortLife : public ::testing::Test {
protected:
    void SetUp() override {
        port = std::make_unique<ThreadedPort>(pty.terminalPath(), 115200, dispatcher);
        port->onReceive([this](std::span<const std::uint8_t> data) {
            received.insert(received.end(), data.begin(), data.end());
            if (onDelivery) onDelivery();
        });
        port->onError([this](const SerialError& e) { errors.push_back(serialErrorMessage(e)); });
    }
    bool isLineError(const std::string& m) const {
        const std::string& name = pty.terminalPath();
        return m == "Error waiting port " + name + " event" || m == "Error reading port " + name;
    }

    Watchdog watchdog;
    PtyPair pty;
    CountingDispatcher dispatcher;
    std::unique_ptr<ThreadedPort> port;
    std::vector<std::uint8_t> received;
    std::vector<std::string> errors;
    std::function<void()> onDelivery;
};

TEST_F(PortLife, DestroyedWhileTheReceiverWaits) {
    port.reset();
    EXPECT_EQ(dispatcher.runPending(), 0);
    EXPECT_EQ(dispatcher.posted, 0);
}

TEST_F(PortLife, DestroyedWithAHandOverQueuedDropsIt) {
    pty.send({0x05});
    ASSERT_TRUE(dispatcher.waitPosted(1));
    port.reset();
    EXPECT_EQ(dispatcher.runPending(), 1);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(PortLife, DestroyedFromInsideItsOwnDelivery) {
    // As "Закрыть" pressed in a nested event loop while a delivery runs.
    onDelivery = [this] { port.reset(); };
    pty.send({0x05});
    ASSERT_TRUE(dispatcher.runUntil([&] { return !port; }));
    EXPECT_EQ(received, std::vector<std::uint8_t>{0x05});
    pty.send({0x06});
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(dispatcher.runPending(), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PortLife, FarEndClosedMidStreamIsReportedOnceAndTheDeadPortCloses) {
    pty.send({0x05});
    ASSERT_TRUE(dispatcher.runUntil([&] { return received.size() == 1; }));
    pty.closeMaster();
    ASSERT_TRUE(dispatcher.runUntil([&] { return !errors.empty(); }));
    EXPECT_TRUE(isLineError(errors[0])) << errors[0];
    // Nothing further comes from a receiver that has ended.
    std::this_thread::sleep_for(20ms);
    dispatcher.runPending();
    EXPECT_EQ(errors.size(), 1u);
    port.reset();
    EXPECT_EQ(dispatcher.runPending(), 0);
}

TEST_F(PortLife, AnErrorQueuedForADestroyedPortIsDropped) {
    pty.closeMaster();
    ASSERT_TRUE(dispatcher.waitPosted(1));
    port.reset();
    EXPECT_EQ(dispatcher.runPending(), 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PortLife, AWriteRefusedWhileHandlingADeliveryFailsThereAndNowhereElse) {
    // The window answers each reply with a frame; here the line has gone.
    std::vector<std::string> refused;
    onDelivery = [&] {
        pty.closeMaster();
        const std::uint8_t frame[] = {0xE6, 0x00};
        try {
            port->write(frame);
        } catch (const SerialError& e) {
            refused.push_back(serialErrorMessage(e));
        }
    };
    pty.send({0x05});
    ASSERT_TRUE(dispatcher.runUntil([&] { return !refused.empty(); }));
    EXPECT_EQ(refused, std::vector<std::string>{"Error writing port " + pty.terminalPath()});
    // The receiver reports only what it met itself: the line's end.
    ASSERT_TRUE(dispatcher.runUntil([&] { return !errors.empty(); }));
    EXPECT_TRUE(isLineError(errors[0])) << errors[0];
}

TEST_F(PortLife, AHandlerThatThrowsLeavesTheReceiverGoing) {
    onDelivery = [] { throw std::runtime_error("handler failed"); };
    pty.send({0x05});
    EXPECT_THROW(dispatcher.runUntil([&] { return received.size() == 1; }), std::runtime_error);
    onDelivery = nullptr;
    pty.send({0x06});
    ASSERT_TRUE(dispatcher.runUntil([&] { return received.size() == 2; }));
    EXPECT_TRUE(errors.empty());
}

TEST_F(PortLife, ErrorHandlerMayCloseThePort) {
    // The window shows the error in a modal box; "Закрыть" can run inside it.
    port->onError([this](const SerialError& e) {
        errors.push_back(serialErrorMessage(e));
        port.reset();
    });
    pty.closeMaster();
    ASSERT_TRUE(dispatcher.runUntil([&] { return !port; }));
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace tirn::test
