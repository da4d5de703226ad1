/*
 * Runs a rich edit control as a document viewer: it creates the control, streams RTF in and out,
 * and copies, prints, saves and opens links. LoadRichEditLibrary has to succeed before
 * CreateRichTextViewer, because the DLL registers the window class. The viewer's window procedure
 * shows a context menu that leads to the copy, print and save functions. Printing runs from
 * RichTextPrint, which owns the dialog's handles, to RichTextPrintToDC, which reaches the printer
 * through a replaceable table of calls. The previous window procedure, the menu window, that table
 * and the save name are shared by all viewers in the process.
 */
#include "platform/RichText.h"

#include <objidl.h>

#include "core/Streng.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileOps.h"
#include "platform/Gui.h"
#include "platform/LastError.h"
#include "platform/Pickers.h"
#include "platform/Process.h"
#include "platform/ShellLaunch.h"
#include "platform/Window.h"

namespace {
// One variable is enough for several viewers because they are all created from the same window
// class and so start with the same procedure.
WNDPROC g_previousProc = nullptr;
HWND g_menuWindow = nullptr;  // the viewer whose context menu is open

const PrintCalls kSystemPrintCalls = {::StartDocA, ::StartPage, ::EndPage, ::EndDoc, ::AbortDoc, ::GetDeviceCaps};
const PrintCalls* g_printCalls = &kSystemPrintCalls;

// The save name, kept for the rest of the process so that a second Save as offers it again.
String& RememberedSaveName() {
    static String name;
    return name;
}

// The cookie is the Streng that collects the output. Returning 0 lets the control go on; another
// value would stop it and appear in EDITSTREAM's dwError.
DWORD CALLBACK StreamOutToStreng(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* written) {
    reinterpret_cast<Streng*>(cookie)->Write(buffer, count);
    *written = count;
    return 0;
}

// Carries a read failure out of the callback, so that RichTextSetRtf can tell a broken stream from
// one that ended normally.
struct StreamInState {
    IStream* stream;
    bool failed;
};

DWORD CALLBACK StreamInFromStream(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* read) {
    StreamInState* state = reinterpret_cast<StreamInState*>(cookie);
    ULONG got = 0;
    // A failed read returns nonzero to stop the control. The end of the stream is no failure: the
    // read succeeds with 0 bytes, and that ends the transfer.
    if (FAILED(state->stream->Read(buffer, ULONG(count), &got))) {
        state->failed = true;
        *read = 0;
        return 1;
    }
    *read = LONG(got);
    return 0;
}

// There are 1440 twips to an inch: 600 pixels at 300 dpi give 2880. A dpi of 0 gives 0, where
// MulDiv would return -1.
int Twips(int pixels, int dpi) { return dpi > 0 ? ::MulDiv(pixels, 1440, dpi) : 0; }
int AtLeast0(int v) { return v < 0 ? 0 : v; }

// Only addresses that a browser or mail program opens; a link text that names a file or a
// program comes from the document and is not run.
bool IsOpenableLink(const String& link) {
    static const wchar_t* const kSchemes[] = {L"http://", L"https://", L"mailto:"};
    for (const wchar_t* scheme : kSchemes)
        if (link.StartsWithNoCaseW(scheme) && link.LengthW() > int(wcslen(scheme))) return true;
    return false;
}
}  // namespace

const PrintCalls& ThePrintCalls() { return *g_printCalls; }
const PrintCalls& SystemPrintCalls() { return kSystemPrintCalls; }
// Keeps the address of the table, not a copy, so the table must outlive this object. Nested scopes
// must end in reverse order for the right table to come back.
ScopedPrintCalls::ScopedPrintCalls(const PrintCalls& calls) : previous_(g_printCalls) { g_printCalls = &calls; }
ScopedPrintCalls::~ScopedPrintCalls() { g_printCalls = previous_; }

bool LoadRichEditLibrary() {
    // Static, because the window class that the DLL registers is needed as long as viewers exist.
    static DynamicLibrary library(DynamicLibrary::kFromSystemFolder | DynamicLibrary::kKeepLoaded);
    return library.Load("riched20.dll", DynamicLibrary::kFromSystemFolder | DynamicLibrary::kKeepLoaded);
}

