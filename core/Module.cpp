/*
 * Finds already loaded modules by name and writes the addresses of their functions into the
 * caller's slots, singly or by table.
 */
#include "core/Module.h"

#include "core/detail/WinApi.h"

void* ModuleHandleOf(const char* name) { return reinterpret_cast<void*>(::GetModuleHandleA(name)); }
void* GetKernel32Module() { return ModuleHandleOf("kernel32.dll"); }
void* GetUser32Module() { return ModuleHandleOf("user32.dll"); }

bool GetProcAddressTo(void* module, const char* name, void** out) {
    if (!out) return false;
    if (!module) {
        *out = nullptr;
        return false;
    }
    *out = reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module), name));
    return *out != nullptr;
}

bool GetProcAddressTable(void* module, const ProcTableRow* rows) {
    bool all = true;
    for (const ProcTableRow* row = rows; row && row->slot; ++row) {
        // The lookup comes first in the test, so an optional slot is still filled or nulled; a
        // miss does not stop later rows.
        if (!GetProcAddressTo(module, row->name, row->slot) && !row->optional) all = false;
    }
    return all;
}
