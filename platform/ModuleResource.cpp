/*
 * Finds resources in a loaded module, reads the version block of a file and rewrites the resources
 * of an executable. The version and update calls are bound at run time into two shared tables,
 * g_version and g_update, so the matching bind function has to succeed before a table is used.
 * Version reading goes from an 8-bit path to a UTF-16 path, then to the raw block and finally to
 * one text value. ResourceUpdater carries a single open handle from Begin through its updates to
 * End.
 */
#include "platform/ModuleResource.h"

#include "core/Module.h"
#include "platform/DynamicLibrary.h"
#include "platform/Path.h"

namespace {
// version.dll is not one of the system's known DLLs: imported by name it would be looked for
// in the program's own folder first, so it is bound from the system folder instead.
struct VersionFunctions {
    DWORD(WINAPI* getFileVersionInfoSizeW)(LPCWSTR path, LPDWORD handle);
    BOOL(WINAPI* getFileVersionInfoW)(LPCWSTR path, DWORD handle, DWORD size, LPVOID data);
    BOOL(WINAPI* verQueryValueA)(LPCVOID block, LPCSTR subBlock, LPVOID* value, PUINT length);
};
VersionFunctions g_version;

bool BindVersion() {
    static DynamicLibrary library;
    // This one pointer stands for the whole table, so a failed bind has to leave it null.
    if (g_version.verQueryValueA) return true;
    if (!library.IsLoaded() && !library.Load("version.dll", DynamicLibrary::kFromSystemFolder)) return false;
    const ProcTableRow table[] = {
        {"GetFileVersionInfoSizeW", reinterpret_cast<void**>(&g_version.getFileVersionInfoSizeW), 0},
        {"GetFileVersionInfoW", reinterpret_cast<void**>(&g_version.getFileVersionInfoW), 0},
        {"VerQueryValueA", reinterpret_cast<void**>(&g_version.verQueryValueA), 0},
        {nullptr, nullptr, 0},
    };
    if (library.GetProcs(table)) return true;
    // Some rows may be filled before another one fails. Clearing them keeps a half-bound table
    // from passing the test at the top, and the next call tries again.
    g_version = VersionFunctions();
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

struct UpdateFunctions {
    HANDLE(WINAPI* begin)(LPCWSTR path, BOOL deleteExisting);
    BOOL(WINAPI* update)(HANDLE update, LPCSTR type, LPCSTR name, WORD language, LPVOID data, DWORD size);
    BOOL(WINAPI* end)(HANDLE update, BOOL discard);
};
UpdateFunctions g_update;

// The updater's methods call this before using the table; once bound, it costs three pointer
// tests.
bool BindUpdate() {
    if (g_update.begin && g_update.update && g_update.end) return true;
    void* kernel32 = GetKernel32Module();
    GetProcAddressTo(kernel32, "BeginUpdateResourceW", &g_update.begin);
    GetProcAddressTo(kernel32, "UpdateResourceA", &g_update.update);
    GetProcAddressTo(kernel32, "EndUpdateResourceA", &g_update.end);
    if (g_update.begin && g_update.update && g_update.end) return true;
    ::SetLastError(ERROR_INVALID_DLL);
    return false;
}

bool Fail(DWORD code) {
    ::SetLastError(code);
    return false;
}

// The text of a version value; it ends at its first zero whatever length the query reports.
String QueryVersionText(const String& block, const String& subBlock) {
    // The query hands back a pointer into block, so the text is taken out while block still
    // exists.
    void* value = nullptr;
    UINT length = 0;
    String text;
    if (g_version.verQueryValueA(block.Chars(), subBlock.Chars(), &value, &length) && value) {
        const char* chars = static_cast<const char*>(value);
        UINT n = 0;
        while (n < length && chars[n]) ++n;
        text.AssignN(chars, int(n));
    }
    return text;
}

// Every dotted part left-padded with zeros to ten digits.
String PadParts(const String& text) {
    // "6.1.7601" becomes "0000000006.0000000001.0000007601", so a plain text comparison orders
    // numeric versions by value. A part longer than ten characters stays as it is; an empty part
    // becomes ten zeros.
    String out;
    int start = 0;
    for (;;) {
        int dot = text.Find('.', start);
        int end = dot < 0 ? text.Length() : dot;
        for (int i = end - start; i < 10; ++i) out.AppendChar('0');
        out.AppendBytes(text.Chars() + start, end - start);
        if (dot < 0) break;
        out.AppendChar('.');
        start = dot + 1;
    }
    return out;
}
}  // namespace

HRSRC FindResourceById(HMODULE module, uintptr_t id, const char* type) {
    // MAKEINTRESOURCEA keeps the low 16 bits, so without this test 0x10005 would find resource 5.
    if (id > 0xFFFF) return nullptr;
    return ::FindResourceA(module, MAKEINTRESOURCEA(id), type);
}

// The bytes belong to the module: the caller does not free them, and they last as long as it stays
// loaded. size is left untouched when the resource is not found.
const void* LoadResourceData(HMODULE module, uintptr_t id, const char* type, DWORD* size) {
    HRSRC resource = FindResourceById(module, id, type);
    if (!resource) return nullptr;
    if (size) *size = ::SizeofResource(module, resource);
    HGLOBAL loaded = ::LoadResource(module, resource);
    return loaded ? ::LockResource(loaded) : nullptr;
}

bool ReadVersionBlock(const String& path, String& out) {
    out.Clear();
    if (!BindVersion()) return false;
    DWORD ignored = 0;
    DWORD size = g_version.getFileVersionInfoSizeW(path.CharsW(), &ignored);
    if (size == 0) return false;
    char* buffer = out.SetLengthExact(int(size));
    if (!g_version.getFileVersionInfoW(path.CharsW(), 0, size, buffer)) {
        // Saved first, because clearing the string may itself change the last error.
        DWORD error = ::GetLastError();
        out.Clear();
        return Fail(error);
    }
    return true;
}

bool ReadVersionBlockA(const String& path, String& out) {
    String wide;
    if (!ToWide(path, wide, -1)) {
        out.Clear();
        return false;
    }
    return ReadVersionBlock(wide, out);
}

String GetFileVersionString(const String& path, bool pad) {
    String block;
    if (!ReadVersionBlockA(path, block)) return String();
    unsigned language = 0x0409, codePage = 0x04E4;
    void* value = nullptr;
    UINT length = 0;
    // The value is a list of 16-bit pairs, language before code page, and four bytes make one
    // pair. The pair 0x0409, 0x04B0 leads to "\StringFileInfo\040904B0\FileVersion".
    if (g_version.verQueryValueA(block.Chars(), "\\VarFileInfo\\Translation", &value, &length) && value &&
        length >= 4) {
        const WORD* pair = static_cast<const WORD*>(value);
        language = pair[0];
        codePage = pair[1];
    }
    String text = QueryVersionText(block, String::Format("\\StringFileInfo\\%04X%04X\\FileVersion", language, codePage));
    // "6, 1, 7601, 0" ends up as "6.1.7601.0".
    text.ReplaceChar(',', '.');
    text.RemoveChars(" \r\n\t");
    if (pad) {
        text.MakeUpper();
        text = PadParts(text);
    }
    return text;
}

ResourceUpdater::~ResourceUpdater() {
    if (handle_) End(true);
}

bool ResourceUpdater::Begin(const String& path, bool deleteExisting) {
    if (!BindUpdate()) return false;
    if (handle_) End(false);
    ::SetLastError(0);
    // The last error was zeroed just before, so a zero after a failure means that the system gave
    // no reason.
    handle_ = g_update.begin(path.CharsW(), deleteExisting ? TRUE : FALSE);
    if (handle_) return true;
    // Wine loses the reason when the file cannot be opened.
    if (::GetLastError() == 0) ::SetLastError(ERROR_OPEN_FAILED);
    return false;
}

bool ResourceUpdater::BeginA(const String& path, bool deleteExisting) {
    String wide;
    if (!ToWide(path, wide, -1)) return false;
    return Begin(wide, deleteExisting);
}

bool ResourceUpdater::Update(uint16_t id, const char* type, uint16_t language, const void* data, DWORD size) {
    if (!handle_) return Fail(ERROR_INVALID_HANDLE);
    if (!BindUpdate()) return false;
    return g_update.update(handle_, type, MAKEINTRESOURCEA(id), language, const_cast<void*>(data), size) != FALSE;
}

bool ResourceUpdater::UpdateData(uint16_t id, const char* type, uint16_t language, const String& data) {
    return Update(id, type, language, data.Chars(), DWORD(data.Length()));
}

bool ResourceUpdater::End(bool discard) {
    if (!handle_) return Fail(ERROR_INVALID_HANDLE);
    if (!BindUpdate()) return false;
    HANDLE handle = handle_;
    // Cleared before the call, so that a failing end is not tried a second time by the destructor.
    handle_ = nullptr;
    return g_update.end(handle, discard ? TRUE : FALSE) != FALSE;
}