HWND CreateRichTextViewer(HWND parent, const Rect& rect, unsigned flags) {
    DWORD style = WS_CHILD | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_SAVESEL | ES_NOHIDESEL | ES_MULTILINE;
    if (!(flags & kViewerEditable)) style |= ES_READONLY;
    if (!(flags & kViewerHidden)) style |= WS_VISIBLE;
    // The result is null if the class is not registered, and the window procedure is then left
    // alone.
    HWND viewer = ::CreateWindowExA(0, "RichEdit20W", "", style, rect.left, rect.top, rect.Width(), rect.Height(),
                                    parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (viewer) g_previousProc = SetWindowProc(viewer, RichTextViewerProc);
    return viewer;
}

LRESULT CALLBACK RichTextViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // While the menu is open the control would otherwise set its own text cursor over the viewer.
    // Returning 1 ends the handling of the message.
    if (message == WM_SETCURSOR && window == g_menuWindow) {
        ::SetCursor(LoadSystemCursor(0x7F00));  // IDC_ARROW
        return 1;
    }
    if (message == WM_CONTEXTMENU) {
        // An editable viewer gets no menu, and the message is not passed on to the control either.
        if (!HasWindowStyle(window, ES_READONLY)) return 0;
        g_menuWindow = window;
        ::SetCursor(LoadSystemCursor(0x7F00));
        // Signed screen coordinates (monitors left of or above the first one); -1 is the
        // keyboard's menu key, which opens the menu at the viewer's corner.
        int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
        if (lParam == -1) {
            SizeXY origin = ClientOrigin(window);
            x = origin.x;
            y = origin.y;
        }
        HMENU menu = CreateMenuOf(true);
        AppendMenuItem(menu, MF_STRING, kRichTextCopy, "Copy");
        AppendMenuItem(menu, MF_STRING, kRichTextPrint, "Print");
        AppendMenuItem(menu, MF_STRING, kRichTextSaveAs, "Save as");
        // The choice comes back as the return value, and TPM_NONOTIFY keeps the menu from sending
        // its notifications to the viewer. A value that matches no item does nothing.
        int chosen = TrackMenu(menu, TPM_NONOTIFY, x, y, window);
        DestroyMenuOf(menu);
        // Cleared before the command runs, so that the viewer has its normal cursor again during a
        // print or save dialog.
        g_menuWindow = nullptr;
        if (chosen == kRichTextCopy) RichTextCopy(window);
        if (chosen == kRichTextPrint) RichTextPrint(window);
        if (chosen == kRichTextSaveAs) RichTextSaveAs(window);
        return 0;
    }
    return ::CallWindowProcW(g_previousProc, window, message, wParam, lParam);
}

bool RichTextSetRtf(HWND window, const String& rtf) {
    if (!window) return false;
    HGLOBAL block = StringToGlobal(rtf);  // none for an empty text
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, which frees it on the last Release. If no stream is
    // made, the block is still ours and has to be freed here. With a null block the stream
    // allocates its own memory.
    if (FAILED(::CreateStreamOnHGlobal(block, TRUE, &stream)) || !stream) {
        FreeMovable(block);
        return false;
    }
    // The block may be larger than the text: the stream ends where the text does.
    ULARGE_INTEGER size;
    size.QuadPart = uint64_t(rtf.Length());
    stream->SetSize(size);
    StreamInState state = {stream, false};
    EDITSTREAM edit = {reinterpret_cast<DWORD_PTR>(&state), 0, StreamInFromStream};
    // Text without the RTF header is read as plain 8-bit text, as some versions of the control
    // do by themselves.
    WPARAM format = rtf.StartsWith("{\\rtf") ? SF_RTF : SF_TEXT;
    LRESULT n = ::SendMessageW(window, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&edit));
    stream->Release();
    // n is the number of characters read, so an empty text returns false.
    return n != 0 && !state.failed;
}

// The RTF is collected in a local sink, and out is changed only after the control has reported no
// error.
bool RichTextGetRtf(HWND window, String& out) {
    if (!window) return false;
    Streng sink;
    EDITSTREAM edit = {reinterpret_cast<DWORD_PTR>(&sink), 0, StreamOutToStreng};
    LRESULT n = ::SendMessageW(window, EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&edit));
    if (edit.dwError != 0) return false;
    String& data = sink.Data();
    // The control's own count wins if it is smaller than what was collected.
    if (n >= 0 && n < data.Length()) data.SetLength(int(n));
    // Some versions of the control stream a terminating zero byte too; RTF holds none.
    int length = data.Length();
    while (length > 0 && data.Chars()[length - 1] == 0) --length;
    data.SetLength(length);
    out.TakeFrom(data);
    return true;
}

