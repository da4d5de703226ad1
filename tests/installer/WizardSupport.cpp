/*
 * Swaps the installer's global state for a neutral one while a wizard test runs, and plays the
 * user for the dialogs that test opens. WizardState copies the globals when built and writes them
 * back when destroyed, so it has to outlive everything that reads them. DialogDriver polls from a
 * thread timer, which the modal loop of a dialog keeps serving, and hands each new dialog to the
 * next action. Actions and later steps run inside that loop, so they post their clicks and return.
 */
#include "tests/installer/WizardSupport.h"

#include "installer/InstallerState.h"
#include "installer/MessageBoxes.h"
#include "installer/Payload.h"
#include "installer/Settings.h"
#include "platform/Gui.h"

std::wstring W(const String& s) { return std::wstring(s.CharsW(), size_t(s.LengthW())); }

std::wstring TextOf(int n, const wchar_t* prefix) { return prefix + std::to_wstring(n); }

// Holds full copies, not references, because the constructor overwrites the originals right after
// filling it.
struct WizardState::Saved {
    uint32_t options1, options2, options3;
    bool automatic, silent, uninstall;
    String installDir, installDirNarrow, productName;
    InstallerSettings settings;
    Array<String> names;
    Array<Array<String>> texts;
    int language;
    HWND background, progress;
};

// Everything is copied before the first global is changed. InstallDir and InstallDirNarrow are
// saved but not reset, so a test that depends on them must set them itself. A global added to
// Saved needs a line here and one in the destructor.
WizardState::WizardState() : saved_(new Saved) {
    Saved& s = *saved_;
    s.options1 = InstallOptions1;
    s.options2 = InstallOptions2;
    s.options3 = InstallOptions3;
    s.automatic = AutomaticMode;
    s.silent = SilentMode;
    s.uninstall = UninstallMode;
    s.installDir = InstallDir;
    s.installDirNarrow = InstallDirNarrow;
    s.productName = ProductName;
    s.settings = Settings;
    s.names = LanguageNames;
    s.texts = LanguageTexts;
    s.language = CurrentLanguage;
    s.background = BackgroundWindow;
    s.progress = ProgressWindow;

    InstallOptions1 = InstallOptions2 = InstallOptions3 = 0;
    AutomaticMode = SilentMode = UninstallMode = false;
    BackgroundWindow = ProgressWindow = nullptr;
    ProductName = String(L"Test Product");
    Settings = InstallerSettings();
    SetLanguages({L"English"}, {L"T"});
}

WizardState::~WizardState() {
    Saved& s = *saved_;
    InstallOptions1 = s.options1;
    InstallOptions2 = s.options2;
    InstallOptions3 = s.options3;
    AutomaticMode = s.automatic;
    SilentMode = s.silent;
    UninstallMode = s.uninstall;
    InstallDir = s.installDir;
    InstallDirNarrow = s.installDirNarrow;
    ProductName = s.productName;
    Settings = s.settings;
    LanguageNames = s.names;
    LanguageTexts = s.texts;
    CurrentLanguage = s.language;
    BackgroundWindow = s.background;
    ProgressWindow = s.progress;
    delete saved_;
}

// The table has a row for each text number and a column for each language: prefixes "T" and "D"
// make row 5 hold "T5" and "D5". Names and prefixes are read independently, so pass the same count
// of both, or a language index may have no column.
void WizardState::SetLanguages(const std::vector<std::wstring>& names, const std::vector<std::wstring>& prefixes) {
    LanguageNames = Array<String>();
    for (const std::wstring& name : names) LanguageNames.AddTail(String(name.c_str()));
    LanguageTexts = Array<Array<String>>();
    for (int n = 0; n < 120; ++n) {
        Array<String> row;
        for (const std::wstring& prefix : prefixes) row.AddTail(String(TextOf(n, prefix.c_str()).c_str()));
        LanguageTexts.AddTail(row);
    }
    CurrentLanguage = 0;
}

// The number must be one of the 120 rows that SetLanguages made. A later SetLanguages call
// discards the text again.
void WizardState::SetText(int number, const std::wstring& text) {
    Array<String>* row = LanguageTexts.At(number);
    for (int i = 0; i < row->Count(); ++i) *row->At(i) = String(text.c_str());
}

std::wstring TextOfWindow(HWND window) { return W(GetWindowTextW16(window)); }

std::wstring ItemText(HWND dialog, int id) { return TextOfWindow(::GetDlgItem(dialog, id)); }

