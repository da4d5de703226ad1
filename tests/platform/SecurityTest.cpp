/*
 * Checks privileges, SIDs, access lists, file ownership and COM security, partly on the live
 * system and partly with advapi32 calls replaced by fakes. Small helpers turn SIDs and access
 * lists into text, so that expected results can be written as plain strings. Tests that swap
 * entries in the AdvapiSlots table run in a fixture that saves the whole table and puts it back.
 * The fakes take their orders from g_object, g_com and g_failingSid, and the first two also keep
 * what the fakes were given, so a test sets these globals before it calls the code being tested.
 */
#include "platform/Security.h"

#include <gtest/gtest.h>

#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "platform/LastError.h"
#include "tests/platform/FileFixture.h"

namespace {

// The system allocates the text, so it is copied into a std::string before the block is freed. A
// null or malformed SID becomes a marker text, which shows up in a failed comparison instead of
// ending the run.
std::string SidText(PSID sid) {
    if (!sid) return "<null>";
    char* text = nullptr;
    if (!::ConvertSidToStringSidA(sid, &text)) return "<bad>";
    std::string result = text;
    ::LocalFree(text);
    return result;
}

// One entry of an access list as "type flags mask sid".
std::vector<std::string> Entries(PACL acl) {
    std::vector<std::string> out;
    // A null list and an empty list both give no entries; a test that must tell them apart has to
    // look at the pointer itself.
    if (!acl) return out;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        // Allow and deny entries share one layout (header, mask, SID), so this struct reads both.
        // Any type other than deny is printed as "allow".
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!::GetAce(acl, i, reinterpret_cast<void**>(&ace))) break;
        char line[160];
        // Flags are decimal and the mask is upper-case hex: full file access for Administrators
        // without inheritance reads "allow 0 0x1F01FF S-1-5-32-544".
        std::snprintf(line, sizeof line, "%s %d 0x%lX %s", ace->Header.AceType == ACCESS_DENIED_ACE_TYPE ? "deny" : "allow",
                      ace->Header.AceFlags, ace->Mask, SidText(&ace->SidStart).c_str());
        out.push_back(line);
    }
    // Sorting frees the expected texts from the order in the list, so a comparison says which
    // entries exist but not where they stand.
    std::sort(out.begin(), out.end());
    return out;
}

// The SID lives inside the object, in a buffer large enough for any SID. The pointer from Get() is
// therefore good only as long as the object is.
struct Sid {
    explicit Sid(WELL_KNOWN_SID_TYPE type) {
        // The size goes in as the room available and comes back as the length used.
        DWORD size = sizeof bytes;
        ::CreateWellKnownSid(type, nullptr, bytes, &size);
    }
    PSID Get() { return bytes; }
    BYTE bytes[SECURITY_MAX_SID_SIZE];
};

// An access list in a LocalAlloc block: allow and deny entries as listed.
struct AceSpec {
    bool deny;
    WELL_KNOWN_SID_TYPE who;
    DWORD mask;
};
// The caller owns the returned block and frees it with LocalFree. Entries are appended in the
// order given, so a deny entry may follow an allow entry, as some cases want.
PACL MakeAcl(const std::vector<AceSpec>& entries) {
    // The list header records this full size, not just the part in use, and FakeRead relies on
    // that when it copies AclSize bytes into a block of 1024.
    const DWORD size = 1024;
    PACL acl = static_cast<PACL>(::LocalAlloc(LMEM_ZEROINIT, size));
    ::InitializeAcl(acl, size, ACL_REVISION);
    for (const AceSpec& e : entries) {
        // Adding an entry copies the SID into the list, so this one may go away at the end of each
        // round.
        Sid sid(e.who);
        if (e.deny) {
            ::AddAccessDeniedAce(acl, ACL_REVISION, e.mask, sid.Get());
        } else {
            ::AddAccessAllowedAce(acl, ACL_REVISION, e.mask, sid.Get());
        }
    }
    return acl;
}

// Tells whether the privilege is switched on in the process token, not merely whether the token
// holds it: a held but disabled privilege gives false.
bool PrivilegeEnabled(const char* name) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    // One privilege in the set, and it has to be enabled for the check to succeed.
    PRIVILEGE_SET set = {1, PRIVILEGE_SET_ALL_NECESSARY, {}};
    ::LookupPrivilegeValueA(nullptr, name, &set.Privilege[0].Luid);
    // Starts as FALSE so that a check that fails outright reads as "not enabled".
    BOOL held = FALSE;
    ::PrivilegeCheck(token, &set, &held);
    ::CloseHandle(token);
    return held != FALSE;
}

