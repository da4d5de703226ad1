/*
 * Shows the installer's pages, from the choice of language to the start-menu folder, and returns
 * what the user decided. A runner fills a state on its stack with the page style and text numbers
 * and gives it to RunPage, which blocks until the dialog ends; apart from the password page,
 * PageResult then turns a failure into Cancel. The dialog procedures treat what is special to
 * their page and pass the rest to CommonDialogHandler. Choices leave through shared variables:
 * CurrentLanguage follows the selection at once, while InstallDir and Settings.ProductStartMenu
 * are written on OK.
 */
#include "installer/Pages.h"

#include "core/CodePage.h"
#include "core/Number.h"
#include "core/UrlCodec.h"
#include "installer/Background.h"
#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/MessageBoxes.h"
#include "installer/Notify.h"
#include "installer/PageCommon.h"
#include "installer/Payload.h"
#include "installer/Settings.h"
#include "installer/WizardFlow.h"
#include "platform/Directory.h"
#include "platform/DibBitmap.h"
#include "platform/Drawing.h"
#include "platform/Gui.h"
#include "platform/Pickers.h"
#include "platform/RichText.h"
#include "platform/ShellLaunch.h"
#include "platform/Window.h"
#include "resources/dialog_ids.h"

#include <commctrl.h>

namespace {

// Settings' page style indices.
enum { kGreetingStyle, kLanguageStyle, kLicenseStyle, kReadmeStyle, kDestinationStyle, kStartMenuStyle };

PageStyle StyleFor(int page) { return PageStyleOf(Settings.dialogStyles[page]); }

// A page that could not be shown answers Cancel.
int PageResult(INT_PTR result) { return result > 0 ? int(result) : IDC_BACK_OUT; }

// Ten dialog units each way become pixels that depend on the dialog font; with base units of 6 by
// 13 that is 15 by 16, which MakeSquare then evens out.
SizeXY BrowsePictureSize(HWND dialog) {
    RECT unit = {0, 0, 10, 10};
    ::MapDialogRect(dialog, &unit);
    SizeXY size(unit.right, unit.bottom);
    size.MakeSquare();
    return size;
}

void SetUpBrowseButton(HWND dialog) {
    SetButtonText(dialog, IDC_BROWSE, 52);
    if (!(InstallOptions3 & 0x400)) return;
    HWND browse = GetItem(dialog, IDC_BROWSE);
    // Read after SetButtonText, so this is the label the button now has. It gets one leading space
    // before the picture is added; a label that already starts with a space is left alone.
    String caption = GetWindowTextW16(browse);
    if (!caption.StartsWithCharW(L' ')) {
        caption.InsertW(L" ", 0, 1);
        SetTextW(browse, caption.CharsW());
    }
    SetButtonPicture(browse, IDB_BUTTON_BROWSE, BrowsePictureSize(dialog));
}

// ---------------------------------------------------------------------------------------------
// Language

struct LanguageState : PageState {};

// One and a half text heights, so text 16 pixels high gives rows of 24. Without a device context
// the answer is 16.
int ItemHeightFor(HWND dialog) {
    HDC dc = ::GetDC(dialog);
    if (!dc) return 16;
    HGDIOBJ old = SelectGdiObject(dc, GetWindowFont(dialog));
    int height = GetTextHeight(dc);
    SelectGdiObject(dc, old);
    ::ReleaseDC(dialog, dc);
    return height * 3 / 2;
}

void DrawLanguageItem(const DRAWITEMSTRUCT& item) {
    // Windows passes -1 for an empty list that just needs its focus shown; there is no item to
    // read then.
    if (item.itemID == UINT(-1)) return;
    HDC dc = item.hDC;
    Rect r = Rect::FromRECT(item.rcItem);
    bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRectColor(dc, r, GetSystemColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetDcTransparent(dc, true);
    SetDcTextColor(dc, GetSystemColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    String name = ListGetTextW(item.hwndItem, int(item.itemID));
    RECT textArea = item.rcItem;
    textArea.left += 4;
    ::DrawTextW(dc, name.CharsW(), name.LengthW(), &textArea, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (item.itemState & ODS_FOCUS) {
        // The focus frame is a sixteenth of the row height but at least 1: a row of 24 pixels
        // gives 1, one of 32 gives 2. The pen is geometric because a cosmetic pen can only be one
        // pixel wide.
        int width = r.Height() / 16;
        if (width < 1) width = 1;
        LOGBRUSH brush = {BS_SOLID,
                          Color::Blend(GetSystemColor(COLOR_HIGHLIGHT), GetSystemColor(COLOR_HIGHLIGHTTEXT), 0.2).Ref(),
                          0};
        HPEN pen = ::ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, DWORD(width), &brush, 0,
                                  nullptr);
        if (pen) {
            FrameRectInset(dc, r, pen, width);
            DeleteGdiObject(pen);
        }
    }
}

String UserLanguageName() {
    wchar_t name[128] = {};
    if (!::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLANGUAGE, name, 128)) return String();
    return String(name);
}

void AcceptLanguage(HWND dialog) {
    HWND list = GetItem(dialog, IDC_LANGUAGES);
    int count = LanguageNames.Count();
    int selected = ListGetCurSel(list);
    // The upper clamp has to come first: with an empty list it gives -1, which the lower one
    // raises to 0. Swapped, an empty list would end at -1. No selection also becomes 0.
    if (selected >= count) selected = count - 1;
    if (selected < 0) selected = 0;
    CurrentLanguage = selected;
    ::EndDialog(dialog, IDC_NEXT);
}

INT_PTR CALLBACK LanguageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        AttachPageState(dialog, lParam);
        LanguageState& state = *reinterpret_cast<LanguageState*>(lParam);
        HWND list = GetItem(dialog, IDC_LANGUAGES);
        for (int i = 0; i < LanguageNames.Count(); ++i) ListAddStringW(list, LanguageNames.At(i)->CharsW());
        // Set before SetupPage and ApplyLanguage, which fetch the page's texts, so that the page
        // opens in the language guessed from the user's locale.
        CurrentLanguage = PickLanguage(LanguageNames, UserLanguageName());
        ListSetCurSel(list, CurrentLanguage);
        SetupPage(dialog, state);
        ApplyLanguage(dialog);
        // Posted, so that it runs after the dialog manager has set its own first focus, which it
        // does because this case returns TRUE.
        PostWmCommand(dialog, IDM_FOCUS_FIRST);
        return TRUE;
    }
    // For a list with a fixed row height this arrives before WM_INITDIALOG, so it must not rely on
    // the page state.
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (measure->CtlID != IDC_LANGUAGES) return FALSE;
        measure->itemHeight = UINT(ItemHeightFor(dialog));
        ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (item->CtlID != IDC_LANGUAGES) return FALSE;
        DrawLanguageItem(*item);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_LANGUAGES:
            // A selection takes effect at once: CurrentLanguage changes and ApplyLanguage rewrites
            // the page. Cancel does not bring the former value back.
            if (HIWORD(wParam) == LBN_SELCHANGE) {
                int selected = ListGetCurSel(GetItem(dialog, IDC_LANGUAGES));
                if (selected >= 0 && selected < LanguageNames.Count()) {
                    CurrentLanguage = selected;
                    ApplyLanguage(dialog);
                }
            } else if (HIWORD(wParam) == LBN_DBLCLK) {
                AcceptLanguage(dialog);
            }
            return TRUE;
        // Handled here and not in CommonDialogHandler, because the selection must be stored before
        // the dialog ends.
        case IDC_NEXT:
            AcceptLanguage(dialog);
            return TRUE;
        case IDM_FOCUS_FIRST:
            ::SetForegroundWindow(dialog);
            FocusItem(dialog, IDC_LANGUAGES);
            return TRUE;
        }
        break;
    }
    return CommonDialogHandler(dialog, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Greeting

struct GreetingState : PageState {
    // GreetingProc puts this into the main text after SetupPage; mainText stays -1, so the set-up
    // does not touch that control.
    String text;
};

// The plain greeting is a message box; with the installer's icons asked for, it gets the small
// icon, the Close item and a page's button row.
void DecorateGreetingBox(HWND box) {
    SetSmallIcon(box, SmallIcon);
    EnableSystemMenuItem(box, true);
    ButtonRow row;
    row.Add(box, IDOK, IDB_BUTTON_OK);
    row.Add(box, IDCANCEL, IDB_BUTTON_CANCEL);
    LayoutButtonRow(row, box, 0);
}

bool GreetingBox(const String& text) {
    String caption = GetLangText(65);
    if (InstallOptions2 & 0x100000) DecorateNextBox(DecorateGreetingBox);
    int answer = smw_run_w(BackgroundWindow, text.CharsW(), caption.CharsW(), MB_OKCANCEL);
    // Drops a decorator that was not used, for instance because the box did not open; otherwise it
    // would be applied to the next box of this thread.
    StopDecoratingBoxes();
    return answer != IDCANCEL;
}

INT_PTR CALLBACK GreetingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        AttachPageState(dialog, lParam);
        GreetingState& state = *reinterpret_cast<GreetingState*>(lParam);
        SetupPage(dialog, state);
        SetItemTextW(dialog, IDC_MAIN_TEXT, state.text.CharsW());
        String link = GetLangText(105);
        // Without an address or without text 105 the link control keeps its template text.
        if (!Settings.greetingLink.IsEmpty() && !link.IsEmpty())
            SetItemTextW(dialog, IDC_LINK, GreetingLinkMarkup(link, Settings.greetingLink).CharsW());
        PostWmCommand(dialog, IDM_FOCUS_FIRST);
        return TRUE;
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // A mouse click and the Enter key both count. The notification is queued with kind 0, so
        // it goes out as a GET without the failure report.
        if (header->idFrom == IDC_LINK && (header->code == NM_CLICK || header->code == NM_RETURN)) {
            ShellOpenW(Settings.greetingLink.CharsW(), nullptr, SW_SHOWNORMAL);
            QueueNotification(Settings.addresses[kGreetingLinkAddress].Chars(), 0);
            return TRUE;
        }
        break;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDM_FOCUS_FIRST) {
            ::SetForegroundWindow(dialog);
            FocusItem(dialog, IDC_NEXT);
            return TRUE;
        }
        break;
    }
    return CommonDialogHandler(dialog, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Password

INT_PTR CALLBACK PasswordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        AttachPageState(dialog, lParam);
        SetupPage(dialog, *reinterpret_cast<PageState*>(lParam));
        SetPageText(dialog, IDC_PASSWORD_LABEL, 27);
        ::SendDlgItemMessageW(dialog, IDC_PASSWORD, EM_LIMITTEXT, 64, 0);
        FocusItem(dialog, IDC_PASSWORD);
        // FALSE because the focus is already set; TRUE would let the dialog manager move it.
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_NEXT: {
            String typed = GetItemTextA(dialog, IDC_PASSWORD);
            // 1 is the sole answer AskPassword accepts, and this page does not end with the usual
            // OK code. A wrong entry pauses for half a second, shows text 102 and leaves the page
            // open.
            if (typed.IsEqual(Settings.password)) {
                ::EndDialog(dialog, 1);
                return TRUE;
            }
            ::Sleep(500);
            String text = GetLangText(102), caption = GetLangText(21);
            ShowMessageBox(text.CharsW(), caption.CharsW(), MB_ICONHAND | MB_OK, dialog);
            FocusItem(dialog, IDC_PASSWORD);
            return TRUE;
        }
        case IDC_BACK_OUT:
        case IDCANCEL:
            ::EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return CommonDialogHandler(dialog, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Licence and readme

struct TextPageState : PageState {
    // Points to the caller's string, which must live until the modal page has ended.
    const String* text = nullptr;
    bool licence = false;
    HWND view = nullptr;  // the edit, or the rich-text viewer that replaced it
    bool rich = false;
    bool gated = false;   // OK waits until the text was scrolled to its end
};

// The replaced window procedure is kept in one global, so a single gated view can exist at a time.
HWND g_gatedView = nullptr;
WNDPROC g_gatedViewProc = nullptr;

// The view also tells the page when it scrolls, so that the gate opens at once.
LRESULT CALLBACK GatedViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
    // Posted, not sent: the view handles the scroll first, and the page then measures the new
    // position. Scrolling that brings no WM_VSCROLL to the view is found by the page's 200 ms
    // timer.
    if (message == WM_VSCROLL) ::PostMessageW(::GetParent(view), WM_VSCROLL, wParam, lParam);
    return ::CallWindowProcW(g_gatedViewProc, view, message, wParam, lParam);
}

// A text that needs no scrolling counts as read to its end.
bool ScrolledToEnd(HWND view) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (!(::GetWindowLongW(view, GWL_STYLE) & WS_VSCROLL) || !::GetScrollInfo(view, SB_VERT, &info)) return true;
    // A page size above the range means that everything is visible. A range of 0 to 99 with a page
    // of 20 can scroll to 80; position 79 already gives 79 + 20 = 99 and counts as the end, 78
    // does not.
    if (info.nMax <= info.nMin || int(info.nPage) > info.nMax - info.nMin) return true;
    return info.nPos + int(info.nPage) >= info.nMax;
}

