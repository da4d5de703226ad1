/*
 * Checks reading version texts and raw resources from module files, and replacing resources in
 * them. Every test gets fresh files in a scratch folder, written from binaries embedded in the
 * test program, so changes to them do not carry over. Updates go through ResourceUpdater and are
 * read back from the file loaded as data, which has to wait until the update is committed or
 * discarded.
 */
#include "platform/ModuleResource.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/FileFixture.h"

namespace {
// An 8-bit path text of an ASCII path.
String Narrow(const std::wstring& path) { return String(std::string(path.begin(), path.end()).c_str()); }

// The test binaries travel as data resources of the test program.
enum : int { kVersionedApp = 110, kVersionText = 111 };
std::string EmbeddedBytes(int id) {
    HMODULE self = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceA(self, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));  // RT_RCDATA
    if (!found) return std::string();
    // Resource memory belongs to the module and needs no freeing. The bytes are copied with their
    // size, because binary data contains zeros.
    const char* bytes = static_cast<const char*>(::LockResource(::LoadResource(self, found)));
    return std::string(bytes, ::SizeofResource(self, found));
}

// The bytes of a resource of a file, read as data.
std::string ResourceBytes(const std::wstring& path, int id, int type) {
    // Loading as data maps the file without running its code.
    HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return "<no module>";
    DWORD size = 0;
    const void* data = LoadResourceData(module, uintptr_t(id), MAKEINTRESOURCEA(type), &size);
    // The data lies inside the mapped module, so it has to be copied before FreeLibrary.
    std::string bytes = data ? std::string(static_cast<const char*>(data), size) : "<missing>";
    ::FreeLibrary(module);
    return bytes;
}

class ModuleResourceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeFile(app_, EmbeddedBytes(kVersionedApp)));
        ASSERT_TRUE(MakeFile(library_, EmbeddedBytes(kVersionText)));
        ASSERT_TRUE(MakeFile(text_, "no version here"));
    }
    // Declared before the paths, because members are initialised in this order and the paths are
    // built from it.
    ScratchFolder scratch_{L"resources"};
    std::wstring app_ = scratch_.Path(L"app.exe");
    std::wstring library_ = scratch_.Path(L"text.dll");
    std::wstring text_ = scratch_.Path(L"plain.txt");
};