// The generic bit is still unmapped here because these lists are compared in memory, before a file
// turns it into file rights.
const char* const kEveryoneAll = "allow 3 0x10000000 S-1-1-0";  // GENERIC_ALL, objects and containers inherit

// Puts every advapi32 slot back after a test that swapped some.
class AdvapiSlotsTest : public testing::Test {
protected:
    void SetUp() override {
        // Loading comes before the copy, so that TearDown puts back the loaded functions.
        ASSERT_TRUE(LoadAdvapi());
        saved_ = AdvapiSlots();
    }
    // The framework runs this even after a fatal assertion in the test body, so a fake does not
    // leak into the next test.
    void TearDown() override { AdvapiSlots() = saved_; }
    AdvapiFunctions saved_;
};

}  // namespace

// Enabling can only switch on a privilege that the token already holds, so the account running
// this test must have all three. Each one is read back from the token after both steps, because a
// true result alone would not show that the token changed.
TEST(Security, PrivilegesAreEnabledAndDisabledInTheProcessToken) {
    const char* names[] = {"SeTakeOwnershipPrivilege", "SeRestorePrivilege", "SeShutdownPrivilege"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SetProcessPrivilege(name, true, nullptr));
        EXPECT_TRUE(PrivilegeEnabled(name));
        EXPECT_TRUE(SetProcessPrivilege(name, false, nullptr));
        EXPECT_FALSE(PrivilegeEnabled(name));
    }
    EXPECT_FALSE(SetProcessPrivilege("SeNoSuchPrivilege", true, nullptr));
    // The last error is read straight after the call, since a later system call may overwrite it.
    EXPECT_EQ(DWORD(ERROR_NO_SUCH_PRIVILEGE), ::GetLastError());
    EXPECT_FALSE(EnablePrivilege(nullptr, "SeShutdownPrivilege", true));
    EXPECT_EQ(DWORD(ERROR_NO_TOKEN), ::GetLastError());
}

