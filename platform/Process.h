// Process-level services: starting programs (optionally waiting while the user interface stays
// alive), ending and opening processes, the running program's own path and command line, the
// environment and the Windows, temp and command-interpreter folders, batch-text preparation,
// elapsed-time texts, and process-wide random numbers.
#pragma once
#include <cstdint>

#include "core/DateTime.h"
#include "core/String.h"
#include "platform/Win.h"

// RunProcess flags.
enum : int {
    kRunWait = 0x1,           // wait until the program has ended and answer its exit code
    kRunNewConsole = 0x2,
    kRunIdlePriority = 0x4,
    kRunHighPriority = 0x8,   // takes precedence over kRunIdlePriority
    kRunHidden = 0x10,
    kRunMaximised = 0x20,     // takes precedence over kRunMinimised and kRunHidden
    kRunMinimised = 0x40,     // takes precedence over kRunHidden
    kRunErrorBox = 0x80,      // on failure show a message box
    kRunPumpMessages = 0x100, // while waiting, keep the message queue pumped
    kRunInheritHandles = 0x200,
    kRunInOwnFolder = 0x800,  // without a working folder: the program's own folder, when it exists
};

// RunProcess results besides an exit code.
constexpr uint32_t kRunNotStarted = 0x80000000u;
constexpr uint32_t kRunNoExitCode = 0x80000001u;  // started; not waited for, or no code known

// Starts a command line (UTF-16). folder: the working folder, or null / blank for none.
// A bare name of one of the system's own programs (regsvr32, regedit, notepad, cmd,
// command.com) is started from the system's folders, never from the search order, which
// begins with the program's own folder.
uint32_t RunProcess(const wchar_t* command, int flags, const wchar_t* folder, DWORD* processId);
// The full path of a system program named by its bare name, as RunProcess starts it; empty
// when the name is not one of those programs or the file is not in the system's folders.
String SystemProgramPath(const wchar_t* name);

bool KillProcess(HANDLE process, UINT exitCode);  // null = the current process
HANDLE OpenProcessById(DWORD id, bool inherit, DWORD access);
bool IsReadableMemory(const void* address, int size);

// Times of a process as the system reports them: creation and exit in UTC (the exit time is
// a null date while the process runs), kernel and user time in milliseconds.
struct ProcessTimes {
    DateTime creation;
    DateTime exit;
    int64_t kernelMs = 0;
    int64_t userMs = 0;
};
// null = the current process; without GetProcessTimes, last error 120 and false.
bool QueryProcessTimes(HANDLE process, ProcessTimes& times);

bool GetModulePath(String& path);  // UTF-16; unchanged on failure
String ProgramPath();              // UTF-16; empty when the path cannot be had
String ProgramPathA();             // 8-bit path text ("|" + UTF-8 beyond the ANSI code page)
String ProgramFolder();            // UTF-16
String ProgramFileName();          // UTF-16 file name of ProgramPath
String ProgramFileNameA();         // 8-bit, the "|" marker kept
char ProgramDriveLetter();         // upper case, or 0 when the path has no drive letter
String ProgramDriveText();         // "X:", empty without a letter
String ProgramDriveTextW();

// The command line without the program token, trimmed at the start.
String GetCommandLineArgs();   // UTF-16
String GetCommandLineArgsA();  // 8-bit
// Takes the next token off the front of line: leading white space skipped, then up to the next
// white space; a part that begins with a double quote runs to the closing quote, quotes kept.
String TakeCommandToken(String& line);   // UTF-16
String TakeCommandTokenA(String& line);  // 8-bit
// rest = text less its first token; token = that token without one pair of enclosing quotes.
void SplitCommandLine(const String& text, String& token, String& rest);
bool IsSwitchToken(const String& token);  // begins with "/" or "-"

// The environment's expansion of the text in place; false (text unchanged) when the system
// cannot expand it or the expansion is longer than 31998 characters.
bool ExpandEnvironment(String& text);
// The variable's UTF-16 value; false when it is missing or 65536 characters or longer.
bool GetEnvironmentValue(const wchar_t* name, String& value);
String GetWindowsFolderW();
String GetWindowsFolderA();
// The temp folder without a trailing backslash, found once per process: the system's, else the
// Windows folder's "temp", else "c:\temp" (created). The first call comes from the main thread.
String GetTempFolder();
// %comspec% when it expands to something, else command.com in the Windows folder on the 9x
// family, else cmd.exe in the 32-bit system folder.
String CommandInterpreter();

// The 32-bit system folder as the shell layer resolves it. Until the shell layer installs its
// resolver, the folder the kernel names (GetSystemDirectoryW) answers, which a 32-bit process
// sees as the 32-bit system folder.
using SystemFolderResolver = bool (*)(String& folder);
void SetSystemX86DirResolver(SystemFolderResolver resolver);
String SystemX86Dir();

// An entry of an ini file: 8-bit texts from the ANSI code page, the path an 8-bit path text;
// a null value removes the key (a null key the whole section).
bool WriteIniValue(const char* section, const char* key, const char* value, const String& file);

bool DisableWow64Redirection(void** oldValue);
bool RevertWow64Redirection(void* oldValue);

// Movable global memory (GMEM_MOVEABLE); a null block is ignored where it would be freed.
HGLOBAL AllocMovable(SIZE_T size);
void* LockMovable(HGLOBAL block);
bool UnlockMovable(HGLOBAL block);
void FreeMovable(HGLOBAL block);
HGLOBAL StringToGlobal(const String& bytes);  // null for an empty text

// Drops the PAUSE lines of a batch text ("pause", "@ PAUSE", any case and white space); the
// result ends every line, the last included, with CR LF.
void RemovePauseLines(String& text);
// UTF-16 batch text to the 8-bit text a batch file holds, with a first line that switches the
// console to its code page: UTF-8 on Windows 7 and later when the text needs it, else 1252.
void PrepareBatchCodePage(String& text);

// "1 millisecond", "1.5 seconds", "1 minute, 40 seconds", "1 hour, 0 minutes", "1 day, 1 hours".
String TimeSpanText(int64_t milliseconds);
// True once the tick count has reached tick, across a wrap of the counter.
bool TickReached(uint32_t tick);

int64_t RandomInt63();  // a fresh non-negative 64-bit random number
void ReseedRandom();    // current state plus the tick count

// A window of a running program: class-name pattern (UTF-16) and title pattern (8-bit); a
// pattern that begins with "*" means "contains the rest". Two empty patterns match nothing.
struct WindowMatch {
    String classPattern;
    String titlePattern;
    bool Matches(HWND window) const;
};