TEST_F(ModuleResourceTest, FileVersionTextsAreDottedAndPadded) {
    // Padding fills each part to ten digits with zeros in front: 3b becomes 000000003B, while
    // 4294967295 has ten digits already.
    struct Row {
        const char* why;
        std::wstring file;
        bool pad;
        const char* expected;
    } rows[] = {
        {"blanks, tab and line break dropped, commas made dots; the first translation wins", app_, false,
         "1.2.3.4"},
        {"each part ten digits", app_, true, "0000000001.0000000002.0000000003.0000000004"},
        {"no translation list: US English in the Western code page", library_, false, "10.200.3b.4294967295"},
        {"upper case, and a part of ten digits stays as it is", library_, true,
         "0000000010.0000000200.000000003B.4294967295"},
        {"no version information", text_, false, ""},
        {"no file", scratch_.Path(L"missing.exe"), true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_STREQ(row.expected, GetFileVersionString(Narrow(row.file), row.pad).Chars());
    }
}

TEST_F(ModuleResourceTest, VersionBlocksOfMarkedUtf8PathsAndOfFilesWithoutOne) {
    // Two characters outside ASCII, which Narrow could not carry over. The marked path below
    // spells the same name in UTF-8, E7 89 88 and E6 9C AC.
    std::wstring folder = scratch_.Path(L"\x7248\x672C");
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(MakeFile(folder + L"\\app.exe", EmbeddedBytes(kVersionedApp)));
    String marked = Narrow(scratch_.Path());
    // The bar in front marks the 8-bit path as UTF-8 instead of the ANSI code page.
    marked.PrependCStr("|");
    marked.Append(String("\\\xE7\x89\x88\xE6\x9C\xAC\\app.exe"));
    EXPECT_STREQ("1.2.3.4", GetFileVersionString(marked, false).Chars());

    String block("stale");
    EXPECT_TRUE(ReadVersionBlockA(marked, block));
    EXPECT_GT(block.Length(), 0);
    // The block still holds the data of the read before; a failing read has to empty it, or old
    // version data would pass for this file's.
    EXPECT_FALSE(ReadVersionBlock(W(text_), block));
    EXPECT_TRUE(block.IsEmpty());
}

TEST_F(ModuleResourceTest, ResourcesAreFoundByNumberOnly) {
    HMODULE module = ::LoadLibraryExW(app_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, module);
    DWORD size = 0;
    EXPECT_NE(nullptr, LoadResourceData(module, 1, MAKEINTRESOURCEA(14), &size));  // the icon group
    // An icon group has a header of 6 bytes and 14 bytes for each image, 34 in all.
    EXPECT_EQ(6u + 2 * 14, size);  // a directory of the two images of the icon file
    EXPECT_EQ(nullptr, LoadResourceData(module, 2, MAKEINTRESOURCEA(14), &size));
    // Version resource 1 exists, so the next lookup, with 0x10001, would find it if the id were
    // cut to its low 16 bits.
    EXPECT_NE(nullptr, FindResourceById(module, 1, MAKEINTRESOURCEA(16)));         // the version
    // A pointer-sized value above 0xFFFF would be read as a name.
    EXPECT_EQ(nullptr, FindResourceById(module, 0x10001, MAKEINTRESOURCEA(16)));
    ::FreeLibrary(module);
}

TEST_F(ModuleResourceTest, AnIconIsReplacedInACopyAndTheRestIsKept) {
    const std::string original = ResourceBytes(app_, 1, 3);  // RT_ICON 1
    ASSERT_GT(original.size(), 40u);
    // Shorter than the original and of a single byte value, so an old size or a leftover tail
    // would show in the comparison.
    const std::string replacement(original.size() / 2, '\x5A');

    ResourceUpdater updater;
    ASSERT_TRUE(updater.Begin(W(app_), false));
    // A resource is identified by type, id and language together. With another language this would
    // add a second icon beside the first instead of replacing it.
    ASSERT_TRUE(updater.UpdateData(1, MAKEINTRESOURCEA(3), 1033, String(replacement.data(), int(replacement.size()))));
    ASSERT_TRUE(updater.End(false));
    EXPECT_FALSE(updater.IsOpen());
    EXPECT_EQ(replacement, ResourceBytes(app_, 1, 3));
    EXPECT_STREQ("1.2.3.4", GetFileVersionString(Narrow(app_), false).Chars());

    // A discarded update leaves the file as it was.
    ASSERT_TRUE(updater.BeginA(Narrow(app_), false));
    ASSERT_TRUE(updater.Update(1, MAKEINTRESOURCEA(3), 1033, original.data(), DWORD(original.size())));
    // End takes the discard flag: true drops the changes, so the file keeps the replacement
    // committed above.
    ASSERT_TRUE(updater.End(true));
    EXPECT_EQ(replacement, ResourceBytes(app_, 1, 3));

    // Starting over without the existing resources drops the version information.
    ASSERT_TRUE(updater.Begin(W(app_), true));
    ASSERT_TRUE(updater.Update(1, MAKEINTRESOURCEA(3), 1033, original.data(), DWORD(original.size())));
    ASSERT_TRUE(updater.End(false));
    EXPECT_EQ(original, ResourceBytes(app_, 1, 3));
    EXPECT_STREQ("", GetFileVersionString(Narrow(app_), false).Chars());
}

TEST_F(ModuleResourceTest, ASecondBeginCommitsTheOpenUpdate) {
    const std::string replacement(64, '\x33');
    ResourceUpdater updater;
    ASSERT_TRUE(updater.Begin(W(app_), false));
    ASSERT_TRUE(updater.Update(7, MAKEINTRESOURCEA(10), 1033, replacement.data(), DWORD(replacement.size())));
    std::wstring other = scratch_.Path(L"other.exe");
    ASSERT_TRUE(MakeFile(other, EmbeddedBytes(kVersionedApp)));
    // Beginning on another file first writes the open update, which is why resource 7 can be read
    // from the first file without an End.
    ASSERT_TRUE(updater.Begin(W(other), false));
    EXPECT_EQ(replacement, ResourceBytes(app_, 7, 10));
    EXPECT_TRUE(updater.End(true));
    // The discarded update had added nothing to the second file, and resource 7 was not carried
    // over from the first.
    EXPECT_EQ("<missing>", ResourceBytes(other, 7, 10));
}

TEST_F(ModuleResourceTest, WithoutAnOpenUpdateUpdateAndEndFailWithInvalidHandle) {
    // The last error is set to 0 before each of the next calls, so the code found afterwards comes
    // from that call.
    ResourceUpdater updater;
    ::SetLastError(0);
    EXPECT_FALSE(updater.End(false));
    EXPECT_EQ(DWORD(ERROR_INVALID_HANDLE), ::GetLastError());
    ::SetLastError(0);
    EXPECT_FALSE(updater.Update(1, MAKEINTRESOURCEA(3), 1033, "x", 1));
    EXPECT_EQ(DWORD(ERROR_INVALID_HANDLE), ::GetLastError());
    ::SetLastError(0);
    EXPECT_FALSE(updater.Begin(W(scratch_.Path(L"missing.exe")), false));
    EXPECT_NE(0u, ::GetLastError());
    EXPECT_FALSE(updater.IsOpen());
    // A failed Begin leaves the updater closed, and End then fails as if nothing had been started.
    EXPECT_FALSE(updater.End(false));
    EXPECT_EQ(DWORD(ERROR_INVALID_HANDLE), ::GetLastError());
}
}  // namespace