void OpenGateWhenRead(HWND dialog, TextPageState& state) {
    if (!state.gated || !ScrolledToEnd(state.view)) return;
    // Cleared first, so that scroll or timer messages still queued return at the top. Once open,
    // the gate stays open even if the user scrolls back.
    state.gated = false;
    ::KillTimer(dialog, IDT_SCROLL_GATE);
    EnableItem(dialog, IDC_NEXT, true);
}

void ShowDialogText(HWND dialog, TextPageState& state) {
    const String& text = *state.text;
    HWND edit = GetItem(dialog, IDC_TEXT_VIEW);
    state.view = edit;
    if (IsRtf(text.Chars())) {
        Rect area = GetItemRectInParent(dialog, IDC_TEXT_VIEW);
        // The viewer takes the edit's rectangle, which is read before the edit is destroyed. If no
        // viewer can be created, view becomes null, so TextPageProc tests it before it sets the
        // gate or the focus.
        HWND viewer = LoadRichEditLibrary() ? CreateRichTextViewer(dialog, area, 0) : nullptr;
        ::DestroyWindow(edit);
        state.view = viewer;
        if (!viewer) return;
        state.rich = true;
        ::SetWindowLongPtrW(viewer, GWLP_ID, IDC_TEXT_VIEW);
        RichTextAutoUrlDetect(viewer, true);
        RichTextEnableLinks(viewer);
        RichTextLimitText(viewer, -1);
        String rtf = text;
        // The UTF-8 byte order mark takes three bytes. It is removed from the copy, so that what
        // the viewer gets starts with the RTF itself.
        if (rtf.StartsWith("\xEF\xBB\xBF")) rtf.RemoveFirst(3);
        RichTextSetRtf(viewer, rtf);
        ::SendMessageW(viewer, EM_LINESCROLL, 0, 1);
        ::SendMessageW(viewer, EM_LINESCROLL, 0, -1);
        ::SetTimer(dialog, 1, 100, nullptr);
        ::SetTimer(dialog, 2, 250, nullptr);
    } else if (!SetItemTextW(dialog, IDC_TEXT_VIEW, text.CharsW())) {
        // Fallback for when the wide text could not be set: characters outside the ANSI code page
        // become question marks.
        String narrow;
        WideStringToCodePage(text, narrow, kAnsiCodePage, "?");
        SetItemTextA(dialog, IDC_TEXT_VIEW, narrow.Chars());
    }
    // Inner margins of 0.35 and 0.3 base units: the formatting rectangle, in base units.
    RECT client;
    ::GetClientRect(state.view, &client);
    double unitX = GetDialogBaseUnitX(dialog), unitY = GetDialogBaseUnitY(dialog);
    // Guards the divisions below. The right and bottom edges are the client size in base units
    // less the margin: 400 pixels at 8 per unit give 50 - 0.35 = 49.65.
    if (unitX > 0 && unitY > 0)
        SetEditRectDlgUnits(state.view, 0.35, 0.3, client.right / unitX - 0.35, client.bottom / unitY - 0.3);
}

