// The crash dialog "ExceptionDlg": the report, an e-mail address and comments, and the buttons
// "Inform Us", "Copy Report" and "Exit". The application runs it modally from its crash
// callback, with the 8-bit report text as the initialisation parameter, and decides what
// "Inform Us" sends.
#pragma once
#include "core/String.h"
#include "platform/Win.h"

enum : int {
    kExceptionInformUs = 2700,  // also the dialog's result after "Inform Us"
    kExceptionExit = 2701,      // the result after "Exit" or closing the window
    kExceptionHeading = 2702,
    kExceptionReport = 2703,
    kExceptionCopyReport = 2704,
    kExceptionEmail = 2705,
    kExceptionComments = 2707,
};

INT_PTR CALLBACK ExceptionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// What the user typed, taken when the dialog ends with "Inform Us" (8-bit texts).
String& CrashReportEmail();
String& CrashReportComments();
