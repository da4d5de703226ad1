#include "platform/Security.h"

#include <cwchar>

namespace {

using LookupPrivilegeValueAFn = BOOL(WINAPI*)(LPCSTR, LPCSTR, PLUID);
using AdjustTokenPrivilegesFn = BOOL(WINAPI*)(HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD, PTOKEN_PRIVILEGES, PDWORD);
using OpenProcessTokenFn = BOOL(WINAPI*)(HANDLE, DWORD, PHANDLE);

HMODULE Advapi32() {
    // Loaded by full path from the system folder, never from the program's folder.
    static HMODULE module = [] {
        wchar_t path[MAX_PATH + 20];
        UINT n = ::GetSystemDirectoryW(path, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return HMODULE(nullptr);
        wcscpy(path + n, L"\\advapi32.dll");
        return ::LoadLibraryW(path);
    }();
    return module;
}

template <class Fn>
Fn Bind(const char* name) {
    HMODULE module = Advapi32();
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

}  // namespace

bool EnablePrivilege(HANDLE token, const char* privilege, bool enable) {
    if (!token) {
        ::SetLastError(ERROR_NO_TOKEN);
        return false;
    }
    if (!Advapi32()) return false;
    auto lookup = Bind<LookupPrivilegeValueAFn>("LookupPrivilegeValueA");
    auto adjust = Bind<AdjustTokenPrivilegesFn>("AdjustTokenPrivileges");
    if (!lookup || !adjust) {
        ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    TOKEN_PRIVILEGES tp = {};
    tp.PrivilegeCount = 1;
    if (!lookup(nullptr, privilege, &tp.Privileges[0].Luid)) return false;
    tp.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
    return adjust(token, FALSE, &tp, 0, nullptr, nullptr) != FALSE;
}

bool SetProcessPrivilege(const char* privilege, bool enable, HANDLE process) {
    auto open = Bind<OpenProcessTokenFn>("OpenProcessToken");
    if (!open) {
        ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    HANDLE token = nullptr;
    if (!open(process ? process : ::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return false;
    bool ok = EnablePrivilege(token, privilege, enable);
    DWORD error = ::GetLastError();
    ::CloseHandle(token);
    ::SetLastError(error);
    return ok;
}
