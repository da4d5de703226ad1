// A folder of the product in the system's "Path" (the machine environment).
#pragma once

#include "core/String.h"

// Adds or removes the folder: %InstallDir% when it is empty, the folder itself when absolute,
// else %InstallDir% joined with it. A folder that does not exist is not added.
void AddToSystemPath(bool add, const String& folder);
// The edit of the "Path" text (UTF-16) for one entry, whole entries compared without regard to
// case; true when the text changed.
bool EditPathText(String& path, const String& entry, bool add);
