/*
 * Runs the registry wrapper against the live Windows registry and compares the outcome with what
 * direct system calls report. The fixture derives one scratch key name from the process id and the
 * test name. A test builds keys there, drives RegistryKey or the free functions, then reads back
 * through the raw helpers and checks the result code, the last error and the stored bytes. Tables
 * of rows carry most cases, and some depend on the state left by the row before. The path
 * splitting and walking tests work on text or a recording walker and open no keys.
 */
#include "platform/Registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/Fatal.h"
#include "core/List.h"
#include "core/TaggedValue.h"
#include "platform/LastError.h"
#include "tests/platform/BoxWatcher.h"

using ::testing::AllOf;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {
// Turns a list into plain strings that a matcher can compare and print. Lengths are taken from the
// String, so embedded zeros survive. In wide mode each UTF-16 unit is cut to its low byte, so
// 0x4E2D comes out as the single byte 0x2D; expected values must be written that way.
std::vector<std::string> Items(const Collection<String>& list, bool wide) {
    std::vector<std::string> out;
    Position at;
    for (const String* s = list.Begin(at); s; s = list.Next(at)) {
        if (!wide) {
            out.emplace_back(s->Chars(), size_t(s->Length()));
        } else {
            std::string narrow;
            for (int i = 0; i < s->LengthW(); ++i) narrow += char(s->CharsW()[i]);
            out.push_back(narrow);
        }
    }
    return out;
}

struct Raw {
    LONG rc = -1;
    DWORD type = 0;
    // The data exactly as the system returns it, terminators included. Because the UTF-16 call
    // reads it, text takes two bytes per unit even when an 8-bit call wrote it.
    std::string bytes;
};

// What the system holds, read without the class under test.
Raw RawValue(HKEY root, const std::wstring& key, const wchar_t* name) {
    Raw raw;
    HKEY h = nullptr;
    raw.rc = ::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &h);
    // A missing key gives the same ERROR_FILE_NOT_FOUND as a missing value, so a caller that wants
    // to prove a value is gone has to check separately that its key still exists.
    if (raw.rc != ERROR_SUCCESS) return raw;
    DWORD size = 0;
    // The first query passes no buffer and only learns type and size; the second fills a buffer of
    // that size. A value of zero bytes leaves the string empty.
    raw.rc = ::RegQueryValueExW(h, name, nullptr, &raw.type, nullptr, &size);
    if (raw.rc == ERROR_SUCCESS) {
        raw.bytes.resize(size);
        raw.rc = ::RegQueryValueExW(h, name, nullptr, &raw.type, reinterpret_cast<BYTE*>(&raw.bytes[0]), &size);
    }
    ::RegCloseKey(h);
    return raw;
}

// False means the key could not be opened for reading, whatever the reason.
bool RawKeyExists(HKEY root, const std::wstring& key) {
    HKEY h = nullptr;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    ::RegCloseKey(h);
    return true;
}

// RegCreateKeyExW makes missing parent keys too and simply opens a key that exists, so this can be
// repeated on the same path. The optional value is a REG_DWORD of 1. A failed ASSERT_EQ leaves
// only this helper; the calling test goes on with its failure recorded.
void RawCreate(HKEY root, const std::wstring& key, const wchar_t* value = nullptr) {
    HKEY h = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr));
    if (value) {
        DWORD one = 1;
        ::RegSetValueExW(h, value, 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4);
    }
    ::RegCloseKey(h);
}

// The size counts bytes, not characters, and must include the terminator where one is expected:
// L"abc" is three units plus the zero, two bytes each, so 8.
std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

// Scratch keys of this process and test under HKCU and HKLM, removed whatever the test did.
class RegistryTest : public ::testing::Test {
protected:
    // Only composes the name and creates nothing, so the first Open() of a test that does not call
    // RawCreate() is expected to answer kRegCreated.
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base_ = L"Software\\KxRegistryTest-" + std::to_wstring(::GetCurrentProcessId()) + L"-";
        // Widening character by character is enough because a test name is a C++ identifier, here
        // plain ASCII.
        for (const char* c = info->name(); *c; ++c) base_ += wchar_t(*c);
    }
    void TearDown() override {
        // Return codes are ignored because a test may have left nothing in one of the hives; the
        // check at the end of the loop decides whether the cleanup worked.
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            ::RegDeleteTreeW(root, base_.c_str());
            ::RegDeleteKeyW(root, base_.c_str());
            EXPECT_FALSE(RawKeyExists(root, base_));
        }
    }
    // Gives a path relative to a root, without the root's name: Key(L"X") is
    // Software\KxRegistryTest-<pid>-<test>\X, and without an argument it is the scratch key
    // itself.
    std::wstring Key(const wchar_t* sub = nullptr) const { return sub ? base_ + L"\\" + sub : base_; }
    // The 8-bit twin of Key(). Copying the units one by one loses nothing as long as base_ stays
    // ASCII.
    std::string KeyA(const char* sub = nullptr) const {
        std::string a(base_.begin(), base_.end());
        return sub ? a + "\\" + sub : a;
    }

    std::wstring base_;
};
}  // namespace

TEST_F(RegistryTest, OpenAnswersCreatedOpenedOrFailedInBothHives) {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        SCOPED_TRACE(root == HKEY_CURRENT_USER ? "HKCU" : "HKLM");
        // The rows must run in this order, since the state of X carries over: the first finds it
        // missing, the second creates it, and the last two need it to be there. Reordering them
        // changes the expected results.
        struct Step {
            const char* why;
            int flags;
            int result;
            DWORD error;
        } steps[] = {
            {"open only, missing: fails with the system's error", kRegOpenOnly, kRegOpenFailed, ERROR_FILE_NOT_FOUND},
            {"open or create, missing: created", 0, kRegCreated, 0},
            {"open or create, present: opened", 0, kRegOpened, 0},
            {"open only, present: opened", kRegOpenOnly, kRegOpened, 0},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.why);
            // A fresh object has no current key, so IsOpen() speaks only for this step. The last
            // error is preset to a number that no row expects, so the failing row cannot pass on a
            // leftover code.
            RegistryKey key;
            ::SetLastError(12345);
            EXPECT_EQ(step.result, key.Open(root, Key(L"X").c_str(), step.flags, KEY_ALL_ACCESS));
            if (step.result == kRegOpenFailed) {
                EXPECT_EQ(step.error, ::GetLastError());
                EXPECT_FALSE(key.IsOpen());
            } else {
                EXPECT_TRUE(key.IsOpen());
            }
        }
    }
    // Two different refusals: a null root is an invalid parameter, while a sub key asked for
    // without a current key is an invalid handle. The object still has no key at the second call
    // because the first one failed.
    RegistryKey key;
    EXPECT_EQ(kRegOpenFailed, key.Open(nullptr, Key().c_str(), 0, KEY_ALL_ACCESS));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), ::GetLastError());
    EXPECT_EQ(kRegOpenFailed, key.OpenSubKey("X", 0, KEY_ALL_ACCESS)) << "no current key";
    EXPECT_EQ(DWORD(ERROR_INVALID_HANDLE), ::GetLastError());
}

TEST_F(RegistryTest, PathAndStackFollowOpenAndClose) {
    RegistryKey key;
    ASSERT_EQ(kRegCreated, key.Open(HKEY_LOCAL_MACHINE, Key().c_str(), 0, KEY_ALL_ACCESS));
    const std::wstring first = L"HKEY_LOCAL_MACHINE\\" + base_ + L"\\";
    EXPECT_EQ(first, key.Path().CharsW());
    // Kept so that the closes below can be shown to bring back this very handle and not merely a
    // path that reads the same.
    HKEY firstKey = key.Key();
    ASSERT_EQ(kRegCreated, key.OpenSubKey("Y", 0, KEY_ALL_ACCESS));
    EXPECT_EQ(first + L"Y\\", key.Path().CharsW());
    // Two components in one call make one stack level, so a single Close() later leaves both A and
    // B.
    ASSERT_EQ(kRegCreated, key.OpenSubKeyW(L"A\\B\\", 0, KEY_ALL_ACCESS));
    EXPECT_EQ(first + L"Y\\A\\B\\", key.Path().CharsW()) << "no second backslash after one already there";
    EXPECT_TRUE(RawKeyExists(HKEY_LOCAL_MACHINE, Key(L"Y\\A\\B")));

    HKEY before = key.Key();
    EXPECT_EQ(kRegOpenFailed, key.OpenSubKey("missing", kRegOpenOnly, KEY_READ));
    EXPECT_EQ(before, key.Key()) << "a failed open leaves the current key";
    EXPECT_EQ(first + L"Y\\A\\B\\", key.Path().CharsW());

    key.Close();
    EXPECT_EQ(first + L"Y\\", key.Path().CharsW());
    key.Close();
    EXPECT_EQ(first, key.Path().CharsW());
    EXPECT_EQ(firstKey, key.Key());
    key.Close();
    EXPECT_FALSE(key.IsOpen());
    // The path has to empty together with the last key; a leftover path would name a key that is
    // no longer open.
    EXPECT_EQ(0, key.Path().Length());
    key.Close();  // nothing left: harmless
    EXPECT_FALSE(key.IsOpen());
}

