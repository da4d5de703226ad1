// The installer's message boxes, the progress window's status line and percentage, and the
// pacing of status texts. Silent runs show nothing.
#pragma once

#include "core/String.h"
#include "platform/Win.h"

extern HWND ProgressWindow;    // the modeless progress dialog, or null
extern HWND BackgroundWindow;  // the full-screen background window, or null

HWND OwnerWindow();  // the progress window when it exists, else the background window
void CloseProgressDialog();

// Silent: 1 without showing. A null caption shows the product name; a null owner means
// OwnerWindow(). Returns the button pressed.
int ShowMessageBox(const wchar_t* text, const wchar_t* caption, UINT style, HWND owner = nullptr);
bool AskYesNo(const wchar_t* text, const wchar_t* caption);     // silent: true
bool AskOkCancel(const wchar_t* text, const wchar_t* caption);  // silent: true
// Nothing for a blank text; nothing when automatic unless InstallOptions2 0x8; caption text 21
// (or "Error"), error icon.
void ErrorBox(const wchar_t* text);
// Formats with the arguments; a failed formatting shows the format itself.
void ErrorBoxFormat(const wchar_t* format, ...);
void ErrorBoxA(const char* text);  // installer code page
// What every box gets when it first shows: icons, its place, the language's labels for Yes, No,
// Cancel and Retry, and the button row.
void DecorateMessageBox(HWND box);
// The next box (dialog) this thread sets up gets the decoration, once; one at a time.
using BoxDecorator = void (*)(HWND box);
void DecorateNextBox(BoxDecorator decorate);
void StopDecoratingBoxes();

// The progress window (when it exists) and its status line; each dispatches pending messages.
void PostProgress(int percent);
void SetStatusText(const wchar_t* text);
void SetStatusTextA(const char* text);
// Shows text n and records the time it was shown.
void SetStatusFromText(int number);
// Lets the current status text stand until `ms` have passed since it was set (nothing when
// automatic); pumps messages in 50 ms sleeps.
void WaitPumping(int ms);
