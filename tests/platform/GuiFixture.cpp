/*
 * Gives the windowing tests their windows, a way to answer dialogs that block the test thread, and
 * exclusive use of the clipboard. A test builds a WindowWatcher before the blocking call; its
 * thread polls the top-level windows, runs the action on the first match and ends. The caption is
 * written by that thread, so read it after Join or once Found is true.
 */
#include "tests/platform/GuiFixture.h"

namespace {
const wchar_t kClass[] = L"KxTestWindow";

void RegisterTestClass() {
    static bool done = false;
    if (done) return;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    ::RegisterClassW(&wc);
    done = true;
}

struct Search {
    const wchar_t* className;
    const wchar_t* caption;  // null: any
    HWND found;
};

// Returning TRUE continues the enumeration and FALSE ends it, so the first match wins. The class
// has to match as a whole, the caption only has to contain the text.
BOOL CALLBACK Visit(HWND window, LPARAM p) {
    Search* s = reinterpret_cast<Search*>(p);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process != ::GetCurrentProcessId() || !::IsWindowVisible(window)) return TRUE;
    wchar_t text[256] = {};
    if (s->className) {
        ::GetClassNameW(window, text, 255);
        if (wcscmp(text, s->className) != 0) return TRUE;
    }
    if (s->caption) {
        ::GetWindowTextW(window, text, 255);
        if (!wcsstr(text, s->caption)) return TRUE;
    }
    s->found = window;
    return FALSE;
}
}  // namespace

TestWindow::TestWindow(DWORD style, int x, int y, int width, int height, HWND parent, DWORD exStyle) {
    RegisterTestClass();
    window_ = ::CreateWindowExW(exStyle, kClass, L"Kx test window", style, x, y, width, height, parent, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
}

TestWindow::~TestWindow() {
    // The window may be gone already, closed by the test or destroyed along with its parent.
    if (window_ && ::IsWindow(window_)) ::DestroyWindow(window_);
}

WindowWatcher::WindowWatcher(const wchar_t* className, const wchar_t* caption, Action action, int timeoutMs)
    : className_(className ? className : L""), caption_(caption ? caption : L""), anyCaption_(!caption),
      action_(std::move(action)) {
    bool anyClass = !className;
    // Started in the body, when the members the thread reads are set up.
    thread_ = std::thread([this, anyClass, timeoutMs] {
        DWORD start = ::GetTickCount();
        // The unsigned difference stays right when the tick count wraps to zero.
        while (::GetTickCount() - start < DWORD(timeoutMs)) {
            Search s = {anyClass ? nullptr : className_.c_str(), anyCaption_ ? nullptr : caption_.c_str(), nullptr};
            ::EnumWindows(Visit, reinterpret_cast<LPARAM>(&s));
            if (s.found) {
                wchar_t text[1024] = {};
                ::GetWindowTextW(s.found, text, 1023);
                seenCaption_ = text;
                window_ = s.found;
                // Set after the caption and the handle, so whoever sees it true can read both. The
                // action may still be running then; Join waits for it.
                found_ = true;
                if (action_) action_(s.found);
                return;
            }
            ::Sleep(20);
        }
    });
}

WindowWatcher::~WindowWatcher() { Join(); }

void WindowWatcher::Join() {
    if (thread_.joinable()) thread_.join();
}

std::wstring WindowWatcher::Caption() const { return seenCaption_; }

void PressButton(HWND dialog, int id) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

ClipboardLock::ClipboardLock() : mutex_(::CreateMutexW(nullptr, FALSE, L"KxTestClipboard")) {
    ::WaitForSingleObject(mutex_, 30000);
}

ClipboardLock::~ClipboardLock() {
    ::ReleaseMutex(mutex_);
    ::CloseHandle(mutex_);
}

std::string ClipboardBytes(UINT format) {
    std::string bytes = "<none>";
    // Another program may hold the clipboard for a moment; this tries for about half a second.
    for (int i = 0; i < 50 && !::OpenClipboard(nullptr); ++i) ::Sleep(10);
    if (HANDLE data = ::GetClipboardData(format)) {
        const char* p = static_cast<const char*>(::GlobalLock(data));
        if (p) bytes.assign(p, ::GlobalSize(data));
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return bytes;
}
