/*
 * Wraps the Windows registry calls in an object that holds one current key, that key's UTF-16 path
 * and a stack of the keys it came from. The open methods of RegistryKey lead to OpenUnder, which
 * either saves the current key as a Frame or replaces it, and Close brings the saved one back.
 * Stored data is read through QueryRaw and written through SetValue or SetValueW. Key deletes that
 * are given a path split it into root, parent and name, open the parent and finish in DeleteTree,
 * which works from the leaves up. The cause of a failure stays in the thread's last error, so
 * nothing between the failing call and the caller may disturb it.
 */
#include "platform/Registry.h"

#include <initializer_list>

#include "core/CharClass.h"
#include "core/CodePage.h"
#include "core/Fatal.h"
#include "core/List.h"
#include "core/Module.h"
#include "core/ProductIdentity.h"
#include "platform/Gui.h"
#include "platform/LastError.h"

// Searched from top to bottom by the path parsers. The framed forms have a backslash at both ends,
// so a prefix comparison with "\HKU\" cannot accept a longer name such as "\HKUX\".
const RegistryRoot kRegistryRoots[6] = {
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "HKLM", "\\HKLM\\", L"HKEY_LOCAL_MACHINE", L"HKLM", L"\\HKLM\\"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "HKCU", "\\HKCU\\", L"HKEY_CURRENT_USER", L"HKCU", L"\\HKCU\\"},
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", "HKCR", "\\HKCR\\", L"HKEY_CLASSES_ROOT", L"HKCR", L"\\HKCR\\"},
    {HKEY_USERS, "HKEY_USERS", "HKU", "\\HKU\\", L"HKEY_USERS", L"HKU", L"\\HKU\\"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG", "HKCC", "\\HKCC\\", L"HKEY_CURRENT_CONFIG", L"HKCC", L"\\HKCC\\"},
    {HKEY_DYN_DATA, "HKEY_DYN_DATA", "HKDD", "\\HKDD\\", L"HKEY_DYN_DATA", L"HKDD", L"\\HKDD\\"},
};

namespace {
constexpr REGSAM kDeleteAccess = 0x3000F;  // DELETE | READ_CONTROL | query, set, create, enumerate
constexpr REGSAM kReadAccess = 0x20009;    // KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | READ_CONTROL
// The rights of kDeleteAccess less DELETE. Creating sub keys is among them, which the segment walk
// and RegSetValueByPath need.
constexpr REGSAM kWriteAccess = 0x2000F;
constexpr int kMaxKeyName = 256;           // 255 characters and the terminator

// A null text gives an empty String, so the difference between null and empty is lost here.
// Callers for whom null has its own meaning test for it first.
String Widen(const char* text) {
    String wide;
    if (text) CodePageToString(text, INT_MAX, wide, kAnsiCodePage);
    return wide;
}

const wchar_t* OrEmpty(const wchar_t* text) { return text ? text : L""; }

// The last error is set again after the message box, because showing a window can overwrite it and
// callers further up still read it.
void ShowRegistryError(int flags, DWORD code) {
    if (!(flags & kRegErrorBox)) return;
    String text = SystemErrorText(code);
    if (!text.IsEmpty()) smw_run_w(nullptr, text.CharsW(), L"Registry Error", MB_ICONERROR);
    ::SetLastError(code);
}

// Null tells OpenUnder to build the new path on the current one instead of on a root's name.
// HKEY_DYN_DATA also gives null, although it is in the table.
const RegistryRoot* PredefinedRoot(HKEY root) {
    for (const RegistryRoot& r : kRegistryRoots)
        if (r.root == root && root != HKEY_DYN_DATA) return &r;
    return nullptr;
}

// Sub key names of a key (UTF-16), listed before anything is deleted so that deletions do not
// shift the enumeration. The last error is 0 when the listing ran to its end.
int ListSubKeys(HKEY key, Collection<String>& out, bool wide) {
    wchar_t name[kMaxKeyName];
    int count = 0;
    for (DWORD i = 0;; ++i) {
        // The call reads this as the buffer size with the terminator and overwrites it with the
        // name's length without it. It must be reset for each key, or a short name would shrink
        // the room for the next one.
        DWORD n = kMaxKeyName;
        LONG rc = ::RegEnumKeyExW(key, i, name, &n, nullptr, nullptr, nullptr, nullptr);
        // Running out of items is the normal end and is reported as 0. Any other code also ends
        // the loop, and the names found so far stay in the list and in the count.
        if (rc != ERROR_SUCCESS) {
            ::SetLastError(rc == ERROR_NO_MORE_ITEMS ? 0 : rc);
            return count;
        }
        String item;
        if (wide) item.AssignW(name, int(n));
        else StringToCodePage(name, int(n), item, kAnsiCodePage, "?");
        out.AddTail(item);
        ++count;
    }
}

using RegDeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);

