// Who may show windows, message boxes, and the fatal-error boxes that the library registers
// with the fatal path at start-up.
#pragma once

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
