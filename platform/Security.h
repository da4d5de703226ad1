// Privileges, object ownership and access lists, and the process-wide COM security.
//
// Every advapi32 function is bound at run time (LoadAdvapi), so the library starts where some
// are missing. Wrappers that answer a Win32 code give 87 for a null argument, 1157 when advapi32
// or the function is missing, else 0 or the system's code; bool wrappers set 120 for a missing
// function.
#pragma once
#include <cstdint>

#include "core/String.h"
#include "platform/Win.h"

#include <aclapi.h>
#include <objbase.h>

// The slots of the security functions this library calls; each is null until LoadAdvapi bound
// it, and stays null where advapi32 lacks it.
struct AdvapiFunctions {
    BOOL(WINAPI* openProcessToken)(HANDLE process, DWORD access, PHANDLE token);
    BOOL(WINAPI* lookupPrivilegeValueA)(LPCSTR system, LPCSTR name, PLUID luid);
    BOOL(WINAPI* adjustTokenPrivileges)(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES state,
                                        DWORD length, PTOKEN_PRIVILEGES previous, PDWORD returned);
    DWORD(WINAPI* getNamedSecurityInfoW)(LPCWSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info,
                                         PSID* owner, PSID* group, PACL* dacl, PACL* sacl,
                                         PSECURITY_DESCRIPTOR* descriptor);
    DWORD(WINAPI* setNamedSecurityInfoW)(LPWSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info,
                                         PSID owner, PSID group, PACL dacl, PACL sacl);
    DWORD(WINAPI* setEntriesInAclA)(ULONG count, PEXPLICIT_ACCESS_A entries, PACL old, PACL* made);
    BOOL(WINAPI* initializeAcl)(PACL acl, DWORD length, DWORD revision);
    BOOL(WINAPI* initializeSecurityDescriptor)(PSECURITY_DESCRIPTOR descriptor, DWORD revision);
    DWORD(WINAPI* getLengthSid)(PSID sid);
    BOOL(WINAPI* addAccessAllowedAce)(PACL acl, DWORD revision, DWORD mask, PSID sid);
    BOOL(WINAPI* setSecurityDescriptorDacl)(PSECURITY_DESCRIPTOR descriptor, BOOL present, PACL acl,
                                            BOOL defaulted);
    BOOL(WINAPI* setSecurityDescriptorGroup)(PSECURITY_DESCRIPTOR descriptor, PSID group, BOOL defaulted);
    BOOL(WINAPI* setSecurityDescriptorOwner)(PSECURITY_DESCRIPTOR descriptor, PSID owner, BOOL defaulted);
    PVOID(WINAPI* freeSid)(PSID sid);
    BOOL(WINAPI* getTokenInformation)(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID data,
                                      DWORD length, PDWORD returned);
    BOOL(WINAPI* createWellKnownSid)(WELL_KNOWN_SID_TYPE type, PSID domain, PSID sid, DWORD* length);
    BOOL(WINAPI* deleteAce)(PACL acl, DWORD index);
    BOOL(WINAPI* getAclInformation)(PACL acl, LPVOID data, DWORD length, ACL_INFORMATION_CLASS kind);
    BOOL(WINAPI* getAce)(PACL acl, DWORD index, LPVOID* ace);
    BOOL(WINAPI* copySid)(DWORD length, PSID to, PSID from);
};

// Process-wide; tests swap single slots and put them back.
AdvapiFunctions& AdvapiSlots();
// Loads advapi32 from the system folder and binds the slots, once; false when it cannot be
// loaded. A slot that is null after it stays null.
bool LoadAdvapi();

// Enables or disables a privilege in the token of the process (null = the current one).
bool SetProcessPrivilege(const char* privilege, bool enable, HANDLE process);
// A null token: last error 1008. Answers AdjustTokenPrivileges's result, so a privilege the
// token does not hold still answers true. Missing functions: last error 120.
bool EnablePrivilege(HANDLE token, const char* privilege, bool enable);

// A copy of the current user's SID in a heap block of this library (free with delete[]), or null.
PSID GetCurrentUserSid();

class TokenHandle {
public:
    TokenHandle() = default;
    ~TokenHandle() { Close(); }
    TokenHandle(const TokenHandle&) = delete;
    TokenHandle& operator=(const TokenHandle&) = delete;
    // OpenProcessToken of the process (null = the current one).
    bool OpenProcess(HANDLE process, DWORD access);
    HANDLE Get() const { return handle_; }
    void Close();

private:
    HANDLE handle_ = nullptr;
};

class SidHolder {
public:
    enum Kind : uint8_t { kSystemAllocated = 0, kHeapCopy = 1 };
    SidHolder() = default;
    ~SidHolder() { Reset(); }
    SidHolder(const SidHolder&) = delete;
    SidHolder& operator=(const SidHolder&) = delete;

