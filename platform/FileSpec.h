// File specifications: lists of paths with wildcards, one list per line, as the file-deletion
// step names what it removes; the scans behind them; and the sorting of the entries found.
#pragma once
#include <cstdint>

#include "core/Collection.h"
#include "core/PtrVector.h"
#include "core/String.h"
#include "platform/Directory.h"

// ScanFileSpec and ParseFileSpecs flags.
enum : unsigned {
    kSpecKeepFolders = 0x1,       // scan: folders stay in the result; parse: see the line rules
    kSpecRecursive = 0x2,
    kSpecNamesOnly = 0x4,         // no folder joined to the names
    kSpecNoExtension = 0x8,       // parse: the names lose their extension
    kSpecAppend = 0x10,           // the result list is not emptied first
    kSpecSortReversed = 0x20,
    kSpecSortByTime = 0x40,       // newest first
    kSpecSortByName = 0x80,       // A to Z, no case
    kSpecNoLineNumbers = 0x100,
    kSpecKeepDuplicates = 0x200,
    kSpecRequireSome = 0x400,     // an empty text: "No files were specified."
    kSpecClearMessage = 0x800,
    kSpecClearLineIndexes = 0x2000,
    kSpecNoPumping = 0x4000,
    kSpecQuietMissing = 0x8000,
    kSpecFoldersOnly = 0x10000,
    kSpecLocalTime = 0x20000,
    kSpecCommentLines = 0x40000,  // lines beginning with ";"
    kSpecNoShellFiles = 0x80000,  // thumbs.db and desktop.ini left out
    kSpecDefaultAsGiven = 0x100000,
    kSpecPumpKeepingInput = 0x200000,
    kSpecPlaceholders = 0x400000, // a missing name without wildcards is taken with size -1
};

// Entries matching the pattern (" /s" at its end: in every subfolder too) appended to the
// list; the summed size, or -2 when the callback stopped the scan (last error 1235).
int64_t ScanFileSpec(const String& pattern, PtrVector<FileInfoW>& list, unsigned flags,
                     DirectoryCallbackW callback, void* user);

struct FileSpecParameters {
    String patterns;                          // UTF-16, one list of file patterns per line
    PtrVector<FileInfoW>* results = nullptr;
    String defaultFolder;
    String* message = nullptr;                // problems are appended here (CRLF lines)
    Collection<int>* lineIndexes = nullptr;   // the 0-based line of each result
    int64_t* totalSize = nullptr;
    unsigned flags = 0;
    Collection<String>* lineFolders = nullptr;  // the folder of each result's line
    DirectoryCallbackW callback = nullptr;
    void* user = nullptr;
    const wchar_t* filePattern = nullptr;     // for specifications that name a folder
};
enum : int { kSpecDone = 0, kSpecStopped = 2, kSpecNothing = 3 };
int ParseFileSpecs(const FileSpecParameters& parameters);
// The same, giving the names of what was found (full paths unless the flags cut them).
int ExpandFileSpecs(const FileSpecParameters& parameters, Collection<String>& names);

// Sorts by last-write time (kSpecSortByTime, newest first) or by name (kSpecSortByName);
// kSpecSortReversed turns either round. Entries that compare equal keep their order.
void SortFileInfos(PtrVector<FileInfoW>& list, unsigned flags);
bool EqualsAnyNoCaseW(const wchar_t* text, const wchar_t* const* list);  // list ends with null
