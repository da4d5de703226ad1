/*
 * Tests a rich text viewer built on the system's rich edit control: its window styles, RTF in and
 * out, copying, context menu, links, margins, printing and saving. The ViewerTest cases drive a
 * real control inside a popup parent, while the printing cases use a fake window class that
 * answers the page-formatting messages from g_control. System calls that would print, launch or
 * show a dialog are mostly swapped for recorders through scoped tables, and the recorders leave
 * what they saw in file-level globals. Those globals outlive a test, so a test resets the ones it
 * depends on before the call it checks. Where a menu or message box will block the calling thread,
 * a WindowWatcher is set up first to answer it.
 */
#include "platform/RichText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/Gui.h"
#include "platform/Pickers.h"
#include "platform/ShellLaunch.h"
#include "platform/Window.h"
#include "tests/platform/FileFixture.h"
#include "tests/platform/GuiFixture.h"

namespace {
// Each CR or LF becomes one space and trailing spaces are dropped, so "Hello\r" compares equal to
// "Hello". Spaces that really end the text are lost too, so expected strings must not end in one.
std::wstring PlainText(HWND viewer) {
    String text = GetWindowTextW16(viewer);
    std::wstring s(text.CharsW(), size_t(text.LengthW()));
    // The control ends paragraphs with CR; compare words, not line ends.
    for (auto& c : s)
        if (c == L'\r' || c == L'\n') c = L' ';
    while (!s.empty() && s.back() == L' ') s.pop_back();
    return s;
}

// No TearDown destroys viewer_: as a child window it goes when its parent window is destroyed.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The library has to be loaded before the viewer is created, because loading it is what
        // registers the rich edit window class. A failed ASSERT here also keeps the test body from
        // running with a null viewer_.
        ASSERT_TRUE(LoadRichEditLibrary());
        viewer_ = CreateRichTextViewer(parent_.Get(), Rect(5, 5, 304, 204), 0);
        ASSERT_NE(nullptr, viewer_);
    }
    TestWindow parent_{WS_POPUP, 0, 0, 320, 240};
    HWND viewer_ = nullptr;
};
}  // namespace

TEST_F(ViewerTest, IsAReadOnlyChildOfTheRichEditClass) {
    String cls;
    ASSERT_TRUE(GetClassNameText(viewer_, cls));
    EXPECT_STREQ(L"RichEdit20W", cls.CharsW());
    // The control itself drops the scroll bar style while its text fits.
    const DWORD own = WS_CLIPSIBLINGS | WS_VSCROLL;
    // The bits in `own` are masked out of both sides, since the control changes the scroll bar
    // style by itself. The remaining bits must match exactly, so an extra style fails as well as a
    // missing one.
    EXPECT_EQ(DWORD(0x40A18904 | WS_VISIBLE) & ~own, DWORD(::GetWindowLongW(viewer_, GWL_STYLE)) & ~own);
    EXPECT_EQ(Rect(5, 5, 304, 204), GetWindowRectInParent(viewer_));
    // The W form of the call matters: for a window whose procedure has the other character set,
    // Windows may return a handle instead of the procedure's address, and the comparison would
    // fail.
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(RichTextViewerProc), ::GetWindowLongPtrW(viewer_, GWLP_WNDPROC));
    EXPECT_TRUE(IsUnicodeWindow(viewer_)) << "the subclass keeps it a UTF-16 window";

    HWND editable = CreateRichTextViewer(parent_.Get(), Rect(0, 0, 9, 9), kViewerEditable | kViewerHidden);
    ASSERT_NE(nullptr, editable);
    // Compared with the default viewer, this value lacks 0x800, which is ES_READONLY, and
    // WS_VISIBLE is not added because the viewer was asked to be hidden.
    EXPECT_EQ(DWORD(0x40A18104) & ~own, DWORD(::GetWindowLongW(editable, GWL_STYLE)) & ~own);
    ::DestroyWindow(editable);
}

