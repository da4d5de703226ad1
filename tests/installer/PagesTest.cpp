// The wizard pages run as the installer runs them, answered by a driver from inside their own
// message loops: layouts of every style, texts, button rows, and what each page decides.
#include "installer/Pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "installer/Background.h"
#include "installer/InstallerState.h"
#include "installer/MessageBoxes.h"
#include "installer/Payload.h"
#include "installer/Settings.h"
#include "platform/Gui.h"

#include <commctrl.h>
#include "resources/dialog_ids.h"
#include "tests/installer/WizardSupport.h"

namespace {

// Maps a rectangle of 4 by 8 dialog units, which is one base unit each way, and returns its width
// in pixels. The result depends on the dialog's font, so it is asked of each page instead of being
// a constant.
int BaseUnitX(HWND dialog) {
    RECT r = {0, 0, 4, 8};
    ::MapDialogRect(dialog, &r);
    return r.right;
}

// A client rectangle starts at 0, so its right edge is the width and the last pixel column is one
// less. The margin checks subtract that 1 because ItemRect's edges are inclusive.
int ClientWidth(HWND dialog) {
    RECT r;
    ::GetClientRect(dialog, &r);
    return r.right;
}

// Steps again on later ticks until the condition holds (at most about three seconds).
void When(std::function<bool()> ready, std::function<void()> then, int tries = 80) {
    // Everything is captured by value, because this call of When has returned long before the step
    // runs.
    DialogDriver::Later([=] {
        // When the tries are used up, the next step runs all the same. The page then still gets
        // its click and closes, and the test fails on an expectation instead of hanging in the
        // page's loop.
        if (ready() || tries <= 0) then();
        else When(ready, then, tries - 1);
    });
}

struct FamilyCase {
    const char* family;
    int styleSlot;  // index into the settings' page styles
    // Numbers of language texts. -1 in mainText skips that check, and -1 in header means that the
    // number depends on the style.
    int header, mainText, ok, cancel;
    // Pages answer with different types; the greeting's bool is turned into 1 or 0 so that all of
    // them can be compared with one int.
    std::function<int()> run;  // the page's result as the runner answers it
    int cancelled;             // what the runner answers for Cancel
};

const FamilyCase kFamilies[] = {
    {"Language", 1, 94, 82, 48, 49, [] { return RunLanguageDlg(); }, 1003},
    {"Greeting", 0, -1, -1, 48, 49, [] { return ShowGreeting() ? 1 : 0; }, 0},
    {"License", 2, 44, 47, 45, 46, [] { return RunLicenseDlg(String(L"Terms")); }, 1003},
    {"Readme", 3, 50, 51, 48, 49, [] { return RunReadmeDlg(String(L"Notes")); }, 1003},
    {"ChooseDir", 4, 24, 11, 90, 49, [] { return RunChooseDirDlg(); }, 1003},
    {"StartMenu", 5, 89, 88, 90, 49, [] { return RunStartMenuDlg(); }, 1003},
};

TEST(WizardPages, EveryFamilyInEveryStyle) {
    for (const FamilyCase& f : kFamilies) {
        // 7 is not a layout of its own: it is expected to look like style 2, which shows that
        // values beyond the known ones end up with the banner layout.
        for (int style : {0, 1, 2, 3, 7}) {
            if (f.styleSlot == 0 && style == 0) continue;  // the plain greeting is a message box
            SCOPED_TRACE(testing::Message() << f.family << " style " << style);
            WizardState state;
            Settings.dialogStyles[f.styleSlot] = style;
            Settings.installerTitle = String(L"Installer Title");
            // Styles 0, 1 and 3 have no banner and everything else has one. The greeting's header
            // follows from this: text 103 in style 2, but text 65 in style 1.
            const bool banner = style != 0 && style != 1 && style != 3;
            const int header = f.header >= 0 ? f.header : banner ? 103 : 65;
            DialogDriver driver({[&](HWND page) {
                // With a banner the window caption is the general text 65 and the page's header
                // moves into the banner's subtitle. Without one the header is the caption itself.
                EXPECT_EQ(banner ? TextOf(65) : TextOf(header), TextOfWindow(page));
                if (banner) {
                    EXPECT_EQ(TextOf(header), ItemText(page, IDC_BANNER_SUBTITLE));
                    // The language page names the language step in its banner (text 114).
                    EXPECT_EQ(f.header == 94 ? TextOf(114) : L"Installer Title", ItemText(page, IDC_BANNER_TITLE));
                    EXPECT_TRUE(::GetDlgItem(page, IDC_BANNER) != nullptr);
                } else {
                    EXPECT_TRUE(::GetDlgItem(page, IDC_BANNER) == nullptr);
                }
                // Style 3 is the side picture plus a white rectangle, so it has to pass both this
                // check and the next, while style 1 has the picture alone.
                EXPECT_EQ(style == 1 || style == 3, ::GetDlgItem(page, IDC_SIDE_BITMAP) != nullptr);
                EXPECT_EQ(style == 3, ::GetDlgItem(page, IDC_WHITE_RECT) != nullptr);
                if (f.mainText >= 0) {
                    EXPECT_EQ(TextOf(f.mainText), ItemText(page, IDC_MAIN_TEXT));
                }
                EXPECT_EQ(TextOf(f.ok), ItemText(page, IDC_NEXT));
                EXPECT_EQ(TextOf(f.cancel), ItemText(page, IDC_BACK_OUT));
                // The button row: Cancel one base unit from the right edge, OK one base unit to
                // its left.
                const int gap = BaseUnitX(page);
                Rect ok = ItemRect(page, IDC_NEXT), cancel = ItemRect(page, IDC_BACK_OUT);
                // With a client width of 400 and a base unit of 6, Cancel's last pixel is 393,
                // which leaves 394 to 399 free.
                EXPECT_EQ(ClientWidth(page) - 1 - gap, cancel.right);
                EXPECT_EQ(cancel.left - gap - 1, ok.right);
                Click(page, IDC_BACK_OUT);
            }});
            // The run blocks until the driver has clicked Cancel, so the expectations inside the
            // callback have been checked by the time it returns.
            EXPECT_EQ(f.cancelled, f.run());
            EXPECT_EQ(1, driver.Seen());
            // Guards against a second window, such as a question before leaving, that no callback
            // was meant for.
            EXPECT_EQ(0, driver.Unexpected());
        }
    }
}

TEST(WizardPages, LanguageChoiceRelabelsThePageAtOnce) {
    WizardState state;
    // The second list marks each language's texts: TextOf(48, L"D") is what the page must show
    // once row 0 is chosen, and TextOf(48) is the English text of row 1.
    state.SetLanguages({L"Deutsch", L"English"}, {L"D", L"T"});
    int preselected = -1;
    DialogDriver driver({[&](HWND page) {
        HWND list = ::GetDlgItem(page, IDC_LANGUAGES);
        preselected = int(::SendMessageW(list, LB_GETCURSEL, 0, 0));  // the locale is English
        EXPECT_EQ(TextOf(48), ItemText(page, IDC_NEXT));
        ::SendMessageW(list, LB_SETCURSEL, 0, 0);
        ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_LANGUAGES, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        // LB_SETCURSEL sends no LBN_SELCHANGE when code selects a row, so the notification was
        // sent by hand above. SendMessage returns after the page has handled it, which is why the
        // labels can be read at once.
        EXPECT_EQ(TextOf(48, L"D"), ItemText(page, IDC_NEXT));
        EXPECT_EQ(TextOf(49, L"D"), ItemText(page, IDC_BACK_OUT));
        EXPECT_EQ(TextOf(82, L"D"), ItemText(page, IDC_MAIN_TEXT));
        EXPECT_EQ(TextOf(94, L"D"), TextOfWindow(page));
        Click(page, IDC_NEXT);
    }});
    EXPECT_EQ(1001, RunLanguageDlg());
    EXPECT_EQ(1, preselected);
    // The chosen row becomes the current language, replacing the preselected row 1.
    EXPECT_EQ(0, CurrentLanguage);
    EXPECT_EQ(TextOf(0, L"D"), W(DisplayTitle()));  // the background's default title follows
}

TEST(WizardPages, LanguagePickFollowsTheLocaleName) {
    const struct {
        std::vector<std::wstring> names;
        const wchar_t* locale;
        int picked;
    } kCases[] = {
        {{L"Deutsch", L"English", L"Fran\u00e7ais"}, L"Fran\u00e7ais (France)", 2},
        {{L"Deutsch", L"English"}, L"Deutsch (\u00d6sterreich)", 0},
        {{L"Deutsch", L"English (US)", L"English"}, L"Nederlands (Nederland)", 1},  // first English
        {{L"Deutsch", L"Espa\u00f1ol"}, L"Nederlands", 0},                          // neither: the first
        {{L"deutsch", L"English"}, L"Deutsch  (Deutschland)", 0},                    // case and blanks
        {{L"Deutsch", L"English"}, L"", 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - kCases));
        Array<String> names;
        for (const std::wstring& n : c.names) names.AddTail(String(n.c_str()));
        EXPECT_EQ(c.picked, PickLanguage(names, String(c.locale)));
    }
}

