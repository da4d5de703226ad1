// Install variables: names between percent signs ("%InstallDir%", "%ProgramsDir%", ...) that
// paths, registry lines, shortcut fields and commands of the settings may hold.
#pragma once

#include "core/String.h"

// The existing installation's version (UTF-16, empty when none) and the portable flag.
extern String OldVersion;
extern bool PortableInstall;

// Replaces the 54 install variables in table order (case-insensitive, except the two old-version
// parts), then the Windows environment variables. The text is UTF-16.
void ExpandInstallVars(String& text);
// "0" no existing installation, "1" the same version, "2" an older one, "3" a newer one.
const char* ExistingVersionCode();
// A notification address (8-bit): trimmed, then %version%, %Session% and the %OS...% names.
void ExpandSystemVariables(String& address, const char* version);

// Each variable's name and current value, in table order (the batch files' SET lines).
int InstallVariableCount();
const wchar_t* InstallVariableName(int index);
String InstallVariableValue(int index);
