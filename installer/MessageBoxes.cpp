#include "installer/MessageBoxes.h"

#include "installer/InstallerState.h"
#include "platform/Gui.h"

HWND ProgressWindow = nullptr;
HWND BackgroundWindow = nullptr;

HWND OwnerWindow() { return ProgressWindow ? ProgressWindow : BackgroundWindow; }

void CloseProgressDialog() {
    if (ProgressWindow) ::DestroyWindow(ProgressWindow);
    ProgressWindow = nullptr;
}

int ShowMessageBox(const wchar_t* text, const wchar_t* caption, UINT style, HWND owner) {
    if (SilentMode) return 1;
    if (!caption) caption = ProductName.CharsW();
    if (!owner) owner = OwnerWindow();
    ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    return smw_run_w(owner, text, caption, style | MB_SETFOREGROUND);
}

bool AskYesNo(const wchar_t* text, const wchar_t* caption) {
    if (SilentMode) return true;
    return ShowMessageBox(text, caption, MB_ICONQUESTION | MB_YESNO) == IDYES;
}

bool AskOkCancel(const wchar_t* text, const wchar_t* caption) {
    if (SilentMode) return true;
    return ShowMessageBox(text, caption, MB_ICONQUESTION | MB_OKCANCEL) == IDOK;
}
