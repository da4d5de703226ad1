/*
 * Tests the window, dialog, menu and icon helpers against real Win32 windows, mostly by calling a
 * helper and then asking the system, or a second helper, for the resulting state. Rectangles are
 * inclusive throughout: right and bottom name the last pixel, so a width is right - left + 1. Many
 * checks build on the state left by the ones before them in the same test, so their order matters.
 */
#include "platform/Window.h"

#include <gtest/gtest.h>

#include "platform/Gui.h"
#include "tests/platform/FileFixture.h"
#include "tests/platform/GuiFixture.h"

TEST(WindowGeometryTest, BoundsAreInclusiveAlsoForMinimisedWindows) {
    TestWindow window(WS_POPUP | WS_VISIBLE, 100, 100, 800, 600);
    ASSERT_NE(nullptr, window.Get());
    // The window starts at 100 and is 800 wide, so its last column is 100 + 800 - 1 = 899;
    // likewise the last row is 100 + 600 - 1 = 699.
    EXPECT_EQ(Rect(100, 100, 899, 699), GetWindowBounds(window.Get()));

    ::ShowWindow(window.Get(), SW_MINIMIZE);
    ASSERT_TRUE(IsMinimised(window.Get()));
    // The system parks a minimised window away from its normal place, so its current rectangle
    // would not do here.
    EXPECT_EQ(Rect(100, 100, 899, 699), GetWindowBounds(window.Get())) << "the normal position, inclusive";
    // Moving while minimised changes the position kept for later: 200 x 100 pixels from (50, 60).
    // The same rectangle must come back once the window is restored.
    ASSERT_TRUE(MoveWindowTo(window.Get(), Rect(50, 60, 249, 159)));
    EXPECT_EQ(Rect(50, 60, 249, 159), GetWindowBounds(window.Get()));
    EXPECT_TRUE(IsMinimised(window.Get())) << "moving a minimised window leaves it minimised";
    ASSERT_TRUE(RestoreWindow(window.Get()));
    EXPECT_FALSE(IsMinimised(window.Get()));
    EXPECT_EQ(Rect(50, 60, 249, 159), GetWindowBounds(window.Get()));

    ASSERT_TRUE(MoveWindowTo(window.Get(), Rect(10, 20, 10, 20)));
    EXPECT_EQ(Rect(10, 20, 10, 20), GetWindowBounds(window.Get())) << "a 1 x 1 window";
    // A popup without a border has a client area as large as the window. In inclusive terms 0, 0,
    // 0, 0 is one pixel, not an empty area.
    EXPECT_EQ(Rect(0, 0, 0, 0), GetClientArea(window.Get()));
    EXPECT_EQ(SizeXY(10, 20), ClientOrigin(window.Get()));
}

TEST(WindowGeometryTest, CentringAndAligningOnTheScreen) {
    Rect screen = GetScreenRect();
    EXPECT_EQ(0, screen.left);
    EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN) - 1, screen.right);
    Rect work = GetWorkArea();
    EXPECT_TRUE(work.IsValid());
    EXPECT_LE(work.right, screen.right);

    // The expected values follow from the actual screen, so the test runs at different
    // resolutions. On a 1920 x 1080 screen the first row gives left (1920 - 200) / 2 = 860 and
    // right 860 + 199 = 1059. A side that exceeds the screen is cut to the screen's size and
    // starts at 0, each direction on its own: the last row is cut in width but still centred in
    // height, from 534 to 544.
    struct Row {
        const char* what;
        int width, height;
        Rect expected;
    } rows[] = {
        {"smaller than the screen", 200, 100,
         Rect((screen.Width() - 200) / 2, (screen.Height() - 100) / 2, (screen.Width() - 200) / 2 + 199,
              (screen.Height() - 100) / 2 + 99)},
        {"larger than the screen: at the origin with the screen's size", screen.Width() + 500,
         screen.Height() + 300, screen},
        {"wider only", screen.Width() + 1, 11, Rect(0, (screen.Height() - 11) >> 1, screen.right,
                                                    ((screen.Height() - 11) >> 1) + 10)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestWindow window(WS_POPUP, 5, 5, row.width, row.height);
        ASSERT_TRUE(CenterWindow(window.Get()));
        EXPECT_EQ(row.expected, GetWindowBounds(window.Get()));
    }

    TestWindow window(WS_POPUP, 5, 5, 100, 50);
    // 2 | 16 puts the window at the right and bottom, and 1 | 8 below at the left and top. The
    // last argument chooses the area: 0 for the whole screen, 1 for the work area. The 100 x 50
    // window thus begins 99 and 49 pixels before the last ones.
    ASSERT_TRUE(AlignWindow(window.Get(), 2 | 16, 0));
    EXPECT_EQ(Rect(screen.right - 99, screen.bottom - 49, screen.right, screen.bottom), GetWindowBounds(window.Get()));
    ASSERT_TRUE(AlignWindow(window.Get(), 1 | 8, 1));
    EXPECT_EQ(Rect(work.left, work.top, work.left + 99, work.top + 49), GetWindowBounds(window.Get()));
    EXPECT_FALSE(CenterWindow(nullptr));
}