TEST(Security, WellKnownAndCurrentUserSids) {
    // The numbers are WELL_KNOWN_SID_TYPE values written out: 1 is Everyone and gives S-1-1-0, 26
    // is the Administrators group and gives S-1-5-32-544.
    struct Case {
        int type;
        const char* sid;
    } cases[] = {
        {1, "S-1-1-0"},  {16, "S-1-5-10"}, {22, "S-1-5-18"},
        {23, "S-1-5-19"}, {24, "S-1-5-20"}, {26, "S-1-5-32-544"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SidHolder sid;
        ASSERT_TRUE(sid.MakeWellKnown(c.type));
        EXPECT_EQ(c.sid, SidText(sid.Get()));
    }
    // The token's own user, read straight from the system.
    HANDLE token = nullptr;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    // The call stores a TOKEN_USER followed by the SID it points to. A SID takes at most 68 bytes,
    // so both fit, and the pointer stays good after the token is closed because it leads into this
    // buffer.
    BYTE buffer[256];
    DWORD size = 0;
    ASSERT_TRUE(::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
    ::CloseHandle(token);
    SidHolder user;
    ASSERT_TRUE(user.MakeCurrentUser());
    EXPECT_EQ(SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid), SidText(user.Get()));
    EXPECT_NE(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, user.Get()) << "a copy of its own";
}

// Runs the two halves of the grant on lists in memory, with no file involved. In the first case
// three entries go in, the two deny entries are dropped and counted, and the remaining allow entry
// plus the one for Everyone come out.
TEST(Security, TheGrantDropsDenyEntriesAndAddsEveryoneInMemory) {
    struct Case {
        const char* why;
        bool nullList;
        std::vector<AceSpec> entries;
        int deleted;
        std::vector<std::string> result;
    } cases[] = {
        {"two deny entries and one allow",
         false,
         {{true, WinBuiltinUsersSid, FILE_WRITE_DATA}, {false, WinBuiltinAdministratorsSid, FILE_ALL_ACCESS},
          {true, WinWorldSid, DELETE}},
         2,
         {"allow 0 0x1F01FF S-1-5-32-544", kEveryoneAll}},
        {"deny entries only", false, {{true, WinWorldSid, GENERIC_WRITE}}, 1, {kEveryoneAll}},
        {"an empty list", false, {}, 0, {kEveryoneAll}},
        {"no list at all", true, {}, 0, {kEveryoneAll}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // With no list at all, both functions receive a null pointer: nothing is counted as
        // dropped, and a list with the single Everyone entry is still built.
        PACL acl = c.nullList ? nullptr : MakeAcl(c.entries);
        EXPECT_EQ(c.deleted, RemoveDenyEntries(acl));
        SidHolder everyone;
        ASSERT_TRUE(everyone.MakeWellKnown(1));
        PACL made = nullptr;
        // The merged list arrives in a block of its own, so the source list and the result are
        // freed separately.
        ASSERT_EQ(0u, AddEveryoneFullAccess(acl, everyone.Get(), &made));
        EXPECT_EQ(c.result, Entries(made));
        ::LocalFree(made);
        if (acl) ::LocalFree(acl);
    }
}

// Works on real files, and its steps build on each other: the file that is granted access here is
// later the source whose security is copied.
TEST(Security, OwnershipAndAccessOfScratchFilesReadBack) {
    ScratchFolder folder(L"security");
    std::wstring file = folder.Path(L"granted.txt");
    ASSERT_TRUE(MakeFile(file, "data"));
    // The attributes are set to read-only and hidden alone, which gives the grant something to
    // clear.
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    std::wstring sub = folder.Path(L"sub");
    ASSERT_TRUE(::CreateDirectoryW(sub.c_str(), nullptr));
    ASSERT_TRUE(::SetFileAttributesW(sub.c_str(), FILE_ATTRIBUTE_HIDDEN));

    // Unites the masks of the allow entries for Everyone. The result is also 0 when the descriptor
    // cannot be read or the object has no list.
    auto everyoneMask = [](const std::wstring& path) {
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        DWORD mask = 0;
        if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &dacl, nullptr, &descriptor) == 0) {
            Sid world(WinWorldSid);
            // The list points into the descriptor, so the descriptor is freed only after this
            // loop. An object without a list leaves the pointer null.
            for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
                ACCESS_ALLOWED_ACE* ace = nullptr;
                ::GetAce(dacl, i, reinterpret_cast<void**>(&ace));
                if (ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && ::EqualSid(&ace->SidStart, world.Get()))
                    mask |= ace->Mask;
            }
            ::LocalFree(descriptor);
        }
        return mask;
    };
    auto owner = [](const std::wstring& path) {
        PSID sid = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        std::string text = "<unread>";
        if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &sid, nullptr,
                                    nullptr, nullptr, &descriptor) == 0) {
            // The SID also lies inside the descriptor, so it is turned into text before the block
            // is freed.
            text = SidText(sid);
            ::LocalFree(descriptor);
        }
        return text;
    };

    SidHolder user;
    ASSERT_TRUE(user.MakeCurrentUser());
    EXPECT_EQ(0u, TakeOwnership(file.c_str(), SE_FILE_OBJECT));
    EXPECT_EQ(SidText(user.Get()), owner(file));
    EXPECT_FALSE(PrivilegeEnabled("SeTakeOwnershipPrivilege")) << "enabled only for the call";

    const DWORD write = FILE_WRITE_DATA | FILE_APPEND_DATA;
    // A precondition, not a result: if Everyone could already write, the check after the grant
    // would prove nothing.
    ASSERT_EQ(0u, everyoneMask(file) & write) << "Everyone may not write before the grant";
    EXPECT_EQ(0u, GrantFileAccess(file.c_str()));
    // Only three rights are compared, so further rights that come with full access do not matter.
    EXPECT_EQ(write | FILE_READ_DATA, everyoneMask(file) & (write | FILE_READ_DATA));
    // The mask 0x27 keeps read-only (1), hidden (2), system (4) and archive (0x20). The file had
    // 0x03 before the grant and must now show exactly 0x20.
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_ARCHIVE), ::GetFileAttributesW(file.c_str()) & 0x27)
        << "read-only and hidden cleared";

    ASSERT_EQ(0u, everyoneMask(sub) & write);
    EXPECT_EQ(0u, GrantFolderAccess(sub.c_str()));
    EXPECT_EQ(write, everyoneMask(sub) & write);
    EXPECT_EQ(0u, ::GetFileAttributesW(sub.c_str()) & FILE_ATTRIBUTE_HIDDEN);

    // The 8-bit form takes "|" + UTF-8 for a name outside the ANSI code page.
    std::wstring other = folder.Path(L"\x0436\x0443\x043A.txt");
    ASSERT_TRUE(MakeFile(other, "x"));
    String utf8;
    ASSERT_TRUE(StringToCodePage(other.c_str(), INT_MAX, utf8, 65001, nullptr));
    // The joined string is a temporary that lasts until the whole expression ends, so its pointer
    // holds for the duration of the call.
    EXPECT_EQ(0u, GrantFileAccessA(("|" + Bytes(utf8)).c_str()));
    EXPECT_EQ(write, everyoneMask(other) & write);

    // Copying the security carries the granted list to another file.
    std::wstring copy = folder.Path(L"copy.txt");
    ASSERT_TRUE(MakeFile(copy, "y"));
    // A new file must start without the right, otherwise the copy could not be told from what was
    // there before.
    ASSERT_EQ(0u, everyoneMask(copy) & write);
    EXPECT_EQ(0u, CopyFileSecurity(file.c_str(), copy.c_str()));
    EXPECT_EQ(write, everyoneMask(copy) & write);
}