TEST(WizardPages, GreetingLinkAndStartMenuNames) {
    // Only the first bare <a> receives the address; the second pair stays as it was written.
    EXPECT_EQ(L"Visit <a href=\"https://example.com/a?b\">our site</a> or <a>this</a>",
              W(GreetingLinkMarkup(String(L"Visit <a>our site</a> or <a>this</a>"), String(L"https://example.com/a?b"))));
    EXPECT_EQ(L"No link here", W(GreetingLinkMarkup(String(L"No link here"), String(L"https://example.com"))));

    const struct {
        const wchar_t* name;
        bool ok;
    } kNames[] = {
        {L"Product", true},       {L"Company\\Product", true}, {L"", true},
        {L"\\Product", false},     {L"Company\\\\Product", false}, {L"a/b", false},
        {L"a:b", false},          {L"a;b", false},            {L"a\"b", false},
        {L"a<b>", false},         {L"a|b", false},            {L"a*", false},
        {L"a?", false},           {L"Product\\", true},
    };
    // An empty name and a trailing backslash pass, but a leading or doubled backslash does not.
    // Each forbidden character has a row to itself, so the number in the trace tells which one was
    // let through.
    for (const auto& c : kNames) {
        SCOPED_TRACE(testing::Message() << "name #" << (&c - kNames));
        EXPECT_EQ(c.ok, IsValidStartMenuName(String(c.name)));
    }
}

