// What the settings reader asks of the rest of the system while it reads.
#pragma once

#include "core/String.h"

// Picture buttons in the folder dialogs: NT 6.0 or later, or NT 5.2 on a 32-bit system, not Wine.
bool PictureButtonsSupported();
// Creates the installer's background window (minimised when asked).
void CreateBackgroundWindowNow(bool minimised);
// A 64-bit product: switches off the file-system redirection of this 32-bit process.
bool SwitchOffRedirectionFor64BitProduct();
// The desktop folder for shortcuts: the common or the user's desktop joined with the name.
void DesktopShortcutsFolder(bool allUsers, const String& name, String& folder, String& narrow);
// The default installation folder of the settings, resolved as far as it can be before the
// wizard: "<os>" replaced, variables expanded, made absolute against Program Files.
String ResolveDefaultInstallDir(const String& setting, bool product64);
