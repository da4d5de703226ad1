// Watches for the first message box of this process from a thread of its own, records its
// caption and text, and closes it with OK, so that a test can call code that shows a box.
#pragma once
#include <windows.h>

#include <string>

class BoxWatcher {
public:
    BoxWatcher();
    ~BoxWatcher();  // waits for the watcher (at most its timeout)
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    // After the watched call returned: whether a box came, and what it showed.
    bool Seen();
    std::wstring caption;
    std::wstring text;

private:
    static DWORD WINAPI Watch(void* self);
    HANDLE thread_;
    bool seen_ = false;
};