// With kRegNoStack the new key takes the place of the current one instead of going on top of it,
// so the replaced handle has to be closed at once: no later Close() would reach it.
TEST_F(RegistryTest, OpeningWithoutTheStackClosesTheReplacedKey) {
    RegistryKey key;
    ASSERT_EQ(kRegCreated, key.Open(HKEY_CURRENT_USER, Key().c_str(), 0, KEY_ALL_ACCESS));
    HKEY replaced = key.Key();
    ASSERT_EQ(kRegCreated, key.OpenSubKey("Z", kRegNoStack, KEY_ALL_ACCESS));
    // The handles must differ for the next check to mean something. Had the old number been given
    // to Z, the query would succeed on the new key and say nothing about the old one.
    EXPECT_NE(replaced, key.Key());
    DWORD subKeys = 0;
    EXPECT_NE(ERROR_SUCCESS, ::RegQueryInfoKeyW(replaced, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                                                nullptr, nullptr, nullptr, nullptr, nullptr))
        << "the handle that nothing keeps any more was closed";
    // One close empties the object although two opens succeeded, since the second did not add a
    // level.
    key.Close();
    EXPECT_FALSE(key.IsOpen()) << "nothing was pushed, so nothing comes back";
}

// The root is accepted in short form between backslashes or by its full name at the start, and
// case does not matter. The name has to match as a whole component: \HKCUX\Software is refused
// although it begins with HKCU. A root with nothing after it opens the root itself.
TEST_F(RegistryTest, RootPathsNameTheirRootFramedOrInFull) {
    RawCreate(HKEY_CURRENT_USER, Key());
    const std::string base = KeyA();
    struct Row {
        std::string path;
        int result;
        DWORD error;
        std::wstring path_;  // the current path afterwards
    } rows[] = {
        {"\\HKCU\\" + base, kRegOpened, 0, L"HKEY_CURRENT_USER\\" + base_ + L"\\"},
        {"\\hkcu\\" + base, kRegOpened, 0, L"HKEY_CURRENT_USER\\" + base_ + L"\\"},
        {"\\HKCU", kRegOpened, 0, L"HKEY_CURRENT_USER\\"},
        {"HKEY_CURRENT_USER\\" + base, kRegOpened, 0, L"HKEY_CURRENT_USER\\" + base_ + L"\\"},
        {"\\HKXX\\" + base, kRegOpenFailed, ERROR_BAD_PATHNAME, L""},
        {"\\HKCUX\\Software", kRegOpenFailed, ERROR_BAD_PATHNAME, L""},
        {"", kRegOpenFailed, ERROR_BAD_PATHNAME, L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        RegistryKey key;
        // Open-only access keeps a wrongly parsed path from creating a key somewhere in the
        // registry.
        EXPECT_EQ(row.result, key.OpenRootPath(row.path.c_str(), kRegOpenOnly, KEY_READ));
        // The error column counts only for failures; the zeros in the rows that succeed are not
        // compared.
        if (row.result == kRegOpenFailed) {
            EXPECT_EQ(row.error, ::GetLastError());
        }
        EXPECT_EQ(row.path_, key.Path().CharsW());
    }
}

// Text values are stored with their terminator and binary ones are not. For example "%TEMP%" is 6
// characters plus the zero, read back as 7 units or 14 bytes, while the binary pair 01 02 stays 2
// bytes. When kRegBinary and kRegExpand are both given, the binary type is used.
TEST_F(RegistryTest, WritesStoreEachTypeAndTextsWithTheirTerminator) {
    RegistryKey key;
    ASSERT_EQ(kRegCreated, key.Open(HKEY_CURRENT_USER, Key().c_str(), 0, KEY_ALL_ACCESS));
    // The bytes of each number all differ, so a write that is cut short or swapped cannot compare
    // equal.
    const uint32_t dword = 0x12345678;
    const uint64_t qword = 0x1122334455667788ULL;
    // Read back through the UTF-16 call, which widens what the 8-bit calls stored.
    struct Row {
        const char* why;
        // Held as a callable so that the write happens inside the loop, right before its checks,
        // and not while the table is built.
        std::function<bool()> write;
        const wchar_t* name;
        DWORD type;
        std::string bytes;
    } rows[] = {
        {"8-bit text", [&] { return key.SetString("s", String("abc"), 0); }, L"s", REG_SZ, Bytes(L"abc", 8)},
        {"zero-terminated text", [&] { return key.SetCString("c", "xy", 0); }, L"c", REG_SZ, Bytes(L"xy", 6)},
        {"expandable text", [&] { return key.SetString("e", String("%TEMP%"), kRegExpand); }, L"e",
         REG_EXPAND_SZ, Bytes(L"%TEMP%", 14)},
        {"binary text has no terminator", [&] { return key.SetString("b", String("\x01\x02", 2), kRegBinary); },
         L"b", REG_BINARY, Bytes("\x01\x02", 2)},
        {"binary wins over expandable", [&] { return key.SetString("be", String("z"), kRegBinary | kRegExpand); },
         L"be", REG_BINARY, Bytes("z", 1)},
        {"UTF-16 text", [&] { return key.SetStringW(L"w", String(L"\x4E2D" L"a"), 0); }, L"w", REG_SZ,
         Bytes(L"\x4E2D" L"a", 6)},
        {"an empty UTF-16 text is written as the empty text", [&] { return key.SetStringW(L"w0", String(), 0); },
         L"w0", REG_SZ, Bytes(L"", 2)},
        {"DWORD", [&] { return key.SetDword("d", dword, 0); }, L"d", REG_DWORD, Bytes(&dword, 4)},
        {"DWORD by UTF-16 name", [&] { return key.SetDwordW(L"dw", dword, 0); }, L"dw", REG_DWORD,
         Bytes(&dword, 4)},
        {"QWORD", [&] { return key.SetQword("q", qword, 0); }, L"q", REG_QWORD, Bytes(&qword, 8)},
        {"bool", [&] { return key.SetBool("t", true, 0); }, L"t", REG_DWORD, Bytes("\x01\0\0\0", 4)},
        {"raw", [&] { return key.SetValueW(L"r", REG_NONE, "\x07", 1, 0); }, L"r", REG_NONE, Bytes("\x07", 1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_TRUE(row.write());
        // Success also has to leave the last error at zero. It is read before RawValue(), because
        // further system calls can change it.
        EXPECT_EQ(0u, ::GetLastError());
        Raw raw = RawValue(HKEY_CURRENT_USER, Key(), row.name);
        ASSERT_EQ(ERROR_SUCCESS, raw.rc);
        EXPECT_EQ(row.type, raw.type);
        EXPECT_EQ(row.bytes, raw.bytes);
    }
    // An object without a key refuses the write and reports an invalid handle.
    RegistryKey none;
    EXPECT_FALSE(none.SetDword("d", 1, 0));
    EXPECT_EQ(DWORD(ERROR_INVALID_HANDLE), ::GetLastError());
}

// Covers the two flags that change what a write does. kRegEmptyDeletes turns a zero or an empty
// text into a delete of that value, and kRegKeepExisting writes only where nothing is stored yet.
TEST_F(RegistryTest, EmptyValuesDeleteAndExistingValuesAreKept) {
    RegistryKey key;
    ASSERT_EQ(kRegCreated, key.Open(HKEY_CURRENT_USER, Key().c_str(), 0, KEY_ALL_ACCESS));
    ASSERT_TRUE(key.SetDword("d", 7, 0));
    ASSERT_TRUE(key.SetString("s", String("text"), 0));
    ASSERT_TRUE(key.SetQword("q", 9, 0));

    // The raw read afterwards separates a real delete from storing a zero, which would also have
    // returned true.
    EXPECT_TRUE(key.SetDword("d", 0, kRegEmptyDeletes));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RawValue(HKEY_CURRENT_USER, Key(), L"d").rc);
    EXPECT_TRUE(key.SetString("s", String(), kRegEmptyDeletes));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RawValue(HKEY_CURRENT_USER, Key(), L"s").rc);
    EXPECT_TRUE(key.SetQword("q", 0, kRegEmptyDeletes));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RawValue(HKEY_CURRENT_USER, Key(), L"q").rc);
    EXPECT_FALSE(key.SetDword("d", 0, kRegEmptyDeletes)) << "nothing was there to delete";

    // True here means that the value is present, not that it was written: 5 is stored, 6 is
    // offered, and 5 stays.
    ASSERT_TRUE(key.SetDword("k", 5, 0));
    EXPECT_TRUE(key.SetDword("k", 6, kRegKeepExisting));
    EXPECT_EQ(Bytes("\x05\0\0\0", 4), RawValue(HKEY_CURRENT_USER, Key(), L"k").bytes) << "kept as it was";
    EXPECT_TRUE(key.SetStringW(L"new", String(L"v"), kRegKeepExisting));
    EXPECT_EQ(ERROR_SUCCESS, RawValue(HKEY_CURRENT_USER, Key(), L"new").rc) << "a missing value is written";
}

