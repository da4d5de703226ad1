/*
 * Shows dialogs, message boxes and fatal-error boxes, pumps the thread's messages, and keeps the
 * process's wait cursor and report font. The window-creation switch silences all three kinds of
 * box, but only the dialogs go through ui_allowed and so also obey the product flag and the
 * main-thread rule. A static module object registers the fatal callbacks while it is constructed.
 * The pumps build on one another: the counted ones repeat a single-message pump, and the timed one
 * repeats the counted pump that drops input.
 */
#include "platform/Gui.h"

#include <cstdio>

#include "core/CodePage.h"
#include "core/Fatal.h"
#include "core/Process.h"
#include "core/ProductIdentity.h"
#include "platform/Fonts.h"
#include "platform/Thread.h"

namespace {
bool g_windowCreationDisallowed = false;

void FatalA(const char* text) { fatal(text); }
void FatalW(const wchar_t* text) { fatal(text); }

// The report font, made by the first SetItemReportFont and deleted at exit.
GdiObjectHandle g_reportFont;

// The wait cursor: the busy count and the remembered normal cursor.
int g_busy = 0;
// Null until SetNormalCursor is first given a cursor. Setting a null cursor takes the pointer off
// the screen, so the application should supply one early.
HCURSOR g_normalCursor = nullptr;

// Registers the fatal boxes before the application's entry runs; the application may then
// replace the 8-bit one with its own.
GuiModule g_guiModule;

// The dialog's vertical base unit through MapDialogRect; 0 when that fails.
int MappedBaseUnitY(HWND dialog) {
    // MapDialogRect scales vertical units by base / 8, and the large probe keeps the division
    // exact: a base of 16 maps 8192 to 16384, and 16384 x 8 / 8192 is 16 again.
    RECT r = {8192, 8192, 0, 0};
    if (!dialog || !::MapDialogRect(dialog, &r)) return 0;
    return ::MulDiv(r.top, 8, 8192);
}

// A dialog name for the UTF-16 calls: numeric ids pass as they are.
bool WideTemplateName(const char* name, String& wide, LPCWSTR& out) {
    if (IS_INTRESOURCE(name)) {
        out = reinterpret_cast<LPCWSTR>(name);
        return true;
    }
    if (!name || !CodePageToString(name, int(strlen(name)), wide, -1)) return false;
    // The result points into wide, so the caller must keep that string alive until the dialog call
    // has returned.
    out = wide.CharsW();
    return true;
}
}  // namespace

GuiModule::GuiModule() {
    SetFatalCallback(FatalA);
    SetFatalCallbackW(FatalW);
}

// The font holder is defined before the module object, so it is destroyed after it and is still
// usable here. Reversing the two definitions would break this.
GuiModule::~GuiModule() { g_reportFont.Release(); }

bool GuiModule::ReleaseMemory() { return PurgeIdleFonts(); }

bool WindowCreationDisallowed() { return g_windowCreationDisallowed; }

void SetWindowCreationDisallowed(bool disallowed) { g_windowCreationDisallowed = disallowed; }

bool ui_allowed() { return !TheProductIdentity().noWindow && !g_windowCreationDisallowed && IsMainThread(); }

// The UTF-16 call is the only one when the name converts: a dialog that ends with 0 is a result,
// not a reason to show it again through the 8-bit call.
HWND dlg_create_w(const char* templateName, HWND owner, DLGPROC procedure, LPARAM parameter, HMODULE module) {
    if (!ui_allowed()) return nullptr;
    if (!module) module = ::GetModuleHandleW(nullptr);
    String wide;
    LPCWSTR name;
    if (WideTemplateName(templateName, wide, name)) {
        ::SetLastError(0);
        return ::CreateDialogParamW(module, name, owner, procedure, parameter);
    }
    return templateName ? ::CreateDialogParamA(module, templateName, owner, procedure, parameter) : nullptr;
}

INT_PTR dlg_run_w(const char* templateName, HWND owner, DLGPROC procedure, LPARAM parameter, HMODULE module) {
    if (!ui_allowed()) return 0;
    if (!module) module = ::GetModuleHandleW(nullptr);
    String wide;
    LPCWSTR name;
    // The last error is cleared before the call so that a code left by earlier work is not taken
    // for the dialog's own failure.
    if (WideTemplateName(templateName, wide, name)) {
        ::SetLastError(0);
        return ::DialogBoxParamW(module, name, owner, procedure, parameter);
    }
    return templateName ? ::DialogBoxParamA(module, templateName, owner, procedure, parameter) : 0;
}

int smw_run_w(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    if (g_windowCreationDisallowed) return IDOK;
    return ::MessageBoxW(owner, text, caption, type);
}