    // CreateWellKnownSid without a domain: 1 Everyone, 16 Self, 22 LocalSystem, 23 LocalService,
    // 24 NetworkService, 26 Administrators.
    bool MakeWellKnown(int type);
    bool MakeCurrentUser();
    // Frees what is held when owned, then holds sid.
    void Reset(PSID sid = nullptr, Kind kind = kHeapCopy, bool owned = false);
    PSID Get() const { return sid_; }

private:
    PSID sid_ = nullptr;
    uint8_t kind_ = kHeapCopy;
    uint8_t owned_ = 0;
};

// An access list: one made here (owned, freed with LocalFree), or one that points into the
// security descriptor of an object read with ReadNamed (the descriptor is freed instead).
class AclHolder {
public:
    AclHolder() = default;
    ~AclHolder() { Release(); }
    AclHolder(const AclHolder&) = delete;
    AclHolder& operator=(const AclHolder&) = delete;

    // A zeroed list of that many bytes, initialised with revision 2.
    bool Allocate(DWORD bytes);
    // AddAccessAllowedAce with revision 2; a Win32 code.
    DWORD AddAllowed(PSID sid, DWORD mask);
    // The object's DACL; a Win32 code. The list may be null (an object without one).
    DWORD ReadNamed(const wchar_t* path, SE_OBJECT_TYPE type);
    // Writes the held list as the object's DACL; a Win32 code.
    DWORD WriteNamed(const wchar_t* path, SE_OBJECT_TYPE type) const;
    // Holds a list from LocalAlloc (SetEntriesInAcl's), owned.
    void Adopt(PACL acl);
    void Release();
    PACL Get() const { return acl_; }

private:
    PACL acl_ = nullptr;
    uint8_t owned_ = 0;
    DWORD mask_ = DACL_SECURITY_INFORMATION;
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// An absolute security descriptor in a zeroed 20-byte block.
class SecurityDescriptorHolder {
public:
    SecurityDescriptorHolder() = default;
    ~SecurityDescriptorHolder() { Release(); }
    SecurityDescriptorHolder(const SecurityDescriptorHolder&) = delete;
    SecurityDescriptorHolder& operator=(const SecurityDescriptorHolder&) = delete;

    bool Init(DWORD revision);
    bool SetDacl(PACL acl, bool defaulted);  // the DACL present
    bool SetOwner(PSID sid, bool defaulted);
    bool SetGroup(PSID sid, bool defaulted);
    PSECURITY_DESCRIPTOR Get() const { return descriptor_; }
    void Release();

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// Makes the current user the owner, with the take-ownership and restore privileges enabled
// for the call and disabled after it; a Win32 code (1008 when the user's SID cannot be had).
DWORD TakeOwnership(const wchar_t* path, SE_OBJECT_TYPE type);
// Takes ownership, removes every deny entry of the DACL and grants Everyone GENERIC_ALL,
// inherited by objects and containers; a Win32 code (87 for a blank path, 1319 when the
// Everyone SID cannot be made, which still writes the list without its deny entries).
DWORD GrantEveryoneFullAccess(const wchar_t* path, SE_OBJECT_TYPE type);
// 3 for a missing folder; else clears read-only, hidden and system and grants.
DWORD GrantFolderAccess(const wchar_t* folder);
// 123 for a blank name, 2 for a missing file; else clears the attributes and grants.
DWORD GrantFileAccess(const wchar_t* file);
DWORD GrantFileAccessA(const char* file);  // "|" + UTF-8, else the ANSI code page
// Replaces the access list of a file or folder by a protected one: full control for the
// system and the administrators, read for users. For what an elevated program later trusts.
DWORD RestrictToAdministrators(const wchar_t* path, SE_OBJECT_TYPE type);
// Writes the source's DACL to the destination; 87 when either is null.
DWORD CopyFileSecurity(const wchar_t* source, const wchar_t* destination);

// The two steps of the grant on a list in memory. Deletes every deny entry, last to first, and
// answers how many went; a null list has none.
int RemoveDenyEntries(PACL acl);
// A new list (free with LocalFree): the old one (null = none) plus Everyone GENERIC_ALL with
// inheritance 3; a Win32 code.
DWORD AddEveryoneFullAccess(PACL old, PSID everyone, PACL* made);

// CoInitializeSecurity with a descriptor that lets the administrators, the services, the
// caller and the system call in (execute rights). False with the reason (8-bit) on failure;
// security already set earlier in the process counts as done.
bool InitComSecurity(String& reason);

using CoInitializeSecurityFunction = HRESULT(WINAPI*)(PSECURITY_DESCRIPTOR descriptor, LONG count,
                                                       SOLE_AUTHENTICATION_SERVICE* services,
                                                       void* reserved1, DWORD level,
                                                       DWORD impersonation, void* list,
                                                       DWORD capabilities, void* reserved3);
// Seam for tests: replaces CoInitializeSecurity (null = the system's); returns the previous one.
CoInitializeSecurityFunction SetCoInitializeSecurityFunction(CoInitializeSecurityFunction function);
