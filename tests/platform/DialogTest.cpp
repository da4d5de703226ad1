/*
 * Checks dialogs, message boxes, fatal-error boxes, the wait cursor, dialog units and the release
 * of idle fonts against the real window system. A modal call blocks its thread, so the modal
 * dialogs end themselves through a posted message, and boxes are answered by a watcher started
 * before the call. The dialog procedure shares two globals with the tests: g_inits counts showings
 * and g_endWith picks the result. Switches, names, cursor and font clock belong to the whole
 * process, so a change to them reaches later tests unless it is undone.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/MemoryReleaser.h"
#include "core/ProductIdentity.h"
#include "platform/Fonts.h"
#include "platform/Gui.h"
#include "platform/Window.h"
#include "tests/platform/GuiFixture.h"

namespace {
int g_inits = 0;
int g_endWith = 0;

// Counts its showings and ends itself with g_endWith once it is up.
INT_PTR CALLBACK EndingDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // WM_INITDIALOG comes once per dialog made, so this counts showings. The end is posted
        // rather than done here, so that it runs from the dialog's own message loop.
        ++g_inits;
        ::PostMessageW(dialog, WM_APP, 0, 0);
        return TRUE;
    }
    if (message == WM_APP) {
        ::EndDialog(dialog, g_endWith);
        return TRUE;
    }
    return FALSE;
}

// The dialog stays open until the test destroys it; TRUE for WM_INITDIALOG lets the system set the
// default focus.
INT_PTR CALLBACK QuietDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Restores the library's switches and the product's no-window flag.
class UiFlags {
public:
    // Runs also when an ASSERT leaves the test early, so a switch set there cannot keep windows
    // from later tests.
    ~UiFlags() {
        SetWindowCreationDisallowed(false);
        TheProductIdentity().noWindow = 0;
    }
};
}  // namespace

TEST(DialogTest, ModalDialogsShowOnceAndAnswerTheirResult) {
    struct Row {
        int endWith;
    } rows[] = {{0}, {1}, {IDCANCEL}, {4711}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.endWith);
        g_inits = 0;
        g_endWith = row.endWith;
        // A result of 0 after any call that left 120 behind is still a result, not a reason to show
        // the dialog again.
        ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        EXPECT_EQ(row.endWith, dlg_run_w("KXTESTDLG", nullptr, EndingDialog, 0, nullptr));
        EXPECT_EQ(1, g_inits);
    }
    g_inits = 0;
    // -1 means that no dialog could be made, which keeps a missing template apart from a dialog
    // that ended with 0.
    EXPECT_EQ(-1, dlg_run_w("NOSUCHDIALOG", nullptr, EndingDialog, 0, nullptr));
    EXPECT_EQ(0, g_inits);
}

TEST(DialogTest, OnlyTheMainThreadMayShowDialogsButMessageBoxesShowAnywhere) {
    // The start values differ from the refusals expected below, 0 and null, so the checks cannot
    // pass on values that were not assigned.
    INT_PTR fromWorker = -5;
    HWND modeless = reinterpret_cast<HWND>(1);
    int box = 0;
    g_inits = 0;
    g_endWith = 1;
    std::thread worker([&] {
        fromWorker = dlg_run_w("KXTESTDLG", nullptr, EndingDialog, 0, nullptr);
        modeless = dlg_create_w("KXTESTDLG", nullptr, QuietDialog, 0, nullptr);
        // Has to be waiting before the box opens, because smw_run_w returns only once a button was
        // pressed.
        WindowWatcher watcher(L"#32770", L"Kx worker box", [](HWND w) { PressButton(w, IDNO); });
        box = smw_run_w(nullptr, L"Shown from a worker", L"Kx worker box", MB_YESNO);
        watcher.Join();
        EXPECT_TRUE(watcher.Found());
    });
    worker.join();
    // With g_endWith at 1, a dialog that did run would have answered 1.
    EXPECT_EQ(0, fromWorker);
    EXPECT_EQ(nullptr, modeless);
    EXPECT_EQ(0, g_inits) << "nothing was shown";
    EXPECT_EQ(IDNO, box);
}

TEST(DialogTest, TheSwitchesRefuseWindowsAndMessageBoxesAnswerOk) {
    UiFlags restore;
    HWND dialog = dlg_create_w("KXTESTDLG", nullptr, QuietDialog, 0, nullptr);
    // Creation has to work first, or the null result below would prove nothing.
    ASSERT_NE(nullptr, dialog);
    String cls;
    EXPECT_TRUE(GetClassNameText(dialog, cls));
    EXPECT_STREQ(L"#32770", cls.CharsW());
    EXPECT_STREQ(L"Windowing test", GetWindowTextW16(dialog).CharsW());
    EXPECT_NE(nullptr, GetItem(dialog, 102));
    ::DestroyWindow(dialog);

    TheProductIdentity().noWindow = 1;
    EXPECT_FALSE(ui_allowed());
    EXPECT_EQ(nullptr, dlg_create_w("KXTESTDLG", nullptr, QuietDialog, 0, nullptr));
    {
        // The product's flag does not silence message boxes.
        WindowWatcher watcher(L"#32770", L"Kx flag box", [](HWND w) { PressButton(w, IDCANCEL); });
        // IDCANCEL shows that the watcher pressed a button on a real box: a silenced one answers
        // IDOK, as the last part shows.
        EXPECT_EQ(IDCANCEL, smw_run_w(nullptr, L"text", L"Kx flag box", MB_OKCANCEL));
    }
    TheProductIdentity().noWindow = 0;

    SetWindowCreationDisallowed(true);
    EXPECT_TRUE(WindowCreationDisallowed());
    EXPECT_FALSE(ui_allowed());
    g_inits = 0;
    // A refusal answers 0, unlike the -1 for a missing template.
    EXPECT_EQ(0, dlg_run_w("KXTESTDLG", nullptr, EndingDialog, 0, nullptr));
    EXPECT_EQ(0, g_inits);
    WindowWatcher none(L"#32770", L"Kx silent box", [](HWND w) { PressButton(w, IDCANCEL); }, 300);
    EXPECT_EQ(IDOK, smw_run_w(nullptr, L"text", L"Kx silent box", MB_OKCANCEL | MB_ICONERROR));
    fatal("not shown");
    fatal(L"not shown either");
    none.Join();
    EXPECT_FALSE(none.Found());
}

TEST(DialogTest, FatalBoxesNameTheProductInABoundedCaption) {
    ProductIdentity& identity = TheProductIdentity();
    const char* oldName = identity.productName;
    const wchar_t* oldNameW = identity.productNameW;
    std::string longName(700, 'n');
    std::wstring longNameW(700, L'w');
    struct Row {
        const char* name;
        const wchar_t* nameW;
        bool wide;
        // The prefix takes 14 characters and the whole caption at most 511, so 497 of the 700
        // characters in a long name remain.
        std::wstring caption;
    } rows[] = {
        {"Kx Product", L"Kx Product", false, L"FATAL ERROR - Kx Product"},
        {"Kx Product", L"Kx Product W", true, L"FATAL ERROR - Kx Product W"},
        {longName.c_str(), longNameW.c_str(), false, L"FATAL ERROR - " + std::wstring(511 - 14, L'n')},
        {longName.c_str(), longNameW.c_str(), true, L"FATAL ERROR - " + std::wstring(511 - 14, L'w')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.wide ? "UTF-16" : "8-bit");
        identity.productName = row.name;
        identity.productNameW = row.nameW;
        // Only the start of the caption is given here, as the rest differs from row to row and is
        // compared below.
        WindowWatcher watcher(L"#32770", L"FATAL ERROR", [](HWND w) { PressButton(w, IDOK); });
        if (row.wide)
            fatal(L"Something broke");
        else
            fatal("Something broke");
        watcher.Join();
        ASSERT_TRUE(watcher.Found());
        EXPECT_EQ(row.caption, watcher.Caption());
    }
    identity.productName = oldName;
    identity.productNameW = oldNameW;
}

TEST(WaitCursorTest, NestsAndOnlyTheLastEndRestoresTheNormalCursor) {
    HCURSOR arrow = LoadSystemCursor(0x7F00);
    HCURSOR wait = LoadSystemCursor(0x7F02);
    HCURSOR cross = LoadSystemCursor(0x7F03);
    ASSERT_NE(arrow, wait);
    SetNormalCursor(arrow);
    EXPECT_EQ(arrow, ::GetCursor());
    struct Step {
        const char* what;
        void (*act)();
        int count;
        bool waiting;
    } steps[] = {
        {"end without begin does nothing", EndWaitCursor, 0, false},
        {"begin", BeginWaitCursor, 1, true},
        {"begin again", BeginWaitCursor, 2, true},
        {"inner end keeps waiting", EndWaitCursor, 1, true},
        {"outer end restores", EndWaitCursor, 0, false},
        {"extra end", EndWaitCursor, 0, false},
    };
    // The steps build on each other: the count goes 1, 2, 1, 0, and the cursor changes only where
    // the count leaves 0 or comes back to it.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(step.count, WaitCursorCount());
        EXPECT_EQ(step.waiting ? wait : arrow, ::GetCursor());
    }
    BeginWaitCursor();
    SetNormalCursor(cross);
    EXPECT_EQ(wait, ::GetCursor()) << "a new normal cursor waits for the end";
    EndWaitCursor();
    EXPECT_EQ(cross, ::GetCursor());
    SetNormalCursor(nullptr);
    EXPECT_EQ(cross, ::GetCursor()) << "null keeps the remembered cursor";
    // Puts the arrow back, since the remembered cursor outlives this test.
    SetNormalCursor(arrow);
}

TEST(DialogTest, BaseUnitsAndTheSharedReportFont) {
    HWND dialog = dlg_create_w("KXTESTDLG", nullptr, QuietDialog, 0, nullptr);
    ASSERT_NE(nullptr, dialog);
    // Dialog units are quarters of the base width and eighths of the base height, so 4 by 8 units
    // map to exactly one base unit each way.
    RECT units = {0, 0, 4, 8};
    ASSERT_TRUE(::MapDialogRect(dialog, &units));
    EXPECT_EQ(units.right, GetDialogBaseUnitX(dialog));
    EXPECT_EQ(units.bottom, GetDialogBaseUnitY(dialog));
    // Without a dialog the system font's units count, with the width in the low word and the
    // height in the high word.
    EXPECT_EQ(int(LOWORD(::GetDialogBaseUnits())), GetDialogBaseUnitX(nullptr));
    EXPECT_EQ(int(HIWORD(::GetDialogBaseUnits())), GetDialogBaseUnitY(nullptr));

    Rect r(0, 0, 3, 7);  // 4 x 8 units: inclusive edges stay inclusive
    ASSERT_TRUE(MapDialogUnits(dialog, r));
    EXPECT_EQ(units.right, r.Width());
    EXPECT_EQ(units.bottom, r.Height());

    ASSERT_TRUE(SetItemReportFont(dialog, 102, 10));
    HFONT font = reinterpret_cast<HFONT>(::SendDlgItemMessageW(dialog, 102, WM_GETFONT, 0, 0));
    ASSERT_NE(nullptr, font);
    LOGFONTA lf;
    ASSERT_EQ(int(sizeof lf), ::GetObjectA(font, sizeof lf, &lf));
    EXPECT_STREQ("Courier New", lf.lfFaceName);
    // 10 * 120 / 72 is 16.67, rounded to 17. The value is positive, so it sets the height of the
    // character cell.
    EXPECT_EQ(17, lf.lfHeight) << "10 points at 120 pixels per inch";
    EXPECT_EQ(400, lf.lfWeight);
    EXPECT_EQ(FIXED_PITCH, lf.lfPitchAndFamily);
    EXPECT_EQ(OUT_TT_PRECIS, lf.lfOutPrecision);
    EXPECT_EQ(ANTIALIASED_QUALITY, lf.lfQuality);
    ASSERT_TRUE(SetItemReportFont(dialog, 103, 24));
    EXPECT_EQ(font, reinterpret_cast<HFONT>(::SendDlgItemMessageW(dialog, 103, WM_GETFONT, 0, 0)))
        << "one font per process, whatever size is asked later";
    EXPECT_FALSE(SetItemReportFont(dialog, 999, 10));
    EXPECT_FALSE(SetItemReportFont(nullptr, 102, 10));
    ::DestroyWindow(dialog);
}

namespace {
// Runs 10001 ms ahead of the tick count, just past the ten seconds of idleness, so that the test
// need not wait.
uint32_t LaterClock() { return ::GetTickCount() + 10001; }
}  // namespace

TEST(GuiModuleTest, TheMemoryReleaseGivesIdleFontsBack) {
    FontDescriptor d;
    d.face = String("DejaVu Sans");
    d.height = 31;
    HFONT held = TheFontCache().Acquire(d);
    ASSERT_NE(nullptr, held);
    FontClock previous = SetFontClock(LaterClock);
    EXPECT_FALSE(MemoryReleaseRegistry::ReleaseAll()) << "a font in use stays";
    EXPECT_EQ(DWORD(OBJ_FONT), ::GetObjectType(held));
    TheFontCache().Release(held);
    SetFontClock(previous);
    EXPECT_FALSE(MemoryReleaseRegistry::ReleaseAll()) << "released just now: not idle";
    SetFontClock(LaterClock);
    EXPECT_TRUE(MemoryReleaseRegistry::ReleaseAll()) << "idle for ten seconds: given back";
    SetFontClock(previous);
    EXPECT_EQ(0, TheFontCache().Count());
    // GetObjectType answers 0 for a dead handle, so the font is deleted and not merely out of the
    // cache.
    EXPECT_EQ(0u, ::GetObjectType(held));
}