bool RichTextCopy(HWND window) {
    if (!window) return false;
    // With a selection only that part is copied; without one the whole text is.
    if (::SendMessageW(window, EM_SELECTIONTYPE, 0, 0) != SEL_EMPTY) {
        ::SendMessageW(window, WM_COPY, 0, 0);
        return true;
    }
    DWORD start = 0, end = 0;
    ::SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Selecting everything can scroll the view, so the position is saved along with the selection.
    // It is restored after the selection, because setting a selection can scroll again.
    POINT scroll = {0, 0};
    ::SendMessageW(window, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
    ::SendMessageW(window, EM_SETSEL, 0, -1);
    ::SendMessageW(window, WM_COPY, 0, 0);
    ::SendMessageW(window, EM_SETSEL, start, end);
    ::SendMessageW(window, EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
    return true;
}

// The whole sheet in twips: 2550 x 3300 pixels at 300 dpi give 12240 x 15840.
RECT PrintPageRect(const PrinterMetrics& m) {
    RECT page = {0, 0, Twips(m.physicalWidth, m.dpiX), Twips(m.physicalHeight, m.dpiY)};
    return page;
}

// Leaves half an inch (720 twips) from the paper's edge, in coordinates that start at the
// printable area. With a sheet 12240 wide, 11520 printable and an offset of 360, left is 720 - 360
// = 360, the right margin is 360, and right is 11520 - 360 = 11160. Where the printer's own margin
// exceeds 720, nothing is added.
RECT PrintTextRect(const PrinterMetrics& m) {
    int offsetX = Twips(m.offsetX, m.dpiX), offsetY = Twips(m.offsetY, m.dpiY);
    int physicalW = Twips(m.physicalWidth, m.dpiX), physicalH = Twips(m.physicalHeight, m.dpiY);
    int printableW = Twips(m.printableWidth, m.dpiX), printableH = Twips(m.printableHeight, m.dpiY);
    int marginRight = AtLeast0(physicalW - printableW - offsetX);
    int marginBottom = AtLeast0(physicalH - printableH - offsetY);
    RECT r = {AtLeast0(720 - offsetX), AtLeast0(720 - offsetY), printableW - AtLeast0(720 - marginRight),
              printableH - AtLeast0(720 - marginBottom)};
    return r;
}

// Returns true for an aborted job too, with ERROR_REQUEST_ABORTED as the last error; false means a
// real failure. The DC stays with the caller.
bool RichTextPrintToDC(HWND window, HDC dc, const DEVMODEA*) {
    if (!window || !dc) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const PrintCalls& gdi = ThePrintCalls();
    // The viewer and then its parent get this structure before the job starts, so either can
    // change the document name or other fields. Strings they put in must stay valid until
    // startDocA has returned.
    DOCINFOA info = {sizeof info, "Document", nullptr, nullptr, 0};
    ::SendMessageW(window, WM_COMMAND, kRichTextBeforePrint, reinterpret_cast<LPARAM>(&info));
    if (HWND parent = ::GetParent(window))
        ::SendMessageW(parent, WM_COMMAND, kRichTextBeforePrint, reinterpret_cast<LPARAM>(&info));
    if (gdi.startDocA(dc, &info) <= 0) return false;

    PrinterMetrics m = {gdi.getDeviceCaps(dc, HORZRES),        gdi.getDeviceCaps(dc, VERTRES),
                        gdi.getDeviceCaps(dc, PHYSICALOFFSETX), gdi.getDeviceCaps(dc, PHYSICALOFFSETY),
                        gdi.getDeviceCaps(dc, PHYSICALWIDTH),   gdi.getDeviceCaps(dc, PHYSICALHEIGHT),
                        gdi.getDeviceCaps(dc, LOGPIXELSX),      gdi.getDeviceCaps(dc, LOGPIXELSY)};
    // The control lays lines out in twips: the target width and the page are given in twips.
    RECT page = PrintPageRect(m);
    ::SendMessageW(window, EM_SETTARGETDEVICE, reinterpret_cast<WPARAM>(dc), page.right);
    // The full range is found by selecting everything and reading the selection back, so the
    // user's selection is lost here.
    FORMATRANGE range = {};
    range.hdc = range.hdcTarget = dc;
    range.rcPage = page;
    ::SendMessageW(window, EM_SETSEL, 0, -1);
    ::SendMessageW(window, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range.chrg));

    enum { kFinished, kFailed, kAborted } outcome = kFinished;
    // Each pass prints one page and moves cpMin to the first character that did not fit. An empty
    // range starts no page.
    while (range.chrg.cpMin < range.chrg.cpMax) {
        ::SetLastError(0);
        if (gdi.startPage(dc) <= 0) {
            // The error was set to 0 before startPage, so an invalid handle seen here comes from
            // that call and is taken as a cancelled job.
            outcome = ::GetLastError() == ERROR_INVALID_HANDLE ? kAborted : kFailed;
            if (outcome == kAborted) ::SetLastError(ERROR_REQUEST_ABORTED);
            break;
        }
        // Set again for each page because EM_FORMATRANGE changes the rectangle to the area it
        // used.
        range.rc = PrintTextRect(m);
        LONG next = LONG(::SendMessageW(window, EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&range)));
        // If not even one character fits, the range would not advance and the loop would never
        // end.
        if (next <= range.chrg.cpMin) {
            outcome = kFailed;
            break;
        }
        range.chrg.cpMin = next;
        if (gdi.endPage(dc) <= 0) {
            outcome = kFailed;
            break;
        }
    }
    // Releasing the control's formatting data and ending the job can change the last error, which
    // RichTextPrint shows to the user.
    DWORD kept = ::GetLastError();
    ::SendMessageW(window, EM_FORMATRANGE, FALSE, 0);
    if (outcome == kFinished) {
        // Returns at once, so that the error of endDoc is not replaced by the kept one.
        if (gdi.endDoc(dc) < 1) return false;
    } else {
        gdi.abortDoc(dc);
    }
    ::SetLastError(kept);
    return outcome != kFailed;
}

