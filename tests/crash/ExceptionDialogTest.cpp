// The crash dialog run modally on this thread, as an application's crash callback runs it; a
// thread timer, dispatched by the dialog's own message loop, plays the user.
#include "crash/ExceptionDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/ProductIdentity.h"
#include "crash/CrashReport.h"
#include "platform/Gui.h"

namespace {

// Filled by the timer while the dialog is up, since its windows are gone once the modal call
// returns; the tests compare these copies afterwards.
struct Seen {
    std::string caption, heading, report, clipboard, face;
    bool informEnabled = true, openAfterCopy = false, centred = false;
};

// A timer callback gets no pointer of the caller's, so the user's part and the place for the
// findings reach it through these two globals. Run sets the first and SetUp the second, before the
// timer can fire.
std::function<void(HWND)> gPlay;
Seen* gSeen = nullptr;

// The length leaves out the terminator, so the buffer has one byte more and is cut back at the
// end. A control that doesn't exist gives length 0 and an empty string, which shows up as a failed
// comparison.
std::string TextOf(HWND window) {
    int n = ::GetWindowTextLengthA(window);
    std::string text(size_t(n) + 1, '\0');
    ::GetWindowTextA(window, &text[0], n + 1);
    text.resize(size_t(n));
    return text;
}

// A clipboard that can't be opened gives a text of its own, so the failed comparison names the
// cause. The data handle stays the clipboard's: its bytes are copied while it is locked, and it is
// not freed here.
std::string ClipboardText() {
    std::string text;
    if (!::OpenClipboard(nullptr)) return "(clipboard not opened)";
    if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
        if (const char* bytes = static_cast<const char*>(::GlobalLock(data))) text = bytes;
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return text;
}

// Stops at the thread's first window of the standard dialog class, by returning FALSE. The
// caller's handle stays null when there is none, so it must start as null.
BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    wchar_t name[16];
    if (::GetClassNameW(window, name, 16) && wcscmp(name, L"#32770") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Ticks until the dialog exists, then stops its own timer before doing anything else, so that the
// user's part runs once even if messages are dispatched during it.
void CALLBACK OnTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, LPARAM(&dialog));
    // Too early: the timer is left running and the next tick looks again.
    if (!dialog) return;
    ::KillTimer(nullptr, timer);
    Seen& seen = *gSeen;
    seen.caption = TextOf(dialog);
    seen.heading = TextOf(::GetDlgItem(dialog, kExceptionHeading));
    seen.report = TextOf(::GetDlgItem(dialog, kExceptionReport));
    seen.informEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, kExceptionInformUs)) != FALSE;
    LOGFONTW font = {};
    // The font handle is null when the control has none set; the face then stays empty and the
    // check on it fails.
    HFONT handle = HFONT(::SendMessageW(::GetDlgItem(dialog, kExceptionReport), WM_GETFONT, 0, 0));
    if (handle && ::GetObjectW(handle, sizeof font, &font)) {
        char face[64];
        ::WideCharToMultiByte(CP_ACP, 0, font.lfFaceName, -1, face, sizeof face, nullptr, nullptr);
        seen.face = face;
    }
    RECT r;
    ::GetWindowRect(dialog, &r);
    // Both sums are twice the distance from the middle of the screen, which avoids halves. A
    // window from 361 to 662 on a 1024 wide screen gives 1023 - 1024 = -1; the limit of 2 allows
    // one pixel.
    int dx = (r.left + r.right) - ::GetSystemMetrics(SM_CXSCREEN);
    int dy = (r.top + r.bottom) - ::GetSystemMetrics(SM_CYSCREEN);
    seen.centred = dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2;
    // Comes last because it may end the dialog, and everything above needs the controls.
    gPlay(dialog);
}