TEST(WizardPages, PlainGreetingIsAMessageBox) {
    WizardState state;
    Settings.dialogStyles[0] = 0;
    std::wstring caption, text;
    DialogDriver driver({[&](HWND box) {
        caption = TextOfWindow(box);
        text = MessageBoxText(box);
        // Cancel in the message box has to count as leaving, just as it does on the greeting's
        // dialog layouts.
        Click(box, IDCANCEL);
    }});
    EXPECT_FALSE(ShowGreeting());
    EXPECT_EQ(TextOf(65), caption);
    EXPECT_EQ(TextOf(1), text);
}

TEST(WizardPages, WrongPasswordWaitsWarnsAndKeepsTheText) {
    WizardState state;
    Settings.password = String("Secret");
    DWORD clicked = 0, warned = 0;
    std::wstring warning, kept;
    DialogDriver driver({
        [&](HWND page) {
            ::SetDlgItemTextW(page, IDC_PASSWORD, L"secret");  // the case counts
            // Taken just before the click, so the span up to the warning includes the whole wait
            // and nothing of the page's start.
            clicked = ::GetTickCount();
            Click(page, IDC_NEXT);
        },
        [&](HWND box) {
            warned = ::GetTickCount();
            warning = TextOfWindow(box) + L"|" + MessageBoxText(box);
            // The warning is owned by the password page, which is how the page is found from here.
            // The owner has to be read before the click, because the box's handle is of no use
            // after it has closed.
            HWND page = ::GetWindow(box, GW_OWNER);
            Click(box, IDOK);
            // The second try waits for a later tick, when the warning is gone and the page's own
            // loop runs again. The page handle is copied since this callback will have returned,
            // while kept belongs to the test and outlives the dialog.
            DialogDriver::Later([=, &kept] {
                kept = ItemText(page, IDC_PASSWORD);
                ::SetDlgItemTextW(page, IDC_PASSWORD, L"Secret");
                Click(page, IDC_NEXT);
            });
        },
    });
    EXPECT_TRUE(AskPassword());
    // A lower bound only, since a slow machine may take longer. The unsigned subtraction stays
    // right even if the tick count wraps between the two readings.
    EXPECT_GE(warned - clicked, 450u);
    EXPECT_EQ(TextOf(21) + L"|" + TextOf(102), warning);
    EXPECT_EQ(L"secret", kept);
    // The page and the warning: the page stays open after a wrong password, so it isn't seen a
    // second time.
    EXPECT_EQ(2, driver.Seen());
}

