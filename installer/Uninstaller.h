// The uninstaller: removes what an installation of the named product made.
#pragma once

#include "core/String.h"

// True when the run reached its end without failures.
bool RunUninstall(const String& uninstallKeyName);
// Writes and starts the self-deleting batch; true when writing it failed.
bool WriteSelfDeleteBatch();
// The notification address read from the product's Uninstall entry (8-bit).
const String& UninstallNotifyAddress();
// Windows Installer removal: the command line plus " REMOVE=ALL".
uint32_t MsiUninstall(const wchar_t* package, const wchar_t* commandLine, int uiLevel);
bool DeleteFontValue(const String& name);
