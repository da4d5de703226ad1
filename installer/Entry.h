// The installer's entry function and its ways out of the program.
#pragma once

#include "platform/Win.h"

// Runs the whole installation or uninstallation on the main thread; never returns.
[[noreturn]] void InstallerMain(HINSTANCE instance);

// The one exit of the installer and of the uninstaller.
[[noreturn]] void ExitInstaller(int exitCode);
// The user cancelled, or a step refused to continue: exit code 1.
[[noreturn]] void AbortWithMessage();
// Asks whether to cancel; Yes leaves through AbortWithMessage.
void ConfirmCancel();
// The 8-bit fatal callback of the installer: shows the message and exits with code 1.
void ErrorBoxCallback(const char* message);