// The final delete honours the view: RegDeleteKeyExW where the system has it.
LONG DeleteKeyInView(HKEY parent, const wchar_t* name, REGSAM view) {
    static RegDeleteKeyExFn deleteKeyEx = nullptr;
    static bool bound = false;
    // Looked up once per process. If the function is not there, the pointer stays null and later
    // calls use RegDeleteKeyW without searching again.
    if (!bound) {
        GetProcAddressTo(ModuleHandleOf("advapi32.dll"), "RegDeleteKeyExW", &deleteKeyEx);
        bound = true;
    }
    // Without view bits the plain call is enough. Neither call removes a key that still has sub
    // keys, which is why DeleteTree empties the key first.
    if ((view & kRegViewBits) && deleteKeyEx) return deleteKeyEx(parent, name, view & kRegViewBits, 0);
    return ::RegDeleteKeyW(parent, name);
}

// 1 empty, 0 not empty, -1 cannot be opened.
int SubKeyEmptiness(HKEY parent, const wchar_t* subKey, REGSAM view) {
    HKEY key = nullptr;
    LONG rc = ::RegOpenKeyExW(parent, subKey, 0, KEY_READ | (view & kRegViewBits), &key);
    if (rc != ERROR_SUCCESS) {
        ::SetLastError(rc);
        return -1;
    }
    DWORD subKeys = 0, values = 0;
    rc = ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                            nullptr, nullptr, nullptr, nullptr);
    ::RegCloseKey(key);
    // A key that opens but cannot be queried counts as not empty, so a delete limited to empty
    // keys is refused when the contents are unknown.
    if (rc != ERROR_SUCCESS) {
        ::SetLastError(rc);
        return 0;
    }
    return subKeys == 0 && values == 0 ? 1 : 0;
}

void StripTrailingBackslashes(String& path) {
    while (path.LengthW() > 0 && path.CharsW()[path.LengthW() - 1] == L'\\') path.RemoveLastW(1);
}

// Why a key could not be opened: gone (2) or refused (3).
int OpenFailureResult() {
    // Reads the error left by the failed open, so it has to run before any other call that could
    // change the last error.
    DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kRegNotFound : kRegDeleteFailed;
}
}  // namespace

// One saved level of the key stack. The frame owns its handle until Close moves it back into key_.
struct RegistryKey::Frame {
    // Null in the frame pushed by the first open, when there was no current key to save.
    HKEY key;
    String path;
    Frame* below;
};

bool OpenFailed(int result) { return result == kRegOpenFailed; }

// Enters segments one by one and stops at the first failure. Segments entered before it stay
// entered, so the caller has to leave them. With "\A\B\name" it goes to the root, enters A and
// then B, and leaves "name" for the caller. A class that keeps the base GoToRoot, which returns
// false, fails on an empty path or a leading separator.
bool KeyPathBase::WalkPath(const char* path) {
    if (!path) return false;
    if (!*path) return GoToRoot();
    const char* p = path;
    if (*p == separator_) {
        if (!GoToRoot()) return false;
        ++p;
    }
    String segment;
    for (;;) {
        const char* end = p;
        while (*end && *end != separator_) ++end;
        if (!*end) break;  // text after the last separator is not a segment
        // Doubled separators give an empty segment, which is skipped: "A\\B\" with two backslashes
        // in the middle enters A and then B.
        if (end > p) {
            segment.AssignN(p, int(end - p));
            if (!EnterSegment(segment.Chars())) return false;
        }
        p = end + 1;
    }
    return true;
}

RegistryKey::~RegistryKey() { CloseAll(); }

// Moves path_ into the frame, so anything that still needs the old path must read it before this
// call.
void RegistryKey::Push() {
    Frame* frame = new Frame{key_, String(), stack_};
    frame->path.TakeFrom(path_);
    stack_ = frame;
}

