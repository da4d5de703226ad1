/*
 * Checks the path string functions against tables of inputs and expected results, on text alone
 * except for a few tests near the end that use real files in a ScratchFolder. W builds a String
 * from a wide literal, and Std and Bytes turn results back for comparison. The functions ending in
 * A take 8-bit text, where a leading bar marks the rest as UTF-8. Many functions edit the String
 * they are given, so the loops build a fresh one for each such call.
 */
#include "platform/Path.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/FileOps.h"
#include "tests/platform/FileFixture.h"

namespace {
// "数据\文件" in UTF-16 and UTF-8: characters no ANSI code page of the test system holds.
const wchar_t kCjkFolder[] = L"C:\\\x6570\x636E";
const char kCjkFolderUtf8[] = "C:\\\xE6\x95\xB0\xE6\x8D\xAE";
const wchar_t kCjkName[] = L"\x6587\x4EF6.txt";
const char kCjkNameUtf8[] = "\xE6\x96\x87\xE4\xBB\xB6.txt";
}  // namespace

TEST(Path, ValidityFollowsTheFlagSets) {
    struct Case {
        const wchar_t* path;
        unsigned flags;
        bool valid;
        const char* why;
    } cases[] = {
        {L"C:\\Program Files\\App", 0, true, "an ordinary absolute path"},
        {L"C:\\a\\", 0, false, "a trailing backslash needs 0x80"},
        {L"C:\\a\\", kPathAllowTrailingSlash, true, "and is fine with it"},
        {L"C:\\a?b", 0, false, "question mark forbidden by default"},
        {L"C:\\a?b", kPathAllowQuestion, true, "allowed with 0x2"},
        {L"C:\\a*b", kPathAllowQuestion, false, "0x2 does not allow the asterisk"},
        {L"C:\\a*b", kPathAllowAsterisk, true, "0x1 does"},
        {L"\\\\server\\share", 0, true, "a network path's double backslash at the start"},
        {L"C:\\a\\\\b", 0, false, "a double backslash inside"},
        {L"C:\\\\a", 0, false, "a double backslash after the drive"},
        {L"\\\\\\server", 0, false, "three backslashes"},
        {L"1:\\x", 0, false, "a drive must be a letter"},
        {L"C:\\a:b", 0, false, "a second colon"},
        {L"C:\\a;b", 0, false, "the semicolon separates lists"},
        {L" C:\\a", 0, false, "leading white space is refused"},
        {L" C:\\a\t", kPathTrimWhite, true, "or trimmed with 0x4"},
        {L"\"C:\\a b\"", 0, true, "one pair of enclosing quotes is removed"},
        {L"\"C:\\a\\\"", 0, true, "the trailing-backslash test looks before the quotes go"},
        {L"\"\"", 0, false, "quotes around nothing"},
        {L"", 0, false, "empty"},
        {L"relative\\name", 0, true, "relative paths are valid"},
        {L"relative\\name", kPathMustBeAbsolute, false, "unless 0x20 asks for an absolute one"},
        {L"C:/x", 0, false, "a slash is forbidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.valid, IsValidPath(W(c.path), c.flags));
    }
}

// The marker comes off before the characters are checked, so a bar at the start passes and one
// further in is refused. The last row has bytes from 0x80 up, which are negative where char is
// signed; a control character check on plain char values would refuse them.
TEST(Path, EightBitValidityHandlesTheMarkerAndSlashes) {
    struct Case {
        const char* path;
        unsigned flags;
        bool valid;
        const char* why;
    } cases[] = {
        {"|C:\\x", 0, true, "the UTF-8 marker is not part of the path"},
        {"|C:\\x", kPathRefuseUtf8Marker, false, "unless 0x40 refuses it"},
        {"C:/x", 0, false, "slash forbidden"},
        {"C:/x", kPathSlashesToBackslashes, true, "0x800 turns it into a backslash"},
        {"|", 0, false, "the marker alone"},
        {"|C:\\a|b", 0, false, "a bar after the marker is forbidden"},
        {kCjkFolderUtf8, 0, true, "UTF-8 bytes are no forbidden characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.valid, IsValidPathA(String(c.path), c.flags));
    }
}

TEST(Path, FileNameValidity) {
    struct Case {
        const wchar_t* name;
        unsigned flags;
        bool valid;
    } cases[] = {
        {L"setup.exe", 0, true},   {L"a\\b", 0, false},     {L"a:b", 0, false},
        {L"*.txt", 0, false},      {L"*.txt", 1, true},     {L" a", 0, false},
        {L" a", kPathTrimWhite, true}, {L"", 0, false},     {L"a\nb", 0, false},
    };
    for (const Case& c : cases) {
        // Narrowing one unit at a time suits the ASCII names of this table. The flags are shown
        // because two names appear twice.
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)) << " flags " << c.flags);
        EXPECT_EQ(c.valid, IsValidFileName(W(c.name), c.flags));
    }
}

