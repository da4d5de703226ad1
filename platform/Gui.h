// Who may show windows, message boxes, and the fatal-error boxes that the library registers
// with the fatal path at start-up.
#pragma once

#include "core/String.h"
#include "platform/Win.h"

bool WindowCreationDisallowed();
// True only on the main thread, with neither the product's no-window flag nor the library's
// window-creation switch set.
bool ui_allowed();
// MessageBoxW; with window creation disallowed nothing is shown and the answer is IDOK.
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