// Sent, not posted: the button's handler has run by the time this returns, so a caller can look at
// the effect at once.
void Click(HWND dialog, int id) { ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

class ExceptionDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The identity is shared by the whole process; this copy lets TearDown put it back for
        // later tests.
        saved_ = TheProductIdentity();
        TheProductIdentity().makerShortName = "Quorvanel";
        CrashRecord record;
        record.code = 0xC0000005;
        Streng out;
        WriteCrashReport(record, out);
        report_.assign(out.Data().Chars(), size_t(out.Size()));
        // Values from before, so that a dialog that leaves the fields alone can be told from one
        // that writes empty text.
        CrashReportEmail().AssignCStr("earlier@example.test");
        CrashReportComments().AssignCStr("earlier comments");
        gSeen = &seen_;
    }
    void TearDown() override {
        TheProductIdentity() = saved_;
        gSeen = nullptr;
        gPlay = nullptr;
    }

    // The timer is set first because the modal call returns only when the dialog has ended. The
    // dialog is given a bare pointer into report_, which must stay unchanged until then.
    INT_PTR Run(const char* supportAddress, std::function<void(HWND)> play) {
        TheProductIdentity().supportAddress = supportAddress;
        gPlay = std::move(play);
        ::SetTimer(nullptr, 0, 50, OnTimer);
        return dlg_run_w("ExceptionDlg", nullptr, ExceptionDlgProc, LPARAM(report_.c_str()), nullptr);
    }

    ProductIdentity saved_;
    std::string report_;
    Seen seen_;
};

TEST_F(ExceptionDialogTest, ShowsTheReportAndEndsAsTheUserChooses) {
    struct Row {
        const char* what;
        std::function<void(HWND)> play;
        INT_PTR result;
        const char* email;  // what the dialog leaves for the application
        const char* comments;
    };
    // Informing replaces both earlier values, even with empty ones. Leaving by the button or by
    // the close box keeps them, though the exit row types an address first.
    const Row rows[] = {
        {"inform us with both fields",
         [](HWND d) {
             ::SetDlgItemTextA(d, kExceptionEmail, "user@example.test");
             ::SetDlgItemTextA(d, kExceptionComments, "Clicked Next\r\nthen it closed");
             Click(d, kExceptionInformUs);
         },
         2700, "user@example.test", "Clicked Next\r\nthen it closed"},
        {"inform us with empty fields", [](HWND d) { Click(d, kExceptionInformUs); }, 2700,
         "", ""},
        {"exit",
         [](HWND d) {
             ::SetDlgItemTextA(d, kExceptionEmail, "ignored@example.test");
             Click(d, kExceptionExit);
         },
         2701, "earlier@example.test", "earlier comments"},
        {"the title bar's close box",
         [](HWND d) { ::SendMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, 2701, "earlier@example.test",
         "earlier comments"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Without a fresh record, a row whose timer found nothing could pass on the previous row's
        // findings.
        seen_ = Seen();
        CrashReportEmail().AssignCStr("earlier@example.test");
        CrashReportComments().AssignCStr("earlier comments");
        EXPECT_EQ(row.result, Run("support@example.test", row.play));
        EXPECT_EQ(row.email, std::string(CrashReportEmail().Chars()));
        EXPECT_EQ(row.comments, std::string(CrashReportComments().Chars()));

        EXPECT_EQ("Illegal Operation", seen_.caption);
        EXPECT_EQ("We apologize for the inconvenience, but the program has performed an illegal operation and must "
                  "close.  Please report this problem to Quorvanel by clicking the \"Inform Us\" button below.",
                  seen_.heading);
        EXPECT_EQ(report_, seen_.report);
        EXPECT_EQ("Courier New", seen_.face);
        EXPECT_TRUE(seen_.centred);
        EXPECT_TRUE(seen_.informEnabled);
    }
}

// Notes whether the dialog outlived the copy, then leaves it through the exit button, which lets
// the modal call return.
void CALLBACK ExitLater(HWND, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(nullptr, timer);
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, LPARAM(&dialog));
    gSeen->openAfterCopy = dialog != nullptr;
    if (dialog) Click(dialog, kExceptionExit);
}

// The dialog is still there for a later timer after the copy.
TEST_F(ExceptionDialogTest, CopyReportPutsTheReportOnTheClipboardAndStaysOpen) {
    // Set by the user's part during Run, and killed again afterwards: had the copy closed the
    // dialog, this timer would still be pending and could fire in another test's message loop.
    UINT_PTR later = 0;
    INT_PTR result = Run("", [&later](HWND d) {
        Click(d, kExceptionCopyReport);
        gSeen->clipboard = ClipboardText();
        later = ::SetTimer(nullptr, 0, 100, ExitLater);
    });
    ::KillTimer(nullptr, later);
    EXPECT_EQ(2701, result);
    EXPECT_TRUE(seen_.openAfterCopy);
    EXPECT_EQ(report_, seen_.clipboard);
    // Run was given an empty support address, so there is nobody to inform.
    EXPECT_FALSE(seen_.informEnabled);
    EXPECT_EQ("earlier@example.test", std::string(CrashReportEmail().Chars()));
}

}  // namespace
