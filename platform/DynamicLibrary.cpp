/*
 * Loads DLLs, finds their functions by name and keeps one process-wide holder for each of several
 * system libraries. A holder owns one module handle, which Load replaces and Free or the
 * destructor releases. GetProcLazy ties the parts together: an empty slot makes it load the
 * library named by LibraryName, then look up the function. Slots live outside the holder and are
 * not cleared when the module goes.
 */
#include "platform/DynamicLibrary.h"

#include <cstring>

DynamicLibrary::~DynamicLibrary() { Free(); }

HMODULE LoadLibraryFlags(const char* name, uint32_t flags) {
    if (!name) return nullptr;
    char path[1024];
    const char* file = name;
    if (flags & DynamicLibrary::kFromSystemFolder) {
        UINT n = ::GetSystemDirectoryA(path, sizeof path);
        // A buffer that is too small yields the size needed, not an error, so both results must be
        // refused.
        if (n == 0 || n >= sizeof path) return nullptr;
        size_t length = n;
        if (path[length - 1] != '\\') {
            if (length + 1 >= sizeof path) return nullptr;
            path[length++] = '\\';
        }
        size_t nameLength = std::strlen(name);
        // The >= keeps a byte for the terminating zero, which the copy below takes along with the
        // name.
        if (length + nameLength >= sizeof path) return nullptr;
        std::memcpy(path + length, name, nameLength + 1);
        file = path;
    }
    DWORD loadFlags = (flags & DynamicLibrary::kAsImageResource) ? 0x20 : 0;  // AS_IMAGE_RESOURCE
    return ::LoadLibraryExA(file, nullptr, loadFlags);
}

bool DynamicLibrary::Load(const char* name, uint32_t flags) {
    if ((flags & kKeepLoaded) && module_) return true;
    Free();
    if (!name) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // These flags serve this load only; GetProcLazy uses the ones given to the constructor.
    module_ = LoadLibraryFlags(name, flags);
    return module_ != nullptr;
}

bool DynamicLibrary::Free() {
    HMODULE held = module_;
    // The handle is forgotten before the release, so a failed FreeLibrary cannot lead to a second
    // one.
    module_ = nullptr;
    return held && ::FreeLibrary(held);
}

bool DynamicLibrary::GetProc(const char* name, void** slot) {
    if (!slot) return false;
    return GetProcAddressTo(module_, name, slot);
}

bool DynamicLibrary::GetProcLazy(const char* name, void** slot) {
    if (!slot) return false;
    if (*slot) return true;
    if (!module_ && !Load(LibraryName(), flags_)) return false;
    return GetProc(name, slot);
}

bool DynamicLibrary::GetProcs(const ProcTableRow* table) {
    return GetProcAddressTable(module_, table);
}

namespace {
// Gives GetProcLazy a name to load on demand. The name is kept as a pointer, so it must live as
// long as the holder, as the literals below do.
class NamedLibrary : public DynamicLibrary {
public:
    explicit NamedLibrary(const char* name) : DynamicLibrary(kFromSystemFolder), name_(name) {}
    const char* LibraryName() const override { return name_; }

private:
    const char* name_;
};

// Static storage makes the slots null before any code runs.
Shell32Functions g_shell32;
}  // namespace

DynamicLibrary& OleAutLibrary() {
    static NamedLibrary library("oleaut32.dll");
    return library;
}

DynamicLibrary& RestorePointLibrary() {
    static NamedLibrary library("srclient.dll");
    return library;
}

DynamicLibrary& AdvapiLibrary() {
    static NamedLibrary library("advapi32.dll");
    return library;
}

DynamicLibrary& PowerLibrary() {
    static NamedLibrary library("powrprof.dll");
    return library;
}

DynamicLibrary& Shell32Library() {
    static NamedLibrary library("shell32.dll");
    return library;
}

const Shell32Functions& Shell32Slots() { return g_shell32; }

bool LoadShell32() {
    DynamicLibrary& library = Shell32Library();
    if (library.IsLoaded()) return true;
    if (!library.Load(library.LibraryName(), DynamicLibrary::kFromSystemFolder)) return false;
    const ProcTableRow table[] = {
        {"SHChangeNotify", reinterpret_cast<void**>(&g_shell32.shChangeNotify), 1},
        {"SHGetSpecialFolderPathA", reinterpret_cast<void**>(&g_shell32.shGetSpecialFolderPathA), 1},
        {"SHGetSpecialFolderPathW", reinterpret_cast<void**>(&g_shell32.shGetSpecialFolderPathW), 1},
        {"SHGetKnownFolderPath", reinterpret_cast<void**>(&g_shell32.shGetKnownFolderPath), 1},
        {nullptr, nullptr, 0},
    };
    if (!library.GetProcs(table)) {
        library.Free();
        // Some slots may already point into the module just freed, so all are set back to null.
        g_shell32 = Shell32Functions();
        return false;
    }
    return true;
}
