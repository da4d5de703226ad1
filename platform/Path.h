// Path names as text: validity, joining, cutting, absolute and relative forms, comparison,
// names that do not exist yet, and the convention by which an 8-bit path carries UTF-8.
//
// Paths are Strings. The UTF-16 operations are the primary ones; names ending in A take 8-bit
// texts. An 8-bit path whose first byte is "|" holds UTF-8 after the bar, otherwise ANSI text;
// the bar is never part of a name, and the 8-bit operations step over it and keep it in front of
// their results. The separator is the backslash. A root is "X:\", "X:" (drive-relative), a
// single leading backslash, or two backslashes and a server name.
//
// The text operations never set the last error. Only the long-name, short-name, canonical-form
// and same-file operations touch the file system; they fall back to their input on failure.
#pragma once
#include "core/String.h"

// Flags of the validity checks.
enum : unsigned {
    kPathAllowAsterisk = 0x1,
    kPathAllowQuestion = 0x2,
    kPathTrimWhite = 0x4,          // trim white space first instead of refusing it
    kPathMustBeAbsolute = 0x20,
    kPathRefuseUtf8Marker = 0x40,  // 8-bit form only
    kPathAllowTrailingSlash = 0x80,
    kPathSlashesToBackslashes = 0x800,  // 8-bit form only
};

// Characters a path or a file name may not hold, for flags & 3 (each as 8-bit and UTF-16 text).
const char* ForbiddenPathChars(unsigned flags);
const wchar_t* ForbiddenPathCharsW(unsigned flags);
const char* ForbiddenNameChars(unsigned flags);
const wchar_t* ForbiddenNameCharsW(unsigned flags);

// The last backslash before the first ";" outside double quotes; without one the first colon
// before that ";"; else -1.
int PathSeparatorIndex(const String& path);
int PathSeparatorIndexA(const String& path);
// One past the last backslash; without one, one past the first colon; else 0.
int FileNameIndex(const String& path);
int FileNameIndexA(const String& path);
// The last "." after the last backslash, or -1.
int ExtensionIndex(const String& path);

bool IsValidFileName(const String& name, unsigned flags);
bool IsValidPath(String path, unsigned flags);
bool IsValidPathA(String path, unsigned flags);
bool IsValidFolderPath(const wchar_t* path);  // trailing backslash allowed
bool IsAbsolutePath(const wchar_t* path);     // "\\..." or "X:\..." after leading white space
bool IsAbsolutePathA(const char* path);       // the same past a "|"
bool IsRelativePath(const wchar_t* path);     // not empty, no drive, no leading backslash

// Joining: a backslash goes between the parts unless the folder ends with ":" or "\"; a name
// that begins with "\" replaces one trailing backslash of the folder.
String JoinPath(const String& folder, const String& name);
String JoinPath3(const String& a, const String& b, const String& c);
void AppendPathPart(String& path, const String& name);
// 8-bit: when either side carries "|", the result is "|" + UTF-8 (ANSI parts re-encoded).
String JoinPathA(const String& folder, const String& name);
void AppendPathPartA(String& path, const String& name);

// The folder, keeping the backslash only after a drive ("C:\dir\f" -> "C:\dir", "C:\f" -> "C:\").
String DirectoryPart(const String& path);
String DirectoryPartA(const String& path);
// Cuts after the separator (the folder keeps its backslash); false when there is nothing to cut.
bool StripFileName(String& path);
bool StripFileNameA(String& path);
String FileNamePart(const String& path);
String FileNamePartA(const String& path);  // "|" kept in front
void StripFolder(String& path);
bool StripExtension(String& path);
void ChangeExtension(String& path, const wchar_t* extension);
bool AddExtension(String& path, const wchar_t* extension);  // false when there is one already
void AppendExtension(String& path, const wchar_t* extension);
bool SplitExtension(const String& path, String& base, String& extension);
bool SplitPath(const String& path, String& folder, String& name);
bool SplitPathA(const String& path, String& folder, String& name);
String TakeFolderPart(String& path);    // the folder moves out of path
String TakeFileNamePart(String& path);  // the name moves out of path

// The upper-case drive letter of "X:...", else the default.
char DriveLetter(const wchar_t* path, char defaultLetter);
char DriveLetterA(const char* path, char defaultLetter);

// Resolves a relative path (with leading "..\" steps) against a base folder; true when the path
// was changed. Flags bit 0: the base may itself be relative.
bool MakeAbsolutePath(String& path, const String& base, unsigned flags);
bool MakeAbsoluteToProgramFolder(String& path);
// The parent folder. A root stays as it is and answers true; "\\server" and a name without a
// backslash answer false.
bool StepUpFolder(String& folder);
// Removes the folder (with a trailing backslash, no case) from the front of the path.
bool StripFolderPrefix(String& path, const String& folder);

// Flags of UniqueName and BumpName.
enum : unsigned {
    kBumpInParentheses = 0x1,  // "setup(2).exe"; otherwise "setup2.exe"
    kBumpWholeName = 0x2,      // count at the end of the whole name, extension included
};
// Bumps the name until no file of that name exists; true when it was changed.
bool UniqueName(String& path, unsigned flags, int firstNumber);
// Adds one to the name's number, or appends n when it has none; the number now in the name.
int BumpName(String& path, int n, unsigned flags);

// Same path after long names, canonical form and one trailing backslash, without case.
bool SamePath(const String& a, const String& b);
bool SamePathStrings(const String& a, const String& b);  // two 8-bit ANSI texts
// Same path, or the path lies under the folder (by text as given, without case).
bool PathIsWithin(const String& folder, const String& path);
// The same file by volume and file index (equal texts count as the same).
bool SameFile(const String& a, const String& b);
bool CanonicalPath(String& path);  // true when the path was changed
String LongPathName(const String& path);
String ShortPathName(const String& path);
String ShortPathNameA(const String& path);

// 8-bit path text to UTF-16: "|" + UTF-8, else the given code page (-1 = ANSI).
bool ToWide(const String& text, String& wide, int codePage);
bool ToWideInPlace(String& text, int codePage);
// UTF-16 to an 8-bit path text: ASCII as it is; otherwise the code page when the text survives a
// round trip through it (never for -1); otherwise "|" + UTF-8.
bool ToCodePage(const String& wide, String& text, int codePage);
bool ToCodePageInPlace(String& text, int codePage);
