/*
 * Shows the installer's message boxes and keeps its progress window up to date. Each box goes
 * through ShowMessageBox, which sets a one-time hook so that the box gets the installer's icons,
 * position and buttons before it is used. The silent and automatic modes are settled here, so
 * callers need not test them before each box. Progress and status calls also pump messages, which
 * keeps the windows alive while a long step runs on the same thread.
 */
#include "installer/MessageBoxes.h"

#include <cstdarg>

#include "core/CodePage.h"
#include "installer/Background.h"
#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/PageCommon.h"
#include "installer/Payload.h"
#include "installer/Settings.h"
#include "platform/Gui.h"
#include "platform/Window.h"
#include "resources/dialog_ids.h"

HWND ProgressWindow = nullptr;
HWND BackgroundWindow = nullptr;

namespace {
// The time of the last numbered status text; valid only once g_statusTimeRecorded is set.
// WaitPumping measures from it.
DWORD g_statusTick = 0;
bool g_statusTimeRecorded = false;
HHOOK g_boxHook = nullptr;
BoxDecorator g_decorate = nullptr;

// A box is decorated once its own set-up is over: when its WM_INITDIALOG has returned (some
// systems activate a box before they have laid it out). Then the hook goes.
LRESULT CALLBACK BoxHook(int code, WPARAM wParam, LPARAM lParam) {
    // Copied first, because StopDecoratingBoxes clears the global and CallNextHookEx below still
    // gets the handle.
    HHOOK hook = g_boxHook;
    if (code == HC_ACTION) {
        const CWPRETSTRUCT* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        String name;
        // "#32770" is the window class of Windows dialogs, message boxes included; other windows
        // set up on the way are ignored.
        if (call->message == WM_INITDIALOG && GetClassNameText(call->hwnd, name) && name.IsEqualWStr(L"#32770")) {
            BoxDecorator decorate = g_decorate;
            // The hook goes before the decorator runs, so messages caused by the decorating do not
            // come back here. The function pointer was saved above because this call clears it.
            StopDecoratingBoxes();
            if (decorate) decorate(call->hwnd);
        }
    }
    return ::CallNextHookEx(hook, code, wParam, lParam);
}
}  // namespace

// A request still waiting is dropped, so at most one hook is set. It covers only the calling
// thread, which must therefore be the one that shows the box.
void DecorateNextBox(BoxDecorator decorate) {
    StopDecoratingBoxes();
    g_decorate = decorate;
    g_boxHook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, BoxHook, nullptr, ::GetCurrentThreadId());
}

void StopDecoratingBoxes() {
    if (g_boxHook) ::UnhookWindowsHookEx(g_boxHook);
    g_boxHook = nullptr;
    g_decorate = nullptr;
}

void DecorateMessageBox(HWND box) {
    GiveInstallerIcons(box);
    if (BackgroundWindow) CentreOnBackground(box);
    static const struct {
        int id, text;
        unsigned picture;
    } kButtons[] = {
        {IDOK, -1, IDB_BUTTON_OK},         {IDYES, 79, IDB_BUTTON_OK},      {IDNO, 80, IDB_BUTTON_CANCEL},
        {IDCANCEL, 49, IDB_BUTTON_CANCEL}, {IDRETRY, 100, IDB_BUTTON_RETRY},
    };
    ButtonRow row;
    for (const auto& b : kButtons) {
        SetButtonText(box, b.id, b.text);
        row.Add(box, b.id, b.picture);
    }
    LayoutButtonRow(row, box, kRowCentred);
}

// The progress window if there is one, else the background window; with neither, null and the box
// has no owner.
HWND OwnerWindow() { return ProgressWindow ? ProgressWindow : BackgroundWindow; }

void CloseProgressDialog() {
    if (ProgressWindow) ::DestroyWindow(ProgressWindow);
    // Cleared so that later boxes and status calls do not use a destroyed window.
    ProgressWindow = nullptr;
}

int ShowMessageBox(const wchar_t* text, const wchar_t* caption, UINT style, HWND owner) {
    // 1 is IDOK. The two Ask functions test the silent mode themselves: IDYES has another value,
    // so this answer would count as a no.
    if (SilentMode) return 1;
    if (!caption) caption = ProductName.CharsW();
    if (!owner) owner = OwnerWindow();
    ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    DecorateNextBox(DecorateMessageBox);
    int answer = smw_run_w(owner, text, caption, style | MB_SETFOREGROUND);
    StopDecoratingBoxes();  // a box that never showed must not leave it for the next window
    return answer;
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
    // Automatic mode shows errors only when the option bit asks for it.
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
    // When formatting gives nothing, the bare format is shown, so the error does not disappear.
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
        HWND bar = ::GetDlgItem(ProgressWindow, IDC_PROGRESS_BAR);
        // Posted and not sent, so the caller does not wait for the bar; the pumping below lets it
        // be handled.
        if (bar) ::PostMessageW(bar, WM_USER + 2, WPARAM(percent), 0);
    }
    PumpMessages();
}

void SetStatusText(const wchar_t* text) {
    if (ProgressWindow) {
        ::SetDlgItemTextW(ProgressWindow, IDC_STATUS, text ? text : L"");
        // On a full page the area behind the text is invalidated in the parent as well, so it is
        // erased and repainted under the new text.
        if (PageStyleOf(Settings.dialogStyles[6]) == kPageFull) {
            HWND item = ::GetDlgItem(ProgressWindow, IDC_STATUS);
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
    // Starts the clock for WaitPumping, so a text that has already stood long enough causes no
    // further wait.
    g_statusTick = ::GetTickCount();
    g_statusTimeRecorded = true;
    String text = GetLangText(number);
    SetStatusText(text.CharsW());
}

// Waits until ms milliseconds have passed since the last numbered status text, not since the call:
// with 700 asked for and 500 gone, about 200 remain, taken in steps of 50. Automatic mode does not
// wait.
void WaitPumping(int ms) {
    if (AutomaticMode) return;
    // With no status time recorded there is nothing to wait for; the call only starts the clock.
    if (!g_statusTimeRecorded) {
        g_statusTick = ::GetTickCount();
        g_statusTimeRecorded = true;
        return;
    }
    for (int round = 0; round < ms; ++round) {
        if (PumpMessages()) return;  // a quit or a destroyed window ends the wait
        int elapsed = int(::GetTickCount() - g_statusTick);
        // The unsigned subtraction stays right when the tick counter wraps. A negative result
        // means a gap of more than about 24 days, which counts as over.
        if (elapsed < 0 || elapsed >= ms) return;
        ::Sleep(50);
    }
}