TEST_F(ViewerTest, RtfAndPlainTextGoInAndRtfComesOut) {
    struct Row {
        const char* what;
        std::string text;
        std::wstring shown;
    } rows[] = {
        {"rich text", "{\\rtf1\\ansi Hello {\\b bold} world\\par}", L"Hello bold world"},
        {"rich text with 8-bit escapes", "{\\rtf1\\ansi caf\\'e9 ok\\par}", L"caf\u00E9 ok"},
        {"plain text is shown as it is", "Just plain text, no markup", L"Just plain text, no markup"},
        {"an odd length", "{\\rtf1 abcde}", L"abcde"},
    };
    // The rows share one viewer, so each load must also replace the text of the row before. The
    // odd-length row is 13 bytes long, which catches a reader that handles only whole pairs of
    // bytes.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(RichTextSetRtf(viewer_, String(row.text.data(), int(row.text.size()))));
        EXPECT_EQ(row.shown, PlainText(viewer_));

        String rtf;
        ASSERT_TRUE(RichTextGetRtf(viewer_, rtf));
        EXPECT_TRUE(rtf.StartsWith("{\\rtf"));
        // strlen stops at the first NUL, so equality means that the string has no NUL inside its
        // counted length and no unused buffer space at its end.
        EXPECT_EQ(rtf.Length(), int(strlen(rtf.Chars()))) << "cut to the count streamed out";
        // What comes out goes in again to the same text.
        ASSERT_TRUE(RichTextSetRtf(viewer_, String("{\\rtf1 other}")));
        // The text was just replaced by "other", so the comparison below cannot pass on what was
        // left from the first load.
        ASSERT_TRUE(RichTextSetRtf(viewer_, rtf));
        EXPECT_EQ(row.shown, PlainText(viewer_));
    }
    EXPECT_FALSE(RichTextSetRtf(viewer_, String())) << "nothing to read";
    EXPECT_FALSE(RichTextSetRtf(nullptr, String("{\\rtf1 x}")));
    String out("kept");
    EXPECT_FALSE(RichTextGetRtf(nullptr, out));
}

TEST_F(ViewerTest, CopyWithoutASelectionCopiesEverythingAndKeepsTheView) {
    ClipboardLock lock;
    std::string long_text = "{\\rtf1 ";
    for (int i = 0; i < 60; ++i) long_text += "Line " + std::to_string(i) + "\\par ";
    long_text += "}";
    ASSERT_TRUE(RichTextSetRtf(viewer_, String(long_text.c_str())));
    ::SendMessageW(viewer_, EM_SETSEL, 30, 30);
    ::SendMessageW(viewer_, EM_LINESCROLL, 0, 20);
    POINT before = {};
    ::SendMessageW(viewer_, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&before));
    // Without this check the later comparison of scroll positions would prove nothing, since a
    // view that never moved would also be unchanged at 0. Scrolling 20 lines also leaves the
    // caret's line above the view, so restoring only the selection is not enough.
    ASSERT_GT(before.y, 0);

    ASSERT_TRUE(RichTextCopy(viewer_));
    std::string copied = ClipboardBytes(CF_TEXT);
    EXPECT_EQ(0u, copied.find("Line 0"));
    EXPECT_NE(std::string::npos, copied.find("Line 59"));
    DWORD start = 0, end = 0;
    ::SendMessageW(viewer_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Copying everything may need a temporary selection, so the empty selection at 30 has to be
    // put back afterwards.
    EXPECT_EQ(30u, start);
    EXPECT_EQ(30u, end);
    POINT after = {};
    ::SendMessageW(viewer_, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&after));
    EXPECT_EQ(before.y, after.y);

    ::SendMessageW(viewer_, EM_SETSEL, 0, 6);
    ASSERT_TRUE(RichTextCopy(viewer_));
    EXPECT_STREQ("Line 0", ClipboardBytes(CF_TEXT).c_str()) << "a selection is copied alone";
    EXPECT_FALSE(RichTextCopy(nullptr));
}

namespace {
// Sends the message a right click would cause and reports whether a popup menu appeared; "#32768"
// is the system's window class for menus. An open menu runs its own message loop, so SendMessage
// returns only once the menu closes. The watcher must therefore exist before the message is sent,
// and onMenu has to close the menu or the test hangs.
bool MenuOpened(HWND viewer, std::function<void(HWND)> onMenu, int waitMs) {
    WindowWatcher watcher(L"#32768", nullptr, onMenu, waitMs);
    // WM_CONTEXTMENU carries screen coordinates, so the point inside the viewer is converted
    // before it is packed into the message.
    POINT p = {20, 20};
    ::ClientToScreen(viewer, &p);
    ::SendMessageW(viewer, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(viewer), MAKELPARAM(p.x, p.y));
    watcher.Join();
    return watcher.Found();
}
}  // namespace