TEST(Security, EntryPointsRefuseBlankAndMissingTargets) {
    ScratchFolder folder(L"refuse");
    std::wstring missingFile = folder.Path(L"missing.txt");
    std::wstring missingFolder = folder.Path(L"missing");
    // The calls run while this table is being filled, before the first comparison, so the
    // existence check at the end covers all of them. Naming a folder where a file is wanted counts
    // as file not found, while a null or missing folder gives path not found.
    struct Case {
        const char* why;
        DWORD code;
        DWORD expected;
    } cases[] = {
        {"a file without a name", GrantFileAccess(L""), ERROR_INVALID_NAME},
        {"a null file", GrantFileAccess(nullptr), ERROR_INVALID_NAME},
        {"an 8-bit empty name", GrantFileAccessA(""), ERROR_INVALID_NAME},
        {"a missing file", GrantFileAccess(missingFile.c_str()), ERROR_FILE_NOT_FOUND},
        {"a folder given as a file", GrantFileAccess(folder.Path().c_str()), ERROR_FILE_NOT_FOUND},
        {"a missing folder", GrantFolderAccess(missingFolder.c_str()), ERROR_PATH_NOT_FOUND},
        {"a null folder", GrantFolderAccess(nullptr), ERROR_PATH_NOT_FOUND},
        {"a blank path to grant", GrantEveryoneFullAccess(L"", SE_FILE_OBJECT), ERROR_INVALID_PARAMETER},
        {"copying from nothing", CopyFileSecurity(nullptr, missingFile.c_str()), ERROR_INVALID_PARAMETER},
        {"copying to nothing", CopyFileSecurity(missingFile.c_str(), nullptr), ERROR_INVALID_PARAMETER},
        {"copying from a missing file", CopyFileSecurity(missingFile.c_str(), missingFile.c_str()),
         ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.expected, c.code);
    }
    EXPECT_FALSE(Exists(missingFile)) << "nothing was made";
}

namespace {
// The object of the grant as the fakes below see it.
struct FakeObject {
    PACL dacl = nullptr;  // the list handed out by a read (copied into a fresh block each time)
    bool noDacl = false;  // the object has none
    // When nonzero, the read returns this code and hands out nothing.
    DWORD readCode = 0;
    // Touches only the SID of Everyone; other well-known SIDs are still made by the system.
    bool everyoneFails = false;
    // When nonzero, building the merged list fails with this code.
    DWORD entriesCode = 0;
    std::vector<std::string> writes;  // "owner <sid>" or "dacl" followed by its entries
} g_object;

DWORD WINAPI FakeRead(LPCWSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID*, PSID*, PACL* dacl, PACL*,
                      PSECURITY_DESCRIPTOR* descriptor) {
    if (g_object.readCode) return g_object.readCode;
    // The caller frees the descriptor, as with the real function, so each read needs a block of
    // its own. The list sits at the start of that block and goes with it. Handing out a copy also
    // keeps the original intact if deny entries are removed in place.
    BYTE* block = static_cast<BYTE*>(::LocalAlloc(LMEM_ZEROINIT, 1024));
    if (!g_object.noDacl) std::memcpy(block, g_object.dacl, g_object.dacl->AclSize);
    *descriptor = block;
    *dacl = g_object.noDacl ? nullptr : reinterpret_cast<PACL>(block);
    return 0;
}

// Records a write instead of making it, and always reports success. Owner and list become text at
// once, because the caller may free them after the call. A call that sets both parts leaves two
// lines, the owner first.
DWORD WINAPI FakeWrite(LPWSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION info, PSID owner, PSID, PACL dacl, PACL) {
    if (info & OWNER_SECURITY_INFORMATION) g_object.writes.push_back("owner " + SidText(owner));
    if (info & DACL_SECURITY_INFORMATION) {
        std::string line = "dacl";
        // A null list and an empty one both leave just "dacl".
        for (const std::string& e : Entries(dacl)) line += " [" + e + "]";
        g_object.writes.push_back(line);
    }
    return 0;
}

// Fails for Everyone alone and sets the last error that the grant is then expected to return.
BOOL WINAPI FakeWellKnown(WELL_KNOWN_SID_TYPE type, PSID domain, PSID sid, DWORD* size) {
    if (g_object.everyoneFails && type == WinWorldSid) {
        ::SetLastError(ERROR_NONE_MAPPED);
        return FALSE;
    }
    return ::CreateWellKnownSid(type, domain, sid, size);
}

// Either fails with the scripted code, leaving the output pointer untouched, or lets the system
// build the list.
DWORD WINAPI FakeEntries(ULONG count, PEXPLICIT_ACCESS_A entries, PACL old, PACL* made) {
    if (g_object.entriesCode) return g_object.entriesCode;
    return ::SetEntriesInAclA(count, entries, old, made);
}
}  // namespace

