/*
 * Lists the modules loaded in a process, each with its path, name, base address and size.
 * BuildModuleList asks Tool Help first and psapi only when that gives nothing, and runs both
 * inside RunGuardedCall. The two listers look up their system functions at run time, so a missing
 * DLL or function makes them return false, and both append through Add to the caller's list.
 * Sorting is a separate step that the caller asks for once the list is filled.
 */
#include "platform/Win.h"

#include <psapi.h>
#include <tlhelp32.h>

#include "core/Array.h"
#include "crash/CrashReport.h"
#include "platform/CrashGuard.h"
#include "platform/DynamicLibrary.h"

template class PtrVector<ProcessModule>;

namespace {

using CreateSnapshotFn = HANDLE(WINAPI*)(DWORD flags, DWORD processId);
// The 8-bit entry (548 bytes): the report is 8-bit text.
using ModuleEntry = tagMODULEENTRY32;
using ModuleWalkFn = BOOL(WINAPI*)(HANDLE snapshot, ModuleEntry* entry);
using EnumModulesFn = BOOL(WINAPI*)(HANDLE process, HMODULE* modules, DWORD bytes, DWORD* needed);
using ModuleTextFn = DWORD(WINAPI*)(HANDLE process, HMODULE module, LPSTR text, DWORD size);
using ModuleInfoFn = BOOL(WINAPI*)(HANDLE process, HMODULE module, MODULEINFO* info, DWORD size);

void Add(PtrVector<ProcessModule>& list, const char* path, const char* name, uintptr_t base, uint32_t size) {
    ProcessModule* module = list.AppendNew();
    module->path.AssignCStr(path);
    module->name.AssignCStr(name);
    module->base = uint32_t(base);
    module->size = size;
}

int CompareBases(const void* a, const void* b) {
    // The vector stores pointers, so the sort passes a pointer to a pointer, hence the double
    // dereference.
    uint32_t x = (*static_cast<ProcessModule* const*>(a))->base;
    uint32_t y = (*static_cast<ProcessModule* const*>(b))->base;
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

bool ListModulesToolhelp(PtrVector<ProcessModule>& list, uint32_t processId) {
    // Tool help lives in kernel32 on every system that has it, in its own DLL on NT 4 only.
    static const char* const kLibraries[] = {"kernel32.dll", "tlhelp32.dll"};
    DynamicLibrary library;
    CreateSnapshotFn createSnapshot = nullptr;
    ModuleWalkFn first = nullptr, next = nullptr;
    for (const char* name : kLibraries) {
        if (!library.Load(name, DynamicLibrary::kFromSystemFolder)) continue;
        library.GetProc("CreateToolhelp32Snapshot", &createSnapshot);
        library.GetProc("Module32First", &first);
        library.GetProc("Module32Next", &next);
        if (createSnapshot && first && next) break;
        // createSnapshot doubles as the mark of a full set: a library that lacks one of the three
        // functions must not pass the test after the loop.
        createSnapshot = nullptr;
    }
    if (!createSnapshot) return false;
    HANDLE snapshot = createSnapshot(TH32CS_SNAPMODULE, processId);
    // This call reports failure with INVALID_HANDLE_VALUE, not with null.
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    ModuleEntry entry;
    // Module32First fails unless dwSize holds the size of the structure.
    entry.dwSize = sizeof entry;
    for (BOOL more = first(snapshot, &entry); more; more = next(snapshot, &entry)) {
        Add(list, entry.szExePath, entry.szModule, uintptr_t(entry.modBaseAddr), entry.modBaseSize);
        entry.dwSize = sizeof entry;
    }
    ::CloseHandle(snapshot);
    return list.Count() > 0;
}

bool ListModulesPsapi(PtrVector<ProcessModule>& list, HANDLE process) {
    DynamicLibrary library;
    if (!library.Load("psapi.dll", DynamicLibrary::kFromSystemFolder)) return false;
    EnumModulesFn enumModules = nullptr;
    ModuleTextFn fileName = nullptr, baseName = nullptr;
    ModuleInfoFn moduleInfo = nullptr;
    library.GetProc("EnumProcessModules", &enumModules);
    library.GetProc("GetModuleFileNameExA", &fileName);
    library.GetProc("GetModuleBaseNameA", &baseName);
    library.GetProc("GetModuleInformation", &moduleInfo);
    if (!enumModules || !fileName || !baseName || !moduleInfo) return false;
    if (!process) process = ::GetCurrentProcess();
    DWORD needed = 0;
    // Called with no buffer just to learn the byte count; `needed`, not the return value, decides
    // whether to go on.
    enumModules(process, nullptr, 0, &needed);
    if (needed < sizeof(HMODULE)) return false;
    Array<void*> handles(int(needed / sizeof(HMODULE)));
    HMODULE* modules = reinterpret_cast<HMODULE*>(handles.Data());
    DWORD filled = 0;
    if (!enumModules(process, modules, DWORD(handles.Count() * sizeof(HMODULE)), &filled)) return false;
    // Modules loaded between the two calls are left out.
    DWORD count = filled / sizeof(HMODULE);
    // The second call reports the bytes needed for all modules, not those stored. With 40 slots
    // and a 41st module loaded meanwhile, the count is 41 and must be cut to 40.
    if (count > DWORD(handles.Count())) count = DWORD(handles.Count());
    for (DWORD i = 0; i < count; ++i) {
        MODULEINFO info = {};
        // A module unloaded since the enumeration has no information any more and is left out.
        if (!moduleInfo(process, modules[i], &info, sizeof info)) continue;
        char path[1024], name[1024];
        DWORD n = fileName(process, modules[i], path, 1023);
        // The size passed is 1023, so the last byte is free for the terminator; a failed call
        // returns 0 and gives an empty text.
        path[n < 1024 ? n : 1023] = 0;
        n = baseName(process, modules[i], name, 1023);
        name[n < 1024 ? n : 1023] = 0;
        Add(list, path, name, uintptr_t(info.lpBaseOfDll), info.SizeOfImage);
    }
    return list.Count() > 0;
}

bool BuildModuleList(PtrVector<ProcessModule>& list, uint32_t processId, HANDLE process) {
    bool found = false;
    // Tool Help returns false only while the list is empty, so psapi never adds the same modules a
    // second time. Process id 0 and a null handle both stand for the current process.
    auto list_modules = [&] { found = ListModulesToolhelp(list, processId) || ListModulesPsapi(list, process); };
    return RunGuardedCall(list_modules) && found;
}

// Compared, not subtracted: bases 2 GiB apart would overflow the difference.
void SortModulesByBase(PtrVector<ProcessModule>& list) { list.Sort(CompareBases); }