// Absolute and relative are not opposites: \x lacks a drive and C:x depends on the current folder
// of C, so both answers are false for them, as for an empty path. Code must not take "not
// absolute" to mean relative.
TEST(Path, AbsoluteAndRelativeForms) {
    struct Case {
        const wchar_t* path;
        bool absolute;
        bool relative;
    } cases[] = {
        {L"C:\\x", true, false}, {L"  \\\\srv\\x", true, false}, {L"\\x", false, false},
        {L"C:x", false, false},  {L"x\\y", false, true},        {L"", false, false},
        {L"..\\x", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + wcslen(c.path)));
        EXPECT_EQ(c.absolute, IsAbsolutePath(c.path));
        EXPECT_EQ(c.relative, IsRelativePath(c.path));
    }
    EXPECT_TRUE(IsAbsolutePathA("|C:\\x"));
    EXPECT_FALSE(IsAbsolutePath(nullptr));
}

TEST(Path, CuttingIntoFolderAndName) {
    // Folder and name need not add up to the path. For C:\a;b\c the folder ends before the
    // semicolon part and is C:\, while FileNamePart still cuts at the last backslash and gives c.
    // TakeFolderPart leaves a;b\c, which is all that it did not take.
    struct Case {
        const wchar_t* path;
        const wchar_t* directory;  // DirectoryPart
        const wchar_t* name;       // FileNamePart
        const wchar_t* taken;      // TakeFolderPart's result
        const wchar_t* left;       // what TakeFolderPart leaves
    } cases[] = {
        {L"C:\\dir\\file", L"C:\\dir", L"file", L"C:\\dir", L"file"},
        {L"C:\\file", L"C:\\", L"file", L"C:\\", L"file"},
        {L"C:file", L"C:", L"file", L"C:", L"file"},
        {L"file.txt", L"", L"file.txt", L"", L"file.txt"},
        {L"C:\\a;b\\c", L"C:\\", L"c", L"C:\\", L"a;b\\c"},  // the backslash after ";" does not count
        {L"\"C:\\a;b\"\\c", L"\"C:\\a;b\"", L"c", L"\"C:\\a;b\"", L"c"},  // ";" inside quotes does
        {L"\\\\srv\\share\\f", L"\\\\srv\\share", L"f", L"\\\\srv\\share", L"f"},
        {L"\\file", L"", L"file", L"", L"\\file"},  // a separator at 0 takes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + wcslen(c.path)));
        EXPECT_EQ(std::wstring(c.directory), Std(DirectoryPart(W(c.path))));
        EXPECT_EQ(std::wstring(c.name), Std(FileNamePart(W(c.path))));
        String path = W(c.path);
        EXPECT_EQ(std::wstring(c.taken), Std(TakeFolderPart(path)));
        EXPECT_EQ(std::wstring(c.left), Std(path));
    }
}

