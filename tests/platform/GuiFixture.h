// Helpers of the windowing tests: plain windows to work on, a watcher thread that acts on a
// window of this process once it shows (to close message boxes and dialogs that a test opens),
// and a lock that keeps tests of parallel runs off the clipboard at the same time.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/Win.h"

// A window of a private class (DefWindowProcW), destroyed with the object.
class TestWindow {
public:
    explicit TestWindow(DWORD style = WS_OVERLAPPEDWINDOW, int x = 100, int y = 100, int width = 400,
                        int height = 300, HWND parent = nullptr, DWORD exStyle = 0);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND Get() const { return window_; }

private:
    HWND window_ = nullptr;
};

// Waits (on its own thread) up to the timeout for a visible top-level window of this process
// whose class and caption match (null matches any), then runs the action on it once.
class WindowWatcher {
public:
    using Action = std::function<void(HWND)>;
    WindowWatcher(const wchar_t* className, const wchar_t* caption, Action action, int timeoutMs = 5000);
    ~WindowWatcher();  // joins
    WindowWatcher(const WindowWatcher&) = delete;
    WindowWatcher& operator=(const WindowWatcher&) = delete;
    bool Found() const { return found_; }
    HWND Window() const { return window_; }
    std::wstring Caption() const;  // the caption the window had when found
    void Join();

private:
    std::wstring className_, caption_, seenCaption_;
    bool anyCaption_;
    Action action_;
    std::atomic<bool> found_{false};
    std::atomic<HWND> window_{nullptr};
    std::thread thread_;
};

// Presses a button of a dialog or message box (WM_COMMAND with its id).
void PressButton(HWND dialog, int id);

// Holds a named mutex for the lifetime: one test at a time uses the clipboard.
class ClipboardLock {
public:
    ClipboardLock();
    ~ClipboardLock();
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;

private:
    HANDLE mutex_;
};

// The clipboard's data of a format as bytes ("<none>" when it holds none).
std::string ClipboardBytes(UINT format);
