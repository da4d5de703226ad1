#include "platform/SystemBindings.h"

#include "core/Module.h"

namespace {
// psapi is loaded by its full system-folder path, never found by the search order.
HMODULE LoadSystemLibrary(const wchar_t* name) {
    wchar_t path[MAX_PATH + 32];
    UINT n = ::GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    if (path[n - 1] != L'\\') path[n++] = L'\\';
    for (const wchar_t* p = name; *p; ++p) path[n++] = *p;
    path[n] = 0;
    return ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

class Bindings {
public:
    Bindings() : slots_(), psapi_(nullptr) {
        void* kernel32 = GetKernel32Module();
        GetProcAddressTo(kernel32, "SetThreadExecutionState", &slots_.setThreadExecutionState);
        GetProcAddressTo(kernel32, "GetModuleFileNameExW", &slots_.getModuleFileNameEx);
        if (!slots_.getModuleFileNameEx) {
            psapi_ = LoadSystemLibrary(L"psapi.dll");
            GetProcAddressTo(psapi_, "GetModuleFileNameExW", &slots_.getModuleFileNameEx);
        }
        // ntdll is mapped into every process; its handle needs no load and no release.
        void* ntdll = ModuleHandleOf("ntdll.dll");
        GetProcAddressTo(ntdll, "wine_get_version", &slots_.wineGetVersion);
        GetProcAddressTo(ntdll, "RtlGetVersion", &slots_.rtlGetVersion);
        GetProcAddressTo(kernel32, "MoveFileExW", &slots_.moveFileExW);
        GetProcAddressTo(kernel32, "GetFinalPathNameByHandleW", &slots_.getFinalPathNameByHandleW);
    }
    ~Bindings() {
        if (psapi_) ::FreeLibrary(psapi_);
    }
    const SystemBindings& Slots() const { return slots_; }

private:
    SystemBindings slots_;
    HMODULE psapi_;
};

struct BindAtStartup {
    BindAtStartup() { TheSystemBindings(); }
} g_bindAtStartup;
}  // namespace

const SystemBindings& TheSystemBindings() {
    static const Bindings bindings;
    return bindings.Slots();
}
