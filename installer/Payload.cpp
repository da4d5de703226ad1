/*
 * Locates the ".setup" section of the running program's own file through the PE headers, parses
 * the header from memory, recovers the settings and builds the uninstaller image. OpenPayload
 * drives the first part: FindPayloadSection fills ThePayloadSection, ReadPayloadHeader fills
 * ThePayloadHeader and the size list, and DecodeSettings then takes the block the cursor was left
 * on. The readers share one file-level cursor, so calls must follow the order of the data.
 * BuildUninstallerImage reads the file again and needs both structures filled.
 */
#include "installer/Payload.h"

#include <cstring>

#include "core/Fatal.h"
#include "core/Number.h"
#include "core/ScalarVector.h"
#include "installer/LangText.h"
#include "installer/InstallLog.h"
#include "installer/Notify.h"
#include "installer/Xz.h"
#include "platform/FileStream.h"
#include "platform/Process.h"
#include "platform/Win.h"

uint32_t InstallOptions3 = 0;
PayloadSection ThePayloadSection;
PayloadHeader ThePayloadHeader;
Blowfish PayloadCipher;

namespace {

const uint32_t kMagic = 0xA4F23DE5;
const uint32_t kMaxSettingsLength = 52428799;
const int32_t kMaxFileSize = 0x40000000;
const char kEngineVersion[] = "41.1.1";
const char kCaption[] = "Brelandor Setup";

// One shared read position: PayloadSkip, the number reader and the string readers move it, and
// SetPayloadCursor replaces it. It is null until then, which the readers treat as an overrun.
const uint8_t* g_cursor = nullptr;
const uint8_t* g_end = nullptr;
// The number an overrun reports. ReadPayloadHeader changes it as it goes, so the error tells which
// part did not fit.
int g_overrunError = 20;

ScalarVector<int32_t> g_fileSizes;
String g_uninstallerImage;
int64_t g_uninstallerImageSize = 0;

const char kNoPayload[] =
    "This program performs installations and uninstallations.\r\n"
    "There is no installation data present.\r\n"
    "No uninstallation parameters were specified.\r\n\r\n"
    "You should not delete this program or execute it directly.";

// Compares n with the bytes left instead of adding it to the cursor, so a huge n cannot carry the
// pointer past the end unnoticed.
void Need(size_t n) {
    if (!g_cursor || size_t(g_end - g_cursor) < n) CorruptInstallerError(g_overrunError);
}

// Assembles little-endian bytes at a file offset. ok is overwritten by each call and so speaks for
// the latest read alone.
uint16_t ReadU16At(Stream& file, int offset, bool& ok) {
    uint8_t b[2] = {};
    ok = file.ReadBytesAt(b, 2, offset);
    return uint16_t(b[0] | b[1] << 8);
}

uint32_t ReadU32At(Stream& file, int offset, bool& ok) {
    uint8_t b[4] = {};
    ok = file.ReadBytesAt(b, 4, offset);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void PutU16(String& text, int offset, uint16_t value) { text.SetUInt16At(offset, value); }

void PutU32(String& text, int offset, uint32_t value) { text.SetInt32At(offset, int32_t(value)); }

uint32_t GetU32(const String& text, int offset) { return uint32_t(text.Int32At(offset)); }

// The language text comes from the payload and is used as a format: it may hold "%%" and at
// most one "%d", nothing that would read arguments that are not there.
bool IsSafeNumberFormat(const String& text) {
    // "100%% %d" passes with one conversion; "%s", "%5d" and a second "%d" are refused. The ++i
    // consumes the character after the percent sign, so the second half of "%%" is not taken for a
    // new start.
    int conversions = 0;
    for (int i = 0; i < text.LengthW(); ++i) {
        if (text.CharAtW(i) != L'%') continue;
        wchar_t next = text.CharAtW(++i);
        if (next == L'%') continue;
        if (next != L'd' || ++conversions > 1) return false;
    }
    return true;
}

}  // namespace

int32_t PayloadFileSize(int index) {
    // -1 cannot be mistaken for a real size, because ReadPayloadHeader refuses negative ones.
    const int32_t* size = g_fileSizes.Get(index);
    return size ? *size : -1;
}

void SetPayloadCursor(const uint8_t* begin, const uint8_t* end, int overrunError) {
    g_cursor = begin;
    g_end = end;
    g_overrunError = overrunError;
}

const uint8_t* PayloadCursorPosition() { return g_cursor; }

uint32_t PayloadReadU32() {
    Need(4);
    uint32_t v = uint32_t(g_cursor[0]) | uint32_t(g_cursor[1]) << 8 | uint32_t(g_cursor[2]) << 16 |
                 uint32_t(g_cursor[3]) << 24;
    g_cursor += 4;
    return v;
}

void PayloadReadStr(String& text) {
    // The terminator must lie before the end; a string that runs up to the end is an overrun. For
    // "ab" the text gets 2 bytes and the cursor moves 3.
    const uint8_t* p = g_cursor;
    while (p && p < g_end && *p) ++p;
    if (!p || p >= g_end) CorruptInstallerError(g_overrunError);
    text.Assign(g_cursor, int(p - g_cursor));
    g_cursor = p + 1;
}

void PayloadReadStrW(String& text) {
    // Steps by whole UTF-16 units and stops at a pair of zero bytes, so the zero half of 41 00
    // ("A") does not end the string. The length handed to Assign is in bytes.
    const uint8_t* p = g_cursor;
    while (p && g_end - p >= 2 && (p[0] | p[1])) p += 2;
    if (!p || g_end - p < 2) CorruptInstallerError(g_overrunError);
    text.Assign(g_cursor, int(p - g_cursor));
    g_cursor = p + 2;
}

void PayloadReadBytes(String& bytes, int n) {
    const uint8_t* at = PayloadSkip(n);
    bytes.Assign(at, n);
}

const uint8_t* PayloadSkip(int n) {
    // Refused before the cast, where a negative count would turn into a huge size_t.
    if (n < 0) CorruptInstallerError(g_overrunError);
    Need(size_t(n));
    const uint8_t* at = g_cursor;
    g_cursor += n;
    return at;
}

[[noreturn]] void CorruptInstallerError(int number) {
    // The text may be empty, as this can run before the settings are decoded; the built-in English
    // text then serves. The number is the single argument passed to the format.
    String text = GetLangText(13);
    if (text.IsEmpty() || !IsSafeNumberFormat(text))
        text = String(L"This installation program is corrupt.  This is usually caused by a faulty download, "
                      L"but it can also be caused by a virus on your computer.  The installation cannot "
                      L"proceed.\r\n\r\nDelete the corrupted installer (to prevent caching), then re-download "
                      L"it.  If the problem persists, check your system for viruses.\r\n\r\nError code: %d");
    // The fatal path ends the process without the exit routine: leave nothing behind.
    CloseLog();
    NotifyCleanup();
    FatalErrorW(text.CharsW(), number);
}

bool FindPayloadSection(Stream& file, PayloadSection& section) {
    // The reset puts rowIndex back to -1, which the end of the search reads as "no such row".
    section = PayloadSection();
    if (file.SeekFromEnd(0)) section.fileSize = uint32_t(file.Tell());
    bool ok = false;
    uint16_t lfanew = ReadU16At(file, 0x3C, ok);
    if (!ok || lfanew < 64 || lfanew > 4096) CorruptInstallerError(43);
    section.lfanew = lfanew;
    uint16_t count = ReadU16At(file, lfanew + 6, ok);
    if (!ok || count < 4 || count > 99) CorruptInstallerError(44);
    section.numberOfSections = count;
    uint16_t optionalSize = ReadU16At(file, lfanew + 20, ok);
    // The table follows the 4-byte signature, the 20-byte file header and the optional header.
    // With lfanew 128 and an optional header of 224 bytes it starts at 376, and row 2 at 376 + 80
    // = 456.
    uint32_t table = lfanew + 24u + optionalSize;
    for (int i = 0; i < count; ++i) {
        // A section name fills up to 8 bytes without a terminator; the ninth byte stays zero so
        // that strcmp stops.
        char name[9] = {};
        if (!file.ReadBytesAt(name, 8, int(table + 40u * i))) continue;
        if (std::strcmp(name, ".setup") != 0) continue;
        section.rowIndex = i;
        section.rowOffset = table + 40u * i;
        break;
    }
    if (section.rowIndex < 0) return false;
    section.virtualSize = ReadU32At(file, int(section.rowOffset + 8), ok);
    section.virtualAddress = ReadU32At(file, int(section.rowOffset + 12), ok);
    section.sizeOfRawData = ReadU32At(file, int(section.rowOffset + 16), ok);
    section.pointerToRawData = ReadU32At(file, int(section.rowOffset + 20), ok);
    if (section.pointerToRawData == 0) CorruptInstallerError(9);
    if (!file.Seek(int(section.pointerToRawData))) CorruptInstallerError(10);
    return true;
}

void ReadPayloadHeader(const uint8_t* section, uint32_t sectionBytes) {
    PayloadHeader& h = ThePayloadHeader;
    h = PayloadHeader();
    g_fileSizes.RemoveAll();
    SetPayloadCursor(section, section + sectionBytes, 20);
    if (PayloadReadU32() != kMagic) CorruptInstallerError(20);
    String version;
    PayloadReadStr(version);
    // A payload made for another engine version is refused here, before the fields after it are
    // interpreted.
    if (CompareVersion(version.Chars(), kEngineVersion) != 0)
        FatalError("The installer version (41.1.1) does not match the version of %s (%s).  Close all "
                   "applications and reinstall %s.",
                   kCaption, version.Chars(), kCaption);
    InstallOptions3 = PayloadReadU32();
    h.settingsLength = PayloadReadU32();
    // The upper limit also keeps the later conversions of this length to int in range.
    if (h.settingsLength < 1 || h.settingsLength > kMaxSettingsLength) CorruptInstallerError(22);
    h.settingsHash = PayloadReadU32();
    h.stubHash = PayloadReadU32();
    // Stored values from 0x80000000 up turn negative in the cast, so the test below refuses them
    // too. The file count and archive length work the same way.
    h.payloadLength = int32_t(PayloadReadU32());
    if (h.payloadLength < 0) CorruptInstallerError(45);
    h.fileCount = int32_t(PayloadReadU32());
    if (h.fileCount < 0) CorruptInstallerError(27);
    h.archiveLength = int32_t(PayloadReadU32());
    if (h.archiveLength < 0) CorruptInstallerError(29);
    h.archiveHash = PayloadReadU32();
    // A size table that runs past the section means the count is wrong.
    g_overrunError = 27;
    // Checks the whole table at once: a count of 1000 needs 4000 bytes. A wrong count thus fails
    // before any size is stored.
    Need(size_t(h.fileCount) * 4);
    for (int i = 0; i < h.fileCount; ++i) {
        int32_t size = int32_t(PayloadReadU32());
        if (size < 0 || size > kMaxFileSize) CorruptInstallerError(28);
        g_fileSizes.AddTail(size);
    }
    // From here on an overrun means that the key or the settings block does not fit.
    g_overrunError = 22;
    // The key sits between the size table and the settings, and is present only with this bit.
    // DecodeSettings tests the same bit, so both must change together.
    if (InstallOptions3 & 0x1000) {
        String key;
        PayloadReadBytes(key, 8);
        PayloadCipher.SetKeyString(key);
    }
    Need(h.settingsLength);
    // Measured from the section start, so it covers the size table and any key. With the cursor at
    // 100 and settings of 500 bytes, the archive begins at 600.
    h.headerAndSettingsLength = int(PayloadCursorPosition() - section) + int(h.settingsLength);
}

void DecodeSettings(Streng& settings) {
    String& text = settings.Data();
    // Needs the cursor exactly where ReadPayloadHeader left it; any read in between would shift
    // the block.
    PayloadReadBytes(text, int(ThePayloadHeader.settingsLength));
    if (InstallOptions3 & 0x1000) {
        PayloadCipher.ClearBlock();
        // A buffer that does not decipher is damage like a bad stream.
        if (!PayloadCipher.DecryptBuffer(text, text)) CorruptInstallerError(47);
    } else {
        text.XorWithWord(ThePayloadHeader.settingsHash);
    }
    if (!XzDecompress(text)) CorruptInstallerError(47);
    settings.Seek(0);
}

void BuildUninstallerImage(Stream& file, uint32_t installOptions2) {
    const PayloadSection& s = ThePayloadSection;
    String stub;
    // The stub is everything in the file before the payload's data: headers and the sections
    // stored ahead of it.
    if (!stub.TrySetLength(int(s.pointerToRawData)) ||
        !file.ReadBytesAt(stub.Buffer(), int(s.pointerToRawData), 0))
        CorruptInstallerError(35);
    // The PE checksum occupies lfanew + 88 to 91, so hashing from 92 leaves it out. This must run
    // before the header fields below are patched.
    if ((installOptions2 & 0x1) && stub.HashRange(int(s.lfanew) + 92, INT_MAX) != ThePayloadHeader.stubHash)
        CorruptInstallerError(40);
    if (!(InstallOptions3 & 0x20)) {
        g_uninstallerImage.Clear();
        g_uninstallerImageSize = s.fileSize;
        return;
    }
    // Bytes after the payload, computed in 64 bits so a short file gives a negative number instead
    // of wrapping. A file of 5000 with data at 1000 and a raw size of 3000 has a tail of 1000.
    int64_t tail = int64_t(s.fileSize) - s.pointerToRawData - s.sizeOfRawData;
    if (tail > 0) {
        int at = stub.Length();
        char* room = stub.TryGrowBy(int(tail));
        if (!room || !file.ReadBytesAt(stub.Buffer() + at, int(tail), int(s.pointerToRawData + s.sizeOfRawData)))
            CorruptInstallerError(42);
    }
    int lf = int(s.lfanew);
    uint16_t count = stub.UInt16At(lf + 6);
    PutU16(stub, lf + 6, uint16_t(count - 1));
    PutU32(stub, lf + 32, GetU32(stub, lf + 32) - s.sizeOfRawData);
    PutU32(stub, lf + 80, GetU32(stub, lf + 80) - s.sizeOfRawData);
    int table = int(s.rowOffset) - 40 * s.rowIndex;
    // Closes the gap by copying each following row down by one. With 5 rows and the payload in row
    // 3, row 4 moves to 3 and its data offset shrinks by the removed size; passes 4 and 5 move
    // only bytes behind the table, so no offset is adjusted there.
    for (int i = s.rowIndex; i <= count; ++i) {
        int to = table + 40 * i;
        if (to + 80 > stub.Length()) break;
        memmove(stub.Buffer() + to, stub.Buffer() + to + 40, 40);
        if (i < count - 1) PutU32(stub, to + 20, GetU32(stub, to + 20) - s.sizeOfRawData);
    }
    // A signature block that followed the payload moved down with the tail: its table entry
    // (a file offset, in the fifth data directory of a PE32 optional header) moves with it.
    if (stub.UInt16At(lf + 24) == 0x10B) {
        // The entry lies 96 + 4 * 8 = 128 bytes into the optional header. An unsigned file has 0
        // here, which fails the test below and stays 0.
        uint32_t certificates = GetU32(stub, lf + 24 + 128);
        if (certificates >= s.pointerToRawData + s.sizeOfRawData)
            PutU32(stub, lf + 24 + 128, certificates - s.sizeOfRawData);
    }
    g_uninstallerImageSize = stub.Length();
    g_uninstallerImage.MoveFrom(stub);
}

const String& UninstallerImage() { return g_uninstallerImage; }
int64_t UninstallerImageSize() { return g_uninstallerImageSize; }

namespace {
// The running program's own file, open until the process ends (the archive may be read from
// it later).
FileStream g_ownFile;
// Points into the loaded module, so it is not owned and must not be freed.
const uint8_t* g_mapped = nullptr;
uint32_t g_mappedBytes = 0;
}

void OpenPayload(Streng& settings) {
    String path;
    GetModulePath(path);
    FileError error = g_ownFile.Open(path.CharsW(),
                                     FileStream::kWideName | FileStream::kShareRead | FileStream::kNoWrite |
                                         FileStream::kOpenExisting,
                                     0x80);
    if (error != kFileOk) {
        String text = FileErrorString(error);
        FatalErrorW(L"Error code 1: The installer could not open itself.\r\nFilename: %s\r\nError #%d: %s",
                    path.CharsW(), int(error), text.CharsW());
    }
    // A missing section is not treated as damage: the program explains that it carries no
    // installation data.
    if (!FindPayloadSection(g_ownFile, ThePayloadSection)) RaiseFatal(kNoPayload);
    const PayloadSection& s = ThePayloadSection;
    // The header and the settings are read where the loader mapped the section.
    const uint8_t* mapped = reinterpret_cast<const uint8_t*>(::GetModuleHandleW(nullptr)) + s.virtualAddress;
    uint32_t mappedBytes = s.sizeOfRawData;
    // The raw size is padded to the file alignment, so a smaller virtual size marks the real end:
    // raw 0x600 and virtual 0x5A0 give 0x5A0. A virtual size of zero leaves the raw size in force.
    if (s.virtualSize && s.virtualSize < mappedBytes) mappedBytes = s.virtualSize;
    g_mapped = mapped;
    g_mappedBytes = mappedBytes;
    ReadPayloadHeader(mapped, mappedBytes);
    DecodeSettings(settings);
}

const uint8_t* MappedPayloadSection() { return g_mapped; }
uint32_t MappedPayloadBytes() { return g_mappedBytes; }

Stream& OwnInstallerFile() { return g_ownFile; }