TEST(WizardPages, PasswordCancelledOrAbsent) {
    WizardState state;
    EXPECT_TRUE(AskPassword());  // no password: no dialog
    // Any non-empty password brings up the dialog. The driver is made only now, after the call
    // that must not open one.
    Settings.password = String("x");
    DialogDriver driver({[](HWND page) {
        EXPECT_EQ(TextOf(75), TextOfWindow(page));
        EXPECT_EQ(TextOf(27), ItemText(page, IDC_PASSWORD_LABEL));
        Click(page, IDC_BACK_OUT);
    }});
    EXPECT_FALSE(AskPassword());
    EXPECT_EQ(1, driver.Seen());
}

TEST(WizardPages, LicenceGateOpensOnceTheTextWasRead) {
    WizardState state;
    // This bit keeps the accept button disabled until the text has been scrolled to its end.
    InstallOptions3 = 0x800000;
    std::wstring lines;
    // 200 lines are far more than the view can show, so there is surely something to scroll.
    for (int i = 0; i < 200; ++i) lines += L"Clause " + std::to_wstring(i) + L"\r\n";
    bool disabledAtFirst = false, stillDisabled = false, enabledAtEnd = false;
    DialogDriver driver({[&](HWND page) {
        HWND ok = ::GetDlgItem(page, IDC_NEXT);
        disabledAtFirst = !::IsWindowEnabled(ok);
        DWORD start = ::GetTickCount();
        // Waits over 600 milliseconds without touching the text, to show that time alone doesn't
        // enable the button. The inner steps copy the window handles but refer to the test's
        // flags, which live until RunLicenseDlg returns.
        When([=] { return ::GetTickCount() - start > 600; },
             [&, page, ok] {
                 stillDisabled = !::IsWindowEnabled(ok);
                 ::SendDlgItemMessageW(page, IDC_TEXT_VIEW, WM_VSCROLL, SB_BOTTOM, 0);
                 When([ok] { return ::IsWindowEnabled(ok) != FALSE; },
                      [&, page, ok] {
                          // Asked again instead of being set to true, because When also gets here
                          // after its last try with the button still disabled.
                          enabledAtEnd = ::IsWindowEnabled(ok) != FALSE;
                          Click(page, IDC_NEXT);
                      });
             });
    }});
    EXPECT_EQ(1001, RunLicenseDlg(String(lines.c_str())));
    EXPECT_TRUE(disabledAtFirst);
    EXPECT_TRUE(stillDisabled);
    EXPECT_TRUE(enabledAtEnd);

    // A text without anything to scroll counts as read.
    bool shortEnabled = false;
    DialogDriver again({[&](HWND page) {
        HWND ok = ::GetDlgItem(page, IDC_NEXT);
        When([ok] { return ::IsWindowEnabled(ok) != FALSE; },
             [&, page, ok] {
                 shortEnabled = ::IsWindowEnabled(ok) != FALSE;
                 Click(page, IDC_BACK_OUT);
             });
    }});
    // Leaving by Cancel still gives 1003 although the button is enabled, so an open gate isn't
    // taken as acceptance.
    EXPECT_EQ(1003, RunLicenseDlg(String(L"Short terms.")));
    EXPECT_TRUE(shortEnabled);
}

