// The payload's archive: blocks (hashed, optionally enciphered and xz-compressed) whose decoded
// bytes are the file records back to back, read one record at a time in archive order.
#pragma once
#include <cstdint>

#include "core/Stream.h"
#include "core/String.h"
#include "installer/Settings.h"

struct FileRecord {
    String name;  // 8-bit path text
    uint32_t destinationType = 0;
    uint32_t flags = 0;
    uint32_t attributes = 0;  // 0xFFFFFFFF keeps the system's
    FileTimeStamp date;
    String version;    // 8-bit
    String icon;       // UTF-16, only with flags & 0x3
    String arguments;  // 8-bit
    String target;     // UTF-16
    String extra;      // 8-bit
    uint32_t userInterfaceLevel = 0;  // destination type 11 only
    const uint8_t* data = nullptr;    // the contents where they lie in the decoded block
    int32_t size = 0;
};

// Positions the reader at the archive (inside the mapped section, or read from the file) and
// tests its length (46) and hash (55). `section` is the mapped section's first byte.
void LocateArchive(const uint8_t* section, uint32_t sectionBytes, Stream* file);
// The next record; valid until the following call.
const FileRecord& ReadFileRecord(int index);
// The end tests: no block left (80), every decoded byte consumed (83).
void FinishArchive();

// Progress and status reports of the reader.
struct ArchiveProgress {
    virtual ~ArchiveProgress() = default;
    virtual void BlockStatus() {}            // text 29 while a block is read
    virtual void Progress(int percent) {}
    virtual void Pump() {}
};
void SetArchiveProgress(ArchiveProgress* progress);
