/*
 * Runs file patterns against a small tree of real files and compares the names, byte totals,
 * status codes and message texts that come back. One folder scan is tested first, then the parsing
 * of whole pattern lists, which adds defaults, duplicates and placeholders, and last the sorting
 * of entries built in memory. The fixture rebuilds the tree for each scanning test. Several tests
 * reuse one result list or parameter block across calls, so their steps depend on the order they
 * stand in.
 */
#include "platform/FileSpec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/List.h"
#include "tests/platform/FileFixture.h"

namespace {
std::vector<std::wstring> Names(const PtrVector<FileInfoW>& list) {
    std::vector<std::wstring> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(Std(list.At(i)->name));
    return names;
}

// Takes its argument by value, so the caller's list keeps its order. Scan results pass through
// here because the order in which a folder lists its files is not part of what is tested.
std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// All entries share one date, so only the time of day can order them by time.
FileInfoW Entry(const wchar_t* name, int hour, int minute, int second) {
    FileInfoW info;
    info.name = String(name);
    info.lastWrite.year = 2024;
    info.lastWrite.month = 3;
    info.lastWrite.day = 9;
    info.lastWrite.hour = hour;
    info.lastWrite.minute = minute;
    info.lastWrite.second = second;
    return info;
}

// Cuts each wide unit to one byte, which keeps the text intact only for ASCII, so the scratch path
// must be ASCII as well.
std::string Narrow(const String& wide) {
    std::string out;
    for (int i = 0; i < wide.LengthW(); ++i) out += char(wide.CharsW()[i]);
    return out;
}
}  // namespace