TEST(WizardPages, RichTextPagesShowTheirDocument) {
    const char* kDocuments[] = {
        "{\\rtf1\\ansi Hello {\\b bold} world}",
        "\xEF\xBB\xBF{\\rtf1\\ansi Hello {\\b bold} world}",  // after a UTF-8 byte-order mark
    };
    for (const char* document : kDocuments) {
        SCOPED_TRACE(document);
        WizardState state;
        std::wstring kind, text;
        DialogDriver driver({[&](HWND page) {
            HWND view = ::GetDlgItem(page, IDC_TEXT_VIEW);
            wchar_t name[32] = {};
            ::GetClassNameW(view, name, 32);
            // The window class shows which control the page chose: rich text needs a RichEdit
            // control, as a plain edit control would show the braces and control words.
            kind = name;
            text = TextOfWindow(view);
            Click(page, IDC_NEXT);
        }});
        EXPECT_EQ(1001, RunReadmeDlg(String(document)));
        EXPECT_EQ(L"RichEdit20W", kind);
        // The control's text has no markup left, so both the bold run and the byte-order mark have
        // to be gone for this to match.
        EXPECT_EQ(L"Hello bold world", text);
    }
}

TEST(WizardPages, PictureButtonsMakeRoomForTheirPictures) {
    WizardState state;
    InstallOptions3 = 0x400;
    std::wstring ok, cancel, browse;
    DialogDriver driver({[&](HWND page) {
        ok = ItemText(page, IDC_NEXT);
        cancel = ItemText(page, IDC_BACK_OUT);
        browse = ItemText(page, IDC_BROWSE);
        Click(page, IDC_BACK_OUT);
    }});
    EXPECT_EQ(1003, RunStartMenuDlg());
    // The blank is part of the button's text and comes before the translated label. With this
    // option set, a comparison with the bare text would fail.
    EXPECT_EQ(L" " + TextOf(90), ok);
    EXPECT_EQ(L" " + TextOf(49), cancel);
    EXPECT_EQ(L" " + TextOf(52), browse);
}

TEST(WizardPages, FolderPagesCopyWhatWasEntered) {
    WizardState state;
    InstallDir = String(L"C:\\Old");
    Settings.ProductStartMenu = String(L"Company\\Product");
    InstallOptions3 = 0x400000;  // the space lines
    std::wstring shown, needed, free;
    // The three callbacks serve three separate runs in this order: the folder page, the Start menu
    // page, then the folder page again. Changing the order of the runs below means changing it
    // here too.
    DialogDriver driver({
        [&](HWND page) {
            shown = ItemText(page, IDC_FOLDER);
            ::SetDlgItemTextW(page, IDC_FOLDER, L"C:\\New Place");
            // The space lines are filled in some time after the folder changes, so the step waits
            // for text in the free-space line before it reads both and goes on.
            When([=] { return !ItemText(page, IDC_SPACE_FREE).empty(); },
                 [&, page] {
                     needed = ItemText(page, IDC_SPACE_NEEDED);
                     free = ItemText(page, IDC_SPACE_FREE);
                     Click(page, IDC_NEXT);
                 });
        },
        [&](HWND page) {
            EXPECT_EQ(L"Company\\Product", ItemText(page, IDC_FOLDER));
            HWND ok = ::GetDlgItem(page, IDC_NEXT);
            ::SetDlgItemTextW(page, IDC_FOLDER, L"\\Product");
            // Setting the text of a single-line edit control notifies its parent before the call
            // returns, so the button's state can be checked without waiting.
            EXPECT_FALSE(::IsWindowEnabled(ok));
            ::SetDlgItemTextW(page, IDC_FOLDER, L"Company\\Suite");
            EXPECT_TRUE(::IsWindowEnabled(ok));
            Click(page, IDC_NEXT);
        },
        [&](HWND page) {
            ::SetDlgItemTextW(page, IDC_FOLDER, L"D:\\Ignored");
            Click(page, IDC_BACK_OUT);
        },
    });
    EXPECT_EQ(1001, RunChooseDirDlg());
    EXPECT_EQ(L"C:\\Old", shown);
    EXPECT_EQ(L"C:\\New Place", W(InstallDir));
    // Only the label and the blank after it are compared, since the amounts depend on the
    // machine's disks.
    EXPECT_EQ(0u, needed.find(TextOf(92) + L" ")) << needed;
    EXPECT_EQ(0u, free.find(TextOf(93) + L" ")) << free;
    EXPECT_EQ(1001, RunStartMenuDlg());
    EXPECT_EQ(L"Company\\Suite", W(Settings.ProductStartMenu));
    EXPECT_EQ(1003, RunChooseDirDlg());
    EXPECT_EQ(L"C:\\New Place", W(InstallDir));  // Cancel keeps the folder
}

