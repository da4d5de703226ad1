/*
 * Reads, edits and writes the access lists and owners of named Windows objects, and sets the COM
 * security of the process. Calls go through one process-wide table of advapi32 pointers that is
 * filled on first use, so a function the system lacks becomes an error code or false instead of a
 * failed start. Small holder classes own the tokens, SIDs, lists and descriptors and free them on
 * every return path. A grant runs in a fixed order: take ownership, read the list, drop deny
 * entries, merge the new entry, write the result. A static object also registers the security copy
 * with the file layer during start-up.
 */
#include "platform/Security.h"

#include "core/CodePage.h"
#include "platform/Directory.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileOps.h"
#include "platform/FileServices.h"
#include "platform/LastError.h"
#include "platform/Path.h"

namespace {

// Shared by the whole process without a lock. Zeroed at start, so a null slot means not bound yet
// or not offered by advapi32.
AdvapiFunctions g_advapi = {};
// Kept apart from the library's own loaded state. Once it is set, LoadAdvapi doesn't fill the
// table again, so a slot that a test swaps or nulls later stays that way.
bool g_advapiBound = false;

// Guards a call through a slot. The slot is taken by reference so that the second test sees what
// LoadAdvapi has just stored. For a slot that is still null after binding, the repeated LoadAdvapi
// call returns early and the answer is false.
template <class Fn>
bool Have(Fn& slot) {
    if (!slot) LoadAdvapi();
    return slot != nullptr;
}

// Turns a BOOL result into a Win32 code. It must wrap the call directly, since another system call
// in between could replace the last error.
DWORD CodeOf(BOOL ok) { return ok ? 0 : ::GetLastError(); }

// Lets a bool wrapper set the error and fail in a single return statement.
bool MissingFunction() {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

// ---- the code and bool forms over the slots ----

DWORD ReadNamedSecurity(const wchar_t* path, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PACL* dacl,
                        PSECURITY_DESCRIPTOR* descriptor) {
    // On success the DACL points into the descriptor's block. The caller frees the descriptor with
    // LocalFree, not the DACL, and must keep it as long as the list is used.
    if (!path || !dacl || !descriptor) return ERROR_INVALID_PARAMETER;
    if (!Have(g_advapi.getNamedSecurityInfoW)) return ERROR_DLL_NOT_FOUND;
    return g_advapi.getNamedSecurityInfoW(path, type, info, nullptr, nullptr, dacl, nullptr, descriptor);
}

DWORD WriteNamedSecurity(const wchar_t* path, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID owner,
                         PACL dacl) {
    if (!path) return ERROR_INVALID_PARAMETER;
    if (!Have(g_advapi.setNamedSecurityInfoW)) return ERROR_DLL_NOT_FOUND;
    // The info flags decide which parts are written: with OWNER_SECURITY_INFORMATION the null DACL
    // is ignored, and with DACL_SECURITY_INFORMATION the null owner is. The cast only satisfies
    // the non-const parameter of the system's signature.
    return g_advapi.setNamedSecurityInfoW(const_cast<LPWSTR>(path), type, info, owner, nullptr, dacl, nullptr);
}

// The old list may be null: an object without a DACL gets one with just the new entries.
DWORD SetEntriesInAcl(ULONG count, EXPLICIT_ACCESS_A* entries, PACL old, PACL* made) {
    // A count from 1 to 1000 is accepted; 0 or 1001 gives 87 before advapi32 is touched.
    if (count < 1 || count > 1000 || !entries || !made) return ERROR_INVALID_PARAMETER;
    if (!Have(g_advapi.setEntriesInAclA)) return ERROR_DLL_NOT_FOUND;
    return g_advapi.setEntriesInAclA(count, entries, old, made);
}

// Answers 0 for a null SID and for a missing function alike, so callers take 0 as a failure.
DWORD LengthOfSid(PSID sid) {
    if (!sid || !Have(g_advapi.getLengthSid)) return 0;
    return g_advapi.getLengthSid(sid);
}

// Describes one trustee by SID for SetEntriesInAcl. Nothing is copied, so the SID must stay alive
// until the list has been built.
EXPLICIT_ACCESS_A SidEntry(PSID sid, DWORD access, ACCESS_MODE mode, DWORD inheritance, TRUSTEE_TYPE kind) {
    EXPLICIT_ACCESS_A entry = {};
    entry.grfAccessPermissions = access;
    entry.grfAccessMode = mode;
    entry.grfInheritance = inheritance;
    entry.Trustee.MultipleTrusteeOperation = NO_MULTIPLE_TRUSTEE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = kind;
    // With TRUSTEE_IS_SID the system reads this field as a SID pointer, although its type is that
    // of a string.
    entry.Trustee.ptstrName = static_cast<LPSTR>(sid);
    return entry;
}

HRESULT WINAPI SystemCoInitializeSecurity(PSECURITY_DESCRIPTOR descriptor, LONG count,
                                          SOLE_AUTHENTICATION_SERVICE* services, void* reserved1,
                                          DWORD level, DWORD impersonation, void* list,
                                          DWORD capabilities, void* reserved3) {
    return ::CoInitializeSecurity(descriptor, count, services, reserved1, level, impersonation, list,
                                  capabilities, reserved3);
}

// InitComSecurity calls through this without a null test; the setter keeps it non-null by putting
// the system function back when given null.
CoInitializeSecurityFunction g_coInitializeSecurity = &SystemCoInitializeSecurity;

// The file layer copies security through this when a copy asks for it.
bool CopySecurityForFiles(const String& from, const String& to) {
    // The file layer's hook answers a bool, so the Win32 code travels in the last error, which is
    // 0 after success.
    DWORD code = CopyFileSecurity(from.CharsW(), to.CharsW());
    ::SetLastError(code);
    return code == 0;
}

// The constructor of the one global instance installs the hook before main runs, so no explicit
// set-up call is needed.
struct FileServicesProvider {
    FileServicesProvider() { TheFileServices().copySecurity = &CopySecurityForFiles; }
} g_fileServicesProvider;

}  // namespace

// Named in the link options of kx_platform, so that every program gets the provider above.
extern "C" const int kx_platform_security = 1;

AdvapiFunctions& AdvapiSlots() { return g_advapi; }

// Fills the table at most once. A failed load leaves the flag clear, so a later call tries again.
// Success means that the library is there, not that each slot is filled, which is why callers
// still test the slot they need.
bool LoadAdvapi() {
    DynamicLibrary& library = AdvapiLibrary();
    if (g_advapiBound) return library.IsLoaded();
    // The holder may have been loaded by another module's lazy binding; the table is bound here.
    if (!library.IsLoaded() && !library.Load(library.LibraryName(), DynamicLibrary::kFromSystemFolder))
        return false;
    AdvapiFunctions& f = g_advapi;
    // Each row pairs an export name with the address of its slot, so a new function needs a field
    // in AdvapiFunctions and a row here; without the row its slot stays null.
    const ProcTableRow table[] = {
        {"OpenProcessToken", reinterpret_cast<void**>(&f.openProcessToken), 1},
        {"LookupPrivilegeValueA", reinterpret_cast<void**>(&f.lookupPrivilegeValueA), 1},
        {"AdjustTokenPrivileges", reinterpret_cast<void**>(&f.adjustTokenPrivileges), 1},
        {"GetNamedSecurityInfoW", reinterpret_cast<void**>(&f.getNamedSecurityInfoW), 1},
        {"SetNamedSecurityInfoW", reinterpret_cast<void**>(&f.setNamedSecurityInfoW), 1},
        {"SetEntriesInAclA", reinterpret_cast<void**>(&f.setEntriesInAclA), 1},
        {"InitializeAcl", reinterpret_cast<void**>(&f.initializeAcl), 1},
        {"InitializeSecurityDescriptor", reinterpret_cast<void**>(&f.initializeSecurityDescriptor), 1},
        {"GetLengthSid", reinterpret_cast<void**>(&f.getLengthSid), 1},
        {"AddAccessAllowedAce", reinterpret_cast<void**>(&f.addAccessAllowedAce), 1},
        {"SetSecurityDescriptorDacl", reinterpret_cast<void**>(&f.setSecurityDescriptorDacl), 1},
        {"SetSecurityDescriptorGroup", reinterpret_cast<void**>(&f.setSecurityDescriptorGroup), 1},
        {"SetSecurityDescriptorOwner", reinterpret_cast<void**>(&f.setSecurityDescriptorOwner), 1},
        {"FreeSid", reinterpret_cast<void**>(&f.freeSid), 1},
        {"GetTokenInformation", reinterpret_cast<void**>(&f.getTokenInformation), 1},
        {"CreateWellKnownSid", reinterpret_cast<void**>(&f.createWellKnownSid), 1},
        {"DeleteAce", reinterpret_cast<void**>(&f.deleteAce), 1},
        {"GetAclInformation", reinterpret_cast<void**>(&f.getAclInformation), 1},
        {"GetAce", reinterpret_cast<void**>(&f.getAce), 1},
        {"CopySid", reinterpret_cast<void**>(&f.copySid), 1},
        {nullptr, nullptr, 0},
    };
    library.GetProcs(table);
    g_advapiBound = true;
    return true;
}

// ---- Privileges ----

bool EnablePrivilege(HANDLE token, const char* privilege, bool enable) {
    if (!token) {
        ::SetLastError(ERROR_NO_TOKEN);
        return false;
    }
    if (!LoadAdvapi()) return false;
    // The load was tested above, so a null slot here means a missing export and gives 120, while a
    // failed load keeps the error the loader left.
    if (!Have(g_advapi.lookupPrivilegeValueA) || !Have(g_advapi.adjustTokenPrivileges)) return MissingFunction();
    // The structure has room for one privilege, which matches the count of 1. The name is first
    // resolved to the LUID this machine uses for it, because the adjust call takes no names.
    TOKEN_PRIVILEGES state = {};
    state.PrivilegeCount = 1;
    if (!g_advapi.lookupPrivilegeValueA(nullptr, privilege, &state.Privileges[0].Luid)) return false;
    state.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
    // When the token lacks the privilege, the call still succeeds and the last error is
    // ERROR_NOT_ALL_ASSIGNED. A caller that must know the difference has to read the last error as
    // well.
    return g_advapi.adjustTokenPrivileges(token, FALSE, &state, 0, nullptr, nullptr) != FALSE;
}

// Closes a token held from an earlier call first, so that the holder can be reused without leaking
// it. The pseudo handle of the current process needs no closing.
bool TokenHandle::OpenProcess(HANDLE process, DWORD access) {
    Close();
    if (!Have(g_advapi.openProcessToken)) return MissingFunction();
    return g_advapi.openProcessToken(process ? process : ::GetCurrentProcess(), access, &handle_) != FALSE;
}

void TokenHandle::Close() {
    if (handle_) ::CloseHandle(handle_);
    handle_ = nullptr;
}

bool SetProcessPrivilege(const char* privilege, bool enable, HANDLE process) {
    TokenHandle token;
    if (!token.OpenProcess(process, TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY)) return false;
    bool ok = EnablePrivilege(token.Get(), privilege, enable);
    // Saved across the close, because even a true result may carry ERROR_NOT_ALL_ASSIGNED in the
    // last error.
    DWORD error = ::GetLastError();
    token.Close();
    ::SetLastError(error);
    return ok;
}

// ---- SIDs ----

PSID GetCurrentUserSid() {
    TokenHandle token;
    if (!token.OpenProcess(nullptr, TOKEN_ALL_ACCESS)) return nullptr;
    if (!Have(g_advapi.getTokenInformation) || !Have(g_advapi.copySid)) return nullptr;
    DWORD size = 0;
    // Expected to fail, as there is no buffer; only the size it reports matters.
    g_advapi.getTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    // Refuses an empty answer and anything above 64 KB, which also keeps the cast to int below in
    // range.
    if (size == 0 || size > 0x10000) return nullptr;
    String data;
    char* buffer = data.TrySetLength(int(size));
    if (!buffer || !g_advapi.getTokenInformation(token.Get(), TokenUser, buffer, size, &size)) return nullptr;
    // This pointer leads into the String's buffer, which is gone on return, so the SID itself has
    // to be copied.
    PSID user = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
    DWORD length = LengthOfSid(user);
    if (length == 0) return nullptr;
    BYTE* copy = new BYTE[length];
    if (!g_advapi.copySid(length, copy, user)) {
        delete[] copy;
        return nullptr;
    }
    return copy;
}

// Frees according to the kind: a block from new BYTE[] with delete[], one the system allocated
// with FreeSid. Mixing them up would hand memory to the wrong allocator. A SID held without
// ownership is simply dropped.
void SidHolder::Reset(PSID sid, Kind kind, bool owned) {
    if (sid_ && owned_) {
        if (kind_ == kHeapCopy) {
            delete[] static_cast<BYTE*>(sid_);
        } else if (Have(g_advapi.freeSid)) {
            g_advapi.freeSid(sid_);
        }
    }
    sid_ = sid;
    kind_ = kind;
    owned_ = owned ? 1 : 0;
}

bool SidHolder::MakeWellKnown(int type) {
    Reset();
    if (!Have(g_advapi.createWellKnownSid)) return MissingFunction();
    // In and out: the call reads the room available here and writes back the length used. The
    // block keeps its full size, which is enough for any SID.
    DWORD size = SECURITY_MAX_SID_SIZE;  // 68 bytes
    BYTE* sid = new BYTE[size];
    if (!g_advapi.createWellKnownSid(WELL_KNOWN_SID_TYPE(type), nullptr, sid, &size)) {
        // Saved because freeing the block may change the last error that the caller is to see.
        DWORD error = ::GetLastError();
        delete[] sid;
        ::SetLastError(error);
        return false;
    }
    Reset(sid, kHeapCopy, true);
    return true;
}

bool SidHolder::MakeCurrentUser() {
    PSID sid = GetCurrentUserSid();
    // A null SID empties the holder, so after a failure the earlier SID isn't left behind.
    Reset(sid, kHeapCopy, sid != nullptr);
    return sid != nullptr;
}

// ---- Access lists and descriptors ----

bool AclHolder::Allocate(DWORD bytes) {
    Release();
    if (!Have(g_advapi.initializeAcl)) return MissingFunction();
    PACL acl = static_cast<PACL>(::LocalAlloc(LMEM_ZEROINIT, bytes));
    if (!acl) return false;
    acl_ = acl;
    owned_ = 1;
    return g_advapi.initializeAcl(acl, bytes, ACL_REVISION) != FALSE;
}

DWORD AclHolder::AddAllowed(PSID sid, DWORD mask) {
    if (!acl_ || !sid) return ERROR_INVALID_PARAMETER;
    if (!Have(g_advapi.addAccessAllowedAce)) return ERROR_DLL_NOT_FOUND;
    return CodeOf(g_advapi.addAccessAllowedAce(acl_, ACL_REVISION, mask, sid));
}

// Releases the old list first, so a failed read leaves the holder empty. On success Get may still
// be null, for an object without a DACL.
DWORD AclHolder::ReadNamed(const wchar_t* path, SE_OBJECT_TYPE type) {
    Release();
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD code = ReadNamedSecurity(path, type, mask_, &acl, &descriptor);
    if (code != 0) return code;
    acl_ = acl;
    // Not owned: the list lies inside the descriptor, and freeing both would free the same memory
    // twice.
    owned_ = 0;
    descriptor_ = descriptor;
    return 0;
}

DWORD AclHolder::WriteNamed(const wchar_t* path, SE_OBJECT_TYPE type) const {
    return WriteNamedSecurity(path, type, mask_, nullptr, acl_);
}

// Takes over the list, which the caller must not free afterwards. The list already held is
// released first, so passing that same pointer would leave a dangling one.
void AclHolder::Adopt(PACL acl) {
    Release();
    acl_ = acl;
    owned_ = acl ? 1 : 0;
}

// Frees the descriptor of a list that was read, or the list itself if it was made or adopted.
// Clearing the fields makes a second call harmless.
void AclHolder::Release() {
    if (descriptor_) ::LocalFree(descriptor_);
    if (acl_ && owned_) ::LocalFree(acl_);
    descriptor_ = nullptr;
    acl_ = nullptr;
    owned_ = 0;
}

// The descriptor built here is absolute: it stores pointers to the owner, group and DACL given
// later. They aren't copied or freed by this class and must outlive its use.
bool SecurityDescriptorHolder::Init(DWORD revision) {
    Release();
    if (!Have(g_advapi.initializeSecurityDescriptor)) return MissingFunction();
    descriptor_ = ::LocalAlloc(LMEM_ZEROINIT, SECURITY_DESCRIPTOR_MIN_LENGTH);
    if (!descriptor_) return false;
    return g_advapi.initializeSecurityDescriptor(descriptor_, revision) != FALSE;
}

bool SecurityDescriptorHolder::SetDacl(PACL acl, bool defaulted) {
    if (!descriptor_) return false;
    if (!Have(g_advapi.setSecurityDescriptorDacl)) return MissingFunction();
    // TRUE marks the DACL as present even when acl is null. To Windows a present null DACL means
    // unrestricted access, whereas a list without entries denies access.
    return g_advapi.setSecurityDescriptorDacl(descriptor_, TRUE, acl, defaulted) != FALSE;
}

bool SecurityDescriptorHolder::SetOwner(PSID sid, bool defaulted) {
    if (!descriptor_) return false;
    if (!Have(g_advapi.setSecurityDescriptorOwner)) return MissingFunction();
    return g_advapi.setSecurityDescriptorOwner(descriptor_, sid, defaulted) != FALSE;
}

bool SecurityDescriptorHolder::SetGroup(PSID sid, bool defaulted) {
    if (!descriptor_) return false;
    if (!Have(g_advapi.setSecurityDescriptorGroup)) return MissingFunction();
    return g_advapi.setSecurityDescriptorGroup(descriptor_, sid, defaulted) != FALSE;
}

void SecurityDescriptorHolder::Release() {
    if (descriptor_) ::LocalFree(descriptor_);
    descriptor_ = nullptr;
}

// ---- Ownership and grants ----

DWORD TakeOwnership(const wchar_t* path, SE_OBJECT_TYPE type) {
    SidHolder user;
    if (!user.MakeCurrentUser()) return ERROR_NO_TOKEN;
    // The results of the privilege calls are not tested; if one couldn't be enabled, the write
    // below reports its own code, and that code is returned.
    SetProcessPrivilege("SeTakeOwnershipPrivilege", true, nullptr);
    SetProcessPrivilege("SeRestorePrivilege", true, nullptr);
    DWORD code = WriteNamedSecurity(path, type, OWNER_SECURITY_INFORMATION, user.Get(), nullptr);
    SetProcessPrivilege("SeRestorePrivilege", false, nullptr);
    SetProcessPrivilege("SeTakeOwnershipPrivilege", false, nullptr);
    return code;
}

// Edits the list in place, so the object itself is unchanged until the caller writes the list
// back. Entries that can't be read or deleted are passed over and not counted.
int RemoveDenyEntries(PACL acl) {
    if (!acl) return 0;
    if (!Have(g_advapi.getAclInformation) || !Have(g_advapi.getAce) || !Have(g_advapi.deleteAce)) return 0;
    ACL_SIZE_INFORMATION size = {};
    if (!g_advapi.getAclInformation(acl, &size, sizeof size, AclSizeInformation)) return 0;
    int deleted = 0;
    // Runs backwards because deleting an entry moves the later ones down. With deny, allow, deny
    // at 0, 1, 2 it deletes 2, keeps 1, deletes 0 and answers 2. The test comes before the
    // decrement, so a count of 0 ends at once instead of wrapping the unsigned index.
    for (DWORD i = size.AceCount; i-- > 0;) {
        void* ace = nullptr;
        if (!g_advapi.getAce(acl, i, &ace) || !ace) continue;
        if (static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_DENIED_ACE_TYPE) continue;
        if (g_advapi.deleteAce(acl, i)) ++deleted;
    }
    return deleted;
}

DWORD AddEveryoneFullAccess(PACL old, PSID everyone, PACL* made) {
    if (!everyone) return ERROR_INVALID_PARAMETER;
    // GRANT_ACCESS adds to the rights that an existing entry for the SID allows, where SET_ACCESS
    // would replace them.
    EXPLICIT_ACCESS_A entry = SidEntry(everyone, GENERIC_ALL, GRANT_ACCESS, SUB_CONTAINERS_AND_OBJECTS_INHERIT,
                                       TRUSTEE_IS_WELL_KNOWN_GROUP);
    return SetEntriesInAcl(1, &entry, old, made);
}

DWORD GrantEveryoneFullAccess(const wchar_t* path, SE_OBJECT_TYPE type) {
    if (!path || !*path) return ERROR_INVALID_PARAMETER;
    // Comes first because an owner may by default read and change the DACL even when the list
    // itself grants nothing.
    TakeOwnership(path, type);  // a failure shows in what follows
    AclHolder current;
    DWORD code = current.ReadNamed(path, type);
    if (code != 0) return code;
    // Deny entries go before the grant is merged, since a remaining one could still override the
    // new allow entry.
    int deleted = RemoveDenyEntries(current.Get());
    SidHolder everyone;
    if (!everyone.MakeWellKnown(WinWorldSid)) {
        // Without the new entry the removal alone is still written, but only if something was
        // removed. The code of this write is dropped in favour of the error that stopped the
        // grant.
        if (deleted) current.WriteNamed(path, type);
        return ERROR_NONE_MAPPED;
    }
    PACL made = nullptr;
    code = AddEveryoneFullAccess(current.Get(), everyone.Get(), &made);
    if (code != 0) {
        if (deleted) current.WriteNamed(path, type);
        return code;
    }
    // The merged list is a separate LocalAlloc block, so it gets its own holder, which frees it
    // after the write; current goes on owning the descriptor it read.
    AclHolder fresh;
    fresh.Adopt(made);
    return fresh.WriteNamed(path, type);
}

DWORD GrantFolderAccess(const wchar_t* folder) {
    if (!folder || !DirectoryExists(String(folder))) return ERROR_PATH_NOT_FOUND;
    // Done before the grant, and its result is not tested: the code returned is that of the grant.
    SetAttributes(folder, 0, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    return GrantEveryoneFullAccess(folder, SE_FILE_OBJECT);
}

DWORD GrantFileAccess(const wchar_t* file) {
    if (!file || !*file) return ERROR_INVALID_NAME;
    if (!FileExists(file)) return ERROR_FILE_NOT_FOUND;
    SetAttributes(file, 0, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    return GrantEveryoneFullAccess(file, SE_FILE_OBJECT);
}

DWORD RestrictToAdministrators(const wchar_t* path, SE_OBJECT_TYPE type) {
    if (!path || !*path) return ERROR_INVALID_NAME;
    using ConvertFn = BOOL(WINAPI*)(LPCWSTR, DWORD, PSECURITY_DESCRIPTOR*, PULONG);
    using GetDaclFn = BOOL(WINAPI*)(PSECURITY_DESCRIPTOR, LPBOOL, PACL*, LPBOOL);
    // Kept between calls, so the lookup by name is needed only while the pointer is null.
    static ConvertFn convert = nullptr;
    static GetDaclFn getDacl = nullptr;
    if (!AdvapiLibrary().GetProcLazy("ConvertStringSecurityDescriptorToSecurityDescriptorW", &convert) ||
        !AdvapiLibrary().GetProcLazy("GetSecurityDescriptorDacl", &getDacl) || !LoadAdvapi() ||
        !AdvapiSlots().setNamedSecurityInfoW)
        return ERROR_CALL_NOT_IMPLEMENTED;
    // The file form has no inheritance flags, since a file has no children. Folders and other
    // object types get OICI, which passes the entries on to objects and containers below. In both,
    // SY (the system) and BA (administrators) get full access and BU (users) read access, and P
    // shuts out entries inherited from the parent.
    const wchar_t* text = type == SE_FILE_OBJECT && !DirectoryExists(String(path))
                              ? L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;BU)"
                              : L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FR;;;BU)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!convert(text, 1, &descriptor, nullptr)) return ::GetLastError();
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    // Stays the answer if the converted descriptor yields no DACL, so a null list isn't written by
    // mistake.
    DWORD result = ERROR_INVALID_SECURITY_DESCR;
    // The list points into the descriptor, which is therefore freed only after the write.
    // PROTECTED_DACL_SECURITY_INFORMATION makes the write itself stop inheritance from the parent.
    if (getDacl(descriptor, &present, &acl, &defaulted) && present)
        result = AdvapiSlots().setNamedSecurityInfoW(const_cast<LPWSTR>(path), type,
                                                     DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                                     nullptr, nullptr, acl, nullptr);
    ::LocalFree(descriptor);
    return result;
}

