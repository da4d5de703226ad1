// File associations in HKEY_CLASSES_ROOT. Every default value the installation changes is kept,
// the first time it changes it, under the backup name in the same key: the old value with its
// type, or an empty text where there was none. The uninstaller restores or deletes exactly the
// values that have a backup, so values the installation found as it wanted them stay.
#pragma once

#include "core/List.h"
#include "core/String.h"
#include "installer/UninstallRecord.h"

// %ProductName% + " Backup", without backslashes, CR, LF and tab.
String AssociationBackupName();

// The uninstaller's step: each recorded association undone, then the shell told.
void RemoveAssociations(const List<UninstallAssociation>& associations);
