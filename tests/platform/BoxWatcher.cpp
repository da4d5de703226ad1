/*
 * Lets code that blocks in a message box run unattended: a second thread waits for a visible
 * dialog of this process, records its caption and text, then posts OK to it. Create the watcher
 * before the box opens, and call Seen before reading the texts, since it waits for the thread.
 */
#include "tests/platform/BoxWatcher.h"

namespace {
struct Search {
    HWND found = nullptr;
};

BOOL CALLBACK FindBox(HWND window, LPARAM param) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    wchar_t cls[16] = L"";
    ::GetClassNameW(window, cls, 16);
    if (pid == ::GetCurrentProcessId() && wcscmp(cls, L"#32770") == 0 && ::IsWindowVisible(window)) {
        reinterpret_cast<Search*>(param)->found = window;
        return FALSE;
    }
    return TRUE;
}

std::wstring TextOf(HWND window) {
    wchar_t buffer[2048] = L"";
    ::GetWindowTextW(window, buffer, 2048);
    return buffer;
}
}  // namespace

BoxWatcher::BoxWatcher() { thread_ = ::CreateThread(nullptr, 0, Watch, this, 0, nullptr); }

BoxWatcher::~BoxWatcher() {
    ::WaitForSingleObject(thread_, 15000);
    ::CloseHandle(thread_);
}

bool BoxWatcher::Seen() {
    ::WaitForSingleObject(thread_, 15000);
    return seen_;
}

DWORD WINAPI BoxWatcher::Watch(void* self) {
    BoxWatcher& watcher = *static_cast<BoxWatcher*>(self);
    // A thousand rounds with 10 ms pauses give up after roughly ten seconds, within the 15 that
    // Seen and the destructor wait.
    for (int i = 0; i < 1000; ++i) {
        Search search;
        ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            ::Sleep(100);  // let the box finish its set-up
            watcher.caption = TextOf(search.found);
            watcher.text = TextOf(::GetDlgItem(search.found, 0xFFFF));
            watcher.seen_ = true;
            ::PostMessageW(search.found, WM_COMMAND, IDOK, 0);
            return 0;
        }
        ::Sleep(10);
    }
    return 0;
}