// Pins down what is written when the grant breaks off part way. Taking ownership is expected in
// every case, even if the list cannot be read. With one deny and one allow entry and no SID for
// Everyone, the result is ERROR_NONE_MAPPED, yet the list is written with only the allow entry.
// Had there been no deny entry, the list would be unchanged and no write is expected.
TEST_F(AdvapiSlotsTest, TheGrantWritesWhatIsLeftWhenAStepFails) {
    SidHolder user;
    ASSERT_TRUE(user.MakeCurrentUser());
    const std::string owner = "owner " + SidText(user.Get());
    const std::string admins = "[allow 0 0x1F01FF S-1-5-32-544]";
    struct Case {
        const char* why;
        bool noDacl;
        DWORD readCode;
        bool everyoneFails;
        DWORD entriesCode;
        std::vector<AceSpec> entries;
        DWORD result;
        std::vector<std::string> writes;  // after the owner
    } cases[] = {
        {"the grant", false, 0, false, 0,
         {{true, WinWorldSid, FILE_WRITE_DATA}, {false, WinBuiltinAdministratorsSid, FILE_ALL_ACCESS},
          {true, WinBuiltinUsersSid, DELETE}},
         0, {"dacl " + admins + " [" + kEveryoneAll + "]"}},
        {"no Everyone SID: the deny entries still go", false, 0, true, 0,
         {{true, WinWorldSid, FILE_WRITE_DATA}, {false, WinBuiltinAdministratorsSid, FILE_ALL_ACCESS}},
         ERROR_NONE_MAPPED, {"dacl " + admins}},
        {"no Everyone SID and nothing to drop: nothing written", false, 0, true, 0,
         {{false, WinBuiltinAdministratorsSid, FILE_ALL_ACCESS}}, ERROR_NONE_MAPPED, {}},
        {"the new list cannot be built: the reduced one is written", false, 0, false, ERROR_NOT_ENOUGH_MEMORY,
         {{true, WinWorldSid, FILE_WRITE_DATA}, {false, WinBuiltinAdministratorsSid, FILE_ALL_ACCESS}},
         ERROR_NOT_ENOUGH_MEMORY, {"dacl " + admins}},
        {"the list cannot be read", false, ERROR_ACCESS_DENIED, false, 0, {}, ERROR_ACCESS_DENIED, {}},
        {"an object without a list gets one", true, 0, false, 0, {}, 0,
         {"dacl [" + std::string(kEveryoneAll) + "]"}},
    };
    AdvapiSlots().getNamedSecurityInfoW = &FakeRead;
    AdvapiSlots().setNamedSecurityInfoW = &FakeWrite;
    AdvapiSlots().createWellKnownSid = &FakeWellKnown;
    AdvapiSlots().setEntriesInAclA = &FakeEntries;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh object also empties the record of writes, so each case is compared with its own
        // calls only.
        g_object = FakeObject();
        // A list is made even for the cases that hand out none, which lets the release at the end
        // of the round be the same for all.
        g_object.dacl = MakeAcl(c.entries);
        g_object.noDacl = c.noDacl;
        g_object.readCode = c.readCode;
        g_object.everyoneFails = c.everyoneFails;
        g_object.entriesCode = c.entriesCode;
        // The fakes for reading and writing ignore the name, so no such object has to exist.
        EXPECT_EQ(c.result, GrantEveryoneFullAccess(L"C:\\object", SE_FILE_OBJECT));
        std::vector<std::string> writes = {owner};
        writes.insert(writes.end(), c.writes.begin(), c.writes.end());
        EXPECT_EQ(writes, g_object.writes);
        ::LocalFree(g_object.dacl);
    }
}

