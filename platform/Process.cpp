/*
 * Starts programs and answers questions about the running process: its path, command line,
 * environment, folders, times and windows, with helpers for batch texts, global memory and random
 * numbers. Command lines are cut by one tokenizer, which RunProcess uses twice: first to swap a
 * bare system-program name for its full path, then to find the program's own folder as a working
 * folder. The process-wide state is small: a replaceable resolver for the 32-bit system folder, a
 * temp folder found once, and a looked-up GetProcessTimes. Optional kernel functions are looked up
 * by name, so a Windows without them yields ERROR_CALL_NOT_IMPLEMENTED.
 */
#include "platform/Process.h"

#include <cstring>

#include "core/CharClass.h"
#include "core/CodePage.h"
#include "core/Module.h"
#include "core/Random.h"
#include "platform/Directory.h"
#include "platform/FileOps.h"
#include "platform/Gui.h"
#include "platform/LastError.h"
#include "platform/OsVersion.h"
#include "platform/Path.h"

namespace {
bool IsBlankChar(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Empty on failure. GetSystemDirectoryW answers the needed size when the buffer is too small, so a
// count of MAX_PATH or more means the buffer holds no usable path.
String SystemDirectory() {
    wchar_t buffer[MAX_PATH];
    UINT n = ::GetSystemDirectoryW(buffer, MAX_PATH);
    String folder;
    if (n > 0 && n < MAX_PATH) folder.AssignW(buffer, int(n));
    return folder;
}

bool KernelSystemDir(String& folder) {
    folder = SystemDirectory();
    return !folder.IsEmpty();
}

// Never null: SetSystemX86DirResolver puts KernelSystemDir back when handed null, so SystemX86Dir
// can call it unchecked.
SystemFolderResolver g_systemX86Resolver = KernelSystemDir;

// The index just past the token that begins at start. Each double quote flips the quoted state
// wherever it stands, and blanks end the token only outside quotes: for "C:\My App\a.exe" /s with
// its quotes the answer is 17, past the closing quote. Without a closing quote the token runs to
// the end of the text.
template <class Char>
int TokenEnd(const Char* text, int n, int start) {
    int end = start;
    bool quoted = false;
    while (end < n) {
        Char c = text[end];
        if (c == Char('"')) quoted = !quoted;
        else if (!quoted && IsBlankChar(c)) break;
        ++end;
    }
    return end;
}

template <class Char>
int SkipBlanks(const Char* text, int n, int start) {
    while (start < n && IsBlankChar(text[start])) ++start;
    return start;
}

// Takes off an enclosing pair of quotes, or a lone opening quote whose partner is missing.
// SplitCommandLine is stricter and keeps an unpaired quote.
String Unquoted(const String& token) {
    int n = token.LengthW();
    const wchar_t* text = token.CharsW();
    if (n >= 2 && text[0] == L'"' && text[n - 1] == L'"') return token.MidW(1, n - 2);
    if (n >= 1 && text[0] == L'"') return token.MidW(1, INT_MAX);
    return token;
}

// The name is compared whole, which is why each program is listed both with and without its
// extension.
struct SystemProgram {
    const wchar_t* name;
    const wchar_t* file;
};
// Started by bare name, these would be searched for in the program's own folder first, where
// a planted copy would run with the installer's rights.
const SystemProgram kSystemPrograms[] = {
    {L"regsvr32", L"regsvr32.exe"}, {L"regsvr32.exe", L"regsvr32.exe"},
    {L"regedit", L"regedit.exe"},   {L"regedit.exe", L"regedit.exe"},
    {L"notepad", L"notepad.exe"},   {L"notepad.exe", L"notepad.exe"},
    {L"cmd", L"cmd.exe"},           {L"cmd.exe", L"cmd.exe"},
    {L"command", L"command.com"},   {L"command.com", L"command.com"},
};

// The command with a bare system-program name replaced by its full path.
String ResolveSystemProgram(const wchar_t* command) {
    // Only the token and the blanks before it are taken off, so rest keeps the blank that
    // separates the arguments: "regedit /s a.reg" leaves " /s a.reg", which is appended to the
    // path unchanged.
    String rest(command);
    String first = TakeCommandToken(rest);
    String name = Unquoted(first);
    String path = SystemProgramPath(name.CharsW());
    if (path.IsEmpty()) return String(command);
    String resolved;
    // CreateProcessW gets no separate program name and splits the line at blanks, so a path
    // containing one has to be quoted.
    if (StrHasAnyCharW(path.CharsW(), L" \t")) {
        resolved.AppendCharW(L'"');
        resolved.Append(path);
        resolved.AppendCharW(L'"');
    } else {
        resolved.Append(path);
    }
    resolved.Append(rest);
    return resolved;
}
}  // namespace

String SystemProgramPath(const wchar_t* name) {
    String path;
    // A name with a folder or drive in it is the caller's own choice of file; the empty answer
    // makes ResolveSystemProgram leave such a command as it is.
    if (!name || StrHasAnyCharW(name, L"\\/:")) return path;
    const wchar_t* file = nullptr;
    for (const SystemProgram& p : kSystemPrograms)
        if (StrEqualNoCaseW(name, p.name)) file = p.file;
    if (!file) return path;
    // Both folders are needed, as regedit.exe lives in the Windows folder and not in the system
    // folder. The first one that holds the file wins.
    String folders[2] = {SystemDirectory(), GetWindowsFolderW()};
    for (String& folder : folders) {
        if (folder.IsEmpty()) continue;
        AppendPathPart(folder, String(file));
        if (FileExists(folder.CharsW())) return folder;
    }
    return path;
}

uint32_t RunProcess(const wchar_t* command, int flags, const wchar_t* folder, DWORD* processId) {
    // Cleared before anything can fail, so the caller reads 0 unless a process was started.
    if (processId) *processId = 0;
    if (!command || !*command) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return kRunNotStarted;
    }
    STARTUPINFOW startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (flags & (kRunMaximised | kRunMinimised | kRunHidden)) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = (flags & kRunMaximised) ? SW_MAXIMIZE
                              : (flags & kRunMinimised) ? SW_MINIMIZE
                                                        : SW_HIDE;
    }
    DWORD creation = (flags & kRunHighPriority)   ? HIGH_PRIORITY_CLASS
                     : (flags & kRunIdlePriority) ? IDLE_PRIORITY_CLASS
                                                  : NORMAL_PRIORITY_CLASS;
    if (flags & kRunNewConsole) creation |= CREATE_NEW_CONSOLE;

    // Resolved before the working folder is chosen, so with kRunInOwnFolder a bare "notepad" that
    // was found gets the folder of the resolved file.
    String commandLine = ResolveSystemProgram(command);
    String workFolder(folder ? folder : L"");
    if (IsBlankW(workFolder.CharsW())) {
        workFolder.Clear();
        if (flags & kRunInOwnFolder) {
            // The folder of the program token, not of the whole line with its arguments.
            String rest(commandLine);
            String own = DirectoryPart(Unquoted(TakeCommandToken(rest)));
            // When the token names no existing folder, workFolder stays empty and the new process
            // inherits the current directory.
            if (!own.IsEmpty() && DirectoryExists(own)) workFolder = own;
        }
    }

    ::SetLastError(0);
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    int n = commandLine.LengthW();
    String buffer;
    // Room for at least 512 characters, even for a short command. The copy below moves n
    // characters of two bytes each without a terminator, so the zero is written separately.
    wchar_t* writable = buffer.SetLengthExactW(n < 512 ? 512 : n);
    memcpy(writable, commandLine.CharsW(), size_t(n) * 2);
    writable[n] = 0;

    PROCESS_INFORMATION info;
    memset(&info, 0, sizeof info);
    BOOL started = ::CreateProcessW(nullptr, writable, nullptr, nullptr,
                                    (flags & kRunInheritHandles) ? TRUE : FALSE, creation, nullptr,
                                    workFolder.IsEmpty() ? nullptr : workFolder.CharsW(), &startup,
                                    &info);
    if (!started) {
        // Read at once, because building the text and showing the box can change the last error;
        // it is set again after the box so that the caller still sees the reason for the failure.
        DWORD error = ::GetLastError();
        if (flags & kRunErrorBox) {
            String text(L"Unable to create process:\r\n");
            text.AppendW(command);
            text.AppendW(L"\r\n\r\n");
            text.Append(SystemErrorText(error));
            smw_run_w(nullptr, text.CharsW(), L"Error", MB_ICONERROR);
            ::SetLastError(error);
        }
        return kRunNotStarted;
    }
    if (processId) *processId = info.dwProcessId;
    uint32_t result = kRunNoExitCode;
    if (flags & kRunWait) {
        // The pumping wait wakes every 75 ms to handle messages, yet returns as soon as the
        // process ends. A result other than WAIT_TIMEOUT, a failed wait included, leaves the loop.
        if (flags & kRunPumpMessages) {
            while (::WaitForSingleObject(info.hProcess, 75) == WAIT_TIMEOUT) PumpPendingMessages();
        } else {
            ::WaitForSingleObject(info.hProcess, INFINITE);
        }
        DWORD code = 0;
        // If the code cannot be read, the answer stays kRunNoExitCode, the same as for a process
        // that was not waited for.
        if (::GetExitCodeProcess(info.hProcess, &code)) result = code;
    }
    ::CloseHandle(info.hProcess);
    ::CloseHandle(info.hThread);
    return result;
}