// The new key is opened and its path built before any member changes, so a failure leaves the
// current key, path and stack as they were. A success clears the last error.
int RegistryKey::OpenUnder(HKEY root, const wchar_t* subKey, int flags, REGSAM access) {
    if (!root) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        ShowRegistryError(flags, ERROR_INVALID_PARAMETER);
        return kRegOpenFailed;
    }
    subKey = OrEmpty(subKey);
    HKEY opened = nullptr;
    // RegOpenKeyExW does not report a disposition, so this starting value makes the open-only
    // branch answer kRegOpened.
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    LONG rc;
    if (flags & kRegOpenOnly)
        rc = ::RegOpenKeyExW(root, subKey, 0, access, &opened);
    else
        rc = ::RegCreateKeyExW(root, subKey, 0, const_cast<wchar_t*>(L""), REG_OPTION_NON_VOLATILE,
                               access, nullptr, &opened, &disposition);
    if (rc != ERROR_SUCCESS) {
        ::SetLastError(rc);
        ShowRegistryError(flags, rc);
        return kRegOpenFailed;
    }
    // Built before Push, which takes path_ away. HKEY_LOCAL_MACHINE with "Software\X" gives
    // "HKEY_LOCAL_MACHINE\Software\X\". A relative open appends to the current path, which already
    // ends in a backslash.
    String path;
    const RegistryRoot* predefined = PredefinedRoot(root);
    if (predefined) {
        path.AssignW(predefined->longNameW);
        path.AppendCharW(L'\\');
    } else {
        path = path_;
    }
    path.AppendW(subKey);
    if (path.LengthW() == 0 || path.CharsW()[path.LengthW() - 1] != L'\\') path.AppendCharW(L'\\');
    // When a sub key of the current key is opened, root is key_ itself, so the old handle may only
    // be closed after the open above has finished.
    if (flags & kRegNoStack) {
        // The replaced key is not kept anywhere, so it is closed here.
        if (key_) ::RegCloseKey(key_);
    } else {
        Push();
    }
    key_ = opened;
    path_.TakeFrom(path);
    ::SetLastError(ERROR_SUCCESS);
    return disposition == REG_CREATED_NEW_KEY ? kRegCreated : kRegOpened;
}

int RegistryKey::Open(HKEY root, const wchar_t* subKey, int flags, REGSAM access) {
    return OpenUnder(root, subKey, flags, access);
}

// The widened text is a temporary that lives until the whole call expression ends, so the pointer
// is valid during OpenUnder but must not be kept. The other 8-bit wrappers depend on the same
// lifetime.
int RegistryKey::OpenA(HKEY root, const char* subKey, int flags, REGSAM access) {
    return OpenUnder(root, Widen(subKey).CharsW(), flags, access);
}

int RegistryKey::OpenSubKeyW(const wchar_t* subKey, int flags, REGSAM access) {
    if (!key_) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return kRegOpenFailed;
    }
    return OpenUnder(key_, subKey, flags, access);
}

int RegistryKey::OpenSubKey(const char* subKey, int flags, REGSAM access) {
    return OpenSubKeyW(Widen(subKey).CharsW(), flags, access);
}

// Tries the framed short names first, ignoring case. For "\HKLM\Software\X" the frame has 6
// characters, so "Software\X" is passed to Open. "\HKLM" alone is one character shorter than its
// frame and opens the root itself.
int RegistryKey::OpenRootPathW(const wchar_t* path, int flags, REGSAM access) {
    if (!path) path = L"";
    for (const RegistryRoot& r : kRegistryRoots) {
        int n = StrLenW(r.framedW);
        if (CompareNoCaseW(path, r.framedW, n) == 0) return Open(r.root, path + n, flags, access);
        if (StrLenW(path) == n - 1 && CompareNoCaseW(path, r.framedW, n - 1) == 0)
            return Open(r.root, L"", flags, access);
    }
    // Registry lines of the settings may also name the root in its long form.
    String rest(path);
    HKEY root = nullptr;
    // Reached when no framed name fits, for example "HKEY_LOCAL_MACHINE\Software" or
    // "HKLM\Software" without a leading backslash. SplitRootKeyW cuts the root off rest, so the
    // text that remains is the sub key.
    if (SplitRootKeyW(rest, root)) return Open(root, rest.CharsW(), flags, access);
    ::SetLastError(ERROR_BAD_PATHNAME);
    ShowRegistryError(flags, ERROR_BAD_PATHNAME);
    return kRegOpenFailed;
}

int RegistryKey::OpenRootPath(const char* path, int flags, REGSAM access) {
    return OpenRootPathW(Widen(path).CharsW(), flags, access);
}

// Undoes one stacking open. The frame's handle is handed over and not closed, as it becomes the
// current key again.
void RegistryKey::Close() {
    if (key_) {
        ::RegCloseKey(key_);
        key_ = nullptr;
    }
    if (stack_) {
        Frame* top = stack_;
        stack_ = top->below;
        key_ = top->key;
        path_.TakeFrom(top->path);
        delete top;
    }
}

void RegistryKey::CloseAll() {
    while (stack_) Close();
    // A key opened with kRegNoStack has no frame of its own and may still be current once the
    // stack is empty, so one more Close is needed.
    Close();
    // Close changes the path only when it pops a frame, so the last path is cleared here.
    path_.Clear();
}

bool RegistryKey::ValueExistsW(const wchar_t* name) const {
    if (!key_) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // With no data buffer the call succeeds for a value of any size, so the size cannot make an
    // existing value look missing.
    LONG rc = ::RegQueryValueExW(key_, name, nullptr, nullptr, nullptr, nullptr);
    ::SetLastError(rc);
    return rc == ERROR_SUCCESS;
}

