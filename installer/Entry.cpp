/*
 * Starts the program, chooses between installing and uninstalling, and holds the ways out.
 * InstallerMain prepares the process, copies the command line into the global modes, and then
 * either enters the uninstall branch or loads the settings from the payload and starts the
 * installation. Cancelling, fatal messages and the end of an uninstall all lead to ExitInstaller,
 * which takes down windows, log and notifications in a fixed order.
 */
#include "installer/Entry.h"

#include <ole2.h>

#include "core/CodePage.h"
#include "core/Fatal.h"
#include "core/ProductIdentity.h"
#include "crash/CrashHandler.h"
#include "installer/CommandLine.h"
#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/InstallLog.h"
#include "installer/MessageBoxes.h"
#include "installer/Notify.h"
#include "installer/Payload.h"
#include "installer/Pipeline.h"
#include "installer/Settings.h"
#include "installer/Uninstaller.h"
#include "platform/Gui.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/Security.h"

namespace {

const char kCaption[] = "Brelandor Setup";
const wchar_t kCaptionW[] = L"Brelandor Setup";

// The folder and product name are replaced only when given, so their earlier values survive
// otherwise. The uninstall target isn't copied; InstallerMain passes it on directly.
void ApplyCommandLine(const CommandLineOptions& options) {
    AutomaticMode = options.automatic;
    SilentMode = options.silent;
    StartMinimised = options.minimised;
    UninstallMode = options.uninstall;
    if (options.hasInstallDir) {
        InstallDir = options.installDir;
        // The 8-bit copy must follow every change of InstallDir made here, or the two would name
        // different folders.
        ToCodePage(InstallDir, InstallDirNarrow, kAnsiCodePage);
    }
    if (options.hasProductName) {
        ProductName = options.productName;
        ProductNameFromCommandLine = true;
    }
    RunAfterSuccess = options.runAfterSuccess;
    for (int i = 0; i < 3; ++i) BatchAdditions[i] = options.batchAdditions[i];
}

void LoadIcons(HINSTANCE instance) {
    SmallIcon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                ::GetSystemMetrics(SM_CXSMICON),
                                                ::GetSystemMetrics(SM_CYSMICON), 0));
    LargeIcon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                ::GetSystemMetrics(SM_CXICON),
                                                ::GetSystemMetrics(SM_CYICON), 0));
}

[[noreturn]] void RunUninstallBranch(const String& target) {
    if (target.IsEmpty()) UsageError(String(L"Product name required"));
    // The notification and the batch depend on success, but the exit code is 0 either way.
    if (RunUninstall(target)) {
        QueueNotification(UninstallNotifyAddress().Chars(), 0);
        WriteSelfDeleteBatch();
    }
    ExitInstaller(0);
}

}  // namespace

[[noreturn]] void ExitInstaller(int exitCode) {
    // An exception during the cleanup must not leave a function that never returns, so the process
    // is then ended at once with the same code.
    try {
        CloseProgressDialog();
        if (BackgroundWindow) {
            ::ShowWindow(BackgroundWindow, SW_MINIMIZE);
            ::DestroyWindow(BackgroundWindow);
            // Cleared because the handle is dead after the window is destroyed, and messages are
            // still handled below.
            BackgroundWindow = nullptr;
        }
        PumpMessages();
        CloseLog();
        // The thread is stopped before the cleanup of what it may still be using.
        StopNotificationThread();
        NotifyCleanup();
        ::OleUninitialize();
    } catch (...) {
        ::TerminateProcess(::GetCurrentProcess(), UINT(exitCode));
    }
    ::ExitProcess(UINT(exitCode));
}

[[noreturn]] void AbortWithMessage() {
    QueueNotification(Settings.addresses[kAbortAddress].Chars(), 0);
    // Automatic mode leaves without a box; exit code 1 is then the only sign for the caller.
    if (!AutomaticMode) {
        String text = GetLangText(UninstallMode ? 101 : 98);
        String caption = GetLangText(111);
        ShowMessageBox(text.CharsW(), caption.CharsW(), MB_ICONEXCLAMATION | MB_OK);
    }
    ExitInstaller(1);
}

void ConfirmCancel() {
    String text = GetLangText(28);
    String caption = GetLangText(20);
    // After No, this returns and the caller carries on where it was.
    if (AskYesNo(text.CharsW(), caption.CharsW())) AbortWithMessage();
}

void ErrorBoxCallback(const char* message) {
    // Tests the silent mode, not the automatic one: a fatal error is still shown in a plain
    // automatic run.
    if (!SilentMode) {
        String caption = GetLangText(21);
        // An error can come before the payload is opened, so an empty caption is allowed for.
        if (caption.IsEmpty()) caption = String(L"Error");
        String text;
        CodePageToString(message, INT_MAX, text, 1252);
        ShowMessageBox(text.CharsW(), caption.CharsW(), MB_ICONHAND | MB_OK);
    }
    ExitInstaller(1);
}

[[noreturn]] void InstallerMain(HINSTANCE instance) {
    ProductIdentity& identity = TheProductIdentity();
    identity.productName = kCaption;
    identity.productNameW = kCaptionW;
    SetCrashHandler(InstallerCrashed);
    ::OleInitialize(nullptr);
    SetProcessPrivilege("SeTakeOwnershipPrivilege", true, nullptr);
    // Set before the command line is parsed, so that fatal errors from there on reach this
    // callback.
    SetFatalCallback(ErrorBoxCallback);
    InstanceHandle = instance;
    SessionNumber = RandomInt63();
    LoadIcons(instance);

    CommandLineOptions options;
    String error;
    if (!ParseCommandLine(GetCommandLineArgs(), options, error)) UsageError(error);
    ApplyCommandLine(options);
    // Never returns, so an uninstall run doesn't open the payload.
    if (UninstallMode) RunUninstallBranch(options.uninstallTarget);

    ResetSettings();
    Streng settings;
    OpenPayload(settings);
    // Has to come before the title and the start address are used, since both are settings.
    ReadSettings(settings);
    ExpandTextPlaceholders(Settings.installerTitle);
    QueueNotification(Settings.addresses[kStartAddress].Chars(), 0);
    BuildUninstallerImage(OwnInstallerFile(), InstallOptions2);
    // This function is declared as never returning, so the installation has to end the process
    // itself.
    RunInstallation();
}