// TerminateProcess only starts the ending of another process. A caller that needs it gone must
// still wait on the handle.
bool KillProcess(HANDLE process, UINT exitCode) {
    return ::TerminateProcess(process ? process : ::GetCurrentProcess(), exitCode) != 0;
}

// The caller owns the handle and closes it; null means the process could not be opened.
HANDLE OpenProcessById(DWORD id, bool inherit, DWORD access) {
    return ::OpenProcess(access, inherit ? TRUE : FALSE, id);
}

bool IsReadableMemory(const void* address, int size) {
    if (!address || size <= 0) return false;
    return !::IsBadReadPtr(address, UINT_PTR(size));
}

namespace {
using GetProcessTimesFn = BOOL(WINAPI*)(HANDLE, LPFILETIME, LPFILETIME, LPFILETIME, LPFILETIME);

// Joins the two halves of a FILETIME into one count of 100 ns units, 10000 of which make a
// millisecond.
int64_t Ticks100ns(const FILETIME& t) { return (int64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
}  // namespace

bool QueryProcessTimes(HANDLE process, ProcessTimes& times) {
    static GetProcessTimesFn getProcessTimes = nullptr;
    // Remembers that the lookup was made, not that it succeeded, so a missing function is not
    // searched for again.
    static bool bound = false;
    if (!bound) {
        GetProcAddressTo(GetKernel32Module(), "GetProcessTimes", &getProcessTimes);
        bound = true;
    }
    if (!getProcessTimes) {
        ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    FILETIME creation, exit, kernel, user;
    if (!getProcessTimes(process ? process : ::GetCurrentProcess(), &creation, &exit, &kernel, &user)) return false;
    // Reset only after the call has succeeded: a failure leaves the caller's times alone, and an
    // exit time of zero leaves the fresh, null exit date in place.
    times = ProcessTimes();
    FileTimeToStamp(creation, times.creation);
    if (Ticks100ns(exit) != 0) FileTimeToStamp(exit, times.exit);
    // Whole milliseconds, the fraction dropped: 156250 units become 15.
    times.kernelMs = Ticks100ns(kernel) / 10000;
    times.userMs = Ticks100ns(user) / 10000;
    return true;
}

// Asks for the running program's path with buffers of 1024 characters, doubled up to 32768, and
// gives up with ERROR_INSUFFICIENT_BUFFER when the last is still full. The path is assigned only
// on success.
bool GetModulePath(String& path) {
    // A full buffer means the path was cut: try again with more room.
    for (DWORD size = 1024; size <= 32768; size *= 2) {
        String buffer;
        wchar_t* text = buffer.SetLengthExactW(int(size));
        DWORD n = ::GetModuleFileNameW(nullptr, text, size);
        if (n == 0) return false;
        if (n < size) {
            path.AssignW(text, int(n));
            return true;
        }
    }
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
}

String ProgramPath() {
    String path;
    // The result can be ignored because a failure leaves the new string empty.
    GetModulePath(path);
    return path;
}

String ProgramPathA() {
    String path = ProgramPath();
    ToCodePageInPlace(path, kAnsiCodePage);
    return path;
}

String ProgramFolder() { return DirectoryPart(ProgramPath()); }

String ProgramFileName() { return FileNamePart(ProgramPath()); }

String ProgramFileNameA() { return FileNamePartA(ProgramPathA()); }

char ProgramDriveLetter() { return DriveLetter(ProgramPath().CharsW(), 0); }

String ProgramDriveText() {
    char letter = ProgramDriveLetter();
    String text;
    if (letter) {
        text.AppendChar(letter);
        text.AppendChar(':');
    }
    return text;
}

String ProgramDriveTextW() {
    char letter = ProgramDriveLetter();
    String text;
    if (letter) {
        text.AppendCharW(wchar_t(letter));
        text.AppendCharW(L':');
    }
    return text;
}

// The text pointer looks into line itself, so the token is copied out before line is shortened.
// From "  a.exe /s" the start is 2 and the end 7: the token is "a.exe" and " /s" remains, its
// leading blank included. A line of blanks gives an empty token and becomes empty.
String TakeCommandToken(String& line) {
    const wchar_t* text = line.CharsW();
    int n = line.LengthW();
    int start = SkipBlanks(text, n, 0);
    int end = TokenEnd(text, n, start);
    String token = line.MidW(start, end - start);
    line.RemoveFirstW(end);
    return token;
}

String TakeCommandTokenA(String& line) {
    const char* text = line.Chars();
    int n = line.Length();
    int start = SkipBlanks(text, n, 0);
    int end = TokenEnd(text, n, start);
    String token = line.Mid(start, end - start);
    line.RemoveFirst(end);
    return token;
}

String GetCommandLineArgs() {
    String line(::GetCommandLineW());
    TakeCommandToken(line);
    // TakeCommandToken leaves the blanks after the program token, so they are removed here.
    line.RemoveFirstW(SkipBlanks(line.CharsW(), line.LengthW(), 0));
    return line;
}

String GetCommandLineArgsA() {
    String line(::GetCommandLineA());
    TakeCommandTokenA(line);
    line.RemoveFirst(SkipBlanks(line.Chars(), line.Length(), 0));
    return line;
}

void SplitCommandLine(const String& text, String& token, String& rest) {
    rest = text;
    String first = TakeCommandToken(rest);
    int n = first.LengthW();
    const wchar_t* chars = first.CharsW();
    // Only a complete pair is removed; a token with an unclosed quote keeps it.
    if (n >= 2 && chars[0] == L'"' && chars[n - 1] == L'"') first = first.MidW(1, n - 2);
    token.TakeFrom(first);
}

bool IsSwitchToken(const String& token) {
    wchar_t c = token.CharAtW(0);
    return c == L'/' || c == L'-';
}

bool ExpandEnvironment(String& text) {
    const DWORD size = 32000;
    String buffer;
    wchar_t* out = buffer.SetLengthExactW(int(size));
    // The count includes the terminating zero. With 31999 offered, the longest expansion that fits
    // is 31998 characters.
    DWORD n = ::ExpandEnvironmentStringsW(text.CharsW(), out, size - 1);
    if (n == 0) return false;
    // A larger answer is the size the expansion needs: what the buffer holds is cut short.
    if (n > size - 1) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    // Drops the terminating zero from the count: an expansion of four characters answers 5 and is
    // cut to 4.
    buffer.TruncateW(int(n) - 1);
    text.TakeFrom(buffer);
    return true;
}

bool GetEnvironmentValue(const wchar_t* name, String& value) {
    // Asked without a buffer, the call answers the size with the terminating zero; with enough
    // room it answers the length without it. A variable set to an empty text thus gives 1, then 0,
    // and counts as found.
    DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0 || size >= 65536) return false;
    String buffer;
    wchar_t* text = buffer.SetLengthExactW(int(size));
    DWORD n = ::GetEnvironmentVariableW(name, text, size);
    // A different length means the variable changed between the two calls. The value is then
    // cleared, whereas a variable missing at the first call leaves it untouched.
    if (n != size - 1) {
        value.Clear();
        return false;
    }
    buffer.TruncateW(int(n));
    value.TakeFrom(buffer);
    return true;
}

String GetWindowsFolderW() {
    wchar_t buffer[MAX_PATH];
    UINT n = ::GetWindowsDirectoryW(buffer, MAX_PATH);
    String folder;
    // As in SystemDirectory, a count that does not fit the buffer is a needed size, not a path.
    if (n > 0 && n < MAX_PATH) folder.AssignW(buffer, int(n));
    return folder;
}

String GetWindowsFolderA() {
    char buffer[MAX_PATH];
    UINT n = ::GetWindowsDirectoryA(buffer, MAX_PATH);
    String folder;
    if (n > 0 && n < MAX_PATH) folder.AssignN(buffer, int(n));
    return folder;
}

namespace {
String FindTempFolder() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = ::GetTempPathW(MAX_PATH, buffer);
    String folder;
    if (n > 0 && n < MAX_PATH) folder.AssignW(buffer, int(n));
    // GetTempPathW does not check that the folder it names exists, so that is done here. The
    // fallbacks are tried in order: an existing "temp" in the Windows folder, a private folder,
    // and last c:\temp.
    if (folder.IsEmpty() || !DirectoryExists(folder)) {
        folder = GetWindowsFolderW();
        AppendPathPart(folder, String(L"temp"));
        if (!DirectoryExists(folder)) {
            // Not a plain c:\temp that every user can write into: this folder receives the
            // files an elevated run writes and starts.
            folder = MakePrivateTempFolder();
            if (folder.IsEmpty()) {
                folder.AssignW(L"c:\\temp");
                CreateDirectoryTree(folder);
            }
        }
    }
    if (folder.LengthW() > 0 && folder.CharsW()[folder.LengthW() - 1] == L'\\') folder.RemoveLastW(1);
    return folder;
}
}  // namespace

String GetTempFolder() {
    // Initialised on the first call and kept, so later changes to the temp variables of the
    // environment have no effect on the answer.
    static const String folder = FindTempFolder();
    return folder;
}

void SetSystemX86DirResolver(SystemFolderResolver resolver) {
    g_systemX86Resolver = resolver ? resolver : KernelSystemDir;
}

String SystemX86Dir() {
    String folder;
    // A failing resolver may have left something in folder; the caller gets an empty text instead.
    if (!g_systemX86Resolver(folder)) folder.Clear();
    return folder;
}

String CommandInterpreter() {
    String comspec(L"%comspec%");
    // The system leaves the name of an undefined variable standing as it is, so getting
    // "%comspec%" back means there is no such variable and the fallback is used.
    if (ExpandEnvironment(comspec) && !IsBlankW(comspec.CharsW()) &&
        !StrEqualNoCaseW(comspec.CharsW(), L"%comspec%"))
        return comspec;
    String path;
    if (IsWindows9x()) {
        path = GetWindowsFolderW();
        AppendPathPart(path, String(L"command.com"));
    } else {
        path = SystemX86Dir();
        AppendPathPart(path, String(L"cmd.exe"));
    }
    return path;
}

namespace {
using Wow64DisableFn = BOOL(WINAPI*)(PVOID*);
using Wow64RevertFn = BOOL(WINAPI*)(PVOID);
}  // namespace

// Redirection is switched off for the calling thread only. The value stored in oldValue has to be
// given to RevertWow64Redirection on that same thread.
bool DisableWow64Redirection(void** oldValue) {
    Wow64DisableFn disable = nullptr;
    if (!GetProcAddressTo(GetKernel32Module(), "Wow64DisableWow64FsRedirection", &disable)) {
        ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    return disable(oldValue) != 0;
}

bool RevertWow64Redirection(void* oldValue) {
    Wow64RevertFn revert = nullptr;
    if (!GetProcAddressTo(GetKernel32Module(), "Wow64RevertWow64FsRedirection", &revert)) {
        ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    return revert(oldValue) != 0;
}

bool WriteIniValue(const char* section, const char* key, const char* value, const String& file) {
    String sectionW, keyW, valueW, fileW;
    CodePageToString(section ? section : "", INT_MAX, sectionW, kAnsiCodePage);
    CodePageToString(key ? key : "", INT_MAX, keyW, kAnsiCodePage);
    // An empty value and a null one differ: the empty text is written as the key's value, while
    // null is passed on to remove the key.
    if (value) CodePageToString(value, INT_MAX, valueW, kAnsiCodePage);
    if (!ToWide(file, fileW, kAnsiCodePage)) return false;
    return ::WritePrivateProfileStringW(sectionW.CharsW(), key ? keyW.CharsW() : nullptr,
                                        value ? valueW.CharsW() : nullptr, fileW.CharsW()) != 0;
}

// The handle is not an address: LockMovable gives the pointer, which is valid until the matching
// unlock.
HGLOBAL AllocMovable(SIZE_T size) { return ::GlobalAlloc(GMEM_MOVEABLE, size); }

void* LockMovable(HGLOBAL block) { return block ? ::GlobalLock(block) : nullptr; }

// GlobalUnlock answers nonzero only while the block is still locked by others, so false after the
// last unlock is the normal case and not a failure.
bool UnlockMovable(HGLOBAL block) { return block && ::GlobalUnlock(block) != 0; }

void FreeMovable(HGLOBAL block) {
    if (block) ::GlobalFree(block);
}

// Copies exactly the bytes of the text, with no terminating zero added, so a reader needs the
// length from elsewhere. The caller owns the block.
HGLOBAL StringToGlobal(const String& bytes) {
    if (bytes.IsEmpty()) return nullptr;
    HGLOBAL block = AllocMovable(SIZE_T(bytes.Length()));
    void* target = LockMovable(block);
    // Covers a failed allocation as well as a failed lock, since LockMovable and FreeMovable both
    // accept null.
    if (!target) {
        FreeMovable(block);
        return nullptr;
    }
    memcpy(target, bytes.Chars(), size_t(bytes.Length()));
    UnlockMovable(block);
    return block;
}

namespace {
// Works on its own copy, so the trimming does not touch the caller's line. " @ Pause " becomes "@
// Pause", then "Pause", and matches; "pause >nul" is longer than five characters and is kept.
bool IsPauseLine(String line) {
    line.Trim();
    if (line.StripFirstChar('@')) line.TrimLeft();
    return line.Length() == 5 && CompareBytesNoCase(line.Chars(), "PAUSE", 5) == 0;
}
}  // namespace

void RemovePauseLines(String& text) {
    String rest;
    // Moves the text out so that the kept lines can be appended to it from empty.
    rest.TakeFrom(text);
    while (!rest.IsEmpty()) {
        String line = rest.PopLine();
        if (IsPauseLine(line)) continue;
        text.Append(line);
        text.AppendBytes("\r\n", 2);
    }
}

void PrepareBatchCodePage(String& text) {
    bool wide = false;
    // One character above 127 is enough, even one that code page 1252 could hold, such as an
    // accented letter.
    for (int i = 0; i < text.LengthW() && !wide; ++i) wide = text.CharsW()[i] > 127;
    String converted;
    if (wide && IsWindows7OrLater()) {
        converted.AssignCStr("@chcp 65001 >nul\r\n");
        String body;
        StringToCodePage(text.CharsW(), text.LengthW(), body, kUtf8CodePage);
        converted.Append(body);
    } else {
        // Taken for plain ASCII texts too, and for others before Windows 7, where characters
        // outside code page 1252 turn into "?".
        converted.AssignCStr("@chcp 1252 >nul\r\n");
        String body;
        StringToCodePage(text.CharsW(), text.LengthW(), body, 1252, "?");
        converted.Append(body);
    }
    text.TakeFrom(converted);
}

// The unit grows with the span and the smaller remainder is dropped. Only the first number chooses
// between singular and plural: 3660000 ms gives "1 hour, 1 minutes".
String TimeSpanText(int64_t ms) {
    auto plural = [](int64_t n) { return n == 1 ? "" : "s"; };
    if (ms < 1000) return String::Format("%I64d millisecond%s", ms, plural(ms));
    // Seconds with a decimal run up to 100 seconds, not 60: 99000 ms gives "99.0 seconds", while
    // 100000 ms gives "1 minute, 40 seconds".
    if (ms < 100000) return String::Format("%.1f seconds", double(ms) / 1000.0);
    int64_t s = ms / 1000;
    if (s < 3600) return String::Format("%I64d minute%s, %I64d seconds", s / 60, plural(s / 60), s % 60);
    if (s < 86400)
        return String::Format("%I64d hour%s, %I64d minutes", s / 3600, plural(s / 3600), (s % 3600) / 60);
    return String::Format("%I64d day%s, %I64d hours", s / 86400, plural(s / 86400), (s % 86400) / 3600);
}

// The difference is taken in 64 bits and judged by half the counter's range, so a tick must lie
// less than 2^31 ms, about 24.8 days, ahead. With tick 0xFFFFFF00 and the counter wrapped to 0x10,
// d is -4294967024, below -2^31, and the tick counts as reached. With the two swapped, d is beyond
// +2^31 and it is still to come.
bool TickReached(uint32_t tick) {
    int64_t d = int64_t(::GetTickCount()) - int64_t(tick);
    const int64_t half = int64_t(1) << 31;
    return (d >= 0 && d < half) || d <= -half;
}

void ReseedRandom() { SeedRandom(RandomState() + ::GetTickCount()); }

int64_t RandomInt63() {
    ReseedRandom();
    // Clearing the top bit keeps the signed result from being negative.
    return int64_t(RandomNext64() & 0x7FFFFFFFFFFFFFFFULL);
}

namespace {
// Only a star in first place is special. "*" alone accepts any text and "*Setup" accepts "My Setup
// 2", as the rest may stand anywhere; without the star the whole text must be equal.
bool PatternMatchesW(const String& pattern, const wchar_t* text) {
    const wchar_t* p = pattern.CharsW();
    if (*p == L'*') return !p[1] || StrContainsW(text, p + 1);
    return StrEqualW(text, p);
}

bool PatternMatchesA(const String& pattern, const char* text) {
    const char* p = pattern.Chars();
    if (*p == '*') return !p[1] || StrContains(text, p + 1);
    // The comparison is exact, byte for byte, so upper and lower case differ.
    return strcmp(text, p) == 0;
}
}  // namespace

bool WindowMatch::Matches(HWND window) const {
    if (!classPattern.IsEmpty()) {
        String name;
        if (GetClassNameText(window, name) && !PatternMatchesW(classPattern, name.CharsW())) return false;
    }
    if (!titlePattern.IsEmpty()) {
        String title = GetWindowTextA8(window);
        if (!PatternMatchesA(titlePattern, title.Chars())) return false;
    }
    // Reached when neither pattern has turned the window down; a match still needs at least one
    // pattern to have been given.
    return !classPattern.IsEmpty() || !titlePattern.IsEmpty();
}