bool RegistryKey::ValueExistsA(const char* name) const {
    // Null is passed on as null, which the system reads as the key's default value.
    return ValueExistsW(name ? Widen(name).CharsW() : nullptr);
}

int RegistryKey::SubKeyCount() const {
    if (!key_) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    DWORD subKeys = 0;
    LONG rc = ::RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr);
    ::SetLastError(rc);
    return rc == ERROR_SUCCESS ? int(subKeys) : -1;
}

// False also covers a failed query. The last error tells them apart: it is 0 when the key was read
// and found to have contents.
bool RegistryKey::IsEmptyKey() const {
    if (!key_) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    DWORD subKeys = 0, values = 0;
    LONG rc = ::RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                                 &values, nullptr, nullptr, nullptr, nullptr);
    ::SetLastError(rc);
    return rc == ERROR_SUCCESS && subKeys == 0 && values == 0;
}

bool RegistryKey::IsEmptySubKey(const wchar_t* subKey, REGSAM view) const {
    if (!key_) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // Both "not empty" and "cannot be opened" come out as false. Only a key that was opened,
    // queried and found to have nothing in it gives true.
    return SubKeyEmptiness(key_, OrEmpty(subKey), view) == 1;
}

// The test is an actual open, so a key that exists but refuses the requested access is reported as
// missing. The local key closes the handle on return.
bool RegistryKey::KeyExists(HKEY root, const wchar_t* subKey, int flags) {
    if (!subKey || IsBlankW(subKey)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    RegistryKey key;
    // Here the bits 0x100 and 0x200 of flags choose the registry view, although as value flags the
    // same numbers are kRegExpand and kRegUnquote.
    REGSAM access = ((flags & kRegKeyReadOnly) ? KEY_READ : KEY_ALL_ACCESS) | (REGSAM(flags) & kRegViewBits);
    return key.Open(root, subKey, kRegOpenOnly, access) != kRegOpenFailed;
}

// The size is in bytes, including any terminator the caller wants stored. A null or empty name
// writes the key's default value.
bool RegistryKey::SetValueW(const wchar_t* name, DWORD type, const void* data, DWORD size, int flags) {
    if (!key_) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if ((flags & kRegKeepExisting) && ValueExistsW(name)) return true;
    LONG rc = ::RegSetValueExW(key_, name, 0, type, static_cast<const BYTE*>(data), size);
    ::SetLastError(rc);
    return rc == ERROR_SUCCESS;
}

// Uses the 8-bit call, so for text types the system converts the data from the ANSI code page
// while other types are stored byte for byte. The caller counts the size in 8-bit units.
bool RegistryKey::SetValue(const char* name, DWORD type, const void* data, DWORD size, int flags) {
    if (!key_) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if ((flags & kRegKeepExisting) && ValueExistsA(name)) return true;
    LONG rc = ::RegSetValueExA(key_, name, 0, type, static_cast<const BYTE*>(data), size);
    ::SetLastError(rc);
    return rc == ERROR_SUCCESS;
}

namespace {
// kRegBinary wins when both flags are given. The callers then add no terminator.
DWORD TextType(int flags) {
    return (flags & kRegBinary) ? REG_BINARY : (flags & kRegExpand) ? REG_EXPAND_SZ : REG_SZ;
}
}  // namespace

bool RegistryKey::SetString(const char* name, const String& text, int flags) {
    if ((flags & kRegEmptyDeletes) && text.IsEmpty()) return DeleteValue(name) == kRegDeleted;
    DWORD type = TextType(flags);
    // The stored text carries its terminator, as readers of REG_SZ expect; the String always
    // has the zero bytes after its content.
    DWORD terminator = type == REG_BINARY ? 0 : 1;
    // "abc" is written as 3 + 1 = 4 bytes for REG_SZ and as 3 bytes for REG_BINARY.
    return SetValue(name, type, text.Chars(), DWORD(text.Length()) + terminator, flags);
}

bool RegistryKey::SetCString(const char* name, const char* text, int flags) {
    String copy(text ? text : "");
    return SetString(name, copy, flags);
}

bool RegistryKey::SetStringW(const wchar_t* name, const String& text, int flags) {
    if ((flags & kRegEmptyDeletes) && text.IsEmpty()) return DeleteValueW(name) == kRegDeleted;
    DWORD type = TextType(flags);
    DWORD terminator = type == REG_BINARY ? 0 : 2;
    // The size is in bytes, not characters: "abc" gives 3 * 2 + 2 = 8 for REG_SZ and 6 for
    // REG_BINARY.
    return SetValueW(name, type, text.CharsW(), DWORD(text.LengthW()) * 2 + terminator, flags);
}

bool RegistryKey::SetDword(const char* name, uint32_t value, int flags) {
    if ((flags & kRegEmptyDeletes) && value == 0) return DeleteValue(name) == kRegDeleted;
    return SetValue(name, REG_DWORD, &value, 4, flags);
}

bool RegistryKey::SetDwordW(const wchar_t* name, uint32_t value, int flags) {
    if ((flags & kRegEmptyDeletes) && value == 0) return DeleteValueW(name) == kRegDeleted;
    return SetValueW(name, REG_DWORD, &value, 4, flags);
}

bool RegistryKey::SetQword(const char* name, uint64_t value, int flags) {
    if ((flags & kRegEmptyDeletes) && value == 0) return DeleteValue(name) == kRegDeleted;
    return SetValue(name, REG_QWORD, &value, 8, flags);
}

// Does not look at kRegEmptyDeletes, so false is stored as 0 even when SetDword with the same
// flags would delete the value.
bool RegistryKey::SetBool(const char* name, bool value, int flags) {
    uint32_t dword = value ? 1 : 0;
    return SetValue(name, REG_DWORD, &dword, 4, flags);
}

namespace {
// Shared by value and key deletes. Only "file not found" counts as already gone; a refusal or any
// other error is a failure. The system's code stays in the last error for callers that need the
// cause.
int DeleteResult(LONG rc) {
    ::SetLastError(rc);
    if (rc == ERROR_SUCCESS) return kRegDeleted;
    return rc == ERROR_FILE_NOT_FOUND ? kRegNotFound : kRegDeleteFailed;
}
}  // namespace

int RegistryKey::DeleteValue(const char* name) {
    if (!key_) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return kRegNotFound;
    }
    return DeleteResult(::RegDeleteValueA(key_, name));
}

