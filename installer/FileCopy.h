// The file copy phase: restore point, uninstall and shared folders, the batches before the
// copy, conditional deletions, then every file record of the archive to its target.
#pragma once
#include <cstdint>

#include "core/String.h"
#include "platform/FileTime.h"

// Lists the phase leaves for the registration steps and the finish (8-bit path texts).
extern String SharedFileList;   // entries separated by nothing: one per AddTail below
struct FileCopyLists;
const FileCopyLists& CopyLists();

bool IsInstallDirType(uint32_t destinationType);
bool IsFileDateNewer(const String& path, const FileTimeStamp& date);
void GrantDirectoryRights(const String& folder);
// Text 77 with "<file>" replaced: the status line while a file is written or registered.
String StatusFileText(const String& what);

void RunFileCopyPhase();

// The restore point begun before the copy and ended by the finish.
class SystemRestore& InstallRestorePoint();
