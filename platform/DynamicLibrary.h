// Binding of optional or newer system functions by name at run time, so that the program starts
// on every Windows version and degrades softly where a function is missing.
//
// A DynamicLibrary holds one loaded DLL. Function slots are process-wide pointers that start
// null and stay null when the function is missing; a wrapper whose slot stays null fails with
// ERROR_CALL_NOT_IMPLEMENTED (120), and callers that have an older way fall back to it.
// Holders are loaded and bound without a lock: each holder belongs to one thread.
#pragma once
#include <cstdint>

#include "core/Module.h"
#include "platform/Win.h"

class DynamicLibrary {
public:
    enum : uint32_t {
        kFromSystemFolder = 0x1,  // the name is joined to the system folder (1024 bytes at most)
        kKeepLoaded = 0x2,        // Load answers true at once while a module is held
        kAsImageResource = 0x4,   // LOAD_LIBRARY_AS_IMAGE_RESOURCE
    };

    explicit DynamicLibrary(uint32_t flags = kFromSystemFolder) : flags_(flags) {}
    virtual ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The DLL that GetProcLazy loads on demand; null for a holder that is loaded explicitly.
    virtual const char* LibraryName() const { return nullptr; }

    // Frees what is held (unless kKeepLoaded finds a module), then loads. A null name fails.
    bool Load(const char* name, uint32_t flags);
    // False when nothing was held or FreeLibrary failed; the handle is forgotten in any case.
    bool Free();
    bool IsLoaded() const { return module_ != nullptr; }
    HMODULE Module() const { return module_; }
    uint32_t Flags() const { return flags_; }

    // With no module the slot becomes null and the answer is false.
    bool GetProc(const char* name, void** slot);
    // True at once for a bound slot; otherwise loads LibraryName() when nothing is held (a failed
    // load is tried again on the next call), then GetProc.
    bool GetProcLazy(const char* name, void** slot);
    // Binds a table of ProcTableRow rows; with every row optional the answer is true even when
    // every function is missing, so callers test the slots.
    bool GetProcs(const ProcTableRow* table);

    template <class Fn>
    bool GetProc(const char* name, Fn* slot) {
        return GetProc(name, reinterpret_cast<void**>(slot));
    }
    template <class Fn>
    bool GetProcLazy(const char* name, Fn* slot) {
        return GetProcLazy(name, reinterpret_cast<void**>(slot));
    }

private:
    HMODULE module_ = nullptr;
    uint32_t flags_;
};

// LoadLibraryExA of the name, joined to the system folder for kFromSystemFolder, as an image
// resource for kAsImageResource. A null name or a join longer than 1023 bytes gives null.
HMODULE LoadLibraryFlags(const char* name, uint32_t flags);

// Process-wide holders of system libraries (each freed at exit). Each starts unloaded and is
// loaded on its first use, always from the system folder.
DynamicLibrary& OleAutLibrary();        // "oleaut32.dll", loaded through GetProcLazy
DynamicLibrary& RestorePointLibrary();  // "srclient.dll"
DynamicLibrary& AdvapiLibrary();        // "advapi32.dll"
DynamicLibrary& PowerLibrary();         // "powrprof.dll"
DynamicLibrary& Shell32Library();       // "shell32.dll"

// The shell functions bound by LoadShell32; each is null where the system lacks it.
struct Shell32Functions {
    void(WINAPI* shChangeNotify)(LONG event, UINT flags, LPCVOID item1, LPCVOID item2);
    BOOL(WINAPI* shGetSpecialFolderPathA)(HWND owner, LPSTR path, int folder, BOOL create);
    BOOL(WINAPI* shGetSpecialFolderPathW)(HWND owner, LPWSTR path, int folder, BOOL create);
    HRESULT(WINAPI* shGetKnownFolderPath)(const GUID& id, DWORD flags, HANDLE token, PWSTR* path);
};
const Shell32Functions& Shell32Slots();
// True when shell32 is already held; otherwise loads it and binds the table (a failed table
// frees the library again).
bool LoadShell32();
