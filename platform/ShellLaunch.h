// Opening documents and starting programs through the shell: ShellExecute with one "runas"
// retry when the default or "open" verb is refused for want of rights, and the start through
// the desktop's own shell process, whose child runs with the desktop user's rights.
#pragma once
#include "core/String.h"
#include "platform/Win.h"

// 8-bit texts: a file or folder that begins with "|" holds UTF-8; a "file:///" address is
// resolved to a file name first. A null folder is the empty text, a null verb the default
// verb. Success clears the last error; on failure it is ShellExecute's own. A null or empty
// file: last error ERROR_INVALID_NAME (123).
bool RunShell(const char* file, const char* parameters, const char* folder, const char* verb, int show);
bool RunShellW(const wchar_t* file, const wchar_t* parameters, const wchar_t* folder, const wchar_t* verb, int show);
bool ShellOpen(const char* file, const char* folder, int show);
bool ShellOpenW(const wchar_t* file, const wchar_t* folder, int show);

// The HRESULT of the first step that failed (E_NOINTERFACE for a missing interface), or that
// of the shell's own ShellExecute.
HRESULT ShellExecuteAsDesktopUser(const wchar_t* file, const wchar_t* arguments, const wchar_t* folder,
                                  const wchar_t* verb, int show);

// The shell calls RunShell and RunShellW make; tests put their own in place.
struct ShellExecuteCalls {
    HINSTANCE(WINAPI* executeA)(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT show);
    HINSTANCE(WINAPI* executeW)(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show);
};
const ShellExecuteCalls& TheShellExecuteCalls();

class ScopedShellExecuteCalls {
public:
    explicit ScopedShellExecuteCalls(const ShellExecuteCalls& calls);
    ~ScopedShellExecuteCalls();
    ScopedShellExecuteCalls(const ScopedShellExecuteCalls&) = delete;
    ScopedShellExecuteCalls& operator=(const ScopedShellExecuteCalls&) = delete;

private:
    const ShellExecuteCalls* previous_;
};
