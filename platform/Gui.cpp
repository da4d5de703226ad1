#include "platform/Gui.h"

#include <cstdio>

#include "core/Fatal.h"
#include "core/Process.h"
#include "core/ProductIdentity.h"

namespace {
bool g_windowCreationDisallowed = false;

void FatalA(const char* text) { fatal(text); }
void FatalW(const wchar_t* text) { fatal(text); }

// Registers the fatal boxes before the application's entry runs; the application may then
// replace the 8-bit one with its own.
struct GuiStartup {
    GuiStartup() {
        SetFatalCallback(FatalA);
        SetFatalCallbackW(FatalW);
    }
} g_guiStartup;
}  // namespace

bool WindowCreationDisallowed() { return g_windowCreationDisallowed; }

bool ui_allowed() {
    return !TheProductIdentity().noWindow && !g_windowCreationDisallowed &&
           ::GetCurrentThreadId() == MainThreadId();
}

int smw_run_w(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    if (g_windowCreationDisallowed) return IDOK;
    return ::MessageBoxW(owner, text, caption, type);
}

void fatal(const char* text) {
    if (g_windowCreationDisallowed) return;
    char caption[512];
    snprintf(caption, sizeof caption, "FATAL ERROR - %s", TheProductIdentity().productName);
    ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    ::MessageBoxA(nullptr, text, caption, MB_TOPMOST | MB_TASKMODAL | MB_ICONERROR);
}

void fatal(const wchar_t* text) {
    if (g_windowCreationDisallowed) return;
    wchar_t caption[512];
    _snwprintf(caption, 511, L"FATAL ERROR - %s", TheProductIdentity().productNameW);
    caption[511] = 0;
    ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    ::MessageBoxW(nullptr, text, caption, MB_TOPMOST | MB_TASKMODAL | MB_ICONERROR);
}

namespace {
bool IsInputMessage(UINT message) {
    return (message >= 160 && message <= 173) ||  // non-client mouse
           (message >= 256 && message <= 265) ||  // keyboard
           (message >= 512 && message <= 526);    // mouse
}

void Dispatch(const MSG& msg) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}
}  // namespace

bool PumpOne() {
    MSG msg;
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    Dispatch(msg);
    return true;
}

bool PumpOneDroppingInput() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (IsInputMessage(msg.message)) continue;
        Dispatch(msg);
        return true;
    }
    return false;
}

int PumpPending() {
    int count = 0;
    while (count < 100 && PumpOne()) ++count;
    return count;
}

int PumpPendingMessages() {
    int count = 0;
    while (count < 100 && PumpOneDroppingInput()) ++count;
    return count;
}

int PumpMessagesFor(int milliseconds) {
    if (milliseconds == 0) return PumpPendingMessages();
    uint32_t start = TickCount();
    int total = 0, delay = 25;
    while (TicksSince(start) < milliseconds) {
        int n = PumpPendingMessages();
        if (n == 0) {
            SleepMs(uint32_t(delay));
            delay = delay + 2 > 100 ? 100 : delay + 2;
        } else {
            total += n;
            delay = 25;
        }
    }
    return total;
}

bool PumpMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        Dispatch(msg);
        if (msg.message == WM_DESTROY || msg.message == WM_QUIT) return true;
    }
    return false;
}

bool GetClassNameText(HWND window, String& name) {
    name.Clear();
    if (!window) return false;
    wchar_t buffer[256];
    int n = ::GetClassNameW(window, buffer, 255);
    if (n <= 0) return false;
    name.AssignW(buffer, n);
    return true;
}

String GetWindowTextA8(HWND window) {
    String text;
    if (!window) return text;
    int n = ::GetWindowTextLengthA(window);
    if (n <= 0) return text;
    String buffer;
    char* chars = buffer.SetLengthExact(n);
    int got = ::GetWindowTextA(window, chars, n + 1);
    if (got > 0) text.AssignN(chars, got);
    return text;
}

String GetWindowTextW16(HWND window) {
    String text;
    if (!window) return text;
    int n = ::GetWindowTextLengthW(window);
    if (n <= 0) return text;
    String buffer;
    wchar_t* chars = buffer.SetLengthExactW(n);
    int got = ::GetWindowTextW(window, chars, n + 1);
    if (got > 0) text.AssignW(chars, got);
    return text;
}
