// The system-integration steps after the file copy phase: shared-file counts, COM servers,
// type libraries, drivers, the uninstaller command and its shortcuts, the settings' shortcuts,
// the taskbar pin; then the registry lines, file associations, firewall exceptions, readme and
// licence copies, and the system path.
#pragma once

#include "core/String.h"

// "SharedFiles": the shared entries this installation counted, each quoted, joined by ";".
String& SharedFilesText();
// %UninstallDir% joined with the settings' uninstaller file name, and "/u:\"<key name>\"".
const String& UninstallerPath();
const String& UninstallerArguments();

void IncrementSharedFileCounts();
void RegisterComFiles();
void RegisterTypeLibraries();
void InstallInfDrivers();
void PrepareUninstallerCommand();
void CreateShortcuts();
void PinToTaskbar();
void WriteRegistryLines();
void InstallAssociations();
void InstallFirewallExceptions();
void SaveReadmeAndLicenceCopies();
void ExtendSystemPath();

// Every step in order, each under the step crash guard.
void RunRegistrationSteps();