INT_PTR CALLBACK TextPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    TextPageState* state = static_cast<TextPageState*>(PageStateOf(dialog));
    switch (message) {
    case WM_INITDIALOG: {
        AttachPageState(dialog, lParam);
        state = reinterpret_cast<TextPageState*>(lParam);
        SetupPage(dialog, *state);
        ShowDialogText(dialog, *state);
        // Must follow ShowDialogText, which decides whether the edit or the rich-text viewer is
        // the view to hook. OK starts disabled even for a short text; the first timer tick then
        // finds nothing to scroll and enables it.
        if (state->licence && (InstallOptions3 & 0x800000) && state->view) {
            state->gated = true;
            EnableItem(dialog, IDC_NEXT, false);
            g_gatedView = state->view;
            g_gatedViewProc = SetWindowProc(state->view, GatedViewProc);
            ::SetTimer(dialog, IDT_SCROLL_GATE, 200, nullptr);
        }
        // The text opens at its top: the dialog's own focusing would select all of it and
        // scroll to its end (the rich-text viewer is focused by its timer).
        if (!state->rich && state->view) {
            FocusWindow(state->view);
            ::SendMessageW(state->view, EM_SETSEL, 0, 0);
        }
        return FALSE;
    }
    case WM_TIMER:
        if (!state) break;
        // Timer 1 keeps hiding the caret every 100 ms; timer 2 acts once and gives the rich-text
        // viewer the focus after the dialog has been set up.
        if (wParam == 1) {
            ::HideCaret(state->view);
        } else if (wParam == 2) {
            ::KillTimer(dialog, 2);
            FocusWindow(state->view);
            ::HideCaret(state->view);
        } else if (wParam == IDT_SCROLL_GATE) {
            OpenGateWhenRead(dialog, *state);
        }
        return TRUE;
    case WM_VSCROLL:
        if (state) OpenGateWhenRead(dialog, *state);
        return TRUE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (state && state->rich && header->hwndFrom == state->view && header->code == EN_LINK) {
            RichTextOpenLink(state->view, reinterpret_cast<ENLINK*>(lParam));
            return TRUE;
        }
        break;
    }
    case WM_DESTROY:
        if (state) {
            // A parent gets WM_DESTROY before its children are destroyed, so the view still exists
            // here and can get its own procedure back.
            if (g_gatedView == state->view && g_gatedViewProc) SetWindowProc(state->view, g_gatedViewProc);
            g_gatedView = nullptr;
            g_gatedViewProc = nullptr;
            state->view = nullptr;
        }
        break;
    }
    return CommonDialogHandler(dialog, message, wParam, lParam);
}

