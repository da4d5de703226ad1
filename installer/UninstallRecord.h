// The uninstall record: the list of what the installation created (files, folders, registry
// values and keys) and the bracketed sections the uninstaller needs, kept in memory during the
// installation and written to "Uninstall.DAT" in the uninstall folder.
#pragma once

#include "core/List.h"
#include "core/String.h"

enum UninstallKind : int {
    kUninstallFile = 0,    // no prefix
    kUninstallFolder = 1,  // "~"
    kUninstallValue = 2,   // "!"
    kUninstallKey = 3,     // "^"
    kUninstallKey64 = 4,   // "*": a key in the 64-bit registry view
};

// The uninstall list (8-bit text, one "\r\n"-ended entry per line).
const String& UninstallList();
// Empties the list and the set of listed folders.
void ResetUninstallList();
// False for a text shorter than 4 bytes and for a folder already listed (any letter case).
bool AddUninstallEntry(const String& text, int kind);
bool AddUninstallEntryW(const String& text, int kind);  // UTF-16, through the "|" convention

// Section texts that the steps fill (8-bit; each record ends with "\r\n").
String& UninstallAssociations();
String& UninstallFirewall();
String& UninstallInf();
String& UninstallMsi();

// %InstallDir%\<UninstallSubdir>, and a file name joined to it with single backslashes.
String UninstallFolderPath();
String UninstallFolderFile(const wchar_t* name);
String UninstallDataPath();

// The file's bytes as the writer lays them out.
String BuildUninstallData();
// Writes "Uninstall.DAT"; true when the write succeeded.
bool WriteUninstallData();

// What the uninstaller's parser keeps in lists of its own; the language texts, the programs to
// close, the registry lines and the conditional deletions go back into the process-wide state.
struct UninstallAssociation {
    String extension, progId, verb, icon;  // 8-bit
};
struct ParsedUninstallData {
    List<String> entries;  // list entries with their prefixes
    List<UninstallAssociation> associations;
    List<String> firewall, inf, msi;
};
void ParseUninstallData(const String& content, ParsedUninstallData& out);
