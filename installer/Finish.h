// The end of an installation: the uninstaller, the Uninstall registry entry, "reboot.dat",
// "Uninstall.DAT", the post-installation batch and notification, "Install.log", the reboot
// question, the exit batch, the launches, and the exit.
#pragma once

#include "core/Stream.h"

void CreateUninstaller();
// True when the entry was saved (its UninstallString reads back as written).
bool WriteUninstallKey();
void WriteRebootMarker();
[[noreturn]] void FinishInstallation();
// Gives an executable file the icons of an .ico file (a resource update already begun).
bool SetExeIcon(Stream& iconFile, class ResourceUpdater& updater);