int RegistryKey::DeleteValueW(const wchar_t* name) {
    if (!key_) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return kRegNotFound;
    }
    return DeleteResult(::RegDeleteValueW(key_, name));
}

// Expects an open key_ and a non-empty subKey, which DeleteSubKey checks. For a key A holding B
// and C it opens A, lists both names, deletes each of them through the opened A by recursion, and
// then deletes A itself through key_.
int RegistryKey::DeleteTree(const wchar_t* subKey, int flags, REGSAM view) {
    view &= kRegViewBits;
    if (!(flags & kRegDeleteOnlyEmpty)) {
        // Empty the tree first; what fails below shows up in the final delete.
        RegistryKey child;
        // Declared inside this block so that its handle on the key is closed before the key is
        // deleted below. If the open fails the emptying is skipped, and the final delete supplies
        // the result.
        if (child.Open(key_, subKey, kRegOpenOnly, kDeleteAccess | view) != kRegOpenFailed) {
            List<String> names;
            ListSubKeys(child.Key(), names, true);
            Position at;
            for (String* name = names.Begin(at); name; name = names.Next(at))
                child.DeleteTree(name->CharsW(), flags & ~kRegErrorBox, view);
        }
    } else if (SubKeyEmptiness(key_, subKey, view) == 0) {
        ::SetLastError(ERROR_DIR_NOT_EMPTY);
        // Only a result of 0 is refused here. A key that could not be opened (-1) goes on to the
        // delete, whose error says whether it is missing or refused.
        return kRegNotEmpty;
    }
    LONG rc = DeleteKeyInView(key_, subKey, view);
    int result = DeleteResult(rc);
    // The recursion drops kRegErrorBox, so one failed tree delete shows at most one box, raised by
    // the outermost call.
    if (result == kRegDeleteFailed) ShowRegistryError(flags, rc);
    return result;
}

int RegistryKey::DeleteSubKey(const wchar_t* subKey, int flags, REGSAM view) {
    if (!key_) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return kRegNotFound;
    }
    // The system reads an empty name as the key itself: that would delete the current key
    // with everything under it.
    if (!subKey || !*subKey) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return kRegBadPath;
    }
    return DeleteTree(subKey, flags, view);
}

int RegistryKey::DeleteSubKeyA(const char* subKey, int flags, REGSAM view) {
    if (!subKey) return DeleteSubKey(nullptr, flags, view);
    return DeleteSubKey(Widen(subKey).CharsW(), flags, view);
}

// The system deletes a key by name through a handle on its parent, so the parent is opened first.
// An empty parent means root itself. The view bits are used for this open and again for the
// delete, so both act on the same view.
int RegistryKey::DeleteKeyAt(HKEY root, const wchar_t* parent, const wchar_t* name, int flags, REGSAM view) {
    String parentPath(OrEmpty(parent));
    StripTrailingBackslashes(parentPath);
    RegistryKey key;
    if (key.Open(root, parentPath.CharsW(), kRegOpenOnly, kDeleteAccess | (view & kRegViewBits)) ==
        kRegOpenFailed) {
        // Only a parent that is not there means the key is not there; a refused open is a
        // failure, never "already gone".
        return OpenFailureResult();
    }
    return key.DeleteSubKey(name, flags, view);
}