TEST(Path, SplittingKeepsTheFolderSeparatorAndTheMarker) {
    struct Case {
        const char* path;
        bool ok;
        const char* folder;
        const char* name;
    } cases[] = {
        {"C:\\dir\\file", true, "C:\\dir\\", "file"},
        {"C:file", true, "C:", "file"},
        {"file", true, "", "file"},
        {"", false, "", ""},
        {"|C:\\d\\f", true, "|C:\\d\\", "|f"},
        {"|X:rest", true, "|X:", "|rest"},
        {"|name", true, "", "|name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Old text in the outputs lets the row with the empty path show that a failed split clears
        // both.
        String folder("stale"), name("stale");
        EXPECT_EQ(c.ok, SplitPathA(String(c.path), folder, name));
        EXPECT_EQ(c.folder, Bytes(folder));
        EXPECT_EQ(c.name, Bytes(name));
    }
    String folder, name;
    ASSERT_TRUE(SplitPath(W(L"C:\\d\\f.txt"), folder, name));
    EXPECT_EQ(L"C:\\d\\", Std(folder));
    EXPECT_EQ(L"f.txt", Std(name));
    String path = W(L"C:\\dir\\sub\\file");
    EXPECT_EQ(L"file", Std(TakeFileNamePart(path)));
    EXPECT_EQ(L"C:\\dir\\sub", Std(path));
    path = W(L"C:\\file");
    TakeFileNamePart(path);
    EXPECT_EQ(L"C:\\", Std(path)) << "a root keeps its backslash";
    EXPECT_EQ("|\xE6\x96\x87", Bytes(FileNamePartA(String("|C:\\d\\\xE6\x96\x87"))));
}

TEST(Path, Extensions) {
    struct Case {
        const wchar_t* path;
        const wchar_t* changedToTxt;  // ChangeExtension(txt)
        bool added;                   // AddExtension(txt)
        const wchar_t* stripped;      // StripExtension
    } cases[] = {
        {L"a.b\\c", L"a.b\\c.txt", true, L"a.b\\c"},
        {L"C:\\a.exe", L"C:\\a.txt", false, L"C:\\a"},
        {L"C:\\", L"C:\\.txt", false, L"C:\\"},
        {L"C:", L"C:.txt", false, L"C:"},
        {L"x.", L"x.txt", false, L"x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + wcslen(c.path)));
        String changed = W(c.path);
        ChangeExtension(changed, L"txt");
        EXPECT_EQ(std::wstring(c.changedToTxt), Std(changed));
        String added = W(c.path);
        EXPECT_EQ(c.added, AddExtension(added, L".txt"));
        String stripped = W(c.path);
        StripExtension(stripped);
        EXPECT_EQ(std::wstring(c.stripped), Std(stripped));
    }
    String base, extension;
    ASSERT_TRUE(SplitExtension(W(L"C:\\d.x\\setup.tar.gz"), base, extension));
    EXPECT_EQ(L"C:\\d.x\\setup.tar", Std(base));
    EXPECT_EQ(L"gz", Std(extension));
    EXPECT_FALSE(SplitExtension(W(L"  "), base, extension));
}

// Two parts get one backslash between them, whether they bring none or both bring one. A bare
// drive gets none, since C:x and C:\x name different places.
TEST(Path, Joining) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* joined;
    } cases[] = {
        {L"C:", L"x", L"C:x"},
        {L"C:\\dir\\", L"\\x", L"C:\\dir\\x"},
        {L"C:\\dir", L"x", L"C:\\dir\\x"},
        {L"", L"x", L"x"},
        {L"C:\\dir", L"", L"C:\\dir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        EXPECT_EQ(std::wstring(c.joined), Std(JoinPath(W(c.folder), W(c.name))));
    }
    EXPECT_EQ(L"C:\\a\\b\\c", Std(JoinPath3(W(L"C:\\a"), W(L"b"), W(L"c"))));
}

// If either part has the marker, the result is UTF-8 with a single bar in front, and a part
// without it is converted first: E9, which is é in code page 1252, becomes C3 A9. Plain
// concatenation would mix two encodings in one string.
TEST(Path, EightBitJoinsMixAnsiAndUtf8) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
        const char* why;
    } cases[] = {
        {"C:\\Prog", "|name", "|C:\\Prog\\name", "an ANSI folder takes the marker"},
        {"C:\\Caf\xE9", "|\xE6\x96\x87", "|C:\\Caf\xC3\xA9\\\xE6\x96\x87", "and is re-encoded in UTF-8"},
        {"|C:\\\xE6\x96\x87", "caf\xE9", "|C:\\\xE6\x96\x87\\caf\xC3\xA9", "an ANSI name joins a UTF-8 folder"},
        {"|C:\\d\\", "|\\x", "|C:\\d\\x", "a name starting with a backslash, past its marker"},
        {"C:\\d", "x", "C:\\d\\x", "plain ANSI stays plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.joined, Bytes(JoinPathA(String(c.folder), String(c.name))));
    }
}

