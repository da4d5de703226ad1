// The ".setup" section of the installer's own file: finding it through the PE headers, the
// payload header and its checks, the settings block, and the uninstaller image.
//
// Every inconsistency is fatal with a numbered corrupt-installer error. The readers keep every
// read inside the section (or, for file records, inside the record): an overrun is damage too.
#pragma once
#include <cstdint>

#include "core/Blowfish.h"
#include "core/Stream.h"
#include "core/Streng.h"
#include "core/String.h"

// Facts from the ".setup" row of the section table, kept for later steps.
struct PayloadSection {
    uint32_t rowOffset = 0;         // file offset of the row
    int rowIndex = -1;
    uint16_t numberOfSections = 0;
    uint32_t virtualAddress = 0;
    uint32_t virtualSize = 0;
    uint32_t sizeOfRawData = 0;
    uint32_t pointerToRawData = 0;
    uint32_t fileSize = 0;
    uint32_t lfanew = 0;
};

struct PayloadHeader {
    uint32_t settingsLength = 0;
    uint32_t settingsHash = 0;      // also the XOR word of the settings block
    uint32_t stubHash = 0;
    int32_t payloadLength = 0;      // header, settings and archive
    int32_t fileCount = 0;
    int32_t archiveLength = 0;
    uint32_t archiveHash = 0;
    int headerAndSettingsLength = 0;  // offset of the archive's first byte in the section
};

extern uint32_t InstallOptions3;
extern PayloadSection ThePayloadSection;
extern PayloadHeader ThePayloadHeader;
extern Blowfish PayloadCipher;
// One size per file record, in record order.
int32_t PayloadFileSize(int index);

// The payload cursor: a pointer into memory that holds the header and settings (the mapped
// section) or a decoded file record. Reads beyond the end give `overrunError`.
void SetPayloadCursor(const uint8_t* begin, const uint8_t* end, int overrunError);
const uint8_t* PayloadCursorPosition();
uint32_t PayloadReadU32();
void PayloadReadStr(String& text);   // zero-terminated 8-bit
void PayloadReadStrW(String& text);  // zero-terminated UTF-16
void PayloadReadBytes(String& bytes, int n);
// Skips n bytes and answers where they start (data used where it lies).
const uint8_t* PayloadSkip(int n);

// Walks the PE headers of the file: false when there is no ".setup" row (errors 43, 44, 9, 10
// are fatal). The stream is left at the section's data.
bool FindPayloadSection(Stream& file, PayloadSection& section);
// Reads and checks the header at the start of the section's bytes (errors 20, 22, 27, 28, 29,
// 45, the version message), sets the cipher key, and leaves the cursor on the settings block.
void ReadPayloadHeader(const uint8_t* section, uint32_t sectionBytes);
// Unscrambles or deciphers and decompresses the settings block at the cursor (error 47).
void DecodeSettings(Streng& settings);

// Stub check and the uninstaller image (errors 35, 40, 42). Without InstallOptions3 bit 0x20
// the image is empty and its size the whole file's.
void BuildUninstallerImage(Stream& file, uint32_t installOptions2);
const String& UninstallerImage();
int64_t UninstallerImageSize();

// Runs the steps above on the running program's own file and mapped section.
void OpenPayload(Streng& settings);
// The running program's own file, open until the process ends.
Stream& OwnInstallerFile();
// The mapped payload section and its size (after OpenPayload).
const uint8_t* MappedPayloadSection();
uint32_t MappedPayloadBytes();

// Ends the program with the numbered corrupt-installer message (exit code -1).
[[noreturn]] void CorruptInstallerError(int number);
