/*
 * Wraps user32 and GDI calls so that a null handle gives a plain failure value instead of reaching
 * the system, where null often has a meaning of its own. Dialog-item helpers turn a dialog and id
 * into a handle through GetItem, and many pass it on to a window-level helper whose null check
 * also covers a missing item. Geometry is mostly read through GetWindowBounds and written through
 * MoveWindowTo, which both use the restored position of a minimised window. No state is kept
 * between calls.
 */
#include "platform/Window.h"

#include <climits>
#include <cstring>

#include "core/CodePage.h"
#include "platform/Gui.h"

namespace {
int ScreenWidth() { return ::GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return ::GetSystemMetrics(SM_CYSCREEN); }

LONG StyleOf(HWND window) { return window ? ::GetWindowLongW(window, GWL_STYLE) : 0; }

bool ModifyLong(HWND window, int which, DWORD bits, DWORD mask) {
    if (!window) return false;
    DWORD style = DWORD(::GetWindowLongW(window, which));
    // With style 0x3, mask 0x1 and bits 0, the masked value 1 differs from 0 and the new style
    // becomes 0x2. Had bit 0 been clear already, nothing would be written and the answer would be
    // false.
    if ((style & mask) == bits) return false;
    ::SetLastError(0);
    // The setter returns the previous value, and 0 can be a real previous value as well as a
    // failure. The last error, cleared beforehand, tells the two apart.
    LONG before = ::SetWindowLongW(window, which, LONG(bits | (style & ~mask)));
    return before != 0 || ::GetLastError() == 0;
}
}  // namespace

HWND GetItem(HWND dialog, int id) { return dialog ? ::GetDlgItem(dialog, id) : nullptr; }

bool IsItemChecked(HWND dialog, int id) {
    HWND item = GetItem(dialog, id);
    // An indeterminate three-state button answers 2 and so counts as not checked.
    return item && (::SendMessageW(item, BM_GETCHECK, 0, 0) & 3) == BST_CHECKED;
}