DWORD GrantFileAccessA(const char* file) {
    if (!file || !*file) return ERROR_INVALID_NAME;
    String wide;
    // A name that can't be converted gives the same 123 as a blank one.
    if (!ToWide(String(file), wide, kAnsiCodePage)) return ERROR_INVALID_NAME;
    return GrantFileAccess(wide.CharsW());
}

// Carries over the DACL only; owner, group and auditing entries stay as they are at the
// destination. If the source can't be read, the destination isn't touched.
DWORD CopyFileSecurity(const wchar_t* source, const wchar_t* destination) {
    if (!source || !destination) return ERROR_INVALID_PARAMETER;
    AclHolder acl;
    DWORD code = acl.ReadNamed(source, SE_FILE_OBJECT);
    if (code != 0) return code;
    return acl.WriteNamed(destination, SE_FILE_OBJECT);
}

// ---- COM security ----

CoInitializeSecurityFunction SetCoInitializeSecurityFunction(CoInitializeSecurityFunction function) {
    CoInitializeSecurityFunction previous = g_coInitializeSecurity;
    g_coInitializeSecurity = function ? function : &SystemCoInitializeSecurity;
    return previous;
}

// Builds five SIDs, a list with one entry for each, and a descriptor around them, then hands it to
// COM. Each failing step sets its own reason and returns; on success reason is left as it was.
bool InitComSecurity(String& reason) {
    struct Account {
        int type;
        const char* failure;
    } const accounts[] = {
        {WinBuiltinAdministratorsSid, "Unable to create admin SID."},
        {WinLocalServiceSid, "Unable to create local service SID."},
        {WinNetworkServiceSid, "Unable to create network service SID."},
        {WinSelfSid, "Unable to create self SID."},
        {WinLocalSystemSid, "Unable to create local system SID."},
    };
    // The entries and the descriptor point to these SIDs, so the array lives until the function
    // returns.
    SidHolder sids[5];
    EXPLICIT_ACCESS_A entries[5];
    for (int i = 0; i < 5; ++i) {
        if (!sids[i].MakeWellKnown(accounts[i].type)) {
            reason.AssignCStr(accounts[i].failure);
            return false;
        }
        entries[i] = SidEntry(sids[i].Get(), COM_RIGHTS_EXECUTE | COM_RIGHTS_EXECUTE_LOCAL, SET_ACCESS,
                              NO_INHERITANCE, TRUSTEE_IS_GROUP);
    }
    PACL made = nullptr;
    // There is no old list to merge with, so only the five accounts are in the result and other
    // callers have no entry.
    if (SetEntriesInAcl(5, entries, nullptr, &made) != 0) {
        reason.AssignCStr("Unable to create ACL.");
        return false;
    }
    AclHolder acl;
    acl.Adopt(made);
    SecurityDescriptorHolder descriptor;
    if (!descriptor.Init(SECURITY_DESCRIPTOR_REVISION)) {
        reason.AssignCStr("Unable to create security descriptor.");
        return false;
    }
    // The first account, the administrators, serves as owner and as group. COM needs both in the
    // descriptor, because its access check fails without them.
    if (!descriptor.SetOwner(sids[0].Get(), false)) {
        reason.AssignCStr("Unable to set owner.");
        return false;
    }
    if (!descriptor.SetGroup(sids[0].Get(), false)) {
        reason.AssignCStr("Unable to set group.");
        return false;
    }
    if (!descriptor.SetDacl(acl.Get(), false)) {
        reason.AssignCStr("Unable to set ACL.");
        return false;
    }
    // With -1 COM picks the authentication services itself. The packet privacy level asks for
    // calls to be encrypted, and the identify level lets a server learn who the caller is but not
    // act as them.
    HRESULT result = g_coInitializeSecurity(descriptor.Get(), -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_PRIVACY,
                                            RPC_C_IMP_LEVEL_IDENTIFY, nullptr,
                                            EOAC_DISABLE_AAA | EOAC_NO_CUSTOM_MARSHAL, nullptr);
    // Security set earlier in the process (by COM itself, or by an earlier call) is in force.
    if (SUCCEEDED(result) || result == RPC_E_TOO_LATE) return true;
    reason.AssignFormat("Error 0x%08X: %s", unsigned(result), SystemErrorTextA(uint32_t(result)).Chars());
    return false;
}