TEST_F(ViewerTest, TheContextMenuOfAReadOnlyViewerCopies) {
    ClipboardLock lock;
    ::ShowWindow(parent_.Get(), SW_SHOW);
    ASSERT_TRUE(RichTextSetRtf(viewer_, String("{\\rtf1 Menu text\\par}")));
    // A known text goes on the clipboard first, so finding "Menu text" there later can only come
    // from the menu's command.
    SetClipboardText(String("before"), 0, 0);
    // The first item is Copy: down, then enter.
    bool opened = MenuOpened(
        viewer_,
        [](HWND menu) {
            ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
            ::PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
        },
        5000);
    EXPECT_TRUE(opened);
    EXPECT_EQ(0u, ClipboardBytes(CF_TEXT).find("Menu text"));

    // The keyboard's menu key (-1 for the position) opens the menu at the viewer's corner.
    RECT menuRect = {};
    // The callback records the menu's position before it posts Escape, because the window is gone
    // once the menu closes. menuRect is read only after Join, when the callback has finished.
    WindowWatcher keyboard(L"#32768", nullptr, [&](HWND menu) {
        ::GetWindowRect(menu, &menuRect);
        ::PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    ::SendMessageW(viewer_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(viewer_), -1);
    keyboard.Join();
    ASSERT_TRUE(keyboard.Found());
    SizeXY corner = ClientOrigin(viewer_);
    EXPECT_EQ(corner.x, menuRect.left);
    EXPECT_EQ(corner.y, menuRect.top);

    HWND editable = CreateRichTextViewer(parent_.Get(), Rect(0, 0, 99, 99), kViewerEditable);
    // No menu is expected, so the wait is cut to 500 ms; the Escape is there only so that a menu
    // opened by mistake fails the test instead of blocking it.
    EXPECT_FALSE(MenuOpened(editable, [](HWND menu) { ::PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0); }, 500))
        << "an editable viewer shows no menu";
    ::DestroyWindow(editable);
}

namespace {
std::vector<std::wstring> g_opened;
// Takes the place of ShellExecuteW, so no browser or mail program starts. It returns 42 because
// ShellExecute reports success with a value above 32; the smaller values are errors.
HINSTANCE WINAPI RecordOpen(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show) {
    EXPECT_STREQ(L"open", verb);
    EXPECT_EQ(nullptr, parameters);
    EXPECT_EQ(nullptr, folder);
    EXPECT_EQ(SW_SHOW, show);
    g_opened.push_back(file);
    return reinterpret_cast<HINSTANCE>(42);
}
}  // namespace

TEST_F(ViewerTest, ClickedWebAndMailLinksOpenAndNothingElseRuns) {
    ShellExecuteCalls calls = TheShellExecuteCalls();
    calls.executeW = RecordOpen;
    ScopedShellExecuteCalls scope(calls);
    const wchar_t* text = L"see https://example.org/a?b=1 or mailto:someone@example.org or C:\\Windows\\notepad.exe";
    ::SetWindowTextW(viewer_, text);
    std::wstring all(text);
    // Turns a part of the text into the character range a link notification would carry, with
    // cpMax one past the last character. The web address starts at 4 and has 25 characters, giving
    // 4 to 29. The offsets agree with the control's because the text is a single line. The part
    // must occur in the text, and its first occurrence counts.
    auto range = [&](const wchar_t* part) {
        CHARRANGE r;
        r.cpMin = LONG(all.find(part));
        r.cpMax = r.cpMin + LONG(wcslen(part));
        return r;
    };
    struct Row {
        const char* what;
        UINT code, message;
        const wchar_t* part;
        bool opened;
    } rows[] = {
        {"a web address, released", EN_LINK, WM_LBUTTONUP, L"https://example.org/a?b=1", true},
        {"a mail address", EN_LINK, WM_LBUTTONUP, L"mailto:someone@example.org", true},
        {"pressed, not released", EN_LINK, WM_LBUTTONDOWN, L"https://example.org/a?b=1", false},
        {"moving over it", EN_LINK, WM_MOUSEMOVE, L"https://example.org/a?b=1", false},
        {"another notification", EN_SELCHANGE, WM_LBUTTONUP, L"https://example.org/a?b=1", false},
        {"a program is not run", EN_LINK, WM_LBUTTONUP, L"C:\\Windows\\notepad.exe", false},
        {"plain words are not opened", EN_LINK, WM_LBUTTONUP, L"see", false},
    };
    // Opening needs three things together: the EN_LINK code, the release of the left button, and
    // text that starts like a web or mail address. The rows that must not open break one of these
    // at a time.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        g_opened.clear();
        // The notification is built by hand and passed straight to the handler, so the result does
        // not depend on the mouse or on the control having detected a link.
        ENLINK link = {};
        link.nmhdr.hwndFrom = viewer_;
        link.nmhdr.code = row.code;
        link.msg = row.message;
        link.chrg = range(row.part);
        EXPECT_EQ(row.opened, RichTextOpenLink(viewer_, &link));
        if (row.opened) {
            ASSERT_EQ(1u, g_opened.size());
            EXPECT_EQ(row.part, g_opened[0]);
        } else {
            EXPECT_TRUE(g_opened.empty());
        }
    }
    EXPECT_STREQ(L"example", RichTextGetTextRange(viewer_, 12, 19).CharsW());
    EXPECT_TRUE(RichTextGetTextRange(viewer_, 19, 19).IsEmpty());
    // A reversed range gives an empty string, like an empty one, instead of a negative length.
    EXPECT_TRUE(RichTextGetTextRange(viewer_, 19, 12).IsEmpty());

    ASSERT_TRUE(RichTextEnableLinks(viewer_));
    // The whole mask is compared, so after enabling links the control sends its parent no other
    // kind of masked event.
    EXPECT_EQ(LRESULT(ENM_LINK), ::SendMessageW(viewer_, EM_GETEVENTMASK, 0, 0));
    RichTextAutoUrlDetect(viewer_, true);
    EXPECT_TRUE(::SendMessageW(viewer_, EM_GETAUTOURLDETECT, 0, 0));
    RichTextAutoUrlDetect(viewer_, false);
    EXPECT_FALSE(::SendMessageW(viewer_, EM_GETAUTOURLDETECT, 0, 0));
}