int RunTextPage(const String& text, bool licence) {
    TextPageState state;
    state.style = StyleFor(licence ? kLicenseStyle : kReadmeStyle);
    state.header = licence ? 44 : 50;
    state.mainText = licence ? 47 : 51;
    state.okText = licence ? 45 : 48;
    state.cancelText = licence ? 46 : 49;
    state.text = &text;
    state.licence = licence;
    return PageResult(RunPage(PageTemplateName(licence ? "License" : "Readme", state.style), BackgroundWindow,
                              TextPageProc, state));
}

// ---------------------------------------------------------------------------------------------
// Destination folder and start-menu folder

// The folder picker over the folder edit: a chosen folder replaces its text; the focus goes
// back to it either way.
void BrowseInto(HWND dialog, int titleText, uint32_t mode) {
    BrowseFolderRequest request;
    request.owner = dialog;
    request.title = GetLangText(titleText);
    request.mode = mode;
    request.initialFolder = GetItemTextW(dialog, IDC_FOLDER);
    // Setting the text of a single-line edit raises EN_CHANGE, so the space lines or the OK button
    // follow a picked folder without a further call.
    if (BrowseForFolder(request)) SetItemTextW(dialog, IDC_FOLDER, request.chosenFolder.CharsW());
    FocusItem(dialog, IDC_FOLDER);
}