TEST(WindowGeometryTest, ChildWindowsMeasureInTheirParent) {
    TestWindow parent(WS_POPUP | WS_VISIBLE, 200, 150, 300, 200);
    TestWindow child(WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, parent.Get());
    // The parent has no border, so its client area starts at its own corner (200, 150). The
    // child's 10, 20 in the parent is therefore 210, 170 on the screen, and its 30 x 40 size ends
    // at 39, 59 or 239, 209.
    EXPECT_EQ(Rect(10, 20, 39, 59), GetWindowRectInParent(child.Get()));
    EXPECT_EQ(Rect(210, 170, 239, 209), GetWindowBounds(child.Get()));
    EXPECT_EQ(Rect(200, 150, 499, 349), GetWindowRectInParent(parent.Get())) << "a top-level window stays on the screen";
    EXPECT_TRUE(IsChildWindow(child.Get()));
    EXPECT_FALSE(IsChildWindow(parent.Get()));
    EXPECT_EQ(parent.Get(), GetParentWindow(child.Get()));
    EXPECT_EQ(::GetCurrentProcessId(), GetWindowProcessId(child.Get()));
}

TEST(WindowStateTest, ModifyStyleChangesOnlyWhatTheMaskCovers) {
    // The rows run in order on one window, each starting from the style the last one left. The
    // results fit (old & ~mask) | bits: 0x30 becomes 0x31, stays so, then 0x31 without 0x30 is
    // 0x01, (0x01 & ~0x05) | 0x04 is 0x04, and 0x04 | 0x80 is 0x84. The mask limits what is
    // cleared, not what is set. The return value tells whether the style changed.
    struct Row {
        const char* what;
        DWORD bits, mask;
        bool changed;
        DWORD expected;  // of the bits in 0xFF
    } rows[] = {
        {"set a bit", 0x01, 0x01, true, 0x31},
        {"already so", 0x01, 0x01, false, 0x31},
        {"clear bits", 0x00, 0x30, true, 0x01},
        {"set and clear at once", 0x04, 0x05, true, 0x04},
        {"bits outside the mask are set too", 0x80, 0x00, true, 0x84},
    };
    TestWindow window(WS_POPUP | 0x30);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.changed, ModifyStyle(window.Get(), row.bits, row.mask));
        // Only the low byte is compared, because the system adds style bits of its own higher up,
        // such as WS_CLIPSIBLINGS on top-level windows.
        EXPECT_EQ(row.expected, DWORD(::GetWindowLongW(window.Get(), GWL_STYLE)) & 0xFF);
    }
    EXPECT_TRUE(ModifyExStyle(window.Get(), WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW));
    EXPECT_TRUE(::GetWindowLongW(window.Get(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(HasWindowStyle(window.Get(), WS_POPUP));
    EXPECT_FALSE(HasWindowStyle(window.Get(), WS_CHILD));

    // The answer is whether the window was enabled before the call, not whether the call worked.
    // Enabling it again therefore answers false, and IsWindowEnabled has to confirm the effect.
    EXPECT_TRUE(DisableWindow(window.Get(), true)) << "it was enabled";
    EXPECT_FALSE(DisableWindow(window.Get(), true)) << "it was disabled";
    EXPECT_FALSE(DisableWindow(window.Get(), false));
    EXPECT_TRUE(::IsWindowEnabled(window.Get()));

    EXPECT_TRUE(BringWindowToFront(window.Get(), kFrontNoShow));
    EXPECT_FALSE(::IsWindowVisible(window.Get())) << "flag 1 does not show it";
    ::ShowWindow(window.Get(), SW_MINIMIZE);
    // Without the no-show flag the window must end up both visible and restored from its minimised
    // state.
    BringWindowToFront(window.Get(), 0);
    EXPECT_TRUE(::IsWindowVisible(window.Get()));
    EXPECT_FALSE(IsMinimised(window.Get()));
    EXPECT_TRUE(IsUnicodeWindow(window.Get()));
}

namespace {
// The state FakeButton reports for BM_GETCHECK, set before each query. It lets the test feed in
// combinations that a real button would not readily give, such as 3.
LRESULT g_check = 0;
LRESULT CALLBACK FakeButton(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == BM_GETCHECK) return g_check;
    return ::DefWindowProcW(w, m, wp, lp);
}
}  // namespace

TEST(DialogItemTest, CheckedMeansOneInTheLowTwoBits) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = FakeButton;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KxFakeButton";
    ::RegisterClassW(&wc);
    TestWindow dialog(WS_POPUP);
    // For a child window the menu argument carries the control id, here 7, by which the dialog
    // functions find it.
    HWND button = ::CreateWindowExW(0, L"KxFakeButton", L"", WS_CHILD, 0, 0, 10, 10, dialog.Get(),
                                    reinterpret_cast<HMENU>(7), wc.hInstance, nullptr);
    ASSERT_NE(nullptr, button);
    // Only (state & 3) == 1 counts as checked: 5 & 3 is 1 and 0x101 & 3 is 1, while 3 stays 3 and
    // the indeterminate state is 2. Higher bits, such as the focus flag, have no influence.
    struct Row {
        LRESULT state;
        bool checked;
    } rows[] = {{BST_UNCHECKED, false}, {BST_CHECKED, true}, {BST_INDETERMINATE, false},
                {3, false}, {5, true}, {0x100 | BST_CHECKED, true}, {BST_FOCUS, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        g_check = row.state;
        EXPECT_EQ(row.checked, IsItemChecked(dialog.Get(), 7));
    }
    EXPECT_FALSE(IsItemChecked(dialog.Get(), 8)) << "a missing item";
}

namespace {
// A true answer to WM_INITDIALOG lets the system set the initial focus; zero for the other
// messages leaves them to the default handling.
INT_PTR CALLBACK Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }
}  // namespace

