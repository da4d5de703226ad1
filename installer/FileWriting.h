// Writing one target file (with retries, date, attributes, and replacement at the next reboot
// when it is in use), Windows Installer packages, font registration, the settings' conditional
// deletions, and the removal of stale reboot-time operations.
#pragma once
#include <cstdint>

#include "core/HashMap.h"
#include "core/String.h"
#include "platform/FileTime.h"
#include "platform/Win.h"

// False when the file was not written: the reason is in `failures`, except when a replacement
// at the next reboot was scheduled (then `replaced` is true and the log tells).
bool WriteTargetFile(const String& target, const void* data, int size, const FileTimeStamp& date,
                     String& failures, uint32_t attributes, bool existed, bool& replaced);
uint32_t MsiInstall(const wchar_t* package, const wchar_t* properties, int uiLevel, HWND owner);
bool RegisterFont(const String& displayName, const String& fileName);
void DeleteFilesOrScheduleAtReboot(bool installing);
// Drops pending deletions and moves whose target is one of the (lower-case 8-bit) paths.
void RemovePendingRenames(const HashMap<bool, String>& paths, bool installing);