TEST(Path, StepUpFolder) {
    struct Case {
        const wchar_t* folder;
        bool ok;
        const wchar_t* parent;
    } cases[] = {
        {L"C:\\dir\\sub\\", true, L"C:\\dir"},
        {L"C:\\dir", true, L"C:\\"},
        {L"C:\\", true, L"C:\\"},  // a root stays and answers true
        {L"\\\\server", false, L"\\\\server"},
        {L"\\\\server\\share", true, L"\\\\server"},
        {L"\\dir", true, L"\\"},
        {L"dir\\sub", true, L"dir"},
        {L"dir", false, L"dir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder, c.folder + wcslen(c.folder)));
        String folder = W(c.folder);
        EXPECT_EQ(c.ok, StepUpFolder(folder));
        EXPECT_EQ(std::wstring(c.parent), Std(folder));
    }
}

// Each .. takes one folder off the base: from C:\a\b\c two steps remove c and b, which gives
// C:\a\x. False has several causes, namely a path that is already absolute, an empty one, or a
// relative base without flag 1, and the path keeps its text in those rows.
TEST(Path, MakeAbsolute) {
    struct Case {
        const wchar_t* path;
        const wchar_t* base;
        unsigned flags;
        bool changed;
        const wchar_t* result;
    } cases[] = {
        {L"..\\..\\x", L"C:\\a\\b\\c", 0, true, L"C:\\a\\x"},
        {L"..\\..\\..\\..\\x", L"C:\\a", 0, true, L"C:\\x"},  // steps end at the root
        {L"x", L"C:\\", 0, true, L"C:\\x"},
        {L"x", L"C:\\dir", 0, true, L"C:\\dir\\x"},
        {L"\\x", L"D:\\y", 0, true, L"D:\\x"},
        {L"C:\\x", L"D:\\y", 0, false, L"C:\\x"},
        {L"E:x", L"D:\\y", 0, true, L"E:\\y\\x"},  // the drive as written, the base's folders
        {L"\\\\srv\\x", L"D:\\y", 0, false, L"\\\\srv\\x"},
        {L"x", L"rel", 0, false, L"x"},
        {L"x", L"rel", 1, true, L"rel\\x"},
        {L"  x ", L" C:\\b", 0, true, L"C:\\b\\x"},
        {L"", L"C:\\", 0, false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + wcslen(c.path)) + " against " +
                     std::string(c.base, c.base + wcslen(c.base)));
        String path = W(c.path);
        EXPECT_EQ(c.changed, MakeAbsolutePath(path, W(c.base), c.flags));
        EXPECT_EQ(std::wstring(c.result), Std(path));
    }
}

TEST(Path, DriveLettersAndPrefixes) {
    EXPECT_EQ('C', DriveLetter(L"c:\\x", '?'));
    EXPECT_EQ('?', DriveLetter(L"\\\\srv", '?'));
    EXPECT_EQ('D', DriveLetterA("|d:\\x", 0));
    String path = W(L"C:\\App\\sub\\f");
    // Case and the white space around the prefix are ignored, and the backslash after it is
    // removed too, so a relative path remains.
    EXPECT_TRUE(StripFolderPrefix(path, W(L" c:\\APP ")));
    EXPECT_EQ(L"sub\\f", Std(path));
    EXPECT_FALSE(StripFolderPrefix(path, W(L"C:\\Ap")));
}

