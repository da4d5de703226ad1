/*
 * Looks up optional system functions once and keeps their pointers in a table that callers read
 * through one accessor. The table is a function-local static, so the first call builds it, and a
 * namespace-scope object makes such a call during static initialisation.
 */
#include "platform/SystemBindings.h"

#include "core/Module.h"
#include "platform/DynamicLibrary.h"

namespace {
class Bindings {
public:
    // The slots start zeroed, so one whose lookup is skipped, as when ntdll.dll does not load,
    // stays null.
    Bindings() : slots_() {
        void* kernel32 = GetKernel32Module();
        GetProcAddressTo(kernel32, "SetThreadExecutionState", &slots_.setThreadExecutionState);
        GetProcAddressTo(kernel32, "GetModuleFileNameExW", &slots_.getModuleFileNameEx);
        // psapi.dll is loaded only if kernel32 did not give the function.
        if (!slots_.getModuleFileNameEx && psapi_.Load("psapi.dll", DynamicLibrary::kFromSystemFolder))
            psapi_.GetProc("GetModuleFileNameExW", &slots_.getModuleFileNameEx);
        if (ntdll_.Load("ntdll.dll", DynamicLibrary::kFromSystemFolder)) {
            ntdll_.GetProc("wine_get_version", &slots_.wineGetVersion);
            ntdll_.GetProc("RtlGetVersion", &slots_.rtlGetVersion);
        }
        GetProcAddressTo(kernel32, "MoveFileExW", &slots_.moveFileExW);
        GetProcAddressTo(kernel32, "GetFinalPathNameByHandleW", &slots_.getFinalPathNameByHandleW);
    }
    const SystemBindings& Slots() const { return slots_; }

private:
    SystemBindings slots_;
    DynamicLibrary psapi_;
    DynamicLibrary ntdll_;
};

struct BindAtStartup {
    BindAtStartup() { TheSystemBindings(); }
} g_bindAtStartup;
}  // namespace

const SystemBindings& TheSystemBindings() {
    static const Bindings bindings;
    return bindings.Slots();
}