int RegistryKey::DeleteKeyAtA(HKEY root, const char* parent, const char* name, int flags, REGSAM view) {
    if (!name) return DeleteKeyAt(root, Widen(parent).CharsW(), nullptr, flags, view);
    return DeleteKeyAt(root, Widen(parent).CharsW(), Widen(name).CharsW(), flags, view);
}

// "Software\X\Y\" loses its trailing backslash and splits into the parent "Software\X" and the
// name "Y". Without the strip the name would come out empty and be refused.
int RegistryKey::DeleteKeyPath(HKEY root, const wchar_t* path, int flags, REGSAM view) {
    String parent(OrEmpty(path));
    StripTrailingBackslashes(parent);
    if (parent.IsEmpty()) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return kRegNotFound;
    }
    String name = TakeLastComponentW(parent);
    return DeleteKeyAt(root, parent.CharsW(), name.CharsW(), flags, view);
}

int RegistryKey::DeleteKeyPathA(HKEY root, const char* path, int flags, REGSAM view) {
    return DeleteKeyPath(root, Widen(path).CharsW(), flags, view);
}

int RegistryKey::DeleteKeyByFullPath(const wchar_t* path, int flags, REGSAM view) {
    String parent(OrEmpty(path)), name;
    // "HKLM\Software\X" gives the root, the parent "Software" and the name "X". A root alone
    // leaves the name empty, and DeleteSubKey refuses that, so a root is not taken as the key to
    // delete.
    HKEY root = SplitRootAndName(parent, name);
    if (!root) {
        ::SetLastError(ERROR_BAD_PATHNAME);
        return kRegBadPath;
    }
    return DeleteKeyAt(root, parent.CharsW(), name.CharsW(), flags, view);
}

int RegistryKey::DeleteKeyByFullPathA(const char* path, int flags, REGSAM view) {
    return DeleteKeyByFullPath(Widen(path).CharsW(), flags, view);
}

int RegistryKey::DeleteValueAtA(HKEY root, const char* keyPath, const char* name) {
    RegistryKey key;
    if (key.OpenA(root, keyPath, kRegOpenOnly, kDeleteAccess) == kRegOpenFailed)
        return OpenFailureResult();
    return key.DeleteValue(name);
}

// The last component is a value name and trailing backslashes are kept on purpose of the split:
// "HKLM\Software\X\" names the default value of Software\X.
int RegistryKey::DeleteValueByFullPathA(const char* path) {
    String rest(path ? path : "");
    HKEY root = nullptr;
    if (!SplitRootKeyA(rest, root)) {
        ::SetLastError(ERROR_BAD_PATHNAME);
        return kRegBadPath;
    }
    String name = TakeLastComponentA(rest);
    return DeleteValueAtA(root, rest.Chars(), name.Chars());
}

// path_ is UTF-16 and the message is 8-bit, so the path is converted first. It already ends in a
// backslash, which is why the format has no separator before the value name.
void RegistryKey::ReportMissing(const char* name) const {
    String path;
    WideStringToCodePage(path_, path, kAnsiCodePage, "?");
    FatalError("The following registry key is required by %s, but is invalid or does not exist:\n\n%s%s\n\n"
               "If you have tried moving this program to a different computer by copying files, "
               "this will not work.  This program must be reinstalled.",
               TheProductIdentity().productName, path.Chars(), name ? name : "");
}

namespace {
// In bytes. Integers and short texts fit, so they need a single system call; longer values take a
// second one.
constexpr DWORD kFirstTry = 32;
constexpr DWORD kLargestValue = 0x100000;

LONG QueryInto(HKEY key, const char* name, const wchar_t* nameW, bool wide, DWORD* type, void* data, DWORD* size) {
    if (wide) return ::RegQueryValueExW(key, nameW, nullptr, type, static_cast<BYTE*>(data), size);
    return ::RegQueryValueExA(key, name, nullptr, type, static_cast<BYTE*>(data), size);
}
}  // namespace

