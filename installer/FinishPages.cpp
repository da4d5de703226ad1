// The progress window of the installation and the summary page at its end.
#include "installer/Background.h"
#include "installer/Entry.h"
#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/MessageBoxes.h"
#include "installer/PageCommon.h"
#include "installer/Payload.h"
#include "installer/Pages.h"
#include "installer/Settings.h"
#include "platform/Fonts.h"
#include "platform/Gui.h"
#include "platform/Window.h"
#include "resources/dialog_ids.h"

#include <commctrl.h>

// Filled when the summary page closes and read by FinishInstallation, which acts on the launch and
// open choices.
FinishChoices SummaryChoices;

namespace {

// Positions of the two pages in Settings.dialogStyles.
enum { kProgressStyle = 6, kSummaryStyle = 7 };

// Adds the one resource the window owns itself, the heading font. It is created in WM_INITDIALOG
// and freed in WM_DESTROY. The state must outlive CreateProgressDialog, because the window keeps a
// pointer to it.
struct ProgressState : PageState {
    HFONT headingFont = nullptr;
};
ProgressState g_progress;  // the one progress window

INT_PTR CALLBACK ProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        AttachPageState(dialog, lParam);
        ProgressState& state = *reinterpret_cast<ProgressState*>(lParam);
        bool wholeScreen = BackgroundWindow && Settings.backgroundMaximised;
        AlignWindow(dialog, Settings.progressAlignment, wholeScreen ? 0 : 1);
        SetupPage(dialog, state);
        // Backing out is not offered during an uninstall or when bit 0x200000 is set. The click
        // handler below tests that bit again.
        if (UninstallMode || (InstallOptions1 & 0x200000)) EnableItem(dialog, IDC_BACK_OUT, false);
        if (state.style == kPagePlain || state.style == kPageBanner) {
            // Ten percent above the dialog's base unit: 16 gives 17.6, rounded to 18.
            int height = RoundToInt(1.1 * GetDialogBaseUnitY(dialog));
            state.headingFont = MakeFont("MS Shell Dlg 2", height, 0, DEFAULT_CHARSET, 400, 0, 0, DEFAULT_QUALITY,
                                         DEFAULT_PITCH | FF_DONTCARE, CLIP_DEFAULT_PRECIS, OUT_DEFAULT_PRECIS);
            if (state.headingFont)
                ::SendDlgItemMessageW(dialog, IDC_MAIN_TEXT, WM_SETFONT,
                                      reinterpret_cast<WPARAM>(state.headingFont), TRUE);
        }
        return TRUE;
    }
    case WM_COMMAND:
        // Only the button itself asks; menus and accelerators do nothing here.
        if (LOWORD(wParam) == IDC_BACK_OUT && lParam && HIWORD(wParam) == BN_CLICKED &&
            !(InstallOptions1 & 0x200000))
            ConfirmCancel();
        // Commands end here, so Esc, which arrives as IDCANCEL, does not reach
        // CommonDialogHandler.
        return TRUE;
    // Refuses to let Windows end the session while the work is running. A dialog procedure passes
    // this answer through DWLP_MSGRESULT; returning FALSE alone would only mean that the message
    // was not handled.
    case WM_QUERYENDSESSION:
        ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, FALSE);
        return TRUE;
    case WM_DESTROY: {
        ProgressState* state = static_cast<ProgressState*>(PageStateOf(dialog));
        // The state can be missing if the window goes before it was attached. The pointer is
        // cleared so the font is not deleted twice.
        if (state && state->headingFont) {
            DeleteGdiObject(state->headingFont);
            state->headingFont = nullptr;
        }
        return FALSE;
    }
    }
    return CommonDialogHandler(dialog, message, wParam, lParam);
}

// The summary's choices in the order they are offered.
struct Offer {
    int id;
    int text;
    // When false the box is hidden and unchecked, so StoreChoices reads it as not chosen.
    bool applies;
    bool checked;
    bool FinishChoices::*choice;
};

bool IsChoiceBox(int id) {
    return id == IDC_LAUNCH || id == IDC_OPEN_DOCUMENT || id == IDC_OPEN_FILE || id == IDC_OPEN_LOG;
}