TEST_F(ViewerTest, SelectionLimitMarginsAndTheEditRectangle) {
    ::SetWindowTextW(viewer_, L"0123456789");
    ::SendMessageW(viewer_, EM_SETSEL, 2, 5);
    RichTextSelectAll(viewer_, false);
    DWORD start = 0, end = 0;
    ::SendMessageW(viewer_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(5u, start) << "collapsed to its end";
    EXPECT_EQ(5u, end);
    RichTextSelectAll(viewer_, true);
    ::SendMessageW(viewer_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(0u, start);
    // Not an exact 10, because a rich edit control can count its closing paragraph mark as part of
    // the selection.
    EXPECT_GE(end, 10u);

    RichTextLimitText(viewer_, 12);
    EXPECT_EQ(12, ::SendMessageW(viewer_, EM_GETLIMITTEXT, 0, 0));

    HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 100, 20, parent_.Get(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(SetEditMargins(edit, 7, 9));
    LRESULT margins = ::SendMessageW(edit, EM_GETMARGINS, 0, 0);
    EXPECT_EQ(7, LOWORD(margins));
    EXPECT_EQ(9, HIWORD(margins));
    // INT_MIN stands for a margin left out, so only the left one changes here and the right one
    // keeps the 9 set before.
    ASSERT_TRUE(SetEditMargins(edit, 3, INT_MIN));
    margins = ::SendMessageW(edit, EM_GETMARGINS, 0, 0);
    EXPECT_EQ(3, LOWORD(margins));
    EXPECT_EQ(9, HIWORD(margins)) << "an omitted margin stays";
    ::DestroyWindow(edit);
    EXPECT_FALSE(SetEditMargins(nullptr, 1, 1));

    ASSERT_TRUE(SetEditRectDlgUnits(viewer_, 1.0, 0.5, 20.0, 10.0));
    RECT r;
    ::SendMessageW(viewer_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    // The units are taken from the parent, not from the viewer, so the expected pixels follow the
    // parent's dialog units.
    int bx = GetDialogBaseUnitX(parent_.Get()), by = GetDialogBaseUnitY(parent_.Get());
    WINDOWINFO info = {};
    // GetWindowInfo needs cbSize filled in before the call to know which structure it was given.
    info.cbSize = sizeof info;
    ::GetWindowInfo(viewer_, &info);
    EXPECT_EQ(bx + int(info.cxWindowBorders) + 1, r.left);
    // The half unit is cut down to a whole pixel before the border is added: with 15 pixels to a
    // unit, 7.5 becomes 7.
    EXPECT_EQ(int(by * 0.5) + int(info.cyWindowBorders) + 1, r.top);
    // The third argument is a right edge and not a width: the left offset of one unit is not added
    // to it. The border and one pixel are taken off here, where they were added on the left.
    EXPECT_EQ(20 * bx - int(info.cxWindowBorders) - 1, r.right);
}

// The text rectangle is in twips, 1440 to the inch, and is measured from the corner of the
// printable area, not of the paper. With a quarter-inch border the printable width is 4800 dots,
// or 11520 twips, and the text starts 720 - 360 = 360 twips in. A border of half an inch or more
// leaves nothing to add, so the text fills the printable area.
TEST(PrintGeometryTest, HalfAnInchFromThePaperButNeverInsideTheBorder) {
    // Letter paper at 600 dots per inch: 5100 x 6600.
    struct Row {
        const char* what;
        double border;  // inches of unprintable border on every side
        RECT expected;
    } rows[] = {
        {"a quarter-inch border: a quarter inch more", 0.25, {360, 360, 11520 - 360, 15120 - 360}},
        {"a three-quarter-inch border: at the border", 0.75, {0, 0, 10080, 13680}},
        {"no border: half an inch", 0.0, {720, 720, 12240 - 720, 15840 - 720}},
        {"exactly half an inch", 0.5, {0, 0, 10800, 14400}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int border = int(row.border * 600);
        // The printable size comes first, then the offset of its corner, the full paper size and
        // the dots per inch. The border is subtracted twice, once for each side.
        PrinterMetrics m = {5100 - 2 * border, 6600 - 2 * border, border, border, 5100, 6600, 600, 600};
        RECT r = PrintTextRect(m);
        EXPECT_EQ(row.expected.left, r.left);
        EXPECT_EQ(row.expected.top, r.top);
        EXPECT_EQ(row.expected.right, r.right);
        EXPECT_EQ(row.expected.bottom, r.bottom);
        RECT page = PrintPageRect(m);
        EXPECT_EQ(12240, page.right) << "8.5 inches in twips, not device pixels";
        EXPECT_EQ(15840, page.bottom);
    }
    // Uneven offsets: 0.25" on the left, 1" on the right.
    PrinterMetrics m = {5100 - 150 - 600, 6600, 150, 0, 5100, 6600, 600, 600};
    RECT r = PrintTextRect(m);
    EXPECT_EQ(360, r.left);
    // The right border is what remains of the paper: 5100 - 150 - 4350 = 600 dots, a full inch.
    // The text therefore reaches the printable edge at 4350 dots, or 10440 twips.
    EXPECT_EQ(MulDiv(5100 - 750, 1440, 600), r.right) << "the right border is wider than half an inch";
}

namespace {
// Holds both the failures a test orders and the calls the recorders saw. The page to fail at
// counts from 0, so -1 never matches and means no failure.
struct PrintLog {
    std::string document;
    int pages = 0, startPageFailAt = -1, endPageFailAt = -1;
    DWORD startPageError = 0;
    bool startDocFails = false, endDocFails = false, ended = false, aborted = false;
};
PrintLog g_print;

int WINAPI LogStartDoc(HDC, const DOCINFOA* info) {
    g_print.document = info->lpszDocName ? info->lpszDocName : "";
    return g_print.startDocFails ? 0 : 1;
}
int WINAPI LogStartPage(HDC) {
    // `pages` counts the pages already ended, so here it is the index of the page about to start.
    // The error code is set only on failure, as the print loop reads it to tell an abort from a
    // real fault.
    if (g_print.pages == g_print.startPageFailAt) {
        ::SetLastError(g_print.startPageError);
        return 0;
    }
    return 1;
}
// The count goes up even when the call fails, so a failure ordered at index 1 leaves `pages` at 2.
int WINAPI LogEndPage(HDC) { return g_print.pages++ == g_print.endPageFailAt ? 0 : 1; }
int WINAPI LogEndDoc(HDC) {
    g_print.ended = true;
    return g_print.endDocFails ? 0 : 1;
}
int WINAPI LogAbortDoc(HDC) {
    g_print.aborted = true;
    return 1;
}
// A small page at 96 dots per inch with a quarter-inch border: 2 x 1.5 inches.
int WINAPI SmallPage(HDC, int index) {
    switch (index) {
    case HORZRES: return 192 - 48;
    case VERTRES: return 144 - 48;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 24;
    case PHYSICALWIDTH: return 192;
    case PHYSICALHEIGHT: return 144;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
    }
}
const PrintCalls kLogged = {LogStartDoc, LogStartPage, LogEndPage, LogEndDoc, LogAbortDoc, SmallPage};

// A stand-in for the control's page formatting (which the test system's control lacks): a
// document of `length` characters of which `perPage` fit on a page.
struct FakeControl {
    int length = 100, perPage = 30;
    // Starts at -1 so that a reset to 0 can be told from a message that was never sent.
    LPARAM targetWidth = -1;
    WPARAM targetDc = 0;
    std::vector<FORMATRANGE> ranges;
    int freed = 0;
    std::string docName;  // a name the control gives the document, if any
};
FakeControl g_control;

LRESULT CALLBACK FakeViewer(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
    case EM_SETTARGETDEVICE:
        g_control.targetDc = wp;
        g_control.targetWidth = lp;
        return 1;
    // The fake reports its whole text as selected whatever was asked before, which is how the
    // print code learns the document's length.
    case EM_EXGETSEL: {
        CHARRANGE* r = reinterpret_cast<CHARRANGE*>(lp);
        r->cpMin = 0;
        r->cpMax = g_control.length;
        return 0;
    }
    case EM_FORMATRANGE: {
        // A null lParam tells the control to drop its cached formatting; the tests count these
        // calls.
        if (!lp) {
            ++g_control.freed;
            return 0;
        }
        FORMATRANGE* f = reinterpret_cast<FORMATRANGE*>(lp);
        // The structure is copied, so the record of each page survives even if the caller reuses
        // one FORMATRANGE for all of them.
        g_control.ranges.push_back(*f);
        LONG next = f->chrg.cpMin + g_control.perPage;
        // The answer is the first character that did not fit, capped at the end of the range: with
        // 30 to a page, 100 characters give 30, 60, 90 and 100. With perPage 0 it equals cpMin, so
        // the loop sees no progress.
        return next < f->chrg.cpMax ? next : f->chrg.cpMax;
    }
    case WM_COMMAND:
        // The name is only lent: the pointer leads into g_control.docName, so g_control must stay
        // unchanged until the document has been started.
        if (LOWORD(wp) == kRichTextBeforePrint && !g_control.docName.empty())
            reinterpret_cast<DOCINFOA*>(lp)->lpszDocName = g_control.docName.c_str();
        return 0;
    default: return ::DefWindowProcW(w, m, wp, lp);
    }
}

// Both print loop tests come here. When the class is already registered the second registration
// fails, but its result is not needed because the existing class serves as well.
HWND MakeFakeViewer(HWND parent) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = FakeViewer;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KxFakeViewer";
    ::RegisterClassW(&wc);
    return ::CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, wc.hInstance, nullptr);
}
}  // namespace

TEST(PrintLoopTest, PagesUntilTheTextIsOutAndTellsAbortsFromFailures) {
    ScopedPrintCalls scope(kLogged);
    TestWindow parent(WS_POPUP);
    HWND viewer = MakeFakeViewer(parent.Get());
    // A memory device context gives the print code a real handle to pass on, while the page
    // measurements come from SmallPage.
    HDC dc = ::CreateCompatibleDC(nullptr);
    struct Row {
        const char* what;
        int length, perPage;
        int startPageFailAt, endPageFailAt;
        DWORD startPageError;
        bool startDocFails, endDocFails;
        bool answer;
        DWORD error;  // 0: not checked
        int pages;
        bool ended, aborted;
    } rows[] = {
        {"four pages", 100, 30, -1, -1, 0, false, false, true, 0, 4, true, false},
        {"an empty document: no page", 0, 30, -1, -1, 0, false, false, true, 0, 0, true, false},
        {"the spooler's handle went away: aborted", 100, 30, 1, -1, ERROR_INVALID_HANDLE, false, false, true,
         ERROR_REQUEST_ABORTED, 1, false, true},
        {"another start-page failure", 100, 30, 1, -1, ERROR_DISK_FULL, false, false, false, ERROR_DISK_FULL, 1, false,
         true},
        {"an end-page failure", 100, 30, -1, 1, 0, false, false, false, 0, 2, false, true},
        {"a page that takes nothing", 100, 0, -1, -1, 0, false, false, false, 0, 0, false, true},
        {"no document", 100, 30, -1, -1, 0, true, false, false, 0, 0, false, false},
        {"the document cannot be ended", 10, 30, -1, -1, 0, false, true, false, 0, 1, true, false},
    };
    // A lost handle at the start of a page counts as the user's abort: the answer is true and the
    // last error becomes ERROR_REQUEST_ABORTED. Other failures answer false. The document is
    // aborted after a failure between its start and its end, but not when it never started or when
    // ending it is what failed.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        g_print = PrintLog();
        g_print.startPageFailAt = row.startPageFailAt;
        g_print.endPageFailAt = row.endPageFailAt;
        g_print.startPageError = row.startPageError;
        g_print.startDocFails = row.startDocFails;
        g_print.endDocFails = row.endDocFails;
        g_control = FakeControl();
        g_control.length = row.length;
        g_control.perPage = row.perPage;
        EXPECT_EQ(row.answer, RichTextPrintToDC(viewer, dc, nullptr));
        if (row.error) {
            // The last error is read right after the call under test, before other system calls
            // can overwrite it.
            EXPECT_EQ(row.error, ::GetLastError());
        }
        EXPECT_EQ(row.pages, g_print.pages);
        EXPECT_EQ(row.ended, g_print.ended);
        EXPECT_EQ(row.aborted, g_print.aborted);
        // This is the default name, used when the third argument is null and nobody answers the
        // request for one. It is recorded even in the row where starting the document fails.
        EXPECT_EQ("Document", g_print.document);
        if (!row.startDocFails) {
            EXPECT_EQ(1, g_control.freed) << "the control's cached formatting is freed once";
        }
    }

    // The page and the line width go to the control in twips, the text half an inch in.
    g_print = PrintLog();
    g_control = FakeControl();
    ASSERT_TRUE(RichTextPrintToDC(viewer, dc, nullptr));
    EXPECT_EQ(reinterpret_cast<WPARAM>(dc), g_control.targetDc);
    // The target width is the full paper, 192 dots at 96 to the inch, and not the printable 144
    // dots, which give the 2160 twips used for the text rectangle below.
    EXPECT_EQ(2880, g_control.targetWidth) << "2 inches";
    ASSERT_EQ(4u, g_control.ranges.size());
    for (size_t i = 0; i < g_control.ranges.size(); ++i) {
        SCOPED_TRACE(i);
        const FORMATRANGE& f = g_control.ranges[i];
        EXPECT_EQ(dc, f.hdc);
        EXPECT_EQ(dc, f.hdcTarget);
        EXPECT_EQ(0, f.rcPage.left);
        EXPECT_EQ(2880, f.rcPage.right);
        EXPECT_EQ(2160, f.rcPage.bottom);
        EXPECT_EQ(360, f.rc.left) << "a quarter inch past the quarter-inch border";
        EXPECT_EQ(360, f.rc.top);
        EXPECT_EQ(2160 - 360, f.rc.right);
        EXPECT_EQ(1440 - 360, f.rc.bottom);
        EXPECT_EQ(LONG(i * 30), f.chrg.cpMin);
        EXPECT_EQ(100, f.chrg.cpMax);
    }

    // The viewer, or else its parent, may name the document.
    g_print = PrintLog();
    g_control = FakeControl();
    g_control.docName = "Licence";
    EXPECT_TRUE(RichTextPrintToDC(viewer, dc, nullptr));
    EXPECT_EQ("Licence", g_print.document);

    EXPECT_FALSE(RichTextPrintToDC(nullptr, dc, nullptr));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), ::GetLastError());
    EXPECT_FALSE(RichTextPrintToDC(viewer, nullptr, nullptr));
    ::DeleteDC(dc);
}