// Asks first with a small stack buffer and reads again into an exact buffer only when the system
// reports more data. On failure data is left alone, but type may already have changed.
bool RegistryKey::QueryRaw(const char* name, const wchar_t* nameW, int flags, DWORD& type, String& data) {
    if (!key_) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // A UTF-16 name forces the wide call even without kRegWide, so the text that comes back is
    // UTF-16 as well.
    const bool wide = (flags & kRegWide) || nameW;
    String convertedName;
    if (wide && !nameW && name) {
        convertedName = Widen(name);
        nameW = convertedName.CharsW();
    }
    char first[kFirstTry];
    DWORD size = kFirstTry;
    type = REG_NONE;
    LONG rc = QueryInto(key_, name, nameW, wide, &type, first, &size);
    // Checked before anything is allocated, so a huge value costs no memory.
    if ((rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) && size > kLargestValue) {
        ::SetLastError(ERROR_MORE_DATA);
        return false;
    }
    if (rc == ERROR_SUCCESS) {
        data.Assign(first, int(size));
    } else if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_BADKEY) {
        ::SetLastError(rc);
        if (flags & kRegRequired) {
            String shown;
            if (nameW) WideStringToCodePage(String(nameW), shown, kAnsiCodePage, "?");
            ReportMissing(name ? name : shown.Chars());
        }
        return false;
    } else if (rc == ERROR_MORE_DATA) {
        if (int(size) <= 0) {
            data.Clear();
        } else {
            // Sized to what the system reported, then read straight into the text.
            String buffer;
            char* bytes = buffer.SetLengthExact(int(size));
            // The value can change between the two calls. If it shrank, the surplus is cut off
            // below; if it grew, the second call fails and the read returns false.
            DWORD second = size;
            rc = QueryInto(key_, name, nameW, wide, &type, bytes, &second);
            if (rc != ERROR_SUCCESS) {
                ::SetLastError(rc);
                return false;
            }
            if (second < size) buffer.RemoveLast(int(size - second));
            data.TakeFrom(buffer);
        }
    } else {
        ::SetLastError(rc);
        return false;
    }
    // Removes a single terminator and only if one is there, as text may be stored without it.
    // "abc" with its zero goes from 4 bytes to 3, or from 8 to 6 in UTF-16. REG_MULTI_SZ keeps all
    // its zeros.
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && !(flags & kRegKeepTerminator)) {
        int unit = wide ? 2 : 1, n = data.Length();
        if (n >= unit && (unit == 1 ? data.Chars()[n - 1] == 0 : data.UInt16At(n - 2) == 0))
            data.RemoveLast(unit);
    }
    ::SetLastError(ERROR_SUCCESS);
    return true;
}

int RegistryKey::EnumSubKeys(Collection<String>& out) const {
    if (!key_) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return ListSubKeys(key_, out, false);
}

int RegistryKey::EnumSubKeysW(Collection<String>& out) const {
    if (!key_) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return ListSubKeys(key_, out, true);
}

// The output is emptied before the read, so a failed read leaves an empty list and not the old
// items.
bool RegistryKey::GetStringList(const char* name, Collection<String>& out, int flags) {
    out.RemoveAll();
    DWORD type = REG_NONE;
    String data;
    if (!QueryRaw(name, nullptr, flags, type, data)) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_BINARY && type != REG_MULTI_SZ) {
        ::SetLastError(ERROR_INVALID_DATATYPE);
        return false;
    }
    const bool wide = (flags & kRegWide) != 0;
    // Counted in characters of the chosen width. The 8-bit branch below goes through uint8_t so
    // that bytes above 127 do not turn negative.
    const int unit = wide ? 2 : 1, n = data.Length() / unit;
    auto at = [&](int i) -> unsigned { return wide ? data.CharsW()[i] : uint8_t(data.Chars()[i]); };
    // Zero-terminated items; an empty one (the double zero of a list) ends them.
    for (int start = 0; start < n;) {
        int stop = start;
        while (stop < n && at(stop) != 0) ++stop;
        if (stop == start) break;
        int first = start, last = stop;
        // The length test keeps a lone quote from serving as both the opening and the closing one.
        // An item of just two quotes becomes an empty item and does not end the list.
        if ((flags & kRegUnquote) && last - first >= 2 && at(first) == '"' && at(last - 1) == '"') {
            ++first;
            --last;
        }
        out.AddTail(wide ? data.MidW(first, last - first) : data.Mid(first, last - first));
        start = stop + 1;
    }
    return true;
}

// The items "a" and "bc" become a, 0, b, c, 0, 0, which is 6 bytes. An unquoted empty item writes
// only a zero, which GetStringList takes as the end of the list; with kRegQuote it is written as
// two quotes and survives the round trip.
bool RegistryKey::SetStringList(const char* name, const Collection<String>& items, int flags) {
    String data;
    Position at;
    for (const String* item = items.Begin(at); item; item = items.Next(at)) {
        if (flags & kRegQuote) data.AppendChar('"');
        data.Append(*item);
        if (flags & kRegQuote) data.AppendChar('"');
        data.AppendChar('\0');
    }
    data.AppendChar('\0');
    return SetValue(name, REG_MULTI_SZ, data.Chars(), DWORD(data.Length()), flags);
}

// Storing creates missing keys, while loading opens existing ones and never leaves new keys
// behind. Both push the current key, so that LeaveSegment can return to it.
bool RegistryKey::EnterSegment(const char* name) {
    if (IsStoring()) return OpenSubKey(name, 0, kWriteAccess) != kRegOpenFailed;
    return OpenSubKey(name, kRegOpenOnly, kReadAccess) != kRegOpenFailed;
}

