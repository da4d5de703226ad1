// Lookup of system modules and of functions inside them by name, for optional functions that
// are bound at first use. Module handles are passed as void* so core stays free of <windows.h>.
#pragma once
#include <cstdint>

// One row of a function table; a table ends with a row whose slot is null.
struct ProcTableRow {
    const char* name;
    void** slot;
    uint8_t optional;  // nonzero: the function may be missing
};

void* ModuleHandleOf(const char* name);  // GetModuleHandleA; null name = the program itself
void* GetKernel32Module();
void* GetUser32Module();
// Stores the address (or null) in *out; true when found. Null out or module answers false.
bool GetProcAddressTo(void* module, const char* name, void** out);
// Binds every row; false when a non-optional row was not found.
bool GetProcAddressTable(void* module, const ProcTableRow* rows);

// Typed convenience over GetProcAddressTo for function-pointer slots.
template <class Fn>
bool GetProcAddressTo(void* module, const char* name, Fn* out) {
    void* p = nullptr;
    bool found = GetProcAddressTo(module, name, &p);
    *out = reinterpret_cast<Fn>(p);
    return found;
}