namespace {
int g_printDialogs = 0;
bool g_printChosen = false;
// Plays the user: FALSE is a cancelled dialog, TRUE supplies a device context to print on. The
// flags and copy count are checked as they arrive, before anything is changed.
BOOL WINAPI FakePrintDialog(PRINTDLGA* d) {
    ++g_printDialogs;
    EXPECT_EQ(DWORD(0x14010C), d->Flags);
    EXPECT_EQ(1, d->nCopies);
    if (!g_printChosen) return FALSE;
    d->hDC = ::CreateCompatibleDC(nullptr);
    return TRUE;
}
}  // namespace

TEST(PrintLoopTest, PrintShowsThePrintDialogAndReportsFailuresInABox) {
    CommonDialogCalls calls = SystemCommonDialogCalls();
    calls.printDlgA = FakePrintDialog;
    ScopedCommonDialogCalls dialogs(calls);
    ScopedPrintCalls gdi(kLogged);
    TestWindow parent(WS_POPUP);
    HWND viewer = MakeFakeViewer(parent.Get());

    g_printDialogs = 0;
    g_printChosen = false;
    g_print = PrintLog();
    g_control = FakeControl();
    EXPECT_FALSE(RichTextPrint(viewer)) << "cancelled";
    EXPECT_EQ(1, g_printDialogs);
    EXPECT_EQ("", g_print.document) << "nothing printed";

    g_printChosen = true;
    EXPECT_TRUE(RichTextPrint(viewer));
    EXPECT_TRUE(g_print.ended);
    // The earlier test finds the target still set after RichTextPrintToDC, so the reset belongs to
    // RichTextPrint, which wraps it.
    EXPECT_EQ(0, g_control.targetWidth) << "the target device is reset afterwards";
    EXPECT_EQ(WPARAM(0), g_control.targetDc);

    g_print = PrintLog();
    g_print.startPageFailAt = 0;
    g_print.startPageError = ERROR_DISK_FULL;
    // The message box blocks RichTextPrint until it is closed, so the watcher that presses OK has
    // to be waiting before the call.
    WindowWatcher box(L"#32770", L"Print", [](HWND w) { PressButton(w, IDOK); });
    EXPECT_FALSE(RichTextPrint(viewer));
    box.Join();
    ASSERT_TRUE(box.Found());
    EXPECT_EQ(L"Print", box.Caption());

    g_print = PrintLog();
    g_print.startPageFailAt = 0;
    g_print.startPageError = ERROR_INVALID_HANDLE;
    WindowWatcher none(L"#32770", L"Print", [](HWND w) { PressButton(w, IDOK); }, 500);
    // The same failing page with the lost-handle error counts as an abort, so the answer is true
    // and no box may appear within the half second allowed.
    EXPECT_TRUE(RichTextPrint(viewer));
    none.Join();
    EXPECT_FALSE(none.Found()) << "an aborted print shows nothing";
    EXPECT_FALSE(RichTextPrint(nullptr));
}

