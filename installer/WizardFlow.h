// The fixed sequence of checks and wizard pages before the installation: language, bitness,
// Windows version, master product, second copy, earlier installation, greeting, password,
// licence and readme, running programs, destination and start-menu folders, progress window.
// Every way out ends the process with exit code 1.
#pragma once
#include <cstdint>

#include "core/String.h"

extern bool ExistingInstallation;
extern bool SameVersionReinstall, UpgradeInstall, DowngradeInstall;
extern String OldInstallLocation;   // UTF-16
extern String OldSharedFiles;       // 8-bit
extern String OldStartMenuFolder;   // UTF-16
extern int64_t NeededDiskSpace;

void RunPreInstallation();

// Opens the product's Uninstall entry read-only; installed when it has an uninstall command.
bool FindPreviousInstall(const String& keyName, String* location, String* version);
void CloseRunningPrograms(int modeMask);
int64_t DiskSpaceNeeded(wchar_t driveLetter);
// The message of the first destination check that refuses the folder; empty when it passes.
String RefuseDestination(const String& folder);