TEST_F(RegistryTest, KeyQueriesCountAndTestEmptiness) {
    // Makes both levels but puts the value on the lower one. So "full" has a sub key and no value,
    // "child" has a value and no sub key, and "empty" has neither; together they cover both ways
    // of being non-empty.
    RawCreate(HKEY_CURRENT_USER, Key(L"full\\child"), L"v");
    RawCreate(HKEY_CURRENT_USER, Key(L"empty"));
    RegistryKey key;
    ASSERT_EQ(kRegOpened, key.Open(HKEY_CURRENT_USER, Key().c_str(), kRegOpenOnly, KEY_ALL_ACCESS));
    // Only direct children count: "full" and "empty" give 2, and "full\child" is left out.
    EXPECT_EQ(2, key.SubKeyCount());
    EXPECT_FALSE(key.IsEmptyKey());
    EXPECT_TRUE(key.IsEmptySubKey(L"empty", 0));
    EXPECT_FALSE(key.IsEmptySubKey(L"full", 0));
    EXPECT_FALSE(key.IsEmptySubKey(L"full\\child", 0)) << "a value alone makes a key non-empty";
    // A missing key is not reported as empty, so false does not prove that there is content.
    EXPECT_FALSE(key.IsEmptySubKey(L"missing", 0));
    // The value sits two levels further down; the question concerns the current key alone and
    // turns true once that key is opened below.
    EXPECT_FALSE(key.ValueExistsA("v"));
    ASSERT_EQ(kRegOpened, key.OpenSubKey("full\\child", kRegOpenOnly, KEY_ALL_ACCESS));
    EXPECT_TRUE(key.ValueExistsA("v"));
    EXPECT_TRUE(key.ValueExistsW(L"V")) << "value names ignore case";
    EXPECT_EQ(0, key.SubKeyCount());

    EXPECT_TRUE(RegistryKey::KeyExists(HKEY_CURRENT_USER, Key(L"empty").c_str(), 0));
    EXPECT_TRUE(RegistryKey::KeyExists(HKEY_CURRENT_USER, Key(L"empty").c_str(), kRegKeyReadOnly));
    EXPECT_FALSE(RegistryKey::KeyExists(HKEY_CURRENT_USER, Key(L"nothing").c_str(), 0));
    // A path of blanks is refused as an invalid parameter instead of being taken for the root,
    // which does exist.
    EXPECT_FALSE(RegistryKey::KeyExists(HKEY_CURRENT_USER, L"  ", 0));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), ::GetLastError());

    RegistryKey none;
    // The count is -1 without a key, which keeps a failure apart from a key that has 0 sub keys.
    EXPECT_EQ(-1, none.SubKeyCount());
    EXPECT_EQ(DWORD(ERROR_INVALID_HANDLE), ::GetLastError());
}