// Whether a box appeared is not checked, since the system may refuse with or without one; only the
// false answer matters.
TEST_F(ViewerTest, WithoutAPrinterThePrintPathEndsAtTheSystemDialog) {
    // The test system has no printer: the system's dialog refuses (closing any box it shows).
    WindowWatcher watcher(L"#32770", nullptr, [](HWND w) { PressButton(w, IDOK); }, 3000);
    ASSERT_TRUE(RichTextSetRtf(viewer_, String("{\\rtf1 Nothing to print on\\par}")));
    EXPECT_FALSE(RichTextPrint(viewer_));
    watcher.Join();
}

namespace {
std::wstring g_saveStart, g_saveTitle, g_saveFilter, g_saveExt;
DWORD g_saveFlags = 0;
std::wstring g_saveChoice;
BOOL WINAPI FakeSaveDialog(OPENFILENAMEW* d) {
    // Folder and file name are joined with nothing between them, so comparing the result with a
    // full path works only if the folder ends in a backslash or the file field holds the whole
    // path.
    g_saveStart = std::wstring(d->lpstrInitialDir ? d->lpstrInitialDir : L"") + d->lpstrFile;
    g_saveTitle = d->lpstrTitle;
    g_saveExt = d->lpstrDefExt;
    g_saveFlags = d->Flags;
    g_saveFilter.clear();
    // The filter is a run of NUL-terminated strings closed by an empty one. Each step skips a
    // string and its NUL, and the "|" marks make the pieces comparable as one string.
    for (const wchar_t* f = d->lpstrFilter; f && *f; f += wcslen(f) + 1) g_saveFilter += std::wstring(f) + L"|";
    if (g_saveChoice.empty()) return FALSE;
    // The choice goes into the caller's own buffer, as the real dialog does it, so the buffer must
    // have room for the scratch path.
    wcscpy(d->lpstrFile, g_saveChoice.c_str());
    return TRUE;
}
}  // namespace

