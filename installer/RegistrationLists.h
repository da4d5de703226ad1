// What the file copy phase hands to the registration steps and the finish: the shared-file,
// COM, type-library and driver lists, the product fonts, and the shortcuts that records ask for.
#pragma once

#include "core/PtrVector.h"
#include "core/String.h"
#include "installer/Archive.h"

PtrVector<String>& SharedFileEntries();  // 8-bit path texts with their marker character
PtrVector<String>& ComFiles();
PtrVector<String>& TypeLibraryFiles();
PtrVector<String>& InfFiles();
String& ProductFonts();                 // 8-bit: "\"name\" \"file\" " per font, names in UTF-8

void AddSharedFile(const String& target8, char marker);  // marker 0: none
void AddComFile(const String& target8);
void AddTypeLibrary(const String& target8);
void AddInfFile(const String& target8);
void AddProductFont(const String& displayNameUtf8, const String& fileName8);
// A shortcut that a record asks for (desktop, start menu, or the startup folder).
void AddRecordShortcut(const FileRecord& record, const String& target, bool startup);