// Separates the delete answers: deleted, not found, not empty, bad path and failed. A caller can
// treat "not found" as already done, so a parent that cannot be opened for another reason must not
// be reported that way.
TEST_F(RegistryTest, DeletesAnswerEachResult) {
    // Each row starts from HKCU\<base> holding "tree" (a value and a sub key), "empty" and the
    // value "v", with a RegistryKey open on <base>.
    struct Row {
        const char* why;
        // Receives the key opened on the base. Rows that need an object without a current key, or
        // a free function, ignore the argument.
        std::function<int(RegistryKey&)> action;
        int result;
        DWORD error;  // ~0u: not checked
        // A leading '=' marks a value of the base key, so L"=v" is the value "v"; without the mark
        // the text is a key path below the base.
        const wchar_t* gone;    // key or value that must be gone afterwards (null: none)
        const wchar_t* kept;    // key that must still exist
    };
    const std::string full = "HKEY_CURRENT_USER\\" + KeyA();
    const std::string shortForm = "HKCU\\" + KeyA();
    const std::wstring fullW = L"HKEY_CURRENT_USER\\" + base_;
    // Not the handle of an open key, so opening below it fails for a reason other than a missing
    // key. The rows that use it leave the error code unchecked.
    const HKEY badRoot = reinterpret_cast<HKEY>(uintptr_t(0x7FFFFF00));
    Row rows[] = {
        {"value deleted", [](RegistryKey& k) { return k.DeleteValue("v"); }, kRegDeleted, 0, L"=v", nullptr},
        {"value missing", [](RegistryKey& k) { return k.DeleteValue("nope"); }, kRegNotFound, ERROR_FILE_NOT_FOUND,
         nullptr, nullptr},
        {"UTF-16 value deleted", [](RegistryKey& k) { return k.DeleteValueW(L"v"); }, kRegDeleted, 0, L"=v", nullptr},
        {"value without a key", [](RegistryKey&) { RegistryKey none; return none.DeleteValue("v"); }, kRegNotFound,
         ERROR_INVALID_HANDLE, nullptr, nullptr},
        {"only-empty refuses a key with content", [](RegistryKey& k) {
             // The key has both a value and a sub key, so the flag must stop the delete before
             // anything is removed.
             return k.DeleteSubKey(L"tree", kRegDeleteOnlyEmpty, 0); }, kRegNotEmpty, ERROR_DIR_NOT_EMPTY, nullptr,
         L"tree"},
        {"only-empty deletes an empty key", [](RegistryKey& k) {
             return k.DeleteSubKey(L"empty", kRegDeleteOnlyEmpty, 0); }, kRegDeleted, 0, L"empty", nullptr},
        {"only-empty on a missing key: not found, not 'not empty'", [](RegistryKey& k) {
             // IsEmptySubKey() answers false for a missing key as well, so a decision based on
             // that answer alone would give kRegNotEmpty here.
             return k.DeleteSubKey(L"nope", kRegDeleteOnlyEmpty, 0); }, kRegNotFound, ERROR_FILE_NOT_FOUND, nullptr,
         nullptr},
        {"a whole tree", [](RegistryKey& k) { return k.DeleteSubKeyA("tree", 0, 0); }, kRegDeleted, 0, L"tree",
         nullptr},
        {"a missing key", [](RegistryKey& k) { return k.DeleteSubKey(L"nope", 0, 0); }, kRegNotFound,
         ERROR_FILE_NOT_FOUND, nullptr, nullptr},
        {"an empty name would be the key itself: refused", [](RegistryKey& k) { return k.DeleteSubKey(L"", 0, 0); },
         kRegBadPath, ERROR_INVALID_PARAMETER, nullptr, L"tree"},
        {"an empty 8-bit name: refused", [](RegistryKey& k) { return k.DeleteSubKeyA("", 0, 0); }, kRegBadPath,
         ERROR_INVALID_PARAMETER, nullptr, L"tree"},
        {"a null name", [](RegistryKey& k) { return k.DeleteSubKey(nullptr, 0, 0); }, kRegBadPath,
         ERROR_INVALID_PARAMETER, nullptr, L"tree"},
        {"a sub key without a current key", [](RegistryKey&) { RegistryKey none; return none.DeleteSubKey(L"x", 0, 0); },
         kRegNotFound, ERROR_INVALID_PARAMETER, nullptr, nullptr},
        {"by full path, long root name", [&](RegistryKey& k) { return k.DeleteKeyByFullPathA((full + "\\tree").c_str()); },
         kRegDeleted, 0, L"tree", nullptr},
        {"by full path, short root name", [&](RegistryKey& k) {
             // The closing backslash is dropped: the path still names "tree" and not an unnamed
             // key below it.
             return k.DeleteKeyByFullPathA((shortForm + "\\tree\\").c_str()); }, kRegDeleted, 0, L"tree", nullptr},
        {"by full path, UTF-16", [&](RegistryKey& k) { return k.DeleteKeyByFullPath((fullW + L"\\empty").c_str()); },
         kRegDeleted, 0, L"empty", nullptr},
        {"by full path, unknown root", [](RegistryKey& k) { return k.DeleteKeyByFullPathA("HKXX\\Software\\x"); },
         kRegBadPath, ERROR_BAD_PATHNAME, nullptr, nullptr},
        {"by full path, a root alone is refused", [](RegistryKey& k) { return k.DeleteKeyByFullPathA("HKCU\\"); },
         kRegBadPath, ERROR_INVALID_PARAMETER, nullptr, L"tree"},
        {"through a key of its own", [&](RegistryKey&) { return DeleteRegistryKeyA((full + "\\tree").c_str()); },
         kRegDeleted, 0, L"tree", nullptr},
        {"at root\\parent\\name", [&](RegistryKey& k) {
             // Takes root, parent path and name separately and does not go through the key that
             // the object has open.
             return k.DeleteKeyAt(HKEY_CURRENT_USER, base_.c_str(), L"tree", 0, 0); }, kRegDeleted, 0, L"tree",
         nullptr},
        {"at a parent that is not there", [&](RegistryKey& k) {
             // Without the parent the key cannot exist either, so this counts as not found.
             return k.DeleteKeyAt(HKEY_CURRENT_USER, (base_ + L"\\nope").c_str(), L"tree", 0, 0); }, kRegNotFound,
         ERROR_FILE_NOT_FOUND, nullptr, nullptr},
        {"at a parent that cannot be opened: failed, not 'already gone'", [&](RegistryKey& k) {
             // Nothing is known about the key when its parent cannot be opened, so the answer is a
             // failure, and "tree" must still be there.
             return k.DeleteKeyAt(badRoot, base_.c_str(), L"tree", 0, 0); }, kRegDeleteFailed, ~0u, nullptr,
         L"tree"},
        {"a key path", [&](RegistryKey& k) { return k.DeleteKeyPathA(HKEY_CURRENT_USER, (KeyA() + "\\empty").c_str()); },
         kRegDeleted, 0, L"empty", nullptr},
        {"an empty key path", [](RegistryKey& k) { return k.DeleteKeyPath(HKEY_CURRENT_USER, L""); }, kRegNotFound,
         ERROR_INVALID_PARAMETER, nullptr, nullptr},
        {"a value at a key path", [&](RegistryKey& k) {
             return k.DeleteValueAtA(HKEY_CURRENT_USER, KeyA().c_str(), "v"); }, kRegDeleted, 0, L"=v", nullptr},
        {"a value at a missing key", [&](RegistryKey& k) {
             return k.DeleteValueAtA(HKEY_CURRENT_USER, KeyA("nope").c_str(), "v"); }, kRegNotFound,
         ERROR_FILE_NOT_FOUND, nullptr, nullptr},
        {"a value at a key that cannot be opened", [&](RegistryKey& k) {
             // The same distinction for values: a key that is absent gives "not found", a key that
             // cannot be opened gives "failed".
             return k.DeleteValueAtA(badRoot, KeyA().c_str(), "v"); }, kRegDeleteFailed, ~0u, nullptr, nullptr},
        {"a value by full path", [&](RegistryKey&) { return DeleteRegistryValueA((full + "\\v").c_str()); },
         kRegDeleted, 0, L"=v", nullptr},
        {"a value by full path with an unknown root", [](RegistryKey& k) {
             // The root name is checked first, so an unknown one is a bad path and not a missing
             // value.
             return k.DeleteValueByFullPathA("HKXX\\a\\v"); }, kRegBadPath, ERROR_BAD_PATHNAME, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // RawCreate() opens what is still there and makes again what the previous row deleted, so
        // a row starts from the same tree wherever it stands in the table.
        RawCreate(HKEY_CURRENT_USER, Key(L"tree\\a\\b"), L"deep");
        RawCreate(HKEY_CURRENT_USER, Key(L"tree"), L"x");
        RawCreate(HKEY_CURRENT_USER, Key(L"empty"));
        RawCreate(HKEY_CURRENT_USER, Key(), L"v");
        RegistryKey key;
        ASSERT_EQ(kRegOpened, key.Open(HKEY_CURRENT_USER, Key().c_str(), kRegOpenOnly, KEY_ALL_ACCESS));
        // The last error is read right after this call, before the raw helpers make system calls
        // of their own.
        EXPECT_EQ(row.result, row.action(key));
        if (row.error != ~0u) {
            EXPECT_EQ(row.error, ::GetLastError());
        }
        // Guards against a delete that reaches too far, and also gives the value check below its
        // meaning, since a lost base key would give the same "not found" code.
        EXPECT_TRUE(RawKeyExists(HKEY_CURRENT_USER, Key())) << "the open key itself survives";
        if (row.gone && row.gone[0] == L'=') {
            EXPECT_EQ(ERROR_FILE_NOT_FOUND, RawValue(HKEY_CURRENT_USER, Key(), row.gone + 1).rc);
        } else if (row.gone) {
            EXPECT_FALSE(RawKeyExists(HKEY_CURRENT_USER, Key(row.gone)));
        }
        if (row.kept) {
            EXPECT_TRUE(RawKeyExists(HKEY_CURRENT_USER, Key(row.kept)));
        }
    }
}

TEST_F(RegistryTest, RecursiveDeleteEmptiesTreesInEitherView) {
    // Key names of every legal length and beyond the ANSI code page.
    const std::wstring longName(255, L'n');
    // Such a name needs the UTF-16 calls: through the 8-bit ones it can come back as '?' and would
    // then no longer name the key to be deleted.
    const std::wstring wideName = L"\x4E2D\x6587";
    for (REGSAM view : {REGSAM(0), REGSAM(KEY_WOW64_64KEY), REGSAM(KEY_WOW64_32KEY)}) {
        SCOPED_TRACE(view);
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            // Nests the longest name Windows allows for a key, 255 characters, above the wide name
            // and a leaf with a value, so the delete has to work from the bottom up.
            RawCreate(root, Key((L"tree\\" + longName + L"\\" + wideName + L"\\leaf").c_str()), L"v");
            // Forty siblings test a listing that shrinks while it is walked. If the index moved on
            // after a delete, the next key would slide into the freed place and be skipped, and a
            // parent that still has sub keys cannot be removed.
            for (int i = 0; i < 40; ++i) RawCreate(root, Key((L"tree\\many\\k" + std::to_wstring(i)).c_str()), L"v");
            RegistryKey key;
            ASSERT_EQ(kRegOpened, key.Open(root, Key().c_str(), kRegOpenOnly, KEY_ALL_ACCESS | view));
            EXPECT_EQ(kRegDeleted, key.DeleteSubKey(L"tree", 0, view));
            EXPECT_FALSE(RawKeyExists(root, Key(L"tree")));
        }
    }
}

// The listing covers direct children only and adds to the list it is given. The return value
// counts what was added: 3, although the list then holds 4 entries because "kept" stays.
TEST_F(RegistryTest, SubKeysAreListedInBothWidths) {
    RawCreate(HKEY_CURRENT_USER, Key(L"alpha"));
    RawCreate(HKEY_CURRENT_USER, Key(L"beta\\deeper"));
    RawCreate(HKEY_CURRENT_USER, Key(L"\x4E2D"));
    RegistryKey key;
    ASSERT_EQ(kRegOpened, key.Open(HKEY_CURRENT_USER, Key().c_str(), kRegOpenOnly, KEY_READ));
    List<String> narrow, wide;
    narrow.AddTail(String("kept"));
    EXPECT_EQ(3, key.EnumSubKeys(narrow));
    EXPECT_EQ(0u, ::GetLastError()) << "the listing ran to its end";
    // The '?' stands for the name that the ANSI code page cannot express, so this expectation
    // relies on a code page without that character. The order of the listing is left open.
    EXPECT_THAT(Items(narrow, false), ::testing::UnorderedElementsAre("kept", "alpha", "beta", "?"));
    EXPECT_EQ(3, key.EnumSubKeysW(wide));
    std::vector<std::wstring> names;
    Position at;
    // Collected as UTF-16 here because Items() would cut the last name to its low byte.
    for (String* s = wide.Begin(at); s; s = wide.Next(at)) names.emplace_back(s->CharsW());
    EXPECT_THAT(names, ::testing::UnorderedElementsAre(L"alpha", L"beta", L"\x4E2D"));
}