// Covers two ways of reporting a missing function: those that return an error code give
// ERROR_DLL_NOT_FOUND (1157), and those that return a bool give false with
// ERROR_CALL_NOT_IMPLEMENTED (120) as the last error.
TEST_F(AdvapiSlotsTest, MissingFunctionsGive1157OrLastError120) {
    ScratchFolder folder(L"missing");
    std::wstring file = folder.Path(L"f.txt");
    ASSERT_TRUE(MakeFile(file, "f"));
    AdvapiFunctions& slots = AdvapiSlots();
    slots.setNamedSecurityInfoW = nullptr;
    EXPECT_EQ(DWORD(ERROR_DLL_NOT_FOUND), TakeOwnership(file.c_str(), SE_FILE_OBJECT));
    EXPECT_EQ(nullptr, slots.setNamedSecurityInfoW) << "a function found missing is not looked up again";
    // The write function is still missing at this point, so the two calls below run with both
    // slots empty.
    slots.getNamedSecurityInfoW = nullptr;
    EXPECT_EQ(DWORD(ERROR_DLL_NOT_FOUND), CopyFileSecurity(file.c_str(), file.c_str()));
    EXPECT_EQ(DWORD(ERROR_DLL_NOT_FOUND), GrantFileAccess(file.c_str()));

    struct Case {
        const char* why;
        // Lambdas without captures convert to plain function pointers, which is why each one gets
        // the table as an argument or makes its own objects.
        void (*remove)(AdvapiFunctions&);
        bool (*call)();
    } cases[] = {
        {"no privilege lookup", [](AdvapiFunctions& f) { f.lookupPrivilegeValueA = nullptr; },
         [] { return SetProcessPrivilege("SeShutdownPrivilege", true, nullptr); }},
        {"no token", [](AdvapiFunctions& f) { f.openProcessToken = nullptr; },
         [] { return SetProcessPrivilege("SeShutdownPrivilege", true, nullptr); }},
        {"no well-known SIDs", [](AdvapiFunctions& f) { f.createWellKnownSid = nullptr; },
         [] { return SidHolder().MakeWellKnown(1); }},
        {"no descriptors", [](AdvapiFunctions& f) { f.initializeSecurityDescriptor = nullptr; },
         [] { return SecurityDescriptorHolder().Init(SECURITY_DESCRIPTOR_REVISION); }},
        {"no lists", [](AdvapiFunctions& f) { f.initializeAcl = nullptr; }, [] { return AclHolder().Allocate(64); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case takes away one function and puts it back, so a failure can only come from the
        // one named in the case.
        AdvapiFunctions saved = slots;
        c.remove(slots);
        ::SetLastError(0);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(DWORD(ERROR_CALL_NOT_IMPLEMENTED), ::GetLastError());
        slots = saved;
    }
}

TEST(Security, OwnerObjectsBuildTheListsANewKeyCarries) {
    SidHolder admins;
    ASSERT_TRUE(admins.MakeWellKnown(26));
    AclHolder acl;
    // The 16 bytes are the list header (8) plus the entry's header and mask (4 + 4). The
    // Administrators SID is 16 bytes long, so 32 are allocated and one 24-byte entry fills the
    // list exactly.
    ASSERT_TRUE(acl.Allocate(::GetLengthSid(admins.Get()) + 16)) << "one entry needs the SID's length + 16";
    EXPECT_EQ(0u, acl.AddAllowed(admins.Get(), KEY_ALL_ACCESS));
    EXPECT_NE(0u, acl.AddAllowed(admins.Get(), KEY_READ)) << "no room for a second entry";
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), acl.AddAllowed(nullptr, KEY_READ));
    // The two refused additions must leave the list as it was, with only the first entry in it.
    EXPECT_EQ((std::vector<std::string>{"allow 0 0xF003F S-1-5-32-544"}), Entries(acl.Get()));
    SecurityDescriptorHolder descriptor;
    EXPECT_FALSE(descriptor.SetDacl(acl.Get(), false)) << "not initialised";
    ASSERT_TRUE(descriptor.Init(SECURITY_DESCRIPTOR_REVISION));
    EXPECT_TRUE(descriptor.SetDacl(acl.Get(), false));
    EXPECT_TRUE(descriptor.SetOwner(admins.Get(), false));
    EXPECT_TRUE(descriptor.SetGroup(admins.Get(), true));
    EXPECT_TRUE(::IsValidSecurityDescriptor(descriptor.Get()));
    // The flag starts at the opposite of the expected value, so the check below shows that the
    // call really set it.
    BOOL present = FALSE, defaulted = TRUE;
    PACL read = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor.Get(), &present, &read, &defaulted));
    EXPECT_TRUE(present);
    EXPECT_FALSE(defaulted);
    // The same pointer comes back because the descriptor refers to the list and does not copy it;
    // the list must therefore outlive the descriptor.
    EXPECT_EQ(acl.Get(), read);
    PSID group = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorGroup(descriptor.Get(), &group, &defaulted));
    EXPECT_EQ("S-1-5-32-544", SidText(group));
    // The group was set with the defaulted flag on, unlike the list, so the two checks together
    // show that the flag is passed through.
    EXPECT_TRUE(defaulted);
}

