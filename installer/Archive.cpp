/*
 * Turns the archive's stored blocks into file records, with a queue of decoded bytes between the
 * two. LocateArchive sets the read position and empties the queue, ReadFileRecord pulls in blocks
 * through ReadBlock until a whole record is there, and FinishArchive tests that nothing is left
 * over. The calls must come in that order, with indexes in archive order, because the shared state
 * only moves forward. Damage is reported through CorruptInstallerError, with codes that tell the
 * failed tests apart.
 */
#include "installer/Archive.h"

#include "core/ChunkQueue.h"
#include "core/Fatal.h"
#include "installer/InstallerState.h"
#include "installer/Payload.h"
#include "installer/Xz.h"

namespace {

const int kRecordOverrun = 101;  // a record whose fields run past its own length

// The default reporter, whose calls do nothing, so the reader never has to test g_progress for
// null.
ArchiveProgress g_quiet;
ArchiveProgress* g_progress = &g_quiet;

String g_outsideArchive;   // the archive read from the file, when it lies outside the section
const uint8_t* g_read = nullptr;
int64_t g_left = 0;
ChunkQueue g_queue;
// FileRecord::data points into these bytes, so the next record read ends its validity.
String g_record;           // the current record's bytes
FileRecord g_current;

uint32_t LoadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void ReadBlock() {
    g_progress->BlockStatus();
    // A block starts with 8 bytes: its length and its hash.
    if (g_left < 8) CorruptInstallerError(63);
    int32_t length = int32_t(LoadU32(g_read));
    g_read += 4;
    g_left -= 4;
    // Also catches lengths above 0x7FFFFFFF, which turn negative in the cast.
    if (length < 1) CorruptInstallerError(61);
    // The hash is still unread, so its 4 bytes don't count as content: with 16 bytes left, a block
    // may hold at most 12.
    if (length > g_left - 4) CorruptInstallerError(63);
    uint32_t hash = LoadU32(g_read);
    g_read += 4;
    g_left -= 4;
    String block(g_read, length);
    // The hash covers the stored bytes, so it is tested before deciphering and decompressing
    // change them.
    if (block.Hash() != hash) CorruptInstallerError(62);
    if (InstallOptions3 & 0x1000) {
        PayloadCipher.ClearBlock();
        // A block that does not decipher is damage, never an empty block to skip.
        if (!PayloadCipher.DecryptBuffer(block, block)) CorruptInstallerError(60);
    }
    if ((InstallOptions1 & 0x20) && !XzDecompress(block)) CorruptInstallerError(60);
    g_queue.AppendString(block);
    g_read += length;
    g_left -= length;
}

}  // namespace

void SetArchiveProgress(ArchiveProgress* progress) { g_progress = progress ? progress : &g_quiet; }

void LocateArchive(const uint8_t* section, uint32_t sectionBytes, Stream* file) {
    const PayloadHeader& h = ThePayloadHeader;
    const PayloadSection& s = ThePayloadSection;
    int64_t bytes;
    if (Settings.archiveOutside == 1) {
        // With raw data at 1000, a header length of 200 and a file size of 5000, the archive
        // starts at 1200 and must be 3800 bytes long.
        int64_t offset = int64_t(s.pointerToRawData) + h.headerAndSettingsLength;
        bytes = int64_t(s.fileSize) - offset;
        if (bytes != h.archiveLength) CorruptInstallerError(46);
        g_outsideArchive.Clear();
        if (bytes > 0 && (!file || !g_outsideArchive.TrySetLength(int(bytes)) ||
                          !file->ReadBytesAt(g_outsideArchive.Buffer(), int(bytes), int(offset))))
            FatalError("Error code 2: failed to read archive data\r\nsize=%d pos=%d", int(bytes), int(offset));
        g_read = reinterpret_cast<const uint8_t*>(g_outsideArchive.Chars());
    } else {
        bytes = int64_t(h.payloadLength) - h.headerAndSettingsLength;
        // The header's payload length must stay inside what was mapped.
        if (bytes != h.archiveLength || int64_t(h.payloadLength) > int64_t(sectionBytes))
            CorruptInstallerError(46);
        g_read = section + h.headerAndSettingsLength;
    }
    if (HashBytes(g_read, int(bytes)) != h.archiveHash) CorruptInstallerError(55);
    g_left = bytes;
    // Drops decoded bytes left from an earlier pass, which would otherwise be read as the first
    // record.
    String drained;
    g_queue.TakeAll(drained);
}

const FileRecord& ReadFileRecord(int index) {
    while (!g_queue.ReadString(g_record)) ReadBlock();
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(g_record.Chars());
    SetPayloadCursor(begin, begin + g_record.Length(), kRecordOverrun);
    int count = ThePayloadHeader.fileCount;
    // For 10 files, index 5 gives 28 + 31 = 59. The test avoids a division by zero.
    if (count > 0) g_progress->Progress(28 + index * 62 / count);

    FileRecord& r = g_current;
    // Clears the fields that are read only under a condition, so they can't carry over from the
    // previous record.
    r = FileRecord();
    PayloadReadStr(r.name);
    if (r.name.IsEmpty()) CorruptInstallerError(70);
    r.destinationType = PayloadReadU32();
    r.flags = PayloadReadU32();
    r.attributes = PayloadReadU32();
    r.date.year = int32_t(PayloadReadU32());
    r.date.month = int32_t(PayloadReadU32());
    r.date.day = int32_t(PayloadReadU32());
    r.date.hour = int32_t(PayloadReadU32());
    r.date.minute = int32_t(PayloadReadU32());
    r.date.second = int32_t(PayloadReadU32());
    PayloadReadStr(r.version);
    // Read only when the flag is set; otherwise each later field would be taken from the wrong
    // place.
    if (r.flags & 0x3) PayloadReadStrW(r.icon);
    PayloadReadStr(r.arguments);
    PayloadReadStrW(r.target);
    PayloadReadStr(r.extra);
    if (r.destinationType == 11) {
        r.userInterfaceLevel = PayloadReadU32();
        // Overridden after the read, because the field has to be consumed either way.
        if (SilentMode) r.userInterfaceLevel = 2;
    }
    int32_t size = PayloadFileSize(index);
    if (size < 0) CorruptInstallerError(71);
    if (size > 0x40000000) CorruptInstallerError(72);
    r.size = size;
    r.data = PayloadSkip(size);
    if (PayloadReadU32() != HashBytes(r.data, size)) CorruptInstallerError(100);
    g_progress->Pump();
    return r;
}

void FinishArchive() {
    if (g_left != 0) CorruptInstallerError(80);
    if (!g_queue.AtEnd()) CorruptInstallerError(83);
    g_progress->Progress(91);
}