void SetUpFolderPage(HWND dialog, LPARAM state, const String& folder) {
    AttachPageState(dialog, state);
    SetupPage(dialog, *reinterpret_cast<PageState*>(state));
    SetUpBrowseButton(dialog);
    ::SendDlgItemMessageW(dialog, IDC_FOLDER, EM_LIMITTEXT, 259, 0);
    // The length limit set above holds for typing; a text set by the program is not cut by it.
    SetItemTextW(dialog, IDC_FOLDER, folder.CharsW());
}

void UpdateSpaceLines(HWND dialog, PageStyle style) {
    if (!(InstallOptions3 & 0x400000)) return;
    String folder = GetItemTextW(dialog, IDC_FOLDER);
    wchar_t drive = folder.CharAtW(0);
    String needed = GetLangText(92);
    needed.AppendW(L" ");
    needed.Append(ByteSizeString(DiskSpaceNeeded(drive)));
    SetItemTextW(dialog, IDC_SPACE_NEEDED, needed.CharsW());
    String free;
    // Free space is shown for drive paths: D:\Apps asks for the root D:\, while a network path
    // starting with two backslashes gets an empty line. A failed query, below zero, shows as 0.
    if (((drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z')) && folder.CharAtW(1) == L':') {
        char root[4] = {char(drive), ':', '\\', 0};
        int64_t bytes = FreeDiskBytes(root);
        free = GetLangText(93);
        free.AppendW(L" ");
        free.Append(ByteSizeString(bytes < 0 ? 0 : bytes));
    }
    SetItemTextW(dialog, IDC_SPACE_FREE, free.CharsW());
    if (style == kPageFull) {
        // Transparent lines: the page repaints under them.
        for (int id : {IDC_SPACE_NEEDED, IDC_SPACE_FREE}) {
            Rect r = GetItemRectInParent(dialog, id);
            InvalidateArea(dialog, &r, true);
        }
    }
}

INT_PTR CALLBACK ChooseDirProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    PageState* state = PageStateOf(dialog);
    switch (message) {
    case WM_INITDIALOG:
        SetUpFolderPage(dialog, lParam, InstallDir);
        // Both commands wait in the message queue until WM_INITDIALOG has finished.
        PostWmCommand(dialog, IDM_UPDATE_SPACE);
        PostWmCommand(dialog, IDM_TO_FRONT);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_FOLDER:
            if (HIWORD(wParam) == EN_CHANGE) PostWmCommand(dialog, IDM_UPDATE_SPACE);
            return TRUE;
        case IDM_UPDATE_SPACE:
            if (state) UpdateSpaceLines(dialog, state->style);
            return TRUE;
        case IDM_TO_FRONT:
            ::SetForegroundWindow(dialog);
            return TRUE;
        case IDC_BROWSE:
            BrowseInto(dialog, 11, (InstallOptions2 & 0x20) ? (kBrowseNoShareable | kBrowseRootComputer) : 0);
            return TRUE;
        case IDC_NEXT:
            // Stored as typed, and on OK alone; Cancel leaves InstallDir as it was.
            InstallDir = GetItemTextW(dialog, IDC_FOLDER);
            ::EndDialog(dialog, IDC_NEXT);
            return TRUE;
        }
        break;
    }
    return CommonDialogHandler(dialog, message, wParam, lParam);
}