TEST(DialogItemTest, ItemsOfARealDialog) {
    HWND dialog = dlg_create_w("KXTESTDLG", nullptr, Quiet, 0, nullptr);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(SetItemCheck(dialog, 101, true));
    EXPECT_TRUE(IsItemChecked(dialog, 101));
    SetItemCheck(dialog, 101, false);
    EXPECT_FALSE(IsItemChecked(dialog, 101));

    ASSERT_TRUE(SetItemTextW(dialog, 102, L"caf\u00E9 \u20AC"));
    EXPECT_STREQ(L"caf\u00E9 \u20AC", GetItemTextW(dialog, 102).CharsW());
    // The euro sign tells code page 1252 from Latin-1, which has no such character and uses 0x80
    // for a control code.
    EXPECT_STREQ("caf\xE9 \x80", GetItemTextA(dialog, 102).Chars()) << "in the ANSI code page 1252";
    ASSERT_TRUE(SetItemTextCp(dialog, 102, "\xC3\xA9t\xC3\xA9", CP_UTF8));
    EXPECT_STREQ(L"\u00E9t\u00E9", GetItemTextW(dialog, 102).CharsW());
    ASSERT_TRUE(SetItemTextA(dialog, 102, "plain"));
    EXPECT_STREQ(L"plain", GetItemTextW(dialog, 102).CharsW());
    EXPECT_FALSE(SetItemTextW(dialog, 999, L"x"));
    EXPECT_TRUE(GetItemTextW(dialog, 999).IsEmpty());

    // The rectangle is in dialog units and inclusive, so 0 to 39 is 40 units wide and 0 to 7 is 8
    // high. MapDialogRect gets the exclusive form, 40 and 8. The pixel size depends on the
    // dialog's font, so it is computed rather than written down.
    ASSERT_TRUE(MoveItemDlgUnits(dialog, 102, Rect(0, 0, 39, 7)));
    RECT units = {0, 0, 40, 8};
    ::MapDialogRect(dialog, &units);
    Rect moved = GetItemRectInParent(dialog, 102);
    EXPECT_EQ(0, moved.left);
    EXPECT_EQ(units.right, moved.Width());
    EXPECT_EQ(units.bottom, moved.Height());

    ASSERT_TRUE(HideItem(dialog, 101, true));
    EXPECT_FALSE(::IsWindowVisible(GetItem(dialog, 101)));
    // The flags run opposite ways: true hides in HideItem, but true enables in EnableItem.
    ASSERT_TRUE(EnableItem(dialog, 101, false));
    EXPECT_FALSE(::IsWindowEnabled(GetItem(dialog, 101)));
    EXPECT_EQ(102, GetControlId(GetItem(dialog, 102)));

    HWND list = GetItem(dialog, 103);
    EXPECT_EQ(0, ListAddStringW(list, L"beta"));  // unsorted list: appended in order
    EXPECT_EQ(1, ListAddStringW(list, L"alpha one"));
    EXPECT_EQ(2, ListAddStringW(list, L"alpha two"));
    EXPECT_STREQ(L"alpha one", ListGetTextW(list, 1).CharsW());
    EXPECT_TRUE(ListGetTextW(list, 7).IsEmpty());
    // The search ignores case and passes over "beta" at index 0.
    EXPECT_EQ(1, ListSelectStringW(list, L"ALPHA")) << "the first item that begins with the text";
    EXPECT_EQ(1, ListGetCurSel(list));
    EXPECT_TRUE(ListSetCurSel(list, 2));
    EXPECT_EQ(2, ListGetCurSel(list));
    // LB_SETCURSEL answers LB_ERR for -1 even though it clears the selection, so that answer must
    // not be taken as a failure here.
    EXPECT_TRUE(ListSetCurSel(list, -1)) << "-1 clears the selection";
    EXPECT_EQ(LB_ERR, ListGetCurSel(list));

    HWND bar = GetItem(dialog, 104);
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 5;
    si.nMax = 50;
    si.nPage = 10;
    si.nPos = 17;
    ::SetScrollInfo(bar, SB_CTL, &si, FALSE);
    // The start values of -1 would show up below if a call left its output unset.
    int lo = -1, hi = -1, page = -1;
    GetScrollBounds(bar, SB_CTL, lo, hi);
    EXPECT_EQ(5, lo);
    EXPECT_EQ(50, hi);
    EXPECT_EQ(17, GetScrollPosition(bar, SB_CTL, &page));
    EXPECT_EQ(10, page);
    // Without a scroll bar the outputs are still written, with the range 0 to 100, position 0 and
    // page 1.
    GetScrollBounds(nullptr, SB_CTL, lo, hi);
    EXPECT_EQ(0, lo);
    EXPECT_EQ(100, hi);
    EXPECT_EQ(0, GetScrollPosition(nullptr, SB_CTL, &page));
    EXPECT_EQ(1, page);

    HWND edit = GetItem(dialog, 102);
    HDC dc = ::GetDC(edit);
    // A fresh device context holds the system font, so the edit control's own font must be
    // selected before measuring. The old one goes back before the context is released.
    HGDIOBJ old = ::SelectObject(dc, GetWindowFont(edit));
    TEXTMETRICW tm;
    ::GetTextMetricsW(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(edit, dc);
    EXPECT_EQ(int(tm.tmHeight), GetWindowLineHeight(edit));
    EXPECT_EQ(20, GetWindowLineHeight(nullptr));
    EXPECT_EQ(GetDefaultGuiFont(), GetWindowFont(nullptr));
    ::DestroyWindow(dialog);
}

TEST(WindowTest, MenusAndTheSystemMenu) {
    HMENU menu = CreateMenuOf(true);
    ASSERT_NE(nullptr, menu);
    ASSERT_TRUE(AppendMenuItem(menu, MF_STRING, 10, "One"));
    ASSERT_TRUE(AppendMenuItem(menu, MF_STRING, 11, "Two"));
    EXPECT_EQ(2, ::GetMenuItemCount(menu));
    // The system's EnableMenuItem returns the former state, which is 0 for an enabled item, and -1
    // for a missing one. Here true means that the command was found, whatever its state was.
    ASSERT_TRUE(EnableMenuItemOf(menu, 11, false));
    EXPECT_TRUE(::GetMenuState(menu, 11, MF_BYCOMMAND) & MF_GRAYED);
    ASSERT_TRUE(EnableMenuItemOf(menu, 11, true));
    EXPECT_FALSE(::GetMenuState(menu, 11, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(EnableMenuItemOf(menu, 99, true)) << "no such command";
    // The menu was never attached to a window, so no window destroys it along with itself.
    EXPECT_TRUE(DestroyMenuOf(menu));

    TestWindow window(WS_OVERLAPPEDWINDOW);
    // No item is named in the call; the one that changes is SC_CLOSE, the close command.
    ASSERT_TRUE(EnableSystemMenuItem(window.Get(), false));
    EXPECT_TRUE(::GetMenuState(::GetSystemMenu(window.Get(), FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(EnableSystemMenuItem(window.Get(), true));
}

TEST(WindowTest, NullWindowsAnswerEmptyEverywhere) {
    // An unavailable rectangle is distinct from 0, 0, 0, 0, which stands for one real pixel in
    // inclusive coordinates.
    EXPECT_FALSE(GetWindowBounds(nullptr).IsAvailable());
    EXPECT_FALSE(GetWindowRectInParent(nullptr).IsAvailable());
    EXPECT_FALSE(GetClientArea(nullptr).IsAvailable());
    EXPECT_FALSE(GetItemRectInParent(nullptr, 1).IsAvailable());
    EXPECT_EQ(Rect::kUnavailable, ClientOrigin(nullptr).x);
    EXPECT_FALSE(MoveWindowTo(nullptr, Rect(0, 0, 1, 1)));
    EXPECT_FALSE(AlignWindow(nullptr, 3, 0));
    EXPECT_FALSE(ShowWnd(nullptr, SW_SHOW));
    EXPECT_FALSE(BringWindowToFront(nullptr, 0));
    EXPECT_FALSE(DestroyWnd(nullptr));
    EXPECT_FALSE(IsWindowAlive(nullptr));
    EXPECT_FALSE(ModifyStyle(nullptr, 1, 1));
    EXPECT_EQ(nullptr, SetWindowProc(nullptr, nullptr));
    EXPECT_EQ(0, DefaultWindowProc(nullptr, WM_NULL, 0, 0));
    EXPECT_EQ(0, GetControlId(nullptr));
    EXPECT_EQ(0u, GetWindowProcessId(nullptr));
    // PostMessage itself takes a null window to mean the calling thread's queue, so the false
    // answer shows that the helper does not pass such a call on as a success.
    EXPECT_FALSE(PostMsgA(nullptr, WM_NULL, 0, 0));
    EXPECT_EQ(0, SendMsgA(nullptr, WM_NULL, 0, 0));
    EXPECT_FALSE(SetSmallIcon(nullptr, nullptr));
    EXPECT_FALSE(SetTextW(nullptr, L"x"));
    EXPECT_TRUE(GetWindowTextW16(nullptr).IsEmpty());
    // A failed add must be LB_ERR, since 0 is a valid index.
    EXPECT_EQ(LB_ERR, ListAddStringW(nullptr, L"x"));
    EXPECT_FALSE(SetItemCheck(nullptr, 1, true));

    TestWindow window(WS_POPUP | WS_VISIBLE);
    Rect inverted(10, 10, 5, 20);
    EXPECT_FALSE(InvalidateArea(window.Get(), &inverted, true)) << "right left of left: nothing";
    Rect part(0, 0, 9, 9);
    EXPECT_TRUE(InvalidateArea(window.Get(), &part, false));
    // A null area is accepted, unlike a null window.
    EXPECT_TRUE(InvalidateArea(window.Get(), nullptr, false));
}

TEST(WindowTest, IconsFromFilesAndResources) {
    IconHandle fromResource;
    ASSERT_TRUE(fromResource.LoadFromResource(nullptr, 5, 16, 16));
    EXPECT_TRUE(fromResource.IsOwned());
    ICONINFO info;
    // GetIconInfo creates new bitmaps on each call, which the caller has to delete; the icon
    // itself keeps its own.
    ASSERT_TRUE(::GetIconInfo(fromResource.Get(), &info));
    BITMAP bm;
    ::GetObjectW(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(16, bm.bmWidth);
    ::DeleteObject(info.hbmMask);
    ::DeleteObject(info.hbmColor);
    EXPECT_FALSE(IconHandle().LoadFromResource(nullptr, 77, 16, 16)) << "no such icon";

    TestWindow window(WS_OVERLAPPEDWINDOW);
    ASSERT_TRUE(SetSmallIcon(window.Get(), fromResource.Get()));
    // The window must give back the very handle it was given, not a copy. The icon is declared
    // before the window, so it is destroyed after it.
    EXPECT_EQ(reinterpret_cast<LRESULT>(fromResource.Get()), ::SendMessageW(window.Get(), WM_GETICON, ICON_SMALL, 0));

    EXPECT_EQ(::GetSystemMetrics(SM_CXSMICON), GetSmallIconSize().x);
    EXPECT_EQ(::GetSystemMetrics(SM_CYICON), GetIconSize().y);
    // A 16 x 16, 32-bit icon file, loaded at 32 x 32.
    std::string image;
    auto put32 = [&](uint32_t v) { image.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { image.append(reinterpret_cast<const char*>(&v), 2); };
    // The bitmap header: 40 bytes long, 16 wide, and 32 high because an icon's height counts the
    // colour rows and the mask rows together. Then come one plane, 32 bits, no compression and the
    // data size, 1024 + 64 = 1088.
    put32(40), put32(16), put32(32), put16(1), put16(32), put32(0), put32(16 * 16 * 4 + 64);
    put32(0), put32(0), put32(0), put32(0);
    // The colours take 16 * 16 * 4 = 1024 bytes. A mask row has 16 bits, padded to 4 bytes, so 16
    // rows take 64.
    image += std::string(16 * 16 * 4, '\x7F') + std::string(64, '\0');
    // The file header: reserved, type 1 for an icon, and one image. The explicit length is needed
    // because the text contains null bytes, which would end it early.
    std::string file("\0\0\1\0\1\0", 6);
    file += std::string("\x10\x10\0\0", 4);
    file.append("\1\0\x20\0", 4);
    // The image starts after the 6-byte header and one 16-byte directory entry, at 22. Its size is
    // 40 + 1088 = 1128 bytes. A change to either layout has to be carried over here.
    uint32_t size = uint32_t(image.size()), offset = 22;
    file.append(reinterpret_cast<const char*>(&size), 4);
    file.append(reinterpret_cast<const char*>(&offset), 4);
    file += image;
    ScratchFolder folder(L"ico");
    ASSERT_TRUE(MakeFile(folder.Path(L"a.ico"), file));
    IconHandle fromFile;
    ASSERT_TRUE(fromFile.LoadFromFile(folder.Path(L"a.ico").c_str(), 32, 32));
    ASSERT_TRUE(::GetIconInfo(fromFile.Get(), &info));
    ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(32, bm.bmWidth) << "at the size asked for";
    ::DeleteObject(info.hbmMask);
    ::DeleteObject(info.hbmColor);

    IconHandle missing;
    EXPECT_FALSE(missing.LoadFromFile(L"C:\\no\\such.ico", 16, 16));
    EXPECT_FALSE(missing.LoadFromFile(nullptr, 16, 16));
}
