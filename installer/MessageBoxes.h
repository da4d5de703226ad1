// The installer's message boxes and the progress window's handle. Silent runs show nothing.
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
bool AskYesNo(const wchar_t* text, const wchar_t* caption);    // silent: true
bool AskOkCancel(const wchar_t* text, const wchar_t* caption); // silent: true