INT_PTR CALLBACK StartMenuProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetUpFolderPage(dialog, lParam, Settings.ProductStartMenu);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_FOLDER:
            if (HIWORD(wParam) == EN_CHANGE)
                EnableItem(dialog, IDC_NEXT, IsValidStartMenuName(GetItemTextW(dialog, IDC_FOLDER)));
            return TRUE;
        case IDC_BROWSE:
            BrowseInto(dialog, 88,
                       kBrowseRelativeToRoot | (Settings.allUsers == 1 ? kBrowseRootCommonPrograms : kBrowseRootPrograms));
            return TRUE;
        case IDC_NEXT:
            Settings.ProductStartMenu = GetItemTextW(dialog, IDC_FOLDER);
            ::EndDialog(dialog, IDC_NEXT);
            return TRUE;
        }
        break;
    }
    return CommonDialogHandler(dialog, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Must-uninstall and support offer

INT_PTR CALLBACK QuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The set-up is all that these two questions need here; CommonDialogHandler ends them with
    // IDC_NEXT or IDC_BACK_OUT.
    if (message == WM_INITDIALOG) {
        AttachPageState(dialog, lParam);
        SetupPage(dialog, *reinterpret_cast<PageState*>(lParam));
        return TRUE;
    }
    return CommonDialogHandler(dialog, message, wParam, lParam);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void ApplyLanguage(HWND dialog) {
    if (CurrentLanguage < 0) CurrentLanguage = 0;
    if (!(InstallOptions2 & 0x400)) SetDefaultBackgroundTitle(GetLangText(0));
    PageState* state = PageStateOf(dialog);
    // Measured once, before the text is moved. Read again after a centring, the box would have
    // just the height of the last text, and a longer one in the next language could not be centred
    // in the full space.
    if (state && !state->mainTextBox.IsAvailable()) state->mainTextBox = GetItemRectInParent(dialog, IDC_MAIN_TEXT);
    SetPageText(dialog, IDC_MAIN_TEXT, 82);
    if (state) CentreTextVertically(dialog, IDC_MAIN_TEXT, state->mainTextBox);
    SetButtonText(dialog, IDC_NEXT, 48);
    SetButtonText(dialog, IDC_BACK_OUT, 49);
    LayOutPageButtons(dialog, 0);
    PageStyle style = state ? state->style : StyleFor(kLanguageStyle);
    // A banner page shows title and subtitle in its own controls; the other styles put text 94
    // into the window caption. When a language leaves text 114 empty, the installer title stands
    // in.
    if (style == kPageBanner) {
        String title = GetLangText(114);
        if (title.IsEmpty()) title = Settings.installerTitle;
        SetItemTextW(dialog, IDC_BANNER_TITLE, title.CharsW());
        SetPageText(dialog, IDC_BANNER_SUBTITLE, 94);
    } else {
        SetTextW(dialog, GetLangText(94).CharsW());
    }
    if (BackgroundWindow) ::InvalidateRect(BackgroundWindow, nullptr, TRUE);
    ::InvalidateRect(dialog, nullptr, TRUE);
}

int RunLanguageDlg() {
    LanguageState state;
    state.style = StyleFor(kLanguageStyle);
    state.header = 94;
    return PageResult(RunPage(PageTemplateName("Language", state.style), BackgroundWindow, LanguageProc, state));
}

bool ShowGreeting() {
    String text = GetLangText(1);
    // Tests the raw setting: 0 means a message box and no page at all, so this comes before
    // StyleFor turns the number into a page style.
    if (Settings.dialogStyles[kGreetingStyle] == 0) return GreetingBox(text);
    GreetingState state;
    state.style = StyleFor(kGreetingStyle);
    state.header = state.style == kPageBanner ? 103 : 65;
    state.okText = 48;
    state.cancelText = 49;
    // Two line ends, four characters, move the banner page's text down by two lines.
    if (state.style == kPageBanner) text.InsertW(L"\r\n\r\n", 0, 4);
    state.text = text;
    INT_PTR result = RunPage(PageTemplateName("Greeting", state.style), BackgroundWindow, GreetingProc, state);
    return PageResult(result) != IDC_BACK_OUT;
}

bool AskPassword() {
    if (Settings.password.IsEmpty()) return true;
    PageState state;
    state.wizard = false;
    state.caption = 75;
    state.mainText = 76;
    state.cancelText = 49;
    state.centreMainText = true;
    // Only the dialog's own "correct" answer opens the gate; a dialog that failed does not.
    return RunPage(String("EnterPassword"), BackgroundWindow, PasswordProc, state) == 1;
}

int RunLicenseDlg(const String& text) { return RunTextPage(text, true); }
int RunReadmeDlg(const String& text) { return RunTextPage(text, false); }

int RunMustUninstall() {
    PageState state;
    state.wizard = false;
    // SetupPage then leaves the Close item alone; Escape still answers Cancel through
    // CommonDialogHandler.
    state.closeItem = false;
    state.caption = 21;
    state.mainText = 9;
    state.okText = 104;
    state.cancelText = 49;
    state.centreMainText = true;
    return PageResult(RunPage(String("MustUninstall"), BackgroundWindow, QuestionProc, state));
}

int RunSupportOffer() {
    PageState state;
    state.wizard = false;
    state.caption = 110;
    state.mainText = 109;
    state.okText = 110;
    state.cancelText = 104;
    return PageResult(RunPage(String("SupportOffer"), BackgroundWindow, QuestionProc, state));
}

int RunChooseDirDlg() {
    PageState state;
    state.style = StyleFor(kDestinationStyle);
    state.header = 24;
    state.mainText = 11;
    state.okText = (InstallOptions2 & 0x4) ? 48 : 90;
    state.cancelText = 49;
    // Owned by OwnerWindow and not simply by the background, so the page stays in front of a
    // progress window that is already open.
    return PageResult(RunPage(PageTemplateName("ChooseDir", state.style), OwnerWindow(), ChooseDirProc, state));
}

int RunStartMenuDlg() {
    PageState state;
    state.style = StyleFor(kStartMenuStyle);
    state.header = 89;
    state.mainText = 88;
    state.okText = 90;
    state.cancelText = 49;
    return PageResult(RunPage(PageTemplateName("StartMenu", state.style), OwnerWindow(), StartMenuProc, state));
}

// A locale name such as German (Germany) is cut at the bracket and trimmed to German, which in a
// list of English and German gives 1. The whole list is searched for it before English is tried,
// the first match wins, and 0 is the last resort, also for an empty list.
int PickLanguage(const Array<String>& names, const String& localeLanguage) {
    String wanted = localeLanguage;
    int paren = wanted.FindW(L'(');
    if (paren >= 0) wanted.TruncateW(paren);
    wanted.TrimRightW();
    for (const wchar_t* prefix : {wanted.CharsW(), L"English"})
        for (int i = 0; i < names.Count(); ++i)
            if (names.At(i)->StartsWithNoCaseW(prefix)) return i;
    return 0;
}

String GreetingLinkMarkup(const String& text, const String& address) {
    String markup = text;
    int at = markup.FindTextW(L"<a>");
    if (at < 0) return markup;
    String anchor(L"<a href=\"");
    anchor.Append(address);
    anchor.AppendW(L"\">");
    // Replaces just the first bare opening tag: found at 6, its three characters go and the tag
    // with the address is put in at 6. The closing tag comes from the text itself; a text without
    // a bare tag has already been returned unchanged.
    markup.DeleteW(at, 3);
    markup.InsertW(anchor.CharsW(), at, anchor.LengthW());
    return markup;
}

bool IsValidStartMenuName(const String& name) {
    static const wchar_t kForbidden[] = L"/\"<>|*?:;";
    for (int i = 0; i < name.LengthW(); ++i) {
        wchar_t c = name.CharAtW(i);
        for (const wchar_t* f = kForbidden; *f; ++f)
            if (c == *f) return false;
        // A backslash parts subfolders: Tools\Setup passes, but a backslash at the start or right
        // after another one does not, since it would leave a folder without a name. One at the end
        // passes, and so does an empty name, for which the loop does not run.
        if (c == L'\\' && (i == 0 || name.CharAtW(i - 1) == L'\\')) return false;
    }
    return true;
}