bool SetItemCheck(HWND dialog, int id, bool checked) {
    HWND item = GetItem(dialog, id);
    if (!item) return false;
    ::SendMessageW(item, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    return true;
}

bool EnableItem(HWND dialog, int id, bool enable) {
    HWND item = GetItem(dialog, id);
    if (!item) return false;
    ::EnableWindow(item, enable);
    return true;
}

bool FocusItem(HWND dialog, int id) { return FocusWindow(GetItem(dialog, id)); }

// Showing uses SW_SHOWNA so that the item appears without taking the activation. The answer tells
// only that the item exists, not whether it was visible before.
bool HideItem(HWND dialog, int id, bool hide) {
    HWND item = GetItem(dialog, id);
    if (!item) return false;
    ::ShowWindow(item, hide ? SW_HIDE : SW_SHOWNA);
    return true;
}

bool InvalidateItem(HWND dialog, int id, bool erase) { return InvalidateArea(GetItem(dialog, id), nullptr, erase); }

Rect GetItemRectInParent(HWND dialog, int id) { return GetWindowRectInParent(GetItem(dialog, id)); }

bool MoveItemDlgUnits(HWND dialog, int id, const Rect& dialogUnits) {
    HWND item = GetItem(dialog, id);
    // The mapping works on a copy because it rewrites the rectangle in place and the caller's one
    // is const.
    Rect pixels = dialogUnits;
    return item && MapDialogUnits(dialog, pixels) && MoveWindowTo(item, pixels);
}

String GetItemTextA(HWND dialog, int id) { return GetWindowTextA8(GetItem(dialog, id)); }

String GetItemTextW(HWND dialog, int id) { return GetWindowTextW16(GetItem(dialog, id)); }

bool SetItemTextA(HWND dialog, int id, const char* text) {
    return GetItem(dialog, id) && ::SetDlgItemTextA(dialog, id, text ? text : "");
}

bool SetItemTextW(HWND dialog, int id, const wchar_t* text) {
    return GetItem(dialog, id) && ::SetDlgItemTextW(dialog, id, text ? text : L"");
}

bool SetItemTextCp(HWND dialog, int id, const char* text, int codePage) {
    if (!GetItem(dialog, id)) return false;
    if (!text) text = "";
    String wide;
    // The width is chosen by the dialog, not by the item. On the 8-bit path below, codePage plays
    // no part and the system reads the bytes in its ANSI code page.
    if (::IsWindowUnicode(dialog) && CodePageToString(text, int(strlen(text)), wide, codePage))
        return ::SetDlgItemTextW(dialog, id, wide.CharsW()) != FALSE;
    return ::SetDlgItemTextA(dialog, id, text) != FALSE;
}

bool SetTextW(HWND window, const wchar_t* text) { return window && ::SetWindowTextW(window, text ? text : L""); }

Rect GetWindowBounds(HWND window) {
    if (!window) return Rect();
    // A minimised window's actual rectangle is that of its icon, so the normal position is read
    // from the placement instead.
    if (::IsIconic(window)) {
        WINDOWPLACEMENT placement = {};
        // The system requires the structure's size to be filled in before the call.
        placement.length = sizeof placement;
        if (!::GetWindowPlacement(window, &placement)) return Rect();
        return Rect::FromRECT(placement.rcNormalPosition);
    }
    RECT r;
    if (!::GetWindowRect(window, &r)) return Rect();
    return Rect::FromRECT(r);
}

Rect GetWindowRectInParent(HWND window) {
    Rect r = GetWindowBounds(window);
    // An unavailable rectangle must leave here: mapping would shift its marker edges into
    // ordinary-looking coordinates. Windows without WS_CHILD keep screen coordinates.
    if (!r.IsAvailable() || !(StyleOf(window) & WS_CHILD)) return r;
    // The bounds are in screen coordinates, which the null source window below stands for. Both
    // corners are inclusive edges and are mapped as they are, with no adjustment by one.
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::MapWindowPoints(nullptr, ::GetParent(window), corners, 2);
    return Rect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

Rect GetClientArea(HWND window) {
    RECT r;
    if (!window || !::GetClientRect(window, &r)) return Rect();
    return Rect::FromRECT(r);
}

SizeXY ClientOrigin(HWND window) {
    POINT p = {0, 0};
    // 0, 0 is a valid screen position, so failure is reported with the unavailable marker in both
    // parts.
    if (!window || !::ClientToScreen(window, &p)) return SizeXY(Rect::kUnavailable, Rect::kUnavailable);
    return SizeXY(p.x, p.y);
}

bool MoveWindowTo(HWND window, const Rect& rect) {
    if (!window || !rect.IsAvailable()) return false;
    if (::IsIconic(window)) {
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof placement;
        // The placement is read first so that only the normal position changes; the show state
        // written back keeps the window minimised.
        if (!::GetWindowPlacement(window, &placement)) return false;
        placement.rcNormalPosition = rect.ToRECT();
        return ::SetWindowPlacement(window, &placement) != FALSE;
    }
    return ::MoveWindow(window, rect.left, rect.top, rect.Width(), rect.Height(), TRUE) != FALSE;
}

bool CenterWindow(HWND window) {
    Rect r = GetWindowBounds(window);
    if (!r.IsAvailable()) return false;
    int sw = ScreenWidth(), sh = ScreenHeight();
    // On a 1920 by 1080 screen, an 800 by 600 window keeps its size and lands at left 560, top
    // 240. One 2000 wide is cut to 1920 and starts at 0.
    int w = r.Width() < sw ? r.Width() : sw, h = r.Height() < sh ? r.Height() : sh;
    int left = (sw - w) >> 1, top = (sh - h) >> 1;
    return ::MoveWindow(window, left < 0 ? 0 : left, top < 0 ? 0 : top, w, h, TRUE) != FALSE;
}

bool AlignWindow(HWND window, int code, int area) {
    Rect r = GetWindowBounds(window);
    if (!r.IsAvailable()) return false;
    // Any area other than 1 means the whole screen. Align changes the local rectangle, and
    // MoveWindowTo then applies it, to the restored position if the window is minimised.
    r.Align(area == 1 ? GetWorkArea() : GetScreenRect(), code);
    return MoveWindowTo(window, r);
}

Rect GetWorkArea() {
    RECT r;
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) return GetScreenRect();
    return Rect::FromRECT(r);
}

// Edges are inclusive, so a 1920 by 1080 screen gives right 1919 and bottom 1079. This covers the
// primary monitor, as the screen metrics do.
Rect GetScreenRect() { return Rect(0, 0, ScreenWidth() - 1, ScreenHeight() - 1); }

bool ShowWnd(HWND window, int command) {
    if (!window) return false;
    ::ShowWindow(window, command);
    return true;
}

bool RestoreWindow(HWND window) { return ShowWnd(window, SW_RESTORE); }

// A plain SW_SHOW is avoided for a maximised window so that the maximised state is requested
// explicitly.
bool UnhideWindow(HWND window) { return window && ShowWnd(window, ::IsZoomed(window) ? SW_SHOWMAXIMIZED : SW_SHOW); }

bool BringWindowToFront(HWND window, unsigned flags) {
    if (!window) return false;
    // Restoring comes before showing and happens even with kFrontNoShow, which suppresses only the
    // show call and its message.
    if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
    if (!(flags & kFrontNoShow)) {
        UnhideWindow(window);
        ::SendMessageW(window, WM_SHOWWINDOW, TRUE, 0);
    }
    return ::SetForegroundWindow(window) != FALSE;
}

bool BringToForeground(HWND window) { return window && ::SetForegroundWindow(window); }

bool ActivateWindow(HWND window) {
    if (!window) return false;
    ::SetActiveWindow(window);
    // SetActiveWindow returns the previously active window, which may be null on success too, so
    // the result is checked by asking again.
    return ::GetActiveWindow() == window;
}

bool DestroyWnd(HWND window) { return window && ::DestroyWindow(window); }

bool DisableWindow(HWND window, bool disable) {
    if (!window) return false;
    return ::EnableWindow(window, !disable) == FALSE;  // nonzero: it was disabled
}

// Focus belongs to the calling thread's input queue, so a window of an unattached thread gives
// false. SetFocus itself returns the earlier focus window, possibly null, and therefore cannot
// prove success.
bool FocusWindow(HWND window) {
    if (!window) return false;
    ::SetFocus(window);
    return ::GetFocus() == window;
}

bool IsWindowAlive(HWND window) { return window && ::IsWindow(window); }
bool IsMaximised(HWND window) { return window && ::IsZoomed(window); }
bool IsMinimised(HWND window) { return window && ::IsIconic(window); }
bool IsChildWindow(HWND window) { return (StyleOf(window) & WS_CHILD) != 0; }
bool IsUnicodeWindow(HWND window) { return window && ::IsWindowUnicode(window); }

bool HasWindowStyle(HWND window, DWORD bits) { return window && (DWORD(StyleOf(window)) & bits) != 0; }

bool ModifyStyle(HWND window, DWORD bits, DWORD mask) { return ModifyLong(window, GWL_STYLE, bits, mask); }
bool ModifyExStyle(HWND window, DWORD bits, DWORD mask) { return ModifyLong(window, GWL_EXSTYLE, bits, mask); }

// The value returned may be a special handle rather than a function address, so a subclass should
// reach the old procedure through CallWindowProc.
WNDPROC SetWindowProc(HWND window, WNDPROC procedure) {
    if (!window) return nullptr;
    return reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window) return 0;
    // Messages such as WM_SETTEXT carry text whose width depends on the window's kind, so the
    // default procedure must match it.
    return ::IsWindowUnicode(window) ? ::DefWindowProcW(window, message, wParam, lParam)
                                     : ::DefWindowProcA(window, message, wParam, lParam);
}