void fatal(const char* text) {
    if (g_windowCreationDisallowed) return;
    char caption[512];
    const char* product = TheProductIdentity().productName;
    // The caption sits in a fixed stack buffer, and a long product name is cut to fit. The arrow
    // is set next because the hourglass may still be showing.
    snprintf(caption, sizeof caption, "FATAL ERROR - %s", product ? product : "");
    ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    ::MessageBoxA(nullptr, text, caption, MB_TOPMOST | MB_TASKMODAL | MB_ICONERROR);
}

void fatal(const wchar_t* text) {
    if (g_windowCreationDisallowed) return;
    wchar_t caption[512];
    const wchar_t* product = TheProductIdentity().productNameW;
    _snwprintf(caption, 511, L"FATAL ERROR - %s", product ? product : L"");
    // _snwprintf writes no terminator when the text fills the count, so the last element is set by
    // hand.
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
        // Key messages are dropped before TranslateMessage sees them, so they produce no later
        // WM_CHAR.
        if (IsInputMessage(msg.message)) continue;
        Dispatch(msg);
        return true;
    }
    return false;
}

int PumpPending() {
    // The limit of 100 lets the caller continue even when handlers keep posting new messages.
    int count = 0;
    while (count < 100 && PumpOne()) ++count;
    return count;
}

int PumpPendingMessages() {
    // Counts dispatched messages only; discarded input does not use up the limit of 100.
    int count = 0;
    while (count < 100 && PumpOneDroppingInput()) ++count;
    return count;
}

int PumpMessagesFor(int milliseconds) {
    if (milliseconds == 0) return PumpPendingMessages();
    uint32_t start = TickCount();
    int total = 0, delay = 25;
    // Time is tested only between rounds, so the call can overrun by the last sleep. The sleeps
    // run 25, 27, 29 and so on up to 100, and any dispatched message resets them to 25.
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
        // The message has already left the queue, so after a WM_QUIT the caller must act on the
        // true result; an outer loop will not see it again.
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
    // The count includes the terminator. The reported length can exceed the real one, so the
    // result is built from the number of characters actually copied.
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

void BeginWaitCursor() {
    ++g_busy;
    ::SetCursor(LoadSystemCursor(0x7F02));  // IDC_WAIT
}

void EndWaitCursor() {
    if (g_busy <= 0) return;
    // The count drops first, so SetNormalCursor finds it at 0 and shows the remembered cursor; the
    // null argument leaves that cursor unchanged.
    if (--g_busy == 0) SetNormalCursor(nullptr);
}

int WaitCursorCount() { return g_busy; }

void SetNormalCursor(HCURSOR cursor) {
    if (cursor) g_normalCursor = cursor;
    ::SetCursor(g_busy > 0 ? LoadSystemCursor(0x7F02) : g_normalCursor);
}

HCURSOR SetCursorTo(HCURSOR cursor) { return ::SetCursor(cursor); }

HCURSOR LoadSystemCursor(unsigned id) { return ::LoadCursorA(nullptr, MAKEINTRESOURCEA(id)); }

int GetDialogBaseUnitX(HWND dialog) {
    RECT r = {8192, 8192, 0, 0};
    if (dialog && ::MapDialogRect(dialog, &r)) return ::MulDiv(r.left, 4, 8192);
    return LOWORD(::GetDialogBaseUnits());
}

int GetDialogBaseUnitY(HWND dialog) {
    RECT r = {8192, 8192, 0, 0};
    if (dialog && ::MapDialogRect(dialog, &r)) return ::MulDiv(r.top, 8, 8192);
    return HIWORD(::GetDialogBaseUnits());
}

bool MapDialogUnits(HWND dialog, Rect& rect) {
    if (!dialog) return false;
    // Mapping needs exclusive edges: with a horizontal base of 8, 0..3 becomes 0 to 4, maps to 0
    // to 8 and returns as 0..7. On failure rect is untouched.
    RECT r = rect.ToRECT();
    if (!::MapDialogRect(dialog, &r)) return false;
    rect = Rect::FromRECT(r);
    return true;
}

bool SetItemReportFont(HWND dialog, int itemId, int points) {
    HWND item = dialog ? ::GetDlgItem(dialog, itemId) : nullptr;
    if (!item) return false;
    // The first successful call fixes the size for the whole process; later values of points have
    // no effect. 10 points give 16.67, rounded to 17. After a failed creation the holder stays
    // empty and the next call tries again.
    if (g_reportFont.IsEmpty()) {
        int height = points > 0 ? RoundToInt(points * 120 / 72.0) : MappedBaseUnitY(dialog);
        g_reportFont.Reset(MakeFont("Courier New", height, 0, DEFAULT_CHARSET, 400, 0, 0, ANTIALIASED_QUALITY,
                                    FIXED_PITCH, 0, OUT_TT_PRECIS),
                           true);
    }
    if (g_reportFont.IsEmpty()) return false;
    ::SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(g_reportFont.Get()), TRUE);
    // WM_SETFONT does not hand over ownership, so the holder must keep the font for as long as
    // items use it.
    return true;
}