class FileSpecTest : public testing::Test {
protected:
    // Parents are made before children because CreateDirectoryW creates one level only. The sizes
    // make totals telling: the three .log files hold 5, 3 and 2 bytes, so a recursive *.log scan
    // must give 10, and 5 if it stays in app.
    void SetUp() override {
        ASSERT_TRUE(::CreateDirectoryW(dir_.Path(L"app").c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW(dir_.Path(L"app\\sub").c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW(dir_.Path(L"app\\sub\\deeper").c_str(), nullptr));
        ASSERT_TRUE(MakeFile(dir_.Path(L"app\\a.log"), "12345"));
        ASSERT_TRUE(MakeFile(dir_.Path(L"app\\b.txt"), "1"));
        ASSERT_TRUE(MakeFile(dir_.Path(L"app\\sub\\c.log"), "123"));
        ASSERT_TRUE(MakeFile(dir_.Path(L"app\\sub\\deeper\\d.log"), "12"));
        ASSERT_TRUE(MakeFile(dir_.Path(L"app\\sub\\Thumbs.db"), "t"));
    }
    ScratchFolder dir_{L"spec"};
};

TEST_F(FileSpecTest, ScansMatchInEverySubfolderAndSumSizes) {
    // One list serves all rows. Without kSpecAppend a scan has to drop the names of the row
    // before, or the comparison of the next row fails.
    PtrVector<FileInfoW> list;
    struct Case {
        std::wstring spec;
        unsigned flags;
        int64_t total;
        std::vector<std::wstring> names;
        const char* why;
    } cases[] = {
        {dir_.Path(L"app\\*.log /s"), 0, 10,
         {dir_.Path(L"app\\a.log"), dir_.Path(L"app\\sub\\c.log"), dir_.Path(L"app\\sub\\deeper\\d.log")},
         "recursive, full paths"},
        {dir_.Path(L"app\\*.log"), kSpecNamesOnly, 5, {L"a.log"}, "one folder, names only"},
        {dir_.Path(L"app\\sub\\*"), kSpecNamesOnly, 4, {L"Thumbs.db", L"c.log"}, "files only by default"},
        {dir_.Path(L"app\\sub\\*"), kSpecNamesOnly | kSpecNoShellFiles, 3, {L"c.log"}, "no shell files"},
        {dir_.Path(L"app\\sub\\*"), kSpecNamesOnly | kSpecKeepFolders, 4, {L"Thumbs.db", L"c.log", L"deeper"},
         "folders kept"},
        {dir_.Path(L"app\\*"), kSpecNamesOnly | kSpecFoldersOnly, 0, {L"sub"}, "folders only"},
        {dir_.Path(L"app\\none.*"), 0, 0, {}, "no match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.total, ScanFileSpec(W(c.spec), list, c.flags | kSpecNoPumping, nullptr, nullptr));
        EXPECT_EQ(Sorted(c.names), Sorted(Names(list)));
    }
    // The file b.txt holds one byte, so the returned total is 1 and the subtraction brings it to
    // 0.
    EXPECT_EQ(0, ScanFileSpec(W(dir_.Path(L"app\\b.txt")), list, kSpecAppend | kSpecNoPumping, nullptr, nullptr) - 1);
    EXPECT_EQ(1, list.Count()) << "appended to the empty result of the last row";
}

TEST_F(FileSpecTest, AStopInTheCallbackEndsTheWholeScan) {
    PtrVector<FileInfoW> list;
    int seen = 0;
    // A lambda without captures converts to a plain function pointer, so the counter has to travel
    // through the user pointer. It is raised before the decision, which means the entry that stops
    // the scan is counted too.
    auto stopOnDeeper = [](const FileInfoW& entry, const String&, void* user) {
        ++*static_cast<int*>(user);
        return Std(entry.name) == L"d.log" ? int(kScanStop) : int(kScanTake);
    };
    EXPECT_EQ(-2, ScanFileSpec(W(dir_.Path(L"app\\*.log /s")), list, kSpecNoPumping, stopOnDeeper, &seen));
    EXPECT_EQ(DWORD(ERROR_OPERATION_ABORTED), ::GetLastError());
    // Only d.log stops the scan, so a count of 3 means a.log and c.log were offered before it: the
    // files of the upper folders come first.
    EXPECT_EQ(3, seen);
}

TEST_F(FileSpecTest, ParsedListsReportWhatIsMissing) {
    String message;
    PtrVector<FileInfoW> results;
    List<int> lines;
    int64_t total = -1;
    FileSpecParameters p;
    std::wstring app = dir_.Path(L"app");
    p.patterns = W(app + L"\\*.log\r\n" + app + L"\\missing.txt\r\n; comment\r\n" + app + L"\\*.none;" + app +
                        L"\\A.LOG\r\nrelative.txt");
    p.results = &results;
    p.defaultFolder = W(L"");
    p.message = &message;
    p.lineIndexes = &lines;
    p.totalSize = &total;
    p.flags = kSpecCommentLines | kSpecDefaultAsGiven | kSpecNoPumping;
    EXPECT_EQ(kSpecDone, ParseFileSpecs(p));
    EXPECT_EQ(std::vector<std::wstring>{dir_.Path(L"app\\a.log")}, Names(results));
    // a.log is found by *.log and again as A.LOG: 5 + 5 = 10, though the results keep one entry.
    EXPECT_EQ(10, total) << "sizes add up as found, before duplicates are dropped";
    ASSERT_EQ(1, lines.Count());
    // Stored line indexes start at 0, while the line numbers in the messages start at 1.
    EXPECT_EQ(0, *lines.First());
    std::string lower = Narrow(W(app));
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    // Messages follow the order of the patterns, and none of these problems changes the result
    // from kSpecDone. The duplicate is named in lower case, which is why the expected path is
    // lowered first.
    EXPECT_EQ("The file \"" + Narrow(W(app)) + "\\missing.txt\" on line 2 does not exist.\r\n"
              "The file specification \"" + Narrow(W(app)) + "\\*.none\" on line 4 does not match any files.\r\n"
              "The file \"" + lower + "\\a.log\" occurs more than once.\r\n"
              "The file specification \"relative.txt\" on line 5 is not an absolute path.  "
              "Please include the drive and directory.\r\n",
              Narrow(message));
}

TEST_F(FileSpecTest, ParsingFlags) {
    String message;
    PtrVector<FileInfoW> results;
    FileSpecParameters p;
    p.results = &results;
    p.message = &message;
    p.flags = kSpecRequireSome | kSpecNoPumping;
    p.patterns = W(L"  \r\n");
    EXPECT_EQ(kSpecNothing, ParseFileSpecs(p));
    EXPECT_EQ("No files were specified.\r\n", Narrow(message));

    // The next call does not pass kSpecClearMessage, so the text is cleared by hand and the
    // IsEmpty check below speaks for that call alone.
    message.Clear();
    p.flags = kSpecPlaceholders | kSpecNoPumping | kSpecNamesOnly | kSpecNoExtension | kSpecSortByName;
    p.defaultFolder = W(dir_.Path(L"app"));
    p.patterns = W(L"sub\\c.log;gone.dat /s");
    EXPECT_EQ(kSpecDone, ParseFileSpecs(p));
    EXPECT_EQ((std::vector<std::wstring>{L"c", L"gone"}), Names(results)) << "a placeholder for the missing name";
    // Size -1 marks the placeholder, which keeps it apart from a real file of 0 bytes.
    EXPECT_EQ(-1, results.At(1)->Size());
    EXPECT_TRUE(message.IsEmpty());

    // A missing default folder is reported but does not stop the parse, since the absolute pattern
    // can be resolved without it.
    p.flags = kSpecNoPumping | kSpecClearMessage;
    p.defaultFolder = W(dir_.Path(L"nowhere"));
    p.patterns = W(dir_.Path(L"app\\b.txt"));
    EXPECT_EQ(kSpecDone, ParseFileSpecs(p));
    EXPECT_EQ("The default path \"" + Narrow(W(dir_.Path(L"nowhere"))) + "\" does not exist.\r\n", Narrow(message));
    EXPECT_EQ(std::vector<std::wstring>{dir_.Path(L"app\\b.txt")}, Names(results));

    List<String> names;
    names.AddTail(W(L"stale"));
    p.patterns = W(dir_.Path(L"app\\*.log /s"));
    p.flags = kSpecNoPumping | kSpecSortByName | kSpecSortReversed | kSpecNamesOnly;
    EXPECT_EQ(kSpecDone, ExpandFileSpecs(p, names));
    EXPECT_EQ(3, names.Count()) << "the stale name went first";
    EXPECT_EQ(L"d.log", Std(*names.First())) << "Z to A";
    EXPECT_EQ(L"a.log", Std(*names.Last()));
}

TEST(SortFileInfos, StableByTimeAndByName) {
    PtrVector<FileInfoW> list;
    list.AddTail(Entry(L"b", 10, 0, 0));
    list.AddTail(Entry(L"a", 10, 0, 1));  // within two seconds of b
    list.AddTail(Entry(L"C", 12, 0, 0));
    list.AddTail(Entry(L"d", 9, 0, 0));
    SortFileInfos(list, kSpecSortByTime);
    EXPECT_EQ((std::vector<std::wstring>{L"C", L"a", L"b", L"d"}), Names(list)) << "newest first";
    SortFileInfos(list, kSpecSortByTime | kSpecSortReversed);
    EXPECT_EQ((std::vector<std::wstring>{L"d", L"b", L"a", L"C"}), Names(list));
    // Ignoring case puts C between b and d. By character code it would come first, as 'C' is 67
    // and 'a' is 97.
    SortFileInfos(list, kSpecSortByName);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"C", L"d"}), Names(list)) << "no case";
    SortFileInfos(list, kSpecSortByName | kSpecSortByTime);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"C", L"d"}), Names(list)) << "both asked: unsorted";

    // One-second steps: each neighbour "equal", the ends not. The order must still be strict.
    PtrVector<FileInfoW> chain;
    // 7 and 300 share no factor, so (i * 7) % 300 takes each value from 0 to 299 once, in shuffled
    // order: i = 43 gives 301 % 300 = 1.
    for (int i = 0; i < 300; ++i) {
        wchar_t name[8];
        swprintf(name, 8, L"%03d", (i * 7) % 300);
        // The name is the entry's number of seconds after 8:00, so 065 gets 08:01:05. Padding to
        // three digits makes text order equal time order.
        chain.AddTail(Entry(name, 8 + ((i * 7) % 300) / 3600, (((i * 7) % 300) / 60) % 60, ((i * 7) % 300) % 60));
    }
    SortFileInfos(chain, kSpecSortByTime);
    ASSERT_EQ(300, chain.Count());
    // Newest first means names fall from 299 to 000, so each must be less than the one before it.
    for (int i = 1; i < chain.Count(); ++i) EXPECT_LT(Std(chain.At(i)->name), Std(chain.At(i - 1)->name));
}