struct SummaryCase {
    const char* what;
    int style;
    bool application, document, file, log;
    uint32_t options3;
    std::vector<int> shown;    // in order, top to bottom
    std::vector<int> checked;  // at first
    // Place of the first offer. The following ones are 14 units lower each, and all end at unit
    // 275, so x also decides the width: 263 units from 12, but 177 from 98.
    int x, firstY;             // dialog units
};

// In styles 0 and 2 a short list moves down to stay in the middle: two of four offers start at 78,
// which is 64 plus 2 times 7, and one alone at 98, which is 77 plus 3 times 7. Styles 1 and 3
// start at 72 however few there are. The options preselect an offer, but don't create it: the
// banner row has all three bits set and nothing checked.
const SummaryCase kSummaries[] = {
    {"plain, two offers: lower by 7 units per missing one", 0, true, false, false, true, 0x4,
     {IDC_LAUNCH, IDC_OPEN_LOG}, {IDC_LAUNCH}, 12, 78},
    {"side picture, all four", 1, true, true, true, true, 0x18, {IDC_LAUNCH, IDC_OPEN_DOCUMENT, IDC_OPEN_FILE, IDC_OPEN_LOG},
     {IDC_OPEN_DOCUMENT, IDC_OPEN_FILE}, 98, 72},
    {"banner, the log alone", 2, false, false, false, true, 0x1C, {IDC_OPEN_LOG}, {}, 20, 98},
    {"white page, a file", 3, false, false, true, false, 0x10, {IDC_OPEN_FILE}, {IDC_OPEN_FILE}, 98, 72},
};

