// A read-only document view over the system's Rich Edit 2.0 control ("RichEdit20W"): RTF in
// and out of Strings, a context menu with Copy, Print and Save as, printing with half-inch
// margins, and links opened with the shell.
//
// The viewer's window procedure is replaced by RichTextViewerProc; the previous procedure is
// kept in one process-wide pointer (one viewer class, one viewer at a time).
#pragma once
#include <climits>

#include "core/String.h"
#include "platform/Graphics.h"
#include "platform/Win.h"

#include <richedit.h>

// Context menu commands, and the WM_COMMAND sent (with the DOCINFOA as lParam) before printing
// so that the viewer or its parent may name the document.
enum : int {
    kRichTextCopy = 14900,
    kRichTextPrint = 14901,
    kRichTextSaveAs = 14902,
    kRichTextBeforePrint = 14903,
};

// Loads riched20.dll from the system folder, once; it stays loaded.
bool LoadRichEditLibrary();

enum : unsigned {
    kViewerEditable = 0x1,  // without ES_READONLY
    kViewerHidden = 0x2,    // without WS_VISIBLE
};
HWND CreateRichTextViewer(HWND parent, const Rect& rect, unsigned flags);
LRESULT CALLBACK RichTextViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool RichTextSetRtf(HWND window, const String& rtf);  // plain text is shown as it is
bool RichTextGetRtf(HWND window, String& out);
// Copies the selection; with nothing selected the whole document, keeping the view as it was.
bool RichTextCopy(HWND window);
bool RichTextPrint(HWND window);   // the print dialog, then RichTextPrintToDC
bool RichTextSaveAs(HWND window);  // the save dialog (remembering the name), then the RTF file
// Opens a clicked link (EN_LINK with WM_LBUTTONUP) when it is a web or mail address; true when
// the shell was asked to open it.
bool RichTextOpenLink(HWND window, const ENLINK* notification);
bool RichTextEnableLinks(HWND window);
void RichTextAutoUrlDetect(HWND window, bool on);
void RichTextLimitText(HWND window, int characters);  // -1: no limit
void RichTextSelectAll(HWND window, bool all);  // otherwise collapse the selection to its end
String RichTextGetTextRange(HWND window, int first, int end);  // UTF-16
// EM_SETMARGINS; INT_MIN leaves that margin out.
bool SetEditMargins(HWND window, int left, int right);
// The formatting rectangle from fractions of the parent dialog's base units, kept inside the
// window's border.
bool SetEditRectDlgUnits(HWND window, double left, double top, double right, double bottom);

// Printing to a device context that the caller prepared. True for a finished or an aborted
// print (last error 1235, ERROR_REQUEST_ABORTED, for the latter); false for a failed one.
bool RichTextPrintToDC(HWND window, HDC dc, const DEVMODEA* mode);

// What a printer reports, in device pixels.
struct PrinterMetrics {
    int printableWidth, printableHeight;  // HORZRES, VERTRES
    int offsetX, offsetY;                 // PHYSICALOFFSETX, PHYSICALOFFSETY
    int physicalWidth, physicalHeight;    // PHYSICALWIDTH, PHYSICALHEIGHT
    int dpiX, dpiY;                       // LOGPIXELSX, LOGPIXELSY
};
// The text's rectangle in twips, relative to the printable area: half an inch from every edge
// of the paper, but never inside the unprintable border.
RECT PrintTextRect(const PrinterMetrics& metrics);
// The page in twips (0, 0, physical width, physical height).
RECT PrintPageRect(const PrinterMetrics& metrics);

// The GDI printing calls; tests put their own in place.
struct PrintCalls {
    int(WINAPI* startDocA)(HDC dc, const DOCINFOA* info);
    int(WINAPI* startPage)(HDC dc);
    int(WINAPI* endPage)(HDC dc);
    int(WINAPI* endDoc)(HDC dc);
    int(WINAPI* abortDoc)(HDC dc);
    int(WINAPI* getDeviceCaps)(HDC dc, int index);
};
const PrintCalls& ThePrintCalls();
const PrintCalls& SystemPrintCalls();

class ScopedPrintCalls {
public:
    explicit ScopedPrintCalls(const PrintCalls& calls);
    ~ScopedPrintCalls();
    ScopedPrintCalls(const ScopedPrintCalls&) = delete;
    ScopedPrintCalls& operator=(const ScopedPrintCalls&) = delete;

private:
    const PrintCalls* previous_;
};
