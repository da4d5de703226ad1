// Thin helpers over windows and dialog items: texts, geometry with inclusive rectangles, state,
// styles, messages, icons, fonts, menus, list boxes, scroll bars and the screen.
//
// Every helper tolerates a null window (or a missing dialog item) and then answers false, 0,
// null, an empty text or the unavailable rectangle (all edges 0x80000000); none raises an error.
#pragma once
#include <cstdint>

#include "core/String.h"
#include "platform/Graphics.h"
#include "platform/Win.h"

// Dialog items.
HWND GetItem(HWND dialog, int id);
bool IsItemChecked(HWND dialog, int id);  // BM_GETCHECK gives 1 in its low two bits
bool SetItemCheck(HWND dialog, int id, bool checked);
bool EnableItem(HWND dialog, int id, bool enable);
bool FocusItem(HWND dialog, int id);
bool HideItem(HWND dialog, int id, bool hide);  // SW_HIDE, or SW_SHOWNA to show
bool InvalidateItem(HWND dialog, int id, bool erase);
Rect GetItemRectInParent(HWND dialog, int id);
// Moves an item to a rectangle given in dialog units (inclusive edges).
bool MoveItemDlgUnits(HWND dialog, int id, const Rect& dialogUnits);
String GetItemTextA(HWND dialog, int id);
String GetItemTextW(HWND dialog, int id);
bool SetItemTextA(HWND dialog, int id, const char* text);
bool SetItemTextW(HWND dialog, int id, const wchar_t* text);
// An 8-bit text in a code page: converted and set through the UTF-16 call for a Unicode dialog,
// otherwise (or when the conversion fails) set as it is.
bool SetItemTextCp(HWND dialog, int id, const char* text, int codePage);

// Texts (the readers are GetWindowTextA8 and GetWindowTextW16 in platform/Gui.h).
bool SetTextW(HWND window, const wchar_t* text);

// Geometry. Screen coordinates unless said; a minimised window reports and takes its normal
// (restored) position.
Rect GetWindowBounds(HWND window);
Rect GetWindowRectInParent(HWND window);  // a child window in its parent's client coordinates
Rect GetClientArea(HWND window);          // from 0, 0
SizeXY ClientOrigin(HWND window);         // the client area's top-left on the screen
bool MoveWindowTo(HWND window, const Rect& rect);  // repainting
// Centred on the screen, no larger than the screen, never left of or above its origin.
bool CenterWindow(HWND window);
// Rect::Align against the screen (area 0) or the work area (area 1).
bool AlignWindow(HWND window, int code, int area);
Rect GetWorkArea();    // the screen when the work area cannot be read
Rect GetScreenRect();  // 0, 0, width - 1, height - 1

// State.
bool ShowWnd(HWND window, int command);
bool RestoreWindow(HWND window);  // SW_RESTORE
bool UnhideWindow(HWND window);   // SW_SHOWMAXIMIZED when maximised, else SW_SHOW
enum : unsigned { kFrontNoShow = 0x1 };
// Restores a minimised window, shows it (unless kFrontNoShow) and sends WM_SHOWWINDOW, then
// brings it to the foreground.
bool BringWindowToFront(HWND window, unsigned flags);
bool BringToForeground(HWND window);
bool ActivateWindow(HWND window);
bool DestroyWnd(HWND window);
bool DisableWindow(HWND window, bool disable);  // whether it was enabled before
bool FocusWindow(HWND window);
bool IsWindowAlive(HWND window);
bool IsMaximised(HWND window);
bool IsMinimised(HWND window);
bool IsChildWindow(HWND window);  // WS_CHILD
bool IsUnicodeWindow(HWND window);
bool HasWindowStyle(HWND window, DWORD bits);  // any of the bits
// The style becomes bits | (style & ~mask), unless (style & mask) already equals the bits;
// true when it changed.
bool ModifyStyle(HWND window, DWORD bits, DWORD mask);
bool ModifyExStyle(HWND window, DWORD bits, DWORD mask);
WNDPROC SetWindowProc(HWND window, WNDPROC procedure);  // the previous one (UTF-16 setter)
LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetParentWindow(HWND window);
int GetControlId(HWND window);
DWORD GetWindowProcessId(HWND window);
// Null rectangle: the whole client area. A rectangle with right < left or bottom < top does
// nothing.
bool InvalidateArea(HWND window, const Rect* rect, bool erase);

// Messages.
LRESULT SendMsgA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool PostMsgA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool PostWmCommand(HWND window, int id);
bool BroadcastPost(UINT message, WPARAM wParam, LPARAM lParam);  // HWND_BROADCAST
bool BroadcastFontChange();                                    // WM_FONTCHANGE to everyone

// Icons and fonts of windows.
bool SetSmallIcon(HWND window, HICON icon);
SizeXY GetIconSize();
SizeXY GetSmallIconSize();
HFONT GetWindowFont(HWND window);    // WM_GETFONT, else the stock DEFAULT_GUI_FONT
int GetWindowLineHeight(HWND window);  // the font's text height on the window; 20 without one

// Menus. AppendMenuItem takes AppendMenuA flags; TrackMenu answers the chosen command (0 none).
HMENU CreateMenuOf(bool popup);
bool AppendMenuItem(HMENU menu, UINT flags, UINT_PTR id, const char* text);
bool EnableMenuItemOf(HMENU menu, UINT id, bool enable);
int TrackMenu(HMENU menu, UINT flags, int x, int y, HWND owner);
bool DestroyMenuOf(HMENU menu);
bool EnableSystemMenuItem(HWND window, bool enable);  // the system menu's Close item

// List boxes and scroll bars.
int ListAddStringW(HWND list, const wchar_t* text);  // the index, or LB_ERR
String ListGetTextW(HWND list, int index);
bool ListSetCurSel(HWND list, int index);
int ListSelectStringW(HWND list, const wchar_t* text);  // from the start; the index or LB_ERR
int ListGetCurSel(HWND list);
// GetScrollRange; 0 and 100 when the call leaves them unset.
void GetScrollBounds(HWND window, int bar, int& minimum, int& maximum);
// The track position when above 0, else the position; the page size into page. When the
// call fails the page is 1 and the answer 0.
int GetScrollPosition(HWND window, int bar, int* page);

// Screen and stock objects.
Color GetSystemColor(int index);
HBRUSH GetWhiteBrush();
HBRUSH GetNullBrush();
HFONT GetDefaultGuiFont();
