#include "installer/MessageBoxes.h"

#include <cstdarg>

#include "core/CodePage.h"
#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/Settings.h"
#include "platform/Gui.h"

HWND ProgressWindow = nullptr;
HWND BackgroundWindow = nullptr;

namespace {
const int kStatusItem = 1011;
const int kProgressBar = 1010;
DWORD g_statusTick = 0;
bool g_statusTimeRecorded = false;
}  // namespace

HWND OwnerWindow() { return ProgressWindow ? ProgressWindow : BackgroundWindow; }

void CloseProgressDialog() {
    if (ProgressWindow) ::DestroyWindow(ProgressWindow);
    ProgressWindow = nullptr;
}

int ShowMessageBox(const wchar_t* text, const wchar_t* caption, UINT style, HWND owner) {
    if (SilentMode) return 1;
    if (!caption) caption = ProductName.CharsW();
    if (!owner) owner = OwnerWindow();
    ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    return smw_run_w(owner, text, caption, style | MB_SETFOREGROUND);
}

bool AskYesNo(const wchar_t* text, const wchar_t* caption) {
    if (SilentMode) return true;
    return ShowMessageBox(text, caption, MB_ICONQUESTION | MB_YESNO) == IDYES;
}

bool AskOkCancel(const wchar_t* text, const wchar_t* caption) {
    if (SilentMode) return true;
    return ShowMessageBox(text, caption, MB_ICONQUESTION | MB_OKCANCEL) == IDOK;
}

void ErrorBox(const wchar_t* text) {
    String t(text);
    if (t.IsBlankW()) return;
    if (AutomaticMode && !(InstallOptions2 & 0x8)) return;
    String caption = GetLangText(21);
    if (caption.IsEmpty()) caption = String(L"Error");
    ShowMessageBox(t.CharsW(), caption.CharsW(), MB_ICONHAND | MB_OK);
}

void ErrorBoxFormat(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    String text;
    text.AssignFormatVW(format, args);
    va_end(args);
    if (text.IsEmpty()) text = String(format);
    ErrorBox(text.CharsW());
}

void ErrorBoxA(const char* text) {
    String wide;
    CodePageToString(text, INT_MAX, wide, kAnsiCodePage);
    ErrorBox(wide.CharsW());
}

void PostProgress(int percent) {
    if (ProgressWindow) {
        HWND bar = ::GetDlgItem(ProgressWindow, kProgressBar);
        if (bar) ::PostMessageW(bar, WM_USER + 2, WPARAM(percent), 0);
    }
    PumpMessages();
}

void SetStatusText(const wchar_t* text) {
    if (ProgressWindow) {
        ::SetDlgItemTextW(ProgressWindow, kStatusItem, text ? text : L"");
        if (Settings.dialogStyles[6] == 3) {
            HWND item = ::GetDlgItem(ProgressWindow, kStatusItem);
            RECT r;
            if (item && ::GetWindowRect(item, &r)) {
                ::MapWindowPoints(nullptr, ProgressWindow, reinterpret_cast<POINT*>(&r), 2);
                ::InvalidateRect(ProgressWindow, &r, TRUE);
            }
        }
    }
    PumpMessages();
}

void SetStatusTextA(const char* text) {
    String wide;
    CodePageToString(text, INT_MAX, wide, kAnsiCodePage);
    SetStatusText(wide.CharsW());
}

void SetStatusFromText(int number) {
    g_statusTick = ::GetTickCount();
    g_statusTimeRecorded = true;
    String text = GetLangText(number);
    SetStatusText(text.CharsW());
}

void WaitPumping(int ms) {
    if (AutomaticMode) return;
    if (!g_statusTimeRecorded) {
        g_statusTick = ::GetTickCount();
        g_statusTimeRecorded = true;
        return;
    }
    for (int round = 0; round < ms; ++round) {
        MSG msg;
        bool ended = false;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT || msg.message == WM_DESTROY) ended = true;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (ended) return;
        int elapsed = int(::GetTickCount() - g_statusTick);
        if (elapsed < 0 || elapsed >= ms) return;
        ::Sleep(50);
    }
}
