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
