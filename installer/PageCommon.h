// What every installer dialog shares: the set-up on WM_INITDIALOG (Close item, icons, centring,
// texts, button row, page header), the common message handling (OK and Cancel, transparent
// texts, the page background) and the runner that turns a failed dialog into a cancel.
#pragma once

#include "core/String.h"
#include "installer/Background.h"
#include "platform/Win.h"

struct PageState {
    PageStyle style = kPagePlain;
    bool wizard = true;     // a wizard page: gets the page header
    bool closeItem = true;  // the system menu's Close item is enabled
    bool aligned = false;   // placed by its own code instead of centred
    // Language text numbers; -1: the control keeps its template text.
    int header = -1;
    int headerCaption = 65;  // the caption of banner pages
    int caption = -1;  // dialogs without a page header
    int mainText = -1;
    int okText = -1;
    int cancelText = -1;
    unsigned rowFlags = 0;
    bool centreMainText = false;  // 1009 is centred vertically in its template box
    Rect mainTextBox;             // that box, read by the set-up
};

// The window classes of the templates' progress bar and link control, registered once.
void RegisterCommonControls();

// The state given to the dialog as its creation parameter (a PageState or a type derived from
// it); null before WM_INITDIALOG.
PageState* PageStateOf(HWND dialog);
void AttachPageState(HWND dialog, LPARAM state);

// The common set-up of WM_INITDIALOG, after the state is attached.
void SetupPage(HWND dialog, PageState& state);
// OK and Cancel end the dialog with 1001 and 1003 (Escape and Close count as Cancel), texts on
// the banner and the white page are drawn transparently, the page paints its background.
INT_PTR CommonDialogHandler(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Centred on the background window, or on the work area when there is none (or it is
// minimised).
void CentreOnBackground(HWND window);
// A button or text gets language text n; buttons keep their template label when it is empty.
void SetPageText(HWND dialog, int id, int number);
void SetButtonText(HWND dialog, int id, int number);
// OK (picture 4) and Cancel (picture 5) as a button row.
void LayOutPageButtons(HWND dialog, unsigned flags);
// Gives the window the installer's icons when the settings ask for them.
void GiveInstallerIcons(HWND window);
// Vertically centres a static text in the box it had in the template (its lines measured with
// its font); the box stays where it was when the text is higher.
void CentreTextVertically(HWND dialog, int id, const Rect& box);

// Runs a modal dialog owned by the owner; a dialog that could not be shown answers 0.
INT_PTR RunPage(const String& templateName, HWND owner, DLGPROC procedure, PageState& state);
