// Process-wide state of the installer engine, filled once by the entry function, the settings
// reader and the dialogs; every step reads it.
#pragma once
#include <cstdint>

#include "core/String.h"
#include "platform/Win.h"

extern bool AutomaticMode;   // every dialog takes its default, no questions
extern bool SilentMode;      // no window or message box at all
extern bool StartMinimised;  // the background window starts minimised
extern bool UninstallMode;   // run the uninstaller instead of installing

extern String InstallDir;        // UTF-16, %InstallDir%
extern String InstallDirNarrow;  // the same as ANSI text, or "|" + UTF-8 when ANSI loses characters
extern String ProductName;       // UTF-16, %ProductName%
extern bool ProductNameFromCommandLine;  // the settings' product name then does not replace it
extern String RunAfterSuccess;   // UTF-16 command run after a successful installation
extern String BatchAdditions[3]; // 8-bit ANSI: appended to the pre-, post- and exit batches
extern int64_t SessionNumber;    // %Session%

extern HINSTANCE InstanceHandle;
extern HICON SmallIcon;
extern HICON LargeIcon;
