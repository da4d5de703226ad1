/*
 * Gives the installer's dialogs their common start-up, message handling and look. RunPage
 * registers the control classes and passes the address of a PageState as the creation parameter;
 * the dialog procedure attaches it on WM_INITDIALOG, calls SetupPage, and leaves the messages it
 * does not treat itself to CommonDialogHandler. Just the address is kept, in the DWLP_USER slot of
 * the dialog, so the state belongs to the caller of RunPage and must outlive the dialog.
 */
#include "installer/PageCommon.h"

#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/MessageBoxes.h"
#include "installer/Payload.h"
#include "installer/Settings.h"
#include "platform/Drawing.h"
#include "platform/Gui.h"
#include "platform/Window.h"
#include "resources/dialog_ids.h"

#include <commctrl.h>

namespace {

bool IsTransparentOnWhitePage(int id) {
    return id == IDC_MAIN_TEXT || id == IDC_STATUS || id == IDC_SPACE_NEEDED || id == IDC_SPACE_FREE ||
           id == IDC_LINK;
}

// The null brush leaves the control's area unpainted, so the page background shows behind the
// letters. When such a text changes, the page must repaint underneath, or old and new letters
// overlap.
INT_PTR Transparent(HDC dc, Color text) {
    SetDcTransparent(dc, true);
    SetDcTextColor(dc, text);
    return reinterpret_cast<INT_PTR>(GetNullBrush());
}

}  // namespace

void RegisterCommonControls() {
    static bool done = false;
    if (done) return;
    done = true;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS | ICC_LINK_CLASS | ICC_STANDARD_CLASSES};
    if (!::InitCommonControlsEx(&controls)) ::InitCommonControls();
}

// The stored address is cast straight back, so a derived state must keep PageState as its first
// base, at offset 0.
PageState* PageStateOf(HWND dialog) {
    return dialog ? reinterpret_cast<PageState*>(::GetWindowLongPtrW(dialog, DWLP_USER)) : nullptr;
}

void AttachPageState(HWND dialog, LPARAM state) { ::SetWindowLongPtrW(dialog, DWLP_USER, state); }

void GiveInstallerIcons(HWND window) {
    if (!(InstallOptions2 & 0x100000)) return;
    if (SmallIcon) ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(SmallIcon));
    if (LargeIcon) ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LargeIcon));
}

void CentreOnBackground(HWND window) {
    Rect target = BackgroundWindow && !IsMinimised(BackgroundWindow) ? GetWindowBounds(BackgroundWindow)
                                                                      : GetWorkArea();
    Rect r = GetWindowBounds(window);
    if (!r.IsAvailable() || !target.IsAvailable()) return;
    r.CenterOn(target);
    MoveWindowTo(window, r);
}

// Unlike in SetButtonText, an empty language text is set too and blanks the control.
void SetPageText(HWND dialog, int id, int number) {
    if (number < 0) return;
    SetItemTextW(dialog, id, GetLangText(number).CharsW());
}

void SetButtonText(HWND dialog, int id, int number) {
    if (number < 0) return;
    String text = GetLangText(number);
    if (!text.IsEmpty()) SetItemTextW(dialog, id, text.CharsW());
}

void LayOutPageButtons(HWND dialog, unsigned flags) {
    ButtonRow row;
    row.Add(dialog, IDC_NEXT, IDB_BUTTON_OK);
    row.Add(dialog, IDC_BACK_OUT, IDB_BUTTON_CANCEL);
    LayoutButtonRow(row, dialog, flags);
}