// GetWindowRect answers in screen coordinates. Mapping the rectangle as two points moves both
// corners into the client area of the dialog.
Rect ItemRect(HWND dialog, int id) {
    HWND item = ::GetDlgItem(dialog, id);
    RECT r;
    if (!item || !::GetWindowRect(item, &r)) return Rect();
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return Rect::FromRECT(r);
}

// The right and bottom edges are converted, not the width and height, so rounding can make the
// pixel size depend on x and y.
Rect DialogUnits(HWND dialog, int x, int y, int width, int height) {
    RECT r = {x, y, x + width, y + height};
    ::MapDialogRect(dialog, &r);
    return Rect::FromRECT(r);
}

namespace {
// Returning FALSE ends the enumeration at the first match. Static controls without text are passed
// over, as the icon of a message box is one.
BOOL CALLBACK FirstText(HWND child, LPARAM param) {
    wchar_t name[16] = {};
    ::GetClassNameW(child, name, 16);
    std::wstring text = TextOfWindow(child);
    if (_wcsicmp(name, L"Static") != 0 || text.empty()) return TRUE;
    *reinterpret_cast<std::wstring*>(param) = text;
    return FALSE;
}
}  // namespace

std::wstring MessageBoxText(HWND box) {
    std::wstring text;
    ::EnumChildWindows(box, FirstText, reinterpret_cast<LPARAM>(&text));
    return text;
}

// Posted, not sent: the call returns before the dialog has handled the click, so its effect can be
// checked only on a later tick.
void Click(HWND dialog, int id) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

namespace {

struct FindContext {
    const std::vector<HWND>* skip;
    HWND found;
};

// "#32770" is the window class of system dialogs, message boxes included. Hidden windows and those
// in the skip list are passed over.
BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
    auto* context = reinterpret_cast<FindContext*>(param);
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (!::IsWindowVisible(window) || wcscmp(name, L"#32770") != 0) return TRUE;
    for (HWND seen : *context->skip)
        if (seen == window) return TRUE;
    context->found = window;
    return FALSE;
}

// A timer callback gets no user pointer, so Tick finds its driver here. Only one driver can be
// active at a time.
DialogDriver* g_driver = nullptr;

}  // namespace

HWND FindThreadDialog(const std::vector<HWND>& skip) {
    FindContext context = {&skip, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&context));
    return context.found;
}

// With no window given, SetTimer ignores the id passed in and returns a new one, which the
// destructor needs to stop the timer.
DialogDriver::DialogDriver(std::vector<Action> actions) : actions_(std::move(actions)) {
    g_driver = this;
    lastProgress_ = ::GetTickCount();
    timer_ = ::SetTimer(nullptr, 0, 40, Tick);
}

DialogDriver::~DialogDriver() {
    ::KillTimer(nullptr, timer_);
    g_driver = nullptr;
}

// Without a live driver the step is dropped.
void DialogDriver::Later(std::function<void()> step) {
    if (g_driver) g_driver->later_.push_back(std::move(step));
}

void CALLBACK DialogDriver::Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (g_driver) g_driver->OnTick();
}

void DialogDriver::OnTick() {
    if (!later_.empty()) {
        // The step is taken out of the queue before it runs, so it may itself call Later() without
        // disturbing the vector in use.
        std::function<void()> step = std::move(later_.front());
        later_.erase(later_.begin());
        step();
        lastProgress_ = ::GetTickCount();
        // One step per tick, and waiting steps go before new dialogs.
        return;
    }
    HWND dialog = FindThreadDialog(handled_);
    if (!dialog) {
        // A dialog that waits for ever fails its test instead of hanging the run.
        HWND stuck = ::GetActiveWindow();
        // The unsigned difference stays right when the tick count wraps around. Setting
        // lastProgress_ again below spaces further cancels at least 20 seconds apart.
        if (stuck && ::GetTickCount() - lastProgress_ > 20000) {
            ++unexpected_;
            ::PostMessageW(stuck, WM_COMMAND, IDCANCEL, 0);
            lastProgress_ = ::GetTickCount();
        }
        return;
    }
    // Recorded before the action runs, so a tick that arrives meanwhile does not pick the same
    // dialog again.
    handled_.push_back(dialog);
    lastProgress_ = ::GetTickCount();
    if (seen_ < int(actions_.size())) {
        Action action = actions_[size_t(seen_++)];
        action(dialog);
    } else {
        // Unexpected dialogs count as seen too: three dialogs for two actions give Seen() 3 and
        // Unexpected() 1.
        ++seen_;
        ++unexpected_;
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
}
