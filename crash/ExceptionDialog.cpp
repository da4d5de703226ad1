/*
 * Runs the dialog that shows a finished crash report and lets the user send it, copy it or leave.
 * The report text arrives as the dialog's creation parameter, and the dialog's result is the id of
 * the button that ended it. Address and comments outlive the window in two strings, filled only
 * when the user chooses to inform.
 */
#include "crash/ExceptionDialog.h"

#include "core/ProductIdentity.h"
#include "platform/Clipboard.h"
#include "platform/Gui.h"
#include "platform/Window.h"

namespace {
String gEmail;
String gComments;
}  // namespace

String& CrashReportEmail() { return gEmail; }
String& CrashReportComments() { return gComments; }

INT_PTR CALLBACK ExceptionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const ProductIdentity& product = TheProductIdentity();
        SetItemTextA(dialog, kExceptionReport, reinterpret_cast<const char*>(lParam));
        String heading = String::Format(
            "We apologize for the inconvenience, but the program has performed an illegal operation and must "
            "close.  Please report this problem to %s by clicking the \"Inform Us\" button below.",
            product.makerShortName ? product.makerShortName : "");
        SetItemTextA(dialog, kExceptionHeading, heading.Chars());
        SetTextW(dialog, L"Illegal Operation");
        SetItemReportFont(dialog, kExceptionReport, 10);
        // A null and an empty address count alike: the report can then only be copied or
        // dismissed.
        if (!product.supportAddress || !*product.supportAddress) EnableItem(dialog, kExceptionInformUs, false);
        CenterWindow(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kExceptionInformUs:
            // Both fields are read before the dialog ends, while their controls still exist.
            gEmail = GetItemTextA(dialog, kExceptionEmail);
            gComments = GetItemTextA(dialog, kExceptionComments);
            ::EndDialog(dialog, kExceptionInformUs);
            return TRUE;
        case kExceptionCopyReport:
            // Copying leaves the dialog open, so the user can still send or exit.
            SetClipboardText(GetItemTextA(dialog, kExceptionReport), 0, 0);
            return TRUE;
        case kExceptionExit:
            ::EndDialog(dialog, kExceptionExit);
            return TRUE;
        }
        return FALSE;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so they are masked off: 0xF063
        // becomes 0xF060, which is SC_CLOSE. Closing the window gives the same result as the exit
        // button.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            ::EndDialog(dialog, kExceptionExit);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