// Writes lists as REG_MULTI_SZ and reads them back with and without quotes. A plain REG_SZ is also
// readable as a list, with one item.
TEST_F(RegistryTest, StringListsRoundTripAsMultiStrings) {
    RegistryKey key;
    ASSERT_EQ(kRegCreated, key.Open(HKEY_CURRENT_USER, Key().c_str(), 0, KEY_ALL_ACCESS));
    List<String> items;
    items.AddTail(String("a"));
    items.AddTail(String("b c"));
    ASSERT_TRUE(key.SetStringList("plain", items, 0));
    ASSERT_TRUE(key.SetStringList("quoted", items, kRegQuote));
    Raw raw = RawValue(HKEY_CURRENT_USER, Key(), L"quoted");
    EXPECT_EQ(DWORD(REG_MULTI_SZ), raw.type);
    // "a" in quotes with its zero is 4 units, "b c" in quotes with its zero is 6, and the closing
    // zero makes 11, so 22 bytes.
    EXPECT_EQ(Bytes(L"\"a\"\0\"b c\"\0\0", 22), raw.bytes)
        << "each item quoted and ended, then one more zero";
    // Twelve bytes are six units: the wide character, a zero, x, y, a zero, and the literal's own
    // terminator, which serves as the zero that closes the list.
    ASSERT_TRUE(key.SetValueW(L"wide", REG_MULTI_SZ, L"\x4E2D\0xy\0", 12, 0));
    ASSERT_TRUE(key.SetString("single", String("\"one\""), 0));

    struct Row {
        const char* name;
        int flags;
        // Tells Items() which width to read; it has to agree with kRegWide in the flags.
        bool wide;
        std::vector<std::string> expected;
    } rows[] = {
        {"plain", 0, false, {"a", "b c"}},
        {"quoted", 0, false, {"\"a\"", "\"b c\""}},
        {"quoted", kRegUnquote, false, {"a", "b c"}},
        {"single", kRegUnquote, false, {"one"}},
        {"wide", kRegWide, true, {std::string(1, char(0x2D)), "xy"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        List<String> out;
        // Unlike EnumSubKeys(), GetStringList() replaces the content of the list, so this entry
        // must be gone afterwards.
        out.AddTail(String("stale"));
        EXPECT_TRUE(key.GetStringList(row.name, out, row.flags));
        EXPECT_EQ(row.expected, Items(out, row.wide));
    }
    // The value exists but is a number, so the call fails; the caller's list is emptied all the
    // same and cannot be mistaken for a result.
    ASSERT_TRUE(key.SetDword("number", 3, 0));
    List<String> out;
    out.AddTail(String("stale"));
    EXPECT_FALSE(key.GetStringList("number", out, 0));
    EXPECT_EQ(0, out.Count()) << "emptied even when the value is not text";
    EXPECT_FALSE(key.GetStringList("missing", out, 0));
}

// Checks the sizes where the read changes its behaviour: beyond the first small buffer, at the 1
// MiB limit and one byte past it, and at zero bytes.
TEST_F(RegistryTest, RawReadsCoverLongValuesTerminatorsAndLimits) {
    RegistryKey key;
    ASSERT_EQ(kRegCreated, key.Open(HKEY_CURRENT_USER, Key().c_str(), 0, KEY_ALL_ACCESS));
    std::string longText(5000, 'L');
    ASSERT_TRUE(key.SetString("long", String(longText.c_str()), 0));
    ASSERT_TRUE(key.SetString("short", String("abc"), 0));
    ASSERT_TRUE(key.SetStringW(L"wide", String(L"\x4E2Dz"), 0));
    // 0x100000 bytes are 1 MiB and are still read; this value has one byte more and is refused.
    // Writing has no such limit, so both can be stored.
    std::string big(0x100001, 'B');
    ASSERT_TRUE(key.SetValue("huge", REG_BINARY, big.data(), DWORD(big.size()), 0));
    std::string limit(0x100000, 'B');
    ASSERT_TRUE(key.SetValue("limit", REG_BINARY, limit.data(), DWORD(limit.size()), 0));
    ASSERT_TRUE(key.SetValue("empty", REG_BINARY, "", 0, 0));

    struct Row {
        const char* why;
        const char* name;
        int flags;
        bool ok;
        DWORD type;
        // Counted in the width of the read: "abc" with its terminator is 4 bytes through the 8-bit
        // call, while the two wide characters are 4 bytes without the terminator and 6 with it.
        std::string bytes;
    } rows[] = {
        {"past the first 32 bytes: read again at the reported size", "long", 0, true, REG_SZ, longText},
        {"the terminator is removed", "short", 0, true, REG_SZ, "abc"},
        {"or kept", "short", kRegKeepTerminator, true, REG_SZ, std::string("abc", 4)},
        {"UTF-16 without its terminator", "wide", kRegWide, true, REG_SZ, Bytes(L"\x4E2Dz", 4)},
        {"UTF-16 with it", "wide", kRegWide | kRegKeepTerminator, true, REG_SZ, Bytes(L"\x4E2Dz", 6)},
        {"exactly 1 MiB is read", "limit", 0, true, REG_BINARY, limit},
        {"above 1 MiB is refused", "huge", 0, false, 0, ""},
        {"an empty value", "empty", 0, true, REG_BINARY, ""},
        {"a missing value", "missing", 0, false, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        DWORD type = 0;
        // Filled beforehand so that a successful read has to replace it; the row with the empty
        // value would otherwise pass on an untouched String.
        String data("stale");
        EXPECT_EQ(row.ok, key.QueryRaw(row.name, nullptr, row.flags, type, data));
        // Type and data are compared only after a successful read, so the test makes no promise
        // about what a failed one leaves in them.
        if (!row.ok) continue;
        EXPECT_EQ(row.type, type);
        EXPECT_EQ(row.bytes, std::string(data.Chars(), size_t(data.Length())));
    }
    RegistryKey none;
    DWORD type = 0;
    String data;
    EXPECT_FALSE(none.QueryRaw("x", nullptr, 0, type, data));
    EXPECT_EQ(DWORD(ERROR_INVALID_HANDLE), ::GetLastError());
}

TEST_F(RegistryTest, AMissingRequiredValueEndsTheProgramWithTheReinstallMessage) {
    // On Windows, GoogleTest starts a new process for the exit check and runs this test again up
    // to that point, so this line also makes the key that the child opens.
    RawCreate(HKEY_CURRENT_USER, Key());
    auto read = [this] {
        // EXPECT_EXIT matches what the child prints to stderr, so the fatal text has to be sent
        // there. The wide callback is replaced with one that does nothing.
        SetFatalCallback([](const char* text) { fputs(text, stderr); });
        SetFatalCallbackW([](const wchar_t*) {});
        RegistryKey key;
        key.Open(HKEY_CURRENT_USER, Key().c_str(), kRegOpenOnly, KEY_READ);
        DWORD type = 0;
        String data;
        // With kRegRequired a missing value ends the process instead of returning false, so
        // control is not expected to come back from here.
        key.QueryRaw("Needed", nullptr, kRegRequired, type, data);
    };
    // The child that dies has a process id, and so a scratch key name, of its own.
    EXPECT_EXIT(read(), ExitedWithCode(-1),
                AllOf(HasSubstr("is invalid or does not exist:\n\nHKEY_CURRENT_USER\\Software\\KxRegistryTest-"),
                      HasSubstr("-AMissingRequiredValueEndsTheProgramWithTheReinstallMessage\\Needed\n\nIf you "
                                "have tried moving this program to a different computer by copying files, this "
                                "will not work.  This program must be reinstalled.")));
}

// The per-user functions apply one relative path below the hives that ListUserHives() returns. The
// steps build on each other: create the key, set values, delete them singly, then remove the tree.
TEST_F(RegistryTest, EveryUserHiveGetsKeysValuesAndDeletes) {
    List<String> sids;
    ASSERT_TRUE(ListUserHives(sids));
    ASSERT_GT(sids.Count(), 0);
    const std::wstring sub = base_ + L"\\PerUser";
    ASSERT_TRUE(CreateUserKeys(sub.c_str(), 0));
    Position at;
    // Runs a check once per hive with the full path below HKEY_USERS, made of the hive's name and
    // the sub path. The trace names the hive, as a failure inside the lambda would not show which
    // one it concerns.
    auto each = [&](const std::function<void(const std::wstring&)>& check) {
        for (String* sid = sids.Begin(at); sid; sid = sids.Next(at)) {
            SCOPED_TRACE(::testing::Message() << sid->Chars());
            check(std::wstring(sid->CharsW()) + L"\\" + sub);
        }
    };
    each([](const std::wstring& key) { EXPECT_TRUE(RawKeyExists(HKEY_USERS, key)); });

    const DWORD seven = 7;
    ASSERT_TRUE(SetUserValue(sub.c_str(), L"n", REG_DWORD, &seven, 4, 0, 0));
    // The key "made" does not exist yet, so the write has to create it. It also gives PerUser a
    // sub key, which the delete steps below rely on.
    ASSERT_TRUE(SetUserValue((sub + L"\\made").c_str(), L"m", REG_DWORD, &seven, 4, 0, 0));
    each([&](const std::wstring& key) {
        EXPECT_EQ(Bytes(&seven, 4), RawValue(HKEY_USERS, key, L"n").bytes);
        EXPECT_EQ(ERROR_SUCCESS, RawValue(HKEY_USERS, key + L"\\made", L"m").rc) << "the key path is created";
    });

    EXPECT_TRUE(DeleteUserValue(sub.c_str(), L"nothing", 0, 0)) << "a missing value is no failure";
    // kRegDeleteEmptyKey removes the key after its value only if nothing else is left in it.
    // PerUser loses "n" but still holds "made", so it stays.
    EXPECT_TRUE(DeleteUserValue(sub.c_str(), L"n", kRegDeleteEmptyKey, 0));
    each([](const std::wstring& key) {
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, RawValue(HKEY_USERS, key, L"n").rc);
        EXPECT_TRUE(RawKeyExists(HKEY_USERS, key)) << "a key with a sub key stays";
    });
    // Here the value was the only content, so the key goes with it.
    EXPECT_TRUE(DeleteUserValue((sub + L"\\made").c_str(), L"m", kRegDeleteEmptyKey, 0));
    each([](const std::wstring& key) { EXPECT_FALSE(RawKeyExists(HKEY_USERS, key + L"\\made")) << "emptied: gone"; });

    // Builds a nested key again, so that the delete below has a tree to remove and not just an
    // empty key.
    ASSERT_TRUE(SetUserValue((sub + L"\\again").c_str(), L"m", REG_DWORD, &seven, 4, 0, 0));
    EXPECT_FALSE(DeleteUserKeys(L" ", 0, 0)) << "a blank path is refused";
    EXPECT_TRUE(DeleteUserKeys(sub.c_str(), 0, 0));
    each([](const std::wstring& key) { EXPECT_FALSE(RawKeyExists(HKEY_USERS, key)); });
    EXPECT_TRUE(DeleteUserKeys(sub.c_str(), 0, 0)) << "already gone is no failure";
}

// The text after the last backslash is the value name and what stands before it is root and key. A
// path without a backslash has no key part and is a bad path, just like an unknown root.
TEST_F(RegistryTest, ValuesWrittenByPathCreateTheirKey) {
    const std::string path = "\\HKCU\\" + KeyA("made") + "\\value";
    EXPECT_TRUE(RegSetValueByPath(path.c_str(), String("text"), 0));
    EXPECT_EQ(Bytes(L"text", 10), RawValue(HKEY_CURRENT_USER, Key(L"made"), L"value").bytes);
    // Overwrites the text just stored. One wide character and its terminator make 4 bytes, where
    // an 8-bit write could have turned the character into '?'.
    EXPECT_TRUE(RegSetValueByPath(path.c_str(), String(L"\x4E2D"), kRegWide));
    EXPECT_EQ(Bytes(L"\x4E2D", 4), RawValue(HKEY_CURRENT_USER, Key(L"made"), L"value").bytes);
    EXPECT_FALSE(RegSetValueByPath("novalue", String("x"), 0));
    EXPECT_EQ(DWORD(ERROR_BAD_PATHNAME), ::GetLastError());
    EXPECT_FALSE(RegSetValueByPath("\\HKXX\\a\\b", String("x"), 0));
    EXPECT_EQ(DWORD(ERROR_BAD_PATHNAME), ::GetLastError());
}

// The split removes the root name and exactly one backslash after it, so HKCC\\A with a doubled
// separator leaves \A. When no root is recognized the path stays whole, including its leading
// backslash.
TEST(RegistryPaths, RootsAndComponentsSplitAndJoin) {
    struct Row {
        const wchar_t* path;
        bool found;
        HKEY root;
        const wchar_t* rest;
    } rows[] = {
        {L"HKLM\\Software\\X", true, HKEY_LOCAL_MACHINE, L"Software\\X"},
        {L"\\HKEY_CURRENT_USER\\A", true, HKEY_CURRENT_USER, L"A"},
        {L"hkey_classes_root\\.txt", true, HKEY_CLASSES_ROOT, L".txt"},
        {L"HKU", true, HKEY_USERS, L""},
        {L"HKCC\\\\A", true, HKEY_CURRENT_CONFIG, L"\\A"},
        {L"HKCUX\\A", false, nullptr, L"HKCUX\\A"},
        {L"\\HKXX\\A", false, nullptr, L"\\HKXX\\A"},
        {L"Software\\HKLM", false, nullptr, L"Software\\HKLM"},
        {L"", false, nullptr, L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << static_cast<const void*>(row.path));
        String path(row.path);
        HKEY root = nullptr;
        EXPECT_EQ(row.found, SplitRootKeyW(path, root));
        EXPECT_EQ(row.root, root);
        EXPECT_STREQ(row.rest, path.CharsW());
        String narrow, rest;
        // Builds the 8-bit input from the same row, so one table serves both versions; this holds
        // only while the rows stay ASCII.
        for (const wchar_t* c = row.path; *c; ++c) narrow.AppendChar(char(*c));
        for (const wchar_t* c = row.rest; *c; ++c) rest.AppendChar(char(*c));
        // Cleared because the UTF-16 call has already filled it; the 8-bit result would otherwise
        // pass on the old value.
        root = nullptr;
        EXPECT_EQ(row.found, SplitRootKeyA(narrow, root));
        EXPECT_EQ(row.root, root);
        EXPECT_STREQ(rest.Chars(), narrow.Chars());
    }

    struct NameRow {
        const wchar_t* path;
        HKEY root;
        const wchar_t* parent;
        const wchar_t* name;
    } names[] = {
        {L"HKLM\\A\\B\\C", HKEY_LOCAL_MACHINE, L"A\\B", L"C"},
        {L"HKCU\\A\\B\\", HKEY_CURRENT_USER, L"A", L"B"},
        {L"HKCU\\A", HKEY_CURRENT_USER, L"", L"A"},
        {L"HKCU\\", HKEY_CURRENT_USER, L"", L""},
        {L"Nowhere\\A", nullptr, L"Nowhere\\A", L""},
    };
    for (const NameRow& row : names) {
        String path(row.path), name;
        EXPECT_EQ(row.root, SplitRootAndName(path, name));
        EXPECT_STREQ(row.parent, path.CharsW());
        EXPECT_STREQ(row.name, name.CharsW());
    }

    // The component is returned and cut from the path together with its separator. Without a
    // separator the whole text is taken and the path ends up empty.
    String path(L"A\\B\\C");
    EXPECT_STREQ(L"C", TakeLastComponentW(path).CharsW());
    EXPECT_STREQ(L"A\\B", path.CharsW());
    String single("single");
    EXPECT_STREQ("single", TakeLastComponentA(single).Chars());
    EXPECT_EQ(0, single.Length());

    // Joining puts one backslash between two parts, whichever of them brings it, and adds none
    // when a part is empty: an added one would make an empty component.
    struct JoinRow {
        const wchar_t* path;
        const wchar_t* sub;
        const wchar_t* joined;
    } joins[] = {
        {L"A", L"B", L"A\\B"}, {L"A\\", L"B", L"A\\B"}, {L"A", L"\\B", L"A\\B"},
        {L"A", L"", L"A"},     {L"", L"B", L"B"},
    };
    for (const JoinRow& row : joins) {
        String joined(row.path);
        JoinKeyPath(joined, String(row.sub));
        EXPECT_STREQ(row.joined, joined.CharsW());
    }
}

namespace {
// Records the walk instead of opening keys.
class WalkRecorder final : public KeyPathBase {
public:
    // With the default empty text the only segment refused would be one with an empty name, so a
    // walk that entered such a segment would fail as well as show [] in the log.
    explicit WalkRecorder(bool rootOk, const char* refuse = "") : rootOk_(rootOk), refuse_(refuse) {}
    bool ExchangeValue(const char*, TaggedValue&) override { return false; }
    bool GoToRoot() override {
        log += "/";
        return rootOk_;
    }
    // Logs before it answers, so the segment that stops the walk is still the last entry.
    bool EnterSegment(const char* name) override {
        log += std::string("[") + name + "]";
        return refuse_ != name;
    }
    std::string log;

private:
    bool rootOk_;
    std::string refuse_;
};
}  // namespace

// A segment counts only once a backslash ends it: a\b\c enters a and b and leaves c, which a
// caller can use as a value name. A leading backslash, or an empty path, goes to the root first,
// while a null path fails without a single step.
TEST(RegistryPaths, WalksEnterEachEndedSegment) {
    struct Row {
        const char* why;
        const char* path;
        bool rootOk;
        const char* refuse;
        bool result;
        const char* log;
    } rows[] = {
        {"no path", nullptr, true, "", false, ""},
        {"an empty path goes to the root", "", true, "", true, "/"},
        {"an empty path answers what the root answers", "", false, "", false, "/"},
        {"text after the last separator is not entered", "a\\b\\c", true, "", true, "[a][b]"},
        {"a leading separator starts at the root", "\\a\\", true, "", true, "/[a]"},
        {"a root that refuses ends the walk", "\\a\\", false, "", false, "/"},
        {"a refused segment ends the walk", "a\\b\\c\\", true, "b", false, "[a][b]"},
        {"empty segments are passed over", "a\\\\b\\", true, "", true, "[a][b]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        WalkRecorder walker(row.rootOk, row.refuse);
        EXPECT_EQ(row.result, walker.WalkPath(row.path));
        EXPECT_EQ(row.log, walker.log);
    }
}

// The storing flag decides what entering a segment does: create the key when storing, open only
// when loading. A leading backslash fails, because GoToRoot() has nowhere to go in a RegistryKey.
TEST_F(RegistryTest, AKeyWalkCreatesWhenStoringAndOnlyOpensWhenLoading) {
    RegistryKey key;
    ASSERT_EQ(kRegCreated, key.Open(HKEY_CURRENT_USER, Key().c_str(), 0, KEY_ALL_ACCESS));
    EXPECT_FALSE(key.WalkPath("\\a\\")) << "a key walker has no root of its own";
    EXPECT_FALSE(key.WalkPath("a\\b\\")) << "loading: the keys are not there";
    EXPECT_FALSE(RawKeyExists(HKEY_CURRENT_USER, Key(L"a")));
    key.SetStoring(true);
    // Creates a and b, while "value" has no backslash after it and is not made into a key, as the
    // path check below confirms.
    EXPECT_TRUE(key.WalkPath("a\\b\\value"));
    EXPECT_TRUE(RawKeyExists(HKEY_CURRENT_USER, Key(L"a\\b")));
    EXPECT_EQ(L"HKEY_CURRENT_USER\\" + base_ + L"\\a\\b\\", key.Path().CharsW());
    // The walk opened one level per segment, so two steps back are needed to reach the scratch
    // key. The last walk then starts from there and finds the keys made while storing.
    key.LeaveSegment();
    key.LeaveSegment();
    key.SetStoring(false);
    EXPECT_TRUE(key.WalkPath("a\\b\\"));
}

// The registry type picks the integer or text form, and numbers must have the exact size of their
// type. The typed getters below use the same stored values and fall back to the caller's default
// when a value is missing or cannot be read.
TEST_F(RegistryTest, ValuesReadIntoTaggedValuesByType) {
    RegistryKey key;
    ASSERT_EQ(kRegCreated, key.Open(HKEY_CURRENT_USER, Key().c_str(), 0, KEY_ALL_ACCESS));
    // The top bit is set, so the signed read is negative while GetUInt64() has to give back the
    // same 64 bits as a large positive number.
    const uint64_t qword = 0x8000000000000005ULL;
    ASSERT_TRUE(key.SetDword("d", 0xFFFFFFFE, 0));
    ASSERT_TRUE(key.SetQword("q", qword, 0));
    // Type and size disagree on purpose in this value and the next: 8 bytes marked as a REG_DWORD
    // and 4 marked as a REG_QWORD.
    ASSERT_TRUE(key.SetValue("d8", REG_DWORD, &qword, 8, 0));
    ASSERT_TRUE(key.SetValue("q4", REG_QWORD, &qword, 4, 0));
    ASSERT_TRUE(key.SetString("s", String("12 apples"), 0));
    ASSERT_TRUE(key.SetString("b", String("\x01\x02", 2), kRegBinary));
    ASSERT_TRUE(key.SetStringW(L"w", String(L"\x4E2D"), kRegExpand));
    ASSERT_TRUE(key.SetValue("none", REG_NONE, "x", 1, 0));
    struct Row {
        const char* why;
        const char* name;
        int flags;
        bool ok;
        int32_t type;
        int64_t integer;
        // Compared as raw bytes without a terminator, so the nine characters of "12 apples" are 18
        // bytes when read as UTF-16.
        std::string text;
    } rows[] = {
        {"REG_DWORD: a signed 32-bit integer", "d", 0, true, TaggedValue::kInt32, -2, ""},
        {"REG_QWORD: a signed 64-bit integer", "q", 0, true, TaggedValue::kInt64, int64_t(qword), ""},
        {"a REG_DWORD of 8 bytes fails", "d8", 0, false, 0, 0, ""},
        {"a REG_QWORD of 4 bytes fails", "q4", 0, false, 0, 0, ""},
        {"REG_SZ: 8-bit text", "s", 0, true, TaggedValue::kText, 0, "12 apples"},
        {"REG_SZ with the UTF-16 calls", "s", kRegWide, true, TaggedValue::kTextW, 0, Bytes(L"12 apples", 18)},
        {"REG_BINARY: the bytes as text", "b", 0, true, TaggedValue::kText, 0, "\x01\x02"},
        {"REG_EXPAND_SZ in UTF-16", "w", kRegWide, true, TaggedValue::kTextW, 0, Bytes(L"\x4E2D", 2)},
        {"other types fail", "none", 0, false, 0, 0, ""},
        {"a missing value fails", "missing", 0, false, 0, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        TaggedValue value;
        EXPECT_EQ(row.ok, key.QueryValue(row.name, value, row.flags));
        if (!row.ok) continue;
        EXPECT_EQ(row.type, value.type);
        // The kind tells which member holds the content, so it has to be asked before one is read;
        // the type alone was compared above.
        if (value.kind == TaggedValue::kHeldAsInteger) {
            EXPECT_EQ(row.integer, value.integer);
        } else {
            EXPECT_EQ(row.text, std::string(value.text.Chars(), size_t(value.text.Length())));
        }
    }
    TaggedValue wide;
    ASSERT_TRUE(key.QueryValueW(L"s", wide, 0));
    EXPECT_EQ(TaggedValue::kTextW, wide.type) << "UTF-16 names read UTF-16 text";
    EXPECT_STREQ(L"12 apples", wide.text.CharsW());

    // Where a stored value is expected, the default passed in differs from it, so a getter that
    // fell back to the default would be noticed. The value "q4" has the wrong size and therefore
    // does give the default.
    EXPECT_STREQ("12 apples", key.GetString("s", String("def")).Chars());
    EXPECT_STREQ("def", key.GetString("q4", String("def")).Chars());
    EXPECT_STREQ("-2", key.GetString("d", String()).Chars()) << "integers read as their text";
    EXPECT_STREQ(L"12 apples", key.GetString("s", String(), kRegWide).CharsW());
    EXPECT_STREQ(L"\x4E2D", key.GetStringW(L"w", String()).CharsW());
    EXPECT_EQ(12, key.GetInt("s", 7)) << "the first number of a text";
    EXPECT_EQ(-2, key.GetIntW(L"d", 7));
    EXPECT_EQ(7, key.GetInt("missing", 7));
    EXPECT_EQ(qword, key.GetUInt64("q", 1));
    EXPECT_DOUBLE_EQ(12.0, key.GetDouble("s", 1.5));
    EXPECT_DOUBLE_EQ(1.5, key.GetDouble("missing", 1.5));
    // The stored number is -2, and a value other than zero reads as true.
    EXPECT_TRUE(key.GetBool("d", false));
    EXPECT_TRUE(key.GetBool("missing", true));
}

// Integers keep their width as REG_DWORD or REG_QWORD whether signed or not, text follows the
// flags, and doubles and dates are written as text. Texts are stored with a terminator: 3/5/2024
// has 8 characters plus the zero, 18 bytes in UTF-16.
TEST_F(RegistryTest, TaggedValuesAreStoredByTheirKind) {
    RegistryKey key;
    ASSERT_EQ(kRegCreated, key.Open(HKEY_CURRENT_USER, Key().c_str(), 0, KEY_ALL_ACCESS));
    auto int32 = [](int32_t v) { TaggedValue t; t.SetInt32(v); return t; };
    auto int64 = [](int64_t v) { TaggedValue t; t.SetInt64(v); return t; };
    auto text = [](const char* v) { TaggedValue t; t.SetText(v, INT_MAX); return t; };
    auto textW = [](const wchar_t* v) { TaggedValue t; t.SetTextW(v); return t; };
    auto uint32 = [](uint32_t v) { TaggedValue t; t.SetUint32(v); return t; };
    auto uint64 = [](uint64_t v) {
        TaggedValue t;
        t.SetInt64(int64_t(v));
        // Set after SetInt64(), so that whatever type that call chose is replaced; the 64 bits
        // stay as they are.
        t.type = TaggedValue::kUInt64;
        return t;
    };
    auto date = [](int year, int month, int day) {
        TaggedValue t;
        t.type = TaggedValue::kDate;
        t.kind = TaggedValue::kHeldAsDate;
        t.date.SetDate(year, month, day);
        return t;
    };
    auto real = [](double v) {
        TaggedValue t;
        t.type = 1;  // doubles have no type code of their own
        // The fields are filled by hand because storing goes by them. A value without a type would
        // be deleted instead of written, as the end of this test shows.
        t.kind = TaggedValue::kHeldAsReal;
        t.real = v;
        return t;
    };
    // Also serves as the expected data for the unsigned 0xFFFFFFFF, which has the same four bytes.
    const int32_t minusOne = -1;
    // Larger than 32 bits, so storing it as a REG_DWORD would lose its upper part.
    const int64_t big = 0x123456789LL;
    struct Row {
        const char* why;
        TaggedValue value;
        int flags;
        DWORD type;
        // The row with L"\x00E9" expects that character to survive the 8-bit call, so it relies on
        // an ANSI code page that has it but lacks the other one.
        std::string bytes;  // as the UTF-16 query reads it
    } rows[] = {
        {"32-bit integer: REG_DWORD", int32(-1), 0, REG_DWORD, Bytes(&minusOne, 4)},
        {"64-bit integer: REG_QWORD", int64(big), 0, REG_QWORD, Bytes(&big, 8)},
        {"8-bit text: REG_SZ", text("abc"), 0, REG_SZ, Bytes(L"abc", 8)},
        {"text as REG_EXPAND_SZ", text("%x%"), kRegExpand, REG_EXPAND_SZ, Bytes(L"%x%", 8)},
        {"text as REG_BINARY", text("ab"), kRegBinary, REG_BINARY, "ab"},
        {"UTF-16 text through the UTF-16 call", textW(L"\x4E2D"), kRegWide, REG_SZ, Bytes(L"\x4E2D", 4)},
        {"UTF-16 text through the 8-bit call: ANSI, ? for the rest", textW(L"\x00E9\x4E2D"), 0, REG_SZ,
         Bytes(L"\x00E9?", 6)},
        {"a double: its text", real(2.5), 0, REG_SZ, Bytes(L"2.5", 8)},
        {"unsigned 32-bit integer: REG_DWORD", uint32(0xFFFFFFFF), 0, REG_DWORD, Bytes(&minusOne, 4)},
        {"unsigned 64-bit integer: REG_QWORD", uint64(uint64_t(big)), 0, REG_QWORD, Bytes(&big, 8)},
        {"a date: its text", date(2024, 3, 5), 0, REG_SZ, Bytes(L"3/5/2024", 18)},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.why);
        // A name per row keeps the stored values apart. The first, "v0", is used again below and
        // still holds -1 then.
        std::string name = "v" + std::to_string(i);
        ASSERT_TRUE(key.StoreValue(name.c_str(), row.value, row.flags));
        std::wstring wname(name.begin(), name.end());
        Raw raw = RawValue(HKEY_CURRENT_USER, Key(), wname.c_str());
        EXPECT_EQ(row.type, raw.type);
        EXPECT_EQ(row.bytes, raw.bytes);
    }
    ASSERT_TRUE(key.SetDword("gone", 1, 0));
    EXPECT_TRUE(key.StoreValue("gone", TaggedValue(), 0)) << "no type: the value is deleted";
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RawValue(HKEY_CURRENT_USER, Key(), L"gone").rc);
    ASSERT_TRUE(key.SetDword("zero", 1, 0));
    EXPECT_TRUE(key.StoreValue("zero", int32(0), kRegEmptyDeletes));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RawValue(HKEY_CURRENT_USER, Key(), L"zero").rc);
    // Offers 5 for "v0", which exists; the call succeeds and the -1 from the first row stays.
    EXPECT_TRUE(key.StoreValue("v0", int32(5), kRegKeepExisting));
    EXPECT_EQ(Bytes(&minusOne, 4), RawValue(HKEY_CURRENT_USER, Key(), L"v0").bytes) << "kept";
    // Stored as text: "0.125" is 5 characters plus the zero, 12 bytes in UTF-16.
    EXPECT_TRUE(key.SetDouble("dbl", 0.125, 0));
    EXPECT_EQ(Bytes(L"0.125", 12), RawValue(HKEY_CURRENT_USER, Key(), L"dbl").bytes);
    RegistryKey none;
    EXPECT_FALSE(none.StoreValue("x", int32(1), 0));
    EXPECT_EQ(DWORD(ERROR_INVALID_HANDLE), ::GetLastError());
}

// Reads each path three ways: 8-bit, UTF-16, and with the root inside the path. All must agree,
// and a path whose key is missing gives the fallback without leaving a new key behind.
TEST_F(RegistryTest, ReadsByPathNeverCreateKeys) {
    RawCreate(HKEY_CURRENT_USER, Key(L"here"));
    {
        RegistryKey key;
        ASSERT_EQ(kRegOpened, key.Open(HKEY_CURRENT_USER, Key(L"here").c_str(), 0, KEY_ALL_ACCESS));
        ASSERT_TRUE(key.SetString("name", String("found"), 0));
        // An empty name addresses the default value of the key; the reads below reach it with a
        // path that ends in a backslash.
        ASSERT_TRUE(key.SetString("", String("default"), 0));
    }
    struct Row {
        const char* why;
        std::string path;  // after the root
        int flags;
        const char* expected;
    } rows[] = {
        {"a value", KeyA("here") + "\\name", 0, "found"},
        {"the default value", KeyA("here") + "\\", 0, "default"},
        {"a missing value", KeyA("here") + "\\other", 0, "fallback"},
        {"a missing key is not created", KeyA("absent") + "\\name", 0, "fallback"},
        {"nor with open-only", KeyA("absent2") + "\\name", kRegOpenOnly, "fallback"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_STREQ(row.expected,
                     RegistryKey::ReadString(HKEY_CURRENT_USER, row.path.c_str(), String("fallback"), row.flags).Chars());
        std::wstring wide(row.path.begin(), row.path.end());
        // The path is widened from the 8-bit one, and the answer is narrowed again for comparison.
        // Both are plain casts, which suffice for ASCII texts.
        String wideResult = RegistryKey::ReadStringW(HKEY_CURRENT_USER, wide.c_str(), String(L"fallback"), row.flags);
        std::string narrow;
        for (int i = 0; i < wideResult.LengthW(); ++i) narrow += char(wideResult.CharsW()[i]);
        EXPECT_EQ(row.expected, narrow);
        EXPECT_STREQ(row.expected,
                     RegGetValueByPath(("\\HKCU\\" + row.path).c_str(), String("fallback"), 0).Chars());
    }
    // Checked only after the loop, so that the three readers have all had the chance to create
    // these keys.
    EXPECT_FALSE(RawKeyExists(HKEY_CURRENT_USER, Key(L"absent")));
    EXPECT_FALSE(RawKeyExists(HKEY_CURRENT_USER, Key(L"absent2")));
    EXPECT_STREQ(L"found", RegGetValueByPath(("\\HKCU\\" + KeyA("here") + "\\name").c_str(), String(), kRegWide).CharsW());
    // Without a backslash there is no key part. The read answers with the fallback, where
    // RegSetValueByPath() returns false.
    EXPECT_STREQ("fallback", RegGetValueByPath("nobackslash", String("fallback"), 0).Chars());
}

// Works through the base class, so one call, ExchangeValue(), saves or loads depending on the
// storing flag. Here 42 goes into settings\answer and is read back from it.
TEST_F(RegistryTest, KeyWalkersExchangeValues) {
    RegistryKey key;
    ASSERT_EQ(kRegCreated, key.Open(HKEY_CURRENT_USER, Key().c_str(), 0, KEY_ALL_ACCESS));
    KeyPathBase& walker = key;
    walker.SetStoring(true);
    ASSERT_TRUE(walker.WalkPath("settings\\"));
    TaggedValue stored;
    stored.SetInt32(42);
    EXPECT_TRUE(walker.ExchangeValue("answer", stored));
    // Returns to the scratch key; otherwise the second walk would look for settings below settings
    // and fail, because loading does not create keys.
    walker.LeaveSegment();
    walker.SetStoring(false);
    ASSERT_TRUE(walker.WalkPath("settings\\"));
    // A new value, so the 42 checked below can only come from the registry.
    TaggedValue loaded;
    EXPECT_TRUE(walker.ExchangeValue("answer", loaded));
    EXPECT_EQ(42, loaded.ToInt());
    EXPECT_FALSE(walker.ExchangeValue("missing", loaded));
}

TEST_F(RegistryTest, AFailedOpenCanBeShownInABox) {
    // Has to exist before the open, because the box appears during that call.
    BoxWatcher box;
    RegistryKey key;
    EXPECT_EQ(kRegOpenFailed, key.Open(HKEY_CURRENT_USER, Key(L"missing").c_str(), kRegOpenOnly | kRegErrorBox,
                                       KEY_READ));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), ::GetLastError()) << "the box keeps the reason";
    // Stops the test when no box was seen, since the caption and text below would then have no
    // meaning.
    ASSERT_TRUE(box.Seen());
    EXPECT_EQ(L"Registry Error", box.caption);
    EXPECT_STREQ(SystemErrorText(ERROR_FILE_NOT_FOUND).CharsW(), box.text.c_str());
}