int DeleteRegistryKeyA(const char* path, int flags, REGSAM view) {
    RegistryKey key;
    return key.DeleteKeyByFullPathA(path, flags, view);
}

int DeleteRegistryValueA(const char* path) {
    RegistryKey key;
    return key.DeleteValueByFullPathA(path);
}

// "\HKLM\Key\Name" splits into the key path "\HKLM\Key" and the value name "Name"; a path ending
// in a backslash writes the default value. The flags apply to the write only, and the open gets 0
// so that it may create the key.
bool RegSetValueByPath(const char* path, const String& data, int flags) {
    String keyPath(path ? path : "");
    int slash = StrLastIndexOf(keyPath.Chars(), '\\');
    if (slash < 0) {
        ::SetLastError(ERROR_BAD_PATHNAME);
        return false;
    }
    String name = TakeLastComponentA(keyPath);
    RegistryKey key;
    if (key.OpenRootPath(keyPath.Chars(), 0, kWriteAccess) == kRegOpenFailed) return false;
    if (flags & kRegWide) return key.SetStringW(Widen(name.Chars()).CharsW(), data, flags);
    return key.SetString(name.Chars(), data, flags);
}

namespace {
// Compares without regard to ASCII case and rejects characters above 127. The name must be
// followed by a backslash or the end, so "HKLM\X" matches HKLM but "HKLMX" does not.
template <class Char>
bool MatchesRootName(const Char* text, int n, const char* name) {
    int m = StrLen0(name);
    if (n < m) return false;
    for (int i = 0; i < m; ++i)
        if (ToLowerAscii(int(text[i])) != ToLowerAscii(name[i]) || text[i] > 127) return false;
    return n == m || text[m] == '\\';
}

template <class Char>
HKEY FindRootPrefix(const Char* text, int n, int& taken) {
    for (const RegistryRoot& r : kRegistryRoots) {
        for (const char* name : {r.longName, r.shortName}) {
            if (MatchesRootName(text, n, name)) {
                int m = StrLen0(name);
                // Counts the backslash after the name as well, so what remains is a relative key
                // path: 5 for "HKLM\Software", 4 for "HKLM" alone.
                taken = m < n ? m + 1 : m;
                return r.root;
            }
        }
    }
    return nullptr;
}
}  // namespace

// For "\HKLM\Software" one leading backslash and 5 more characters are removed, leaving
// "Software". When no root matches, path and root are both unchanged.
bool SplitRootKeyW(String& path, HKEY& root) {
    const wchar_t* text = path.CharsW();
    int n = path.LengthW(), skip = n > 0 && text[0] == L'\\' ? 1 : 0, taken = 0;
    HKEY found = FindRootPrefix(text + skip, n - skip, taken);
    if (!found) return false;
    path.RemoveFirstW(skip + taken);
    root = found;
    return true;
}

bool SplitRootKeyA(String& path, HKEY& root) {
    const char* text = path.Chars();
    int n = path.Length(), skip = n > 0 && text[0] == '\\' ? 1 : 0, taken = 0;
    HKEY found = FindRootPrefix(text + skip, n - skip, taken);
    if (!found) return false;
    path.RemoveFirst(skip + taken);
    root = found;
    return true;
}

HKEY SplitRootAndName(String& path, String& name) {
    HKEY root = nullptr;
    if (!SplitRootKeyW(path, root)) return nullptr;
    // Stripped before the split, because otherwise "A\B\" would give an empty name instead of "B".
    StripTrailingBackslashes(path);
    name = TakeLastComponentW(path);
    return root;
}

// Leading backslashes of subPath are dropped and one is added to path only if it does not end in
// one: "A" and "\B" give "A\B". An empty path gets no leading backslash, so the result stays
// relative.
void JoinKeyPath(String& path, const String& subPath) {
    if (subPath.IsEmpty()) return;
    const wchar_t* sub = subPath.CharsW();
    int n = subPath.LengthW();
    while (n > 0 && *sub == L'\\') ++sub, --n;
    if (path.LengthW() > 0 && path.CharsW()[path.LengthW() - 1] != L'\\') path.AppendCharW(L'\\');
    path.AppendW(sub, n);
}

String TakeLastComponentA(String& path) {
    int slash = StrLastIndexOf(path.Chars(), '\\');
    String last = path.Mid(slash + 1, INT_MAX);
    // For "A\B\C" the last backslash is at 3, so 5 - 3 = 2 characters go and "A\B" remains.
    // Without a backslash the whole text is returned and the path becomes empty.
    path.RemoveLast(path.Length() - (slash < 0 ? 0 : slash));
    return last;
}

String TakeLastComponentW(String& path) {
    int slash = StrLastIndexOfW(path.CharsW(), L'\\');
    String last = path.MidW(slash + 1, INT_MAX);
    path.RemoveLastW(path.LengthW() - (slash < 0 ? 0 : slash));
    return last;
}