HWND GetParentWindow(HWND window) { return window ? ::GetParent(window) : nullptr; }

int GetControlId(HWND window) { return window ? ::GetDlgCtrlID(window) : 0; }

DWORD GetWindowProcessId(HWND window) {
    // Stays 0 when the window is null or the system does not fill it in.
    DWORD process = 0;
    if (window) ::GetWindowThreadProcessId(window, &process);
    return process;
}

bool InvalidateArea(HWND window, const Rect* rect, bool erase) {
    // The system takes a null window as a request to repaint every window, so null must not get
    // through.
    if (!window) return false;
    if (!rect) return ::InvalidateRect(window, nullptr, erase) != FALSE;
    if (!rect->IsValid()) return false;
    RECT r = rect->ToRECT();
    return ::InvalidateRect(window, &r, erase) != FALSE;
}

LRESULT SendMsgA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return window ? ::SendMessageA(window, message, wParam, lParam) : 0;
}

bool PostMsgA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window would otherwise post the message to the calling thread's own queue and report
    // success.
    return window && ::PostMessageA(window, message, wParam, lParam);
}

bool PostWmCommand(HWND window, int id) { return PostMsgA(window, WM_COMMAND, WPARAM(id), 0); }

bool BroadcastPost(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageA(HWND_BROADCAST, message, wParam, lParam) != FALSE;
}

bool BroadcastFontChange() { return BroadcastPost(WM_FONTCHANGE, 0, 0); }

bool SetSmallIcon(HWND window, HICON icon) {
    if (!window) return false;
    ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    return true;
}

SizeXY GetIconSize() { return SizeXY(::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)); }

SizeXY GetSmallIconSize() { return SizeXY(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON)); }

HFONT GetWindowFont(HWND window) {
    // A control that uses the system font answers null here. The font stays owned by the window or
    // the system, so callers must not delete it.
    HFONT font = window ? reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)) : nullptr;
    return font ? font : GetDefaultGuiFont();
}

