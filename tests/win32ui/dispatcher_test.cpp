// The hand-over to the window's thread: posted calls run there, in order,
// between messages; none runs without the message window, and none after it.
#include <windows.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ui/win32/MessageWindow.h"
#include "ui/win32/WindowDispatcher.h"
#include "window.h"

namespace tirn::win32ui::test {
namespace {

TEST(WindowDispatcher, CallsFromAnotherThreadRunOnTheWindowsThreadInOrder) {
    WindowDispatcher dispatcher;
    MessageWindow messages;
    messages.serve(dispatcher);
    std::vector<int> ran;
    bool elsewhere = false;
    const DWORD windowThread = GetCurrentThreadId();
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            dispatcher.post([&, i] {
                ran.push_back(i);
                elsewhere = elsewhere || GetCurrentThreadId() != windowThread;
            });
    });
    poster.join();
    EXPECT_TRUE(ran.empty()) << "only the message loop runs them";
    ASSERT_TRUE(waitUntil([&] { return ran.size() == 100; }));
    EXPECT_FALSE(elsewhere);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[std::size_t(i)], i);
}

TEST(WindowDispatcher, CallsPostedBeforeTheMessageWindowWaitForIt) {
    WindowDispatcher dispatcher;
    int ran = 0;
    dispatcher.post([&] { ++ran; });
    pump(20);
    EXPECT_EQ(ran, 0);
    MessageWindow messages;
    messages.serve(dispatcher);
    EXPECT_TRUE(waitUntil([&] { return ran == 1; }));
}

TEST(WindowDispatcher, CallsLeftWhenTheMessageWindowGoesAreDropped) {
    WindowDispatcher dispatcher;
    int dropped = 0, ran = 0;
    {
        MessageWindow messages;
        messages.serve(dispatcher);
        dispatcher.post([&] { ++dropped; });
    }
    pump(20);
    // Nor does a later message window run them: their window, and what they would touch, are gone.
    MessageWindow next;
    next.serve(dispatcher);
    dispatcher.post([&] { ++ran; });
    EXPECT_TRUE(waitUntil([&] { return ran == 1; }));
    pump(20);
    EXPECT_EQ(dropped, 0);
}

}  // namespace
}  // namespace tirn::win32ui::test
