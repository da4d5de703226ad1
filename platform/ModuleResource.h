// Reading a module's resources and a file's version information, and replacing resources
// inside an executable file.
#pragma once
#include <cstdint>

#include "core/String.h"
#include "platform/Win.h"

// FindResourceA of a numeric id; an id above 0xFFFF (a name, not a number) gives null.
HRSRC FindResourceById(HMODULE module, uintptr_t id, const char* type);
// The resource's bytes (size, when asked, receives their count); null when it is missing.
const void* LoadResourceData(HMODULE module, uintptr_t id, const char* type, DWORD* size);

// The version block of a file (GetFileVersionInfoW); a file without one clears out and
// answers false. The 8-bit form takes a path text ("|" + UTF-8 or ANSI).
bool ReadVersionBlock(const String& path, String& out);
bool ReadVersionBlockA(const String& path, String& out);
// The "FileVersion" text of the first translation (0409/04E4 without one), with commas made
// dots and blanks removed; with pad, upper case and every dotted part zero-padded to ten
// digits. Empty without version information. 8-bit path text.
String GetFileVersionString(const String& path, bool pad);

// One resource update of an executable file: Begin opens it, Update replaces or adds
// resources, End commits or discards them. Failures: last error 6 (ERROR_INVALID_HANDLE)
// without an open update, 1154 (ERROR_INVALID_DLL) when the system lacks the update calls,
// otherwise the system's own error. An update still open at destruction is discarded.
class ResourceUpdater {
public:
    ResourceUpdater() = default;
    ~ResourceUpdater();
    ResourceUpdater(const ResourceUpdater&) = delete;
    ResourceUpdater& operator=(const ResourceUpdater&) = delete;

    // Commits an update still open, then opens the file (UTF-16 path; the A form an 8-bit
    // path text). deleteExisting starts from a file without resources.
    bool Begin(const String& path, bool deleteExisting);
    bool BeginA(const String& path, bool deleteExisting);
    bool Update(uint16_t id, const char* type, uint16_t language, const void* data, DWORD size);
    bool UpdateData(uint16_t id, const char* type, uint16_t language, const String& data);
    // The update is forgotten in either case; the answer is the system's.
    bool End(bool discard);
    bool IsOpen() const { return handle_ != nullptr; }

private:
    HANDLE handle_ = nullptr;
};