TEST_F(ViewerTest, SaveAsWritesTheRtfAndOffersThePreviousNameNextTime) {
    CommonDialogCalls calls = SystemCommonDialogCalls();
    calls.getSaveFileNameW = FakeSaveDialog;
    ScopedCommonDialogCalls dialogs(calls);
    ScratchFolder folder(L"saveas");
    ASSERT_TRUE(RichTextSetRtf(viewer_, String("{\\rtf1 Saved words\\par}")));
    String rtf;
    ASSERT_TRUE(RichTextGetRtf(viewer_, rtf));

    g_saveChoice = folder.Path(L"licence.rtf");
    ASSERT_TRUE(RichTextSaveAs(viewer_));
    // The file must hold exactly the bytes that RichTextGetRtf returned before saving, with
    // nothing added or converted.
    EXPECT_EQ(Bytes(rtf), FileBytes(g_saveChoice));
    EXPECT_EQ(L"Save As", g_saveTitle);
    EXPECT_EQ(L"rtf", g_saveExt);
    EXPECT_EQ(L"Rich-text documents (*.rtf)|*.rtf|", g_saveFilter);
    EXPECT_TRUE(g_saveFlags & OFN_OVERWRITEPROMPT);

    // The name is kept aside because clearing g_saveChoice is what makes the next dialog a
    // cancelled one.
    std::wstring first = g_saveChoice;
    g_saveChoice.clear();
    EXPECT_FALSE(RichTextSaveAs(viewer_)) << "cancelled";
    EXPECT_EQ(first, g_saveStart) << "the second Save as offers the first name";

    // The fake dialog overwrites g_saveStart whenever it runs, so this marker surviving shows that
    // it was not called.
    g_saveStart = L"untouched";
    EXPECT_FALSE(RichTextSaveAs(nullptr));
    EXPECT_EQ(L"untouched", g_saveStart) << "no document: no dialog";
}
