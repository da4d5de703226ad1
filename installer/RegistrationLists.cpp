/*
 * Gathers process-wide lists while files are copied: each Add function for a list appends in call
 * order, duplicates included, and the accessors return the lists themselves by reference, so a
 * caller can change them. Shortcuts go to Settings.shortcuts instead, which ReadSettings empties
 * and refills, so they must be added after it.
 */
#include "installer/RegistrationLists.h"

#include "core/CodePage.h"
#include "installer/Settings.h"
#include "platform/Path.h"

namespace {
PtrVector<String> g_shared, g_com, g_typeLibraries, g_inf;
String g_fonts;
}  // namespace

PtrVector<String>& SharedFileEntries() { return g_shared; }
PtrVector<String>& ComFiles() { return g_com; }
PtrVector<String>& TypeLibraryFiles() { return g_typeLibraries; }
PtrVector<String>& InfFiles() { return g_inf; }
String& ProductFonts() { return g_fonts; }

void AddSharedFile(const String& target8, char marker) {
    String entry = target8;
    if (marker) entry.AppendChar(marker);
    g_shared.AddTail(entry);
}

void AddComFile(const String& target8) { g_com.AddTail(target8); }
void AddTypeLibrary(const String& target8) { g_typeLibraries.AddTail(target8); }
void AddInfFile(const String& target8) { g_inf.AddTail(target8); }

void AddProductFont(const String& displayNameUtf8, const String& fileName8) {
    g_fonts.AppendFormat("\"%s\" \"%s\" ", displayNameUtf8.Chars(), fileName8.Chars());
}

// Flags 0x23, for example, give desktop 1, startMenu 1 and notRecorded 1. The name comes from the
// record's version text, and the name, arguments and working folder are each widened from a
// different code page.
void AddRecordShortcut(const FileRecord& record, const String& target, bool startup) {
    ShortcutEntry e;
    e.desktop = uint8_t(record.flags & 0x1);
    e.startMenu = uint8_t((record.flags & 0x2) ? 1 : 0);
    e.startup = startup ? 1 : 0;
    e.notRecorded = (record.flags & 0x20) ? 1 : 0;
    e.target = target;
    CodePageStringToWide(record.version, e.name, kUtf8CodePage);
    e.icon = record.icon;
    CodePageStringToWide(record.arguments, e.arguments, 1252);
    ToWide(record.extra, e.workingFolder, kAnsiCodePage);
    e.expandTarget = true;
    Settings.shortcuts.AddTail(e);
}