TEST(WizardPages, SummaryOffersWhatAppliesInItsPlace) {
    for (const SummaryCase& c : kSummaries) {
        SCOPED_TRACE(c.what);
        WizardState state;
        Settings.dialogStyles[7] = c.style;
        if (c.application) Settings.addresses[kOfferApplication] = String("app.exe");
        if (c.document) Settings.addresses[kOfferDocument] = String("doc.txt");
        if (c.file) Settings.addresses[kOfferFile] = String("file.txt");
        // The log has no address of its own; this bit in InstallOptions2 is what offers it.
        if (c.log) InstallOptions2 = 0x2000000;
        InstallOptions3 = c.options3;
        DialogDriver driver({[&](HWND page) {
            const int all[] = {IDC_LAUNCH, IDC_OPEN_DOCUMENT, IDC_OPEN_FILE, IDC_OPEN_LOG};
            int y = c.firstY;
            for (int id : c.shown) {
                SCOPED_TRACE(id);
                EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page, id)));
                Rect want = DialogUnits(page, c.x, y, 275 - c.x, 9), got = ItemRect(page, id);
                EXPECT_EQ(want.left, got.left);
                EXPECT_EQ(want.top, got.top);
                EXPECT_EQ(want.right, got.right);
                EXPECT_EQ(want.bottom, got.bottom);
                y += 14;
            }
            // Goes over all four boxes, the hidden ones too, because a box that is hidden but
            // checked could still be taken as a choice.
            for (int id : all) {
                bool shown = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
                bool checked = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
                EXPECT_EQ(shown, ::IsWindowVisible(::GetDlgItem(page, id)) != FALSE) << id;
                EXPECT_EQ(checked, ::IsDlgButtonChecked(page, id) == BST_CHECKED) << id;
            }
            // No option preselects the log, so the test has to tick it as a user would.
            if (c.log) ::CheckDlgButton(page, IDC_OPEN_LOG, BST_CHECKED);
            Click(page, IDC_NEXT);
        }});
        // The result reports the log choice alone: the row with only a file returns false although
        // openFile is true afterwards.
        EXPECT_EQ(c.log, ShowSummaryDialog());
        EXPECT_EQ(c.log, SummaryChoices.openLog);
        // Nobody touches the other boxes, so a choice is true just when the thing is offered and
        // its bit had checked it at first.
        EXPECT_EQ(c.application && (c.options3 & 0x4), SummaryChoices.launchApplication);
        EXPECT_EQ(c.document && (c.options3 & 0x8), SummaryChoices.openDocument);
        EXPECT_EQ(c.file && (c.options3 & 0x10), SummaryChoices.openFile);
    }

    WizardState state;  // closing the page chooses nothing
    Settings.addresses[kOfferApplication] = String("app.exe");
    InstallOptions3 = 0x4;
    // WM_CLOSE is posted, not sent, so that the callback returns before the page is torn down. The
    // application's box is checked at first, which makes the false below the effect of closing.
    DialogDriver driver({[](HWND page) { ::PostMessageW(page, WM_CLOSE, 0, 0); }});
    EXPECT_FALSE(ShowSummaryDialog());
    EXPECT_FALSE(SummaryChoices.launchApplication);
}

TEST(WizardPages, ProgressWindowShowsPercentAndStatus) {
    for (int style : {0, 1, 2, 3}) {
        SCOPED_TRACE(style);
        WizardState state;
        Settings.dialogStyles[6] = style;
        InstallOptions2 = 0x80000;
        // Cancelling is switched off for style 3 alone, so one loop covers both the enabled and
        // the disabled button.
        InstallOptions1 = style == 3 ? 0x200000 : 0;  // no cancelling
        // This window is modeless: the call returns with the window open, so the test needs no
        // driver and talks to it directly.
        CreateProgressDialog();
        ASSERT_TRUE(ProgressWindow != nullptr);
        // Closing sets the global to null, so the handle is kept here to ask later whether the
        // window itself is gone.
        HWND page = ProgressWindow;
        EXPECT_EQ(style == 2 ? TextOf(65) : TextOf(54), TextOfWindow(page));
        EXPECT_EQ(TextOf(39), ItemText(page, IDC_MAIN_TEXT));
        EXPECT_EQ(style != 3, ::IsWindowEnabled(::GetDlgItem(page, IDC_BACK_OUT)) != FALSE);
        Rect cancel = ItemRect(page, IDC_BACK_OUT);
        // Pixels free to the right of the button, counted with an inclusive right edge. In a
        // centred layout this equals the button's left edge.
        int right = ClientWidth(page) - 1 - cancel.right;
        if (style == 0 || style == 2) EXPECT_NEAR(cancel.left, right, 1);  // alone and centred
        else EXPECT_EQ(BaseUnitX(page), right);
        PostProgress(40);
        SetStatusText(L"Copying files");
        // Read straight after the call with no message loop in between, so the position has to be
        // set before PostProgress returns.
        EXPECT_EQ(40, int(::SendDlgItemMessageW(page, IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0)));
        EXPECT_EQ(L"Copying files", ItemText(page, IDC_STATUS));
        CloseProgressDialog();
        EXPECT_TRUE(ProgressWindow == nullptr);
        EXPECT_FALSE(::IsWindow(page));
    }
    WizardState state;
    InstallOptions2 = 0x80000;
    // The option for the window is set again, so it is the silent mode alone that keeps it from
    // being created.
    SilentMode = true;
    CreateProgressDialog();
    EXPECT_TRUE(ProgressWindow == nullptr);
}

}  // namespace