void CentreTextVertically(HWND dialog, int id, const Rect& box) {
    HWND control = GetItem(dialog, id);
    if (!control || !box.IsAvailable()) return;
    String text = GetWindowTextW16(control);
    HDC dc = ::GetDC(control);
    if (!dc) return;
    HGDIOBJ old = SelectGdiObject(dc, GetWindowFont(control));
    // DT_CALCRECT draws nothing: it wraps at the box width and writes the needed height into
    // bottom. A box with top 20 and height 100 and a text 40 high give top 20 + 30 = 50 and bottom
    // 50 + 40 - 1 = 89.
    RECT measured = {0, 0, box.Width(), 0};
    ::DrawTextW(dc, text.CharsW(), text.LengthW(), &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectGdiObject(dc, old);
    ::ReleaseDC(control, dc);
    int height = measured.bottom - measured.top;
    Rect r = box;
    if (height > 0 && height < box.Height()) {
        r.top = box.top + (box.Height() - height) / 2;
        r.bottom = r.top + height - 1;
    }
    MoveWindowTo(control, r);
}

void SetupPage(HWND dialog, PageState& state) {
    if (state.closeItem) EnableSystemMenuItem(dialog, true);
    GiveInstallerIcons(dialog);
    if (!state.aligned) CentreOnBackground(dialog);
    if (state.caption >= 0) SetTextW(dialog, GetLangText(state.caption).CharsW());
    // Read while the control still has its template place; the centring below moves and shrinks
    // it.
    if (state.centreMainText) state.mainTextBox = GetItemRectInParent(dialog, IDC_MAIN_TEXT);
    SetPageText(dialog, IDC_MAIN_TEXT, state.mainText);
    if (state.centreMainText) CentreTextVertically(dialog, IDC_MAIN_TEXT, state.mainTextBox);
    SetButtonText(dialog, IDC_NEXT, state.okText);
    SetButtonText(dialog, IDC_BACK_OUT, state.cancelText);
    LayOutPageButtons(dialog, state.rowFlags);
    if (state.wizard && state.header >= 0) {
        String header = GetLangText(state.header), caption = GetLangText(state.headerCaption);
        SetupDialogHeader(dialog, state.style, header.CharsW(), caption.CharsW(), Settings.installerTitle.CharsW());
    }
}

INT_PTR CommonDialogHandler(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    PageState* state = PageStateOf(dialog);
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_NEXT:
            ::EndDialog(dialog, IDC_NEXT);
            return TRUE;
        // Escape and Close arrive as IDCANCEL and end with the same code as the button, so callers
        // test for one cancel value.
        case IDC_BACK_OUT:
        case IDCANCEL:
            ::EndDialog(dialog, IDC_BACK_OUT);
            return TRUE;
        }
        return FALSE;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        int id = GetControlId(reinterpret_cast<HWND>(lParam));
        if (id == IDC_BANNER_TITLE || id == IDC_BANNER_SUBTITLE)
            return Transparent(dc, Color(uint32_t(Settings.bannerTextColor)));
        if (state && state->style == kPageFull && IsTransparentOnWhitePage(id)) return Transparent(dc, Color(0));
        // A read-only edit asks for its colours with this message too; it gets black on white.
        if (id == IDC_TEXT_VIEW) {
            SetDcTextColor(dc, Color(0));
            SetDcBackColor(dc, Color(0xFFFFFF));
            return reinterpret_cast<INT_PTR>(GetWhiteBrush());
        }
        return FALSE;
    }
    case WM_ERASEBKGND:
        // TRUE just says that the message was handled; its own result has to go through
        // DWLP_MSGRESULT. The colour message above is an exception and returns its brush directly.
        if (state && ErasePageBackground(dialog, reinterpret_cast<HDC>(wParam), state->style)) {
            ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

INT_PTR RunPage(const String& templateName, HWND owner, DLGPROC procedure, PageState& state) {
    RegisterCommonControls();
    INT_PTR result = dlg_run_w(templateName.Chars(), owner, procedure, reinterpret_cast<LPARAM>(&state), nullptr);
    // Zero is none of the pages' OK codes, so PageResult reads it as Cancel and AskPassword as a
    // refusal.
    return result < 0 ? 0 : result;
}
