// Optional system functions bound once at start-up; a slot is null when this system lacks the
// function.
#pragma once

#include "platform/Win.h"

struct SystemBindings {
    EXECUTION_STATE(WINAPI* setThreadExecutionState)(EXECUTION_STATE flags);
    DWORD(WINAPI* getModuleFileNameEx)(HANDLE process, HMODULE module, LPWSTR name, DWORD size);
    const char*(CDECL* wineGetVersion)();
    LONG(WINAPI* rtlGetVersion)(OSVERSIONINFOW* version);
    BOOL(WINAPI* moveFileExW)(LPCWSTR from, LPCWSTR to, DWORD flags);
    DWORD(WINAPI* getFinalPathNameByHandleW)(HANDLE file, LPWSTR path, DWORD size, DWORD flags);
};

// Bound by the library's start-up, before the application's entry runs.
const SystemBindings& TheSystemBindings();
