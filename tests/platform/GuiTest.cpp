/*
 * Runs the message pumps on the real queue of the test thread. Each test posts marked messages to
 * a message-only window, calls a pump, and compares its answer with what the window procedure
 * recorded. g_seen connects that free procedure to the running fixture.
 */
#include "platform/Gui.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<UINT>* g_seen = nullptr;

LRESULT CALLBACK Recorder(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // The marker in lParam tells posted test messages from the system's own. Recorded ones skip
    // DefWindowProcW, so a posted key or mouse message has no side effects.
    if (g_seen && (m >= WM_APP || lp == 0x4B58)) {
        g_seen->push_back(m);
        return 0;
    }
    return ::DefWindowProcW(w, m, wp, lp);
}

// A message-only window of this thread that records the test's messages (those posted with
// the marker 0x4B58, and WM_APP and above).
class PumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        MSG msg;
        // Messages left in the thread's queue would be counted by the pumps, so they are thrown
        // away undispatched.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Recorder;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KxPumpRecorder";
        ::RegisterClassW(&wc);
        window_ = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                    nullptr);
        ASSERT_NE(nullptr, window_);
        g_seen = &seen_;
    }
    void TearDown() override {
        // Cleared first, because DestroyWindow still sends messages to Recorder.
        g_seen = nullptr;
        ::DestroyWindow(window_);
    }
    void Post(UINT message) { ::PostMessageW(window_, message, 0, 0x4B58); }

    HWND window_ = nullptr;
    std::vector<UINT> seen_;
};
}  // namespace

TEST_F(PumpTest, PendingPumpsStopAtAHundred) {
    for (int i = 0; i < 150; ++i) Post(WM_APP);
    EXPECT_EQ(100, PumpPendingMessages());
    EXPECT_EQ(50, PumpPendingMessages());
    EXPECT_EQ(0, PumpPendingMessages());
    for (int i = 0; i < 120; ++i) Post(WM_APP + 1);
    EXPECT_EQ(100, PumpPending());
    EXPECT_EQ(20, PumpPending());
    EXPECT_EQ(270u, seen_.size());
}

TEST_F(PumpTest, InputIsDroppedAtEitherEndOfItsRangesAndOtherMessagesKept) {
    // Each range is tried at its first and last message and at the neighbours just outside.
    struct Row {
        UINT message;
        bool dropped;
    } rows[] = {
        {159, false}, {160, true},  {173, true},  {174, false},  // non-client mouse
        {255, false}, {256, true},  {265, true},  {266, false},  // keyboard
        {511, false}, {512, true},  {526, true},  {527, false},  // mouse
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        seen_.clear();
        Post(row.message);
        // This message waits behind the row's one and shows that the pump goes on after dropping
        // input.
        Post(WM_APP);
        while (PumpOneDroppingInput()) {
        }
        std::vector<UINT> expected;
        if (!row.dropped) expected.push_back(row.message);
        expected.push_back(WM_APP);
        EXPECT_EQ(expected, seen_);
        seen_.clear();
        Post(row.message);
        EXPECT_TRUE(PumpOne()) << "the plain pump dispatches input as well";
        EXPECT_EQ(std::vector<UINT>{row.message}, seen_);
    }
    Post(WM_KEYDOWN);
    EXPECT_FALSE(PumpOneDroppingInput()) << "nothing but input: dropped, and nothing dispatched";
    EXPECT_FALSE(PumpOne());
}

TEST_F(PumpTest, TimedPumpingCountsAndSleepsWhenIdle) {
    DWORD start = ::GetTickCount();
    EXPECT_EQ(0, PumpMessagesFor(300));
    // The 10 ms of slack allow for the coarse steps of GetTickCount.
    EXPECT_GE(::GetTickCount() - start, 290u);
    for (int i = 0; i < 3; ++i) Post(WM_APP);
    // With no time to wait, messages already queued are still handled.
    EXPECT_EQ(3, PumpMessagesFor(0));
    for (int i = 0; i < 5; ++i) Post(WM_APP);
    EXPECT_EQ(5, PumpMessagesFor(100));
}

TEST_F(PumpTest, PumpingEverythingStopsAtQuit) {
    Post(WM_APP);
    EXPECT_FALSE(PumpMessages());
    Post(WM_APP);
    ::PostQuitMessage(0);
    EXPECT_TRUE(PumpMessages());
    EXPECT_EQ(2u, seen_.size());
}