// ---- COM security ----

namespace {
// What one call was given, kept as text and numbers because the descriptor need not outlive the
// call.
struct ComSecurityCall {
    int calls = 0;
    HRESULT answer = S_OK;
    std::string owner, group;
    std::vector<std::string> dacl;
    LONG count = 0;
    DWORD level = 0, impersonation = 0, capabilities = 0;
} g_com;

// Stands in for CoInitializeSecurity, takes the descriptor apart and returns the scripted answer.
// Arguments without a name are not recorded.
HRESULT WINAPI RecordComSecurity(PSECURITY_DESCRIPTOR descriptor, LONG count, SOLE_AUTHENTICATION_SERVICE*, void*,
                                 DWORD level, DWORD impersonation, void*, DWORD capabilities, void*) {
    ++g_com.calls;
    PSID sid = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    ::GetSecurityDescriptorOwner(descriptor, &sid, &defaulted);
    g_com.owner = SidText(sid);
    ::GetSecurityDescriptorGroup(descriptor, &sid, &defaulted);
    g_com.group = SidText(sid);
    PACL acl = nullptr;
    ::GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted);
    g_com.dacl = Entries(acl);
    g_com.count = count;
    g_com.level = level;
    g_com.impersonation = impersonation;
    g_com.capabilities = capabilities;
    return g_com.answer;
}

// Puts the recorder in place for one scope and then restores the previous function. The real call
// takes effect only once per process, so repeated tests could not use it. The record is cleared
// here too, which makes the counts start at zero.
struct ScopedComSecurity {
    ScopedComSecurity() : previous(SetCoInitializeSecurityFunction(&RecordComSecurity)) { g_com = ComSecurityCall(); }
    ~ScopedComSecurity() { SetCoInitializeSecurityFunction(previous); }
    CoInitializeSecurityFunction previous;
};
}  // namespace