bool RichTextPrint(HWND window) {
    if (!window) return false;
    HWND parent = ::GetParent(window);
    PRINTDLGA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = parent;
    dialog.nCopies = 1;
    // PD_RETURNDC supplies the DC to print on. PD_USEDEVMODECOPIESANDCOLLATE leaves copies to the
    // driver, so the document is sent once.
    dialog.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE;
    if (!TheCommonDialogCalls().printDlgA(&dialog)) return false;
    const DEVMODEA* mode = static_cast<const DEVMODEA*>(LockMovable(dialog.hDevMode));
    bool ok = RichTextPrintToDC(window, dialog.hDC, mode);
    // Read before the cleanup, whose calls could overwrite it.
    DWORD error = ::GetLastError();
    // The mode pointer is valid only while the block is locked, so it is unlocked after printing
    // and before it is freed. The two messages then put line wrapping back to the window's width
    // and the selection to the start.
    UnlockMovable(dialog.hDevMode);
    ::SendMessageW(window, EM_SETTARGETDEVICE, 0, 0);
    ::SendMessageW(window, EM_SETSEL, 0, 0);
    if (dialog.hDC) ::DeleteDC(dialog.hDC);
    FreeMovable(dialog.hDevMode);
    FreeMovable(dialog.hDevNames);
    // A cancelled job counts as success and shows no message.
    if (!ok) {
        String text(L"Failed to print.  ");
        text.Append(SystemErrorText(error));
        smw_run_w(parent, text.CharsW(), L"Print", MB_ICONERROR);
    }
    return ok;
}

bool RichTextSaveAs(HWND window) {
    String rtf;
    // The text is fetched first, so that an empty viewer never opens the dialog.
    if (!RichTextGetRtf(window, rtf) || rtf.IsEmpty()) return false;
    String& name = RememberedSaveName();
    // The filter is a list of zero-separated pairs; the literal's own terminator supplies the
    // second zero that ends the list.
    if (!FileDialog(::GetParent(window), kFileSave | kFileStartInDocuments, name,
                    L"Rich-text documents (*.rtf)\0*.rtf\0", L"rtf", L"Save As"))
        return false;
    return WriteFileString(name.CharsW(), rtf) == kFileOk;
}