// The given n is used only if no number is found; otherwise the found one goes up by one, so (9)
// becomes (10). With kBumpInParentheses, (x) and () count as ordinary text and a new group follows
// them. The result is the number used, which may differ from n.
TEST(Path, BumpingNumbers) {
    struct Case {
        const wchar_t* path;
        int n;
        unsigned flags;
        const wchar_t* bumped;
        int used;
    } cases[] = {
        {L"setup(9).exe", 2, kBumpInParentheses, L"setup(10).exe", 10},
        {L"setup.exe", 2, kBumpInParentheses, L"setup(2).exe", 2},
        {L"setup(x).exe", 2, kBumpInParentheses, L"setup(x)(2).exe", 2},
        {L"setup().exe", 2, kBumpInParentheses, L"setup()(2).exe", 2},
        {L"setup.exe", 2, 0, L"setup2.exe", 2},
        {L"setup2.exe", 2, 0, L"setup3.exe", 3},
        {L"C:\\d.1\\log", 5, 0, L"C:\\d.1\\log5", 5},
        {L"a.txt9", 2, kBumpWholeName, L"a.txt10", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + wcslen(c.path)));
        String path = W(c.path);
        EXPECT_EQ(c.used, BumpName(path, c.n, c.flags));
        EXPECT_EQ(std::wstring(c.bumped), Std(path));
    }
}

// True means the path had to change and false that it was free already, so false is no failure.
// With a.txt and a2.txt taken, 3 is the first number that fits.
TEST(Path, UniqueNameSkipsExistingFiles) {
    ScratchFolder dir;
    ASSERT_TRUE(MakeFile(dir.Path(L"a.txt"), "1"));
    ASSERT_TRUE(MakeFile(dir.Path(L"a2.txt"), "2"));
    String path = dir.PathString(L"a.txt");
    EXPECT_TRUE(UniqueName(path, 0, 2));
    EXPECT_EQ(dir.Path(L"a3.txt"), Std(path));
    String free = dir.PathString(L"b.txt");
    EXPECT_FALSE(UniqueName(free, 0, 2));
    EXPECT_EQ(dir.Path(L"b.txt"), Std(free));
}