TEST(Security, ComSecurityLetsTheAccountsCallInAndReportsFailures) {
    ScopedComSecurity recorder;
    String reason;
    ASSERT_TRUE(InitComSecurity(reason));
    EXPECT_EQ(1, g_com.calls);
    EXPECT_EQ("S-1-5-32-544", g_com.owner);
    EXPECT_EQ("S-1-5-32-544", g_com.group);
    // The entries are in text order, not in the order they were added. The extra parentheses keep
    // the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<std::string>{"allow 0 0x3 S-1-5-10", "allow 0 0x3 S-1-5-18", "allow 0 0x3 S-1-5-19",
                                        "allow 0 0x3 S-1-5-20", "allow 0 0x3 S-1-5-32-544"}),
              g_com.dacl);
    // With -1, COM chooses the authentication services itself.
    EXPECT_EQ(-1, g_com.count);
    EXPECT_EQ(6u, g_com.level);
    EXPECT_EQ(2u, g_com.impersonation);
    EXPECT_EQ(0x3000u, g_com.capabilities);

    // RPC_E_TOO_LATE means that security was already set in this process, and it counts as success
    // with an empty reason. The expected failure text is taken from the system, so it matches in
    // whatever language the system uses.
    struct Case {
        const char* why;
        HRESULT answer;
        bool result;
        std::string reason;
    } cases[] = {
        {"set earlier in the process", RPC_E_TOO_LATE, true, ""},
        {"a failure names its code and text", E_OUTOFMEMORY, false,
         "Error 0x8007000E: " + Bytes(SystemErrorTextA(uint32_t(E_OUTOFMEMORY)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        g_com.answer = c.answer;
        String why;
        EXPECT_EQ(c.result, InitComSecurity(why));
        EXPECT_EQ(c.reason, Bytes(why));
    }
}

namespace {
WELL_KNOWN_SID_TYPE g_failingSid;
// Refuses the one type in g_failingSid and passes the others to the system, so each case breaks a
// single step.
BOOL WINAPI WellKnownExceptOne(WELL_KNOWN_SID_TYPE type, PSID domain, PSID sid, DWORD* size) {
    if (type == g_failingSid) return FALSE;
    return ::CreateWellKnownSid(type, domain, sid, size);
}
}  // namespace

TEST_F(AdvapiSlotsTest, ComSecurityStopsAtTheFirstSidThatCannotBeMade) {
    ScopedComSecurity recorder;
    AdvapiSlots().createWellKnownSid = &WellKnownExceptOne;
    struct Case {
        WELL_KNOWN_SID_TYPE type;
        const char* reason;
    } cases[] = {
        {WinBuiltinAdministratorsSid, "Unable to create admin SID."},
        {WinLocalServiceSid, "Unable to create local service SID."},
        {WinNetworkServiceSid, "Unable to create network service SID."},
        {WinSelfSid, "Unable to create self SID."},
        {WinLocalSystemSid, "Unable to create local system SID."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        g_failingSid = c.type;
        String reason;
        EXPECT_FALSE(InitComSecurity(reason));
        EXPECT_EQ(c.reason, Bytes(reason));
    }
    // Checked after all the cases: without its full set of SIDs, COM must not be called at all.
    EXPECT_EQ(0, g_com.calls);
}

namespace {

// The allowed masks of a path's access list by account, and whether it is protected.
struct AccessOf {
    DWORD system = 0, administrators = 0, users = 0, everyone = 0;
    bool protectedList = false;
    int entries = 0;
};

// Adds up the allow entries per account. If the list cannot be read, the result keeps its zeros.
AccessOf ReadAccess(const std::wstring& path) {
    AccessOf out;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                nullptr, &descriptor) != 0)
        return out;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    // A protected list takes no inherited entries from the parent folder.
    out.protectedList = (control & SE_DACL_PROTECTED) != 0;
    Sid system(WinLocalSystemSid), admins(WinBuiltinAdministratorsSid), users(WinBuiltinUsersSid), world(WinWorldSid);
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ::GetAce(dacl, i, reinterpret_cast<void**>(&ace));
        ++out.entries;
        // Deny entries are counted but not subtracted, so the masks tell what is granted, not what
        // remains after denials.
        if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        PSID sid = &ace->SidStart;
        if (::EqualSid(sid, system.Get())) out.system |= ace->Mask;
        if (::EqualSid(sid, admins.Get())) out.administrators |= ace->Mask;
        if (::EqualSid(sid, users.Get())) out.users |= ace->Mask;
        if (::EqualSid(sid, world.Get())) out.everyone |= ace->Mask;
    }
    ::LocalFree(descriptor);
    return out;
}

}  // namespace

TEST(Security, RestrictedFilesAndFoldersAreLeftToTheAdministrators) {
    // Wine keeps file rights as the host's mode bits, so what reads back is the effect (who may
    // still write), not the exact list that was set.
    const DWORD writing = FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC;
    ScratchFolder folder(L"restricted");
    std::wstring file = folder.Path(L"record.dat");
    ASSERT_TRUE(MakeFile(file, "data"));
    ASSERT_EQ(0u, GrantEveryoneFullAccess(file.c_str(), SE_FILE_OBJECT));  // as a user-writable file starts
    // Shows that the file really was writable by everyone, so the zero found after the restriction
    // is its doing.
    ASSERT_NE(0u, ReadAccess(file).everyone & writing);
    ASSERT_EQ(0u, RestrictToAdministrators(file.c_str(), SE_FILE_OBJECT));
    AccessOf access = ReadAccess(file);
    // Everyone and Users are taken together, because the right may read back under either account.
    EXPECT_EQ(0u, (access.everyone | access.users) & writing);
    EXPECT_NE(0u, (access.everyone | access.users) & FILE_READ_DATA);  // users may still read it
    std::wstring sub = folder.Path(L"sub");
    ASSERT_TRUE(::CreateDirectoryW(sub.c_str(), nullptr));
    ASSERT_EQ(0u, GrantEveryoneFullAccess(sub.c_str(), SE_FILE_OBJECT));
    ASSERT_EQ(0u, RestrictToAdministrators(sub.c_str(), SE_FILE_OBJECT));
    AccessOf folderAccess = ReadAccess(sub);
    // For a folder, the rights to look for are adding files, deleting what is inside and deleting
    // the folder itself.
    EXPECT_EQ(0u, (folderAccess.everyone | folderAccess.users) & (FILE_ADD_FILE | FILE_DELETE_CHILD | DELETE));
    // A blank name gives ERROR_INVALID_NAME here, whereas GrantEveryoneFullAccess answers it with
    // ERROR_INVALID_PARAMETER.
    EXPECT_EQ(DWORD(ERROR_INVALID_NAME), RestrictToAdministrators(L"", SE_FILE_OBJECT));
}
