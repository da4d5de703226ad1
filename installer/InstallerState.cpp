/*
 * Defines the engine's shared state with its starting values: every mode off, all texts empty, no
 * instance or icons yet.
 */
#include "installer/InstallerState.h"

bool AutomaticMode = false;
bool SilentMode = false;
bool StartMinimised = false;
bool UninstallMode = false;

String InstallDir;
String InstallDirNarrow;
String ProductName;
bool ProductNameFromCommandLine = false;
String RunAfterSuccess;
String BatchAdditions[3];
int64_t SessionNumber = 0;

HINSTANCE InstanceHandle = nullptr;
HICON SmallIcon = nullptr;
HICON LargeIcon = nullptr;