// Under 1252 é stays the single byte E9, while the CJK folder, which that page lacks, switches to
// the marker and UTF-8. Reading back uses the same code page, since text without the marker does
// not say which page wrote it.
TEST(Path, CodePageFormsRoundTrip) {
    struct Case {
        const wchar_t* wide;
        int codePage;
        const char* narrow;
        const char* why;
    } cases[] = {
        {L"C:\\plain", -1, "C:\\plain", "ASCII never carries the marker"},
        {L"C:\\plain", 65001, "C:\\plain", "whatever the code page"},
        {L"C:\\Caf\xE9", 1252, "C:\\Caf\xE9", "a code page that holds it"},
        {L"C:\\Caf\xE9", -1, "|C:\\Caf\xC3\xA9", "-1 always takes UTF-8"},
        {kCjkFolder, 1252, "|" "C:\\\xE6\x95\xB0\xE6\x8D\xAE", "a code page that lacks it"},
        {kCjkFolder, -1, "|" "C:\\\xE6\x95\xB0\xE6\x8D\xAE", "CJK through -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        String narrow;
        ASSERT_TRUE(ToCodePage(W(c.wide), narrow, c.codePage));
        EXPECT_EQ(c.narrow, Bytes(narrow));
        String back;
        ASSERT_TRUE(ToWide(narrow, back, c.codePage));
        EXPECT_EQ(std::wstring(c.wide), Std(back));
        String inPlace(narrow);
        ASSERT_TRUE(ToWideInPlace(inPlace, c.codePage));
        EXPECT_EQ(std::wstring(c.wide), Std(inPlace));
    }
}

TEST(Path, CjkNamesReachTheFileSystemThroughTheMarker) {
    ScratchFolder dir;
    String folder;
    ASSERT_TRUE(ToCodePage(dir.PathString(), folder, -1));
    String path = JoinPathA(folder, String((std::string("|") + kCjkNameUtf8).c_str()));
    ASSERT_EQ(kFileOk, WriteFileStringA(path.Chars(), String("data")));
    // Reading through the wide name shows that the marker was honoured; bytes taken as ANSI would
    // have made a file with another name.
    EXPECT_EQ("data", FileBytes(dir.Path(kCjkName))) << "the UTF-16 name the system stored";
    EXPECT_TRUE(FileExistsA(path.Chars()));
    String wide;
    ASSERT_TRUE(ToWide(path, wide, -1));
    EXPECT_EQ(dir.Path(kCjkName), Std(wide));
    String back;
    ASSERT_TRUE(ToCodePage(wide, back, -1));
    EXPECT_EQ(Bytes(path), Bytes(back));
    // This needs a scratch path in plain ASCII: folder then has no marker of its own, and the bar
    // from the name moves to the front of the whole path.
    EXPECT_EQ(std::string("|") + Bytes(folder) + "\\" + kCjkNameUtf8, Bytes(path));
}

TEST(Path, SamePathAndSameFile) {
    ScratchFolder dir;
    ASSERT_TRUE(MakeFile(dir.Path(L"f.txt"), "same"));
    ASSERT_TRUE(MakeFile(dir.Path(L"copy.txt"), "same"));
    ASSERT_TRUE(::CreateHardLinkW(dir.Path(L"link.txt").c_str(), dir.Path(L"f.txt").c_str(), nullptr));
    EXPECT_TRUE(SamePath(dir.PathString(L"sub\\..\\F.TXT"), dir.PathString(L"f.txt")));
    EXPECT_TRUE(SamePath(W(dir.Path() + L"\\"), dir.PathString()));
    EXPECT_FALSE(SamePath(dir.PathString(L"f.txt"), dir.PathString(L"copy.txt")));
    EXPECT_TRUE(PathIsWithin(dir.PathString(), dir.PathString(L"x\\y")));
    // As text x begins xy, but a folder has to match up to a separator.
    EXPECT_FALSE(PathIsWithin(dir.PathString(L"x"), dir.PathString(L"xy")));
    EXPECT_TRUE(SameFile(dir.PathString(L"f.txt"), dir.PathString(L"link.txt")));
    EXPECT_FALSE(SameFile(dir.PathString(L"f.txt"), dir.PathString(L"copy.txt")));
    EXPECT_FALSE(SameFile(dir.PathString(L"f.txt"), dir.PathString(L"missing.txt")));
    // Equal paths count as the same file even when there is nothing to open.
    EXPECT_TRUE(SameFile(dir.PathString(L"missing.txt"), dir.PathString(L"missing.txt")));
}

TEST(Path, SystemFormsFallBackToTheInput) {
    ScratchFolder dir;
    ASSERT_TRUE(MakeFile(dir.Path(L"a long file name.text"), ""));
    // This needs a volume that creates 8.3 names; where they are turned off, the short path equals
    // the long one and the next check fails.
    String shortName = ShortPathName(dir.PathString(L"a long file name.text"));
    EXPECT_NE(dir.Path(L"a long file name.text"), Std(shortName));
    EXPECT_EQ(dir.Path(L"a long file name.text"), Std(LongPathName(shortName)));
    EXPECT_EQ(dir.Path(L"missing"), Std(LongPathName(dir.PathString(L"missing"))));
    EXPECT_TRUE(LongPathName(String()).IsEmpty());
    String canonical = W(L"C:\\a\\.\\b\\..\\c");
    // The answer tells whether the text changed: the single dot drops out and .. takes b with it,
    // which leaves C:\a\c.
    EXPECT_TRUE(CanonicalPath(canonical));
    EXPECT_EQ(L"C:\\a\\c", Std(canonical));
    EXPECT_FALSE(CanonicalPath(canonical)) << "already canonical";
}