// Stacks the boxes that apply without gaps, starting where the page style has room. Positions are
// in dialog units until MapDialogRect turns them into pixels.
void PlaceOffers(HWND dialog, PageStyle style) {
    const Offer offers[] = {
        {IDC_LAUNCH, 84, !Settings.addresses[kOfferApplication].IsEmpty(), (InstallOptions3 & 0x4) != 0,
         &FinishChoices::launchApplication},
        {IDC_OPEN_DOCUMENT, 83, !Settings.addresses[kOfferDocument].IsEmpty(), (InstallOptions3 & 0x8) != 0,
         &FinishChoices::openDocument},
        {IDC_OPEN_FILE, 87, !Settings.addresses[kOfferFile].IsEmpty(), (InstallOptions3 & 0x10) != 0,
         &FinishChoices::openFile},
        {IDC_OPEN_LOG, 85, (InstallOptions2 & 0x2000000) != 0, false, &FinishChoices::openLog},
    };
    int shown = 0;
    for (const Offer& o : offers) shown += o.applies ? 1 : 0;
    int x = 20, y = 98;
    // Rows are 14 units apart, so each missing box moves the start down by half a row and keeps
    // the block centred: four boxes start at 64, two start at 78 and 92.
    if (style == kPagePlain) x = 12, y = 64 + 7 * (4 - shown);
    else if (style == kPageSide || style == kPageFull) x = 98, y = 72;
    for (const Offer& o : offers) {
        HWND box = GetItem(dialog, o.id);
        SetItemCheck(dialog, o.id, o.applies && o.checked);
        if (!o.applies) {
            HideItem(dialog, o.id, true);
            // Skips the step to the next row, so a hidden box leaves no hole.
            continue;
        }
        SetPageText(dialog, o.id, o.text);
        RECT r = {x, y, 275, y + 9};
        ::MapDialogRect(dialog, &r);
        ::MoveWindow(box, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        y += 14;
    }
}

// Starts from all false; with keep false, as on cancel, nothing is launched or opened afterwards.
// Must run before the dialog ends, while the boxes can still be read.
void StoreChoices(HWND dialog, bool keep) {
    SummaryChoices = FinishChoices();
    if (!keep) return;
    SummaryChoices.launchApplication = IsItemChecked(dialog, IDC_LAUNCH);
    SummaryChoices.openDocument = IsItemChecked(dialog, IDC_OPEN_DOCUMENT);
    SummaryChoices.openFile = IsItemChecked(dialog, IDC_OPEN_FILE);
    SummaryChoices.openLog = IsItemChecked(dialog, IDC_OPEN_LOG);
}

INT_PTR CALLBACK SummaryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        AttachPageState(dialog, lParam);
        PageState& state = *reinterpret_cast<PageState*>(lParam);
        SetupPage(dialog, state);
        PlaceOffers(dialog, state.style);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
        PageState* state = PageStateOf(dialog);
        // Check boxes ask for their background through this message too. On the full page they are
        // painted white, and the brush is returned directly, as dialog procedures do for colour
        // messages.
        if (state && state->style == kPageFull && IsChoiceBox(GetControlId(reinterpret_cast<HWND>(lParam)))) {
            ::SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
            return reinterpret_cast<INT_PTR>(GetWhiteBrush());
        }
        break;
    }
    case WM_COMMAND:
        // Both buttons end the dialog with the same result; only the stored choices tell them
        // apart.
        if (LOWORD(wParam) == IDC_NEXT || LOWORD(wParam) == IDCANCEL) {
            StoreChoices(dialog, LOWORD(wParam) == IDC_NEXT);
            ::EndDialog(dialog, 1);
            return TRUE;
        }
        break;
    }
    return CommonDialogHandler(dialog, message, wParam, lParam);
}

}  // namespace

// Does nothing when the progress window is switched off, in silent mode, or when the window
// already exists, so repeated calls are harmless.
void CreateProgressDialog() {
    if (!(InstallOptions2 & 0x80000) || SilentMode || ProgressWindow) return;
    RegisterCommonControls();
    // Clears what an earlier window left before the fields are set again.
    g_progress = ProgressState();
    g_progress.style = PageStyleOf(Settings.dialogStyles[kProgressStyle]);
    g_progress.aligned = true;
    g_progress.header = UninstallMode ? 55 : 54;
    g_progress.headerCaption = UninstallMode ? 55 : 65;
    g_progress.mainText = UninstallMode ? 71 : 39;
    g_progress.cancelText = 49;
    if (g_progress.style == kPagePlain || g_progress.style == kPageBanner) g_progress.rowFlags = kRowCentred;
    String name = PageTemplateName("Progress", g_progress.style);
    ProgressWindow =
        dlg_create_w(name.Chars(), BackgroundWindow, ProgressProc, reinterpret_cast<LPARAM>(&g_progress), nullptr);
    // Lets the new window paint before the caller goes on with its work.
    PumpMessages();
}

// Returns only whether the log should be opened; the other choices stay in SummaryChoices for
// FinishInstallation. Because the page is modal, its state can live on the stack.
bool ShowSummaryDialog() {
    // Reset first, so a page that could not be shown leaves no choices behind.
    SummaryChoices = FinishChoices();
    PageState state;
    state.style = PageStyleOf(Settings.dialogStyles[kSummaryStyle]);
    state.closeItem = false;
    state.header = 43;
    state.mainText = 42;
    state.okText = 95;
    state.centreMainText = true;
    RunPage(PageTemplateName("Summary", state.style), OwnerWindow(), SummaryProc, state);
    return SummaryChoices.openLog;
}