bool RichTextOpenLink(HWND window, const ENLINK* notification) {
    // EN_LINK reports other mouse messages over a link as well; acting on the button's release
    // opens it once per click.
    if (!window || !notification || notification->nmhdr.code != EN_LINK || notification->msg != WM_LBUTTONUP)
        return false;
    String link = RichTextGetTextRange(window, notification->chrg.cpMin, notification->chrg.cpMax);
    // Trimmed before the check, since the scheme must stand at the very start.
    link.TrimW();
    if (!IsOpenableLink(link)) return false;
    HINSTANCE result = TheShellExecuteCalls().executeW(nullptr, L"open", link.CharsW(), nullptr, nullptr, SW_SHOW);
    // ShellExecute reports success with a value above 32; smaller ones are error codes.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

// Needed for the parent to receive EN_LINK. The message replaces the whole event mask, so other
// events enabled earlier are switched off.
bool RichTextEnableLinks(HWND window) {
    if (!window) return false;
    ::SendMessageW(window, EM_SETEVENTMASK, 0, ENM_LINK);
    return true;
}

// Makes the control mark addresses as links; clicks on them are reported only after
// RichTextEnableLinks.
void RichTextAutoUrlDetect(HWND window, bool on) {
    if (window) ::SendMessageW(window, EM_AUTOURLDETECT, on, 0);
}

void RichTextLimitText(HWND window, int characters) {
    if (window) ::SendMessageW(window, EM_EXLIMITTEXT, 0, characters);
}

void RichTextSelectAll(HWND window, bool all) {
    if (!window) return;
    if (all) {
        ::SendMessageW(window, EM_SETSEL, 0, -1);
        return;
    }
    DWORD start = 0, end = 0;
    ::SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Collapses the selection to its end, so the caret stays there and not at the start of the
    // text.
    if (start != end) ::SendMessageW(window, EM_SETSEL, end, end);
}

// The end is exclusive: 5 to 9 asks for 4 characters. A negative start or an end not after the
// start gives an empty text, so -1 does not mean the end of the document.
String RichTextGetTextRange(HWND window, int first, int end) {
    String text;
    if (!window || end <= first || first < 0) return text;
    // The control writes a terminating zero after the range: the String keeps room for it.
    wchar_t* buffer = text.SetLengthExactW(end - first);
    if (!buffer) return text;
    TEXTRANGEW range = {{first, end}, buffer};
    int n = int(::SendMessageW(window, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)));
    // Fewer characters come back when the range runs past the text, so the length is cut to what
    // was copied.
    text.TruncateW(n < 0 ? 0 : n);
    return text;
}

// INT_MIN leaves that margin as it is: its bit stays out of the mask, and the control ignores the
// 0 sent in its place.
bool SetEditMargins(HWND window, int left, int right) {
    if (!window) return false;
    WPARAM which = 0;
    if (left != INT_MIN) which |= EC_LEFTMARGIN;
    if (right != INT_MIN) which |= EC_RIGHTMARGIN;
    ::SendMessageW(window, EM_SETMARGINS, which,
                   MAKELPARAM(left == INT_MIN ? 0 : left, right == INT_MIN ? 0 : right));
    return true;
}

bool SetEditRectDlgUnits(HWND window, double left, double top, double right, double bottom) {
    if (!window) return false;
    HWND dialog = ::GetParent(window);
    int bx = GetDialogBaseUnitX(dialog), by = GetDialogBaseUnitY(dialog);
    WINDOWINFO info = {};
    info.cbSize = sizeof info;
    if (!::GetWindowInfo(window, &info)) return false;
    // The text is kept one pixel inside the border on every side. With a base unit of 2 and a
    // border of 1, left 10 gives 20 + 2 = 22 and right 100 gives 200 - 2 = 198.
    int dx = int(info.cxWindowBorders) + 1, dy = int(info.cyWindowBorders) + 1;
    RECT r = {int(bx * left) + dx, int(by * top) + dy, int(bx * right) - dx, int(by * bottom) - dy};
    ::SendMessageW(window, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
    return true;
}