int GetWindowLineHeight(HWND window) {
    HFONT font = GetWindowFont(window);
    HDC dc = window ? ::GetDC(window) : nullptr;
    if (!font || !dc) return 20;
    // The font must be selected for the metrics to describe it, and the old one is put back before
    // the DC is released.
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICW metrics;
    int height = ::GetTextMetricsW(dc, &metrics) ? int(metrics.tmHeight) : 20;
    ::SelectObject(dc, old);
    // A class that owns its DC keeps it.
    if (!(::GetClassLongW(window, GCL_STYLE) & CS_OWNDC)) ::ReleaseDC(window, dc);
    return height;
}

HMENU CreateMenuOf(bool popup) { return popup ? ::CreatePopupMenu() : ::CreateMenu(); }

bool AppendMenuItem(HMENU menu, UINT flags, UINT_PTR id, const char* text) {
    return menu && ::AppendMenuA(menu, flags, id, text);
}

bool EnableMenuItemOf(HMENU menu, UINT id, bool enable) {
    // The call returns the item's previous state, where 0 simply means enabled; only -1 says that
    // the item does not exist.
    return menu && ::EnableMenuItem(menu, id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED)) != -1;
}

int TrackMenu(HMENU menu, UINT flags, int x, int y, HWND owner) {
    if (!menu) return 0;
    // TPM_RETURNCMD makes the result the chosen id instead of a success flag, so 0 covers both a
    // dismissed menu and a failure.
    return int(::TrackPopupMenu(menu, flags | TPM_RETURNCMD, x, y, 0, owner, nullptr));
}

bool DestroyMenuOf(HMENU menu) { return menu && ::DestroyMenu(menu); }

bool EnableSystemMenuItem(HWND window, bool enable) {
    // FALSE asks for the window's own copy of the system menu, so the change does not touch other
    // windows. A null menu is answered with false by EnableMenuItemOf.
    HMENU menu = window ? ::GetSystemMenu(window, FALSE) : nullptr;
    return EnableMenuItemOf(menu, SC_CLOSE, enable);
}

int ListAddStringW(HWND list, const wchar_t* text) {
    if (!list) return LB_ERR;
    return int(::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : L"")));
}

String ListGetTextW(HWND list, int index) {
    String text;
    if (!list) return text;
    int n = int(::SendMessageW(list, LB_GETTEXTLEN, WPARAM(index), 0));
    // LB_ERR is negative, so this one test covers a bad index as well as an empty entry.
    if (n <= 0) return text;
    wchar_t* buffer = text.SetLengthExactW(n);  // the String keeps room for the terminator
    int got = int(::SendMessageW(list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer)));
    if (got < 0) got = 0;
    // The announced length may exceed the text actually copied, so the String is cut to the copied
    // count. A failed read becomes an empty text.
    text.TruncateW(got < n ? got : n);
    return text;
}

bool ListSetCurSel(HWND list, int index) {
    if (!list) return false;
    // Clearing the selection with -1 makes the list box answer LB_ERR even on success, so that
    // index is accepted separately.
    return ::SendMessageW(list, LB_SETCURSEL, WPARAM(index), 0) != LB_ERR || index == -1;
}

int ListSelectStringW(HWND list, const wchar_t* text) {
    if (!list) return LB_ERR;
    // The search starts after the given index, so -1 begins at the first entry. It matches entries
    // that begin with the text, ignoring case.
    return int(::SendMessageW(list, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(text ? text : L"")));
}

int ListGetCurSel(HWND list) { return list ? int(::SendMessageW(list, LB_GETCURSEL, 0, 0)) : LB_ERR; }

void GetScrollBounds(HWND window, int bar, int& minimum, int& maximum) {
    // INT_MIN marks a value the call did not write, which lets a real range of 0 to 0 pass through
    // unchanged.
    int low = INT_MIN, high = INT_MIN;
    if (window) ::GetScrollRange(window, bar, &low, &high);
    minimum = low == INT_MIN ? 0 : low;
    maximum = high == INT_MIN ? 100 : high;
}

int GetScrollPosition(HWND window, int bar, int* page) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_PAGE | SIF_POS | SIF_TRACKPOS;
    if (!window || !::GetScrollInfo(window, bar, &info)) {
        if (page) *page = 1;
        return 0;
    }
    if (page) *page = int(info.nPage);
    // During a thumb drag the track position runs ahead: dragged to 40 with the stored position
    // still 10, the answer is 40.
    return info.nTrackPos > 0 ? info.nTrackPos : info.nPos;
}

Color GetSystemColor(int index) { return Color(::GetSysColor(index)); }
// Stock objects belong to the system, so callers need not delete the brushes and the font returned
// from here on.
HBRUSH GetWhiteBrush() { return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)); }
HBRUSH GetNullBrush() { return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)); }
HFONT GetDefaultGuiFont() { return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)); }
