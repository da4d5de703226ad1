// Who may show windows, dialogs from the program's resources, message boxes and the fatal-error
// boxes that the library registers with the fatal path at start-up, the message pumps, the wait
// cursor, dialog base units and the shared report font.
//
// Windows, dialogs, the cursor and the pumps belong to the main thread; the process-wide values
// here (busy count, remembered cursor, report font) take no lock.
#pragma once

#include "core/MemoryReleaser.h"
#include "core/String.h"
#include "platform/Graphics.h"
#include "platform/Win.h"

// The process-wide windowing module, built by a static initialiser of the library: it registers
// the fatal boxes, gives idle fonts back when memory runs out, and deletes the report font at
// exit.
class GuiModule : public MemoryReleaser {
public:
    GuiModule();
    ~GuiModule() override;
    bool ReleaseMemory() override;  // PurgeIdleFonts
};

// The library's switch for a process that must never show a window; false at start. Nothing in
// the library sets it.
bool WindowCreationDisallowed();
void SetWindowCreationDisallowed(bool disallowed);
// True only on the main thread, with neither the product's no-window flag nor the library's
// window-creation switch set.
bool ui_allowed();

// Dialogs from a template resource (an 8-bit name, or a numeric id made with MAKEINTRESOURCEA)
// of the module (null: the program's own). When ui_allowed() is false nothing is shown:
// null or 0 at once, which callers treat as a cancelled dialog.
HWND dlg_create_w(const char* templateName, HWND owner, DLGPROC procedure, LPARAM parameter, HMODULE module);
INT_PTR dlg_run_w(const char* templateName, HWND owner, DLGPROC procedure, LPARAM parameter, HMODULE module);

// MessageBoxW; with window creation disallowed nothing is shown and the answer is IDOK. It does
// not consult the main-thread rule.
int smw_run_w(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// The fatal-error display callbacks ("FATAL ERROR - <product>").
void fatal(const char* text);
void fatal(const wchar_t* text);

// Message pumps of the main thread: PeekMessageW with PM_REMOVE on every window of the
// thread, then TranslateMessage and DispatchMessageW.
bool PumpOne();  // dispatches one waiting message
// Throws away waiting keyboard and mouse input up to the next other message, which it
// dispatches; false when the queue held nothing else.
bool PumpOneDroppingInput();
int PumpPending();          // PumpOne until the queue is empty or 100 were dispatched
int PumpPendingMessages();  // the same with PumpOneDroppingInput
// Pumps for the given time, sleeping 25 ms and then 2 ms longer (to at most 100 ms) each
// time the queue was empty; 0 ms pumps once. The count dispatched.
int PumpMessagesFor(int milliseconds);
// Dispatches until the queue is empty; true as soon as WM_DESTROY or WM_QUIT went through.
bool PumpMessages();

// Window texts; a null window reads as empty (false).
bool GetClassNameText(HWND window, String& name);  // GetClassNameW, 255 units
String GetWindowTextA8(HWND window);   // 8-bit
String GetWindowTextW16(HWND window);  // UTF-16

// The wait cursor. Begin raises the busy count and shows the hourglass; End lowers it and, when
// it reaches 0, shows the normal cursor again. End without a Begin does nothing.
void BeginWaitCursor();
void EndWaitCursor();
int WaitCursorCount();
// A non-null cursor becomes the remembered normal cursor; then the hourglass while busy, else
// the remembered cursor, is set.
void SetNormalCursor(HCURSOR cursor);
HCURSOR SetCursorTo(HCURSOR cursor);  // SetCursor; the previous cursor
HCURSOR LoadSystemCursor(unsigned id);  // LoadCursorA of a system cursor id (IDC_...)

// Dialog base units through MapDialogRect of 8192 x 8192 units (x = left x 4 / 8192,
// y = top x 8 / 8192), else from GetDialogBaseUnits.
int GetDialogBaseUnitX(HWND dialog);
int GetDialogBaseUnitY(HWND dialog);
bool MapDialogUnits(HWND dialog, Rect& rect);  // in place; inclusive edges stay inclusive
// Gives a dialog item the shared report font ("Courier New" at 120 pixels per inch; a size of 0
// or less takes the dialog's vertical base unit), made once per process.
bool SetItemReportFont(HWND dialog, int itemId, int points);
