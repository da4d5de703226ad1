/*
 * Registers and unregisters a type library file through oleaut32 functions looked up at run time.
 * Both public calls go through Load, which converts the path to UTF-16 and opens the file, and
 * then look up the one function they still need. The library that Load returns carries a reference
 * the caller must release, whether or not the later steps succeed.
 */
#include "platform/TypeLibrary.h"

#include "platform/Win.h"

#include <oleauto.h>

#include "core/CodePage.h"
#include "platform/DynamicLibrary.h"
#include "platform/Path.h"

namespace {
using LoadTypeLibFn = HRESULT(WINAPI*)(LPCOLESTR file, ITypeLib** library);
using RegisterTypeLibFn = HRESULT(WINAPI*)(ITypeLib* library, LPCOLESTR path, LPCOLESTR helpFolder);
using UnRegisterTypeLibFn = HRESULT(WINAPI*)(REFGUID id, WORD major, WORD minor, LCID locale, SYSKIND kind);

// Each pointer is called only after GetProcLazy has succeeded with its address, so null never gets
// called.
LoadTypeLibFn g_loadTypeLib = nullptr;
RegisterTypeLibFn g_registerTypeLib = nullptr;
UnRegisterTypeLibFn g_unregisterTypeLib = nullptr;

// The loaded library, or null; wide receives the UTF-16 path.
ITypeLib* Load(const char* path, String& wide) {
    if (!path || !ToWide(String(path), wide, kAnsiCodePage)) return nullptr;
    if (!OleAutLibrary().GetProcLazy("LoadTypeLib", &g_loadTypeLib)) return nullptr;
    ITypeLib* library = nullptr;
    if (FAILED(g_loadTypeLib(wide.CharsW(), &library))) return nullptr;
    return library;
}
}  // namespace

bool RegisterTypeLibrary(const char* path) {
    String wide;
    ITypeLib* library = Load(path, wide);
    if (!library) return false;
    bool done = OleAutLibrary().GetProcLazy("RegisterTypeLib", &g_registerTypeLib) &&
                SUCCEEDED(g_registerTypeLib(library, wide.CharsW(), nullptr));
    library->Release();
    return done;
}

bool UnregisterTypeLibrary(const char* path) {
    String wide;
    ITypeLib* library = Load(path, wide);
    if (!library) return false;
    bool done = false;
    TLIBATTR* attributes = nullptr;
    // The system identifies a registration by id, version, locale and platform kind, not by path,
    // so these are read from the file itself.
    if (OleAutLibrary().GetProcLazy("UnRegisterTypeLib", &g_unregisterTypeLib) &&
        SUCCEEDED(library->GetLibAttr(&attributes)) && attributes) {
        done = SUCCEEDED(g_unregisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                                             attributes->lcid, attributes->syskind));
        // The attributes belong to the library, so they go back before its reference is dropped.
        library->ReleaseTLibAttr(attributes);
    }
    library->Release();
    return done;
}
