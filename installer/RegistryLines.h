// The settings' registry lines: CSV records of one field (a key to create) or five (key, value
// name, type code, data, action code). A key is a full path with its root, or "\HKAU\" and a
// path under every user hive.
#pragma once

#include "core/String.h"
#include "platform/Win.h"

// The bytes a line's data field stands for and the registry type they are stored as: 1 REG_SZ
// (install variables expanded), 2 REG_EXPAND_SZ (as written), 3 REG_BINARY (hex pairs, spaces
// ignored), 4 REG_DWORD (signed decimal), 11 REG_QWORD (unsigned decimal), any other code that
// type with no data. False (last error ERROR_INVALID_DATA) for binary data that is not hex pairs.
bool RegistryLineData(int typeCode, const String& data, String& bytes, DWORD& registryType);

// Every record of the UTF-16 text as the installation applies it; failures go to the failure text.
void ApplyRegistryLines(const String& lines, REGSAM access);
// What the uninstallation removes: the values of actions 2, 3 and 5, then the one-field keys
// that are empty by then, the last listed first.
void RemoveRegistryLines(const String& lines, REGSAM access);
