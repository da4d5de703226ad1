// The uninstall record: what the writer lays out byte for byte, and what the parser reads back.
#include "installer/UninstallRecord.h"

#include <gtest/gtest.h>

#include <string>

#include "installer/InstallerState.h"
#include "installer/Settings.h"

namespace {

// Takes Length() bytes instead of stopping at a null, so a comparison covers everything the String
// holds.
std::string Bytes(const String& s) { return std::string(s.Chars(), size_t(s.Length())); }

// Builds a table of one language and 1000 text numbers, each row holding a single empty text, then
// fills in the given pairs. Numbers must lie in 0 to 999, because the rows are reached without a
// check. An earlier table is replaced, so a second call also wipes the texts of the first.
void UseTexts(std::initializer_list<std::pair<int, const wchar_t*>> texts) {
    LanguageNames.Reset(1);
    LanguageTexts.Reset(1000);
    for (int i = 0; i < 1000; ++i) LanguageTexts.At(i)->Reset(1);
    for (auto& t : texts) *LanguageTexts.At(t.first)->At(0) = String(t.second);
    CurrentLanguage = 0;
}

// The uninstall list, the settings, the section texts and the language table are shared by the
// whole process. Each test therefore starts by emptying them, or the entries of one test would
// show up in the bytes another one compares.
class UninstallRecordTest : public testing::Test {
protected:
    void SetUp() override {
        ResetUninstallList();
        Settings = InstallerSettings();
        UninstallAssociations().Clear();
        UninstallFirewall().Clear();
        UninstallInf().Clear();
        UninstallMsi().Clear();
        UseTexts({});
    }
};

TEST_F(UninstallRecordTest, ListRefusesShortTextsAndRepeatedFolders) {
    EXPECT_FALSE(AddUninstallEntry(String("C:\\"), kUninstallFile));  // three bytes
    EXPECT_TRUE(AddUninstallEntry(String("C:\\App\\a.txt"), kUninstallFile));
    EXPECT_TRUE(AddUninstallEntry(String("C:\\App\\a.txt"), kUninstallFile));  // files may repeat
    EXPECT_TRUE(AddUninstallEntry(String("C:\\App\\Sub"), kUninstallFolder));
    EXPECT_FALSE(AddUninstallEntry(String("c:\\app\\SUB"), kUninstallFolder));  // any letter case
    EXPECT_TRUE(AddUninstallEntry(String("\\HKLM\\Software\\X\\Value"), kUninstallValue));
    EXPECT_TRUE(AddUninstallEntry(String("\\HKLM\\Software\\X"), kUninstallKey));
    EXPECT_TRUE(AddUninstallEntry(String("\\HKLM\\Software\\Y"), kUninstallKey64));
    EXPECT_TRUE(AddUninstallEntry(String("C:\\odd.txt"), 9));  // unknown kinds get no prefix
    // The wide variant puts "|" in front and stores UTF-8: U+4E2D becomes the three bytes E4 B8
    // AD.
    EXPECT_TRUE(AddUninstallEntryW(String(L"C:\\App\\\u4e2d.txt"), kUninstallFile));
    // Accepted entries stand in the order they were added, one per line, and the two refused calls
    // leave no trace. The prefix carries the kind: "~" folder, "!" value, "^" key, "*" 64-bit key,
    // none for a plain file.
    EXPECT_EQ("C:\\App\\a.txt\r\nC:\\App\\a.txt\r\n~C:\\App\\Sub\r\n!\\HKLM\\Software\\X\\Value\r\n"
              "^\\HKLM\\Software\\X\r\n*\\HKLM\\Software\\Y\r\nC:\\odd.txt\r\n|C:\\App\\\xE4\xB8\xAD.txt\r\n",
              Bytes(UninstallList()));
}

TEST_F(UninstallRecordTest, FileHoldsOnlyTheListAndTheStringsWhenNothingElseWasMade) {
    UseTexts({{10, L"Ten"}, {53, L"Remove \u00e9?"}});
    Settings.installerTitle = String(L"Title");
    AddUninstallEntry(String("C:\\App\\a.txt"), kUninstallFile);
    std::string data = Bytes(BuildUninstallData());
    // The first line break ends the list entry. The two blank lines after it are written although
    // no other section follows.
    std::string expected = "C:\\App\\a.txt\r\n\r\n\r\n[Strings]\r\n";
    // These numbers are written even when their text is empty: 15 gives "~15", a line break and an
    // empty line. A number added to or dropped from the writer must change here too.
    for (int n : {10, 15, 20, 30, 34, 35, 49, 53, 55, 56, 57, 58, 59, 65, 67, 68, 69, 70, 71, 74, 79, 80, 99, 100,
                  101, 104, 107, 108, 109, 110, 111}) {
        expected += "~" + std::to_string(n) + "\r\n";
        expected += n == 10 ? "Ten" : n == 53 ? "Remove \xC3\xA9?" : "";
        expected += "\r\n";
    }
    // The installer title travels among the strings under the number 999.
    expected += "~999\r\nTitle\r\n";
    EXPECT_EQ(expected, data);
}

TEST_F(UninstallRecordTest, EverySectionRoundTripsThroughTheParser) {
    // Text 20 checks that a line break inside a text survives. Text 55 begins with "~", the mark
    // of a number line, and is expected to come back empty.
    UseTexts({{20, L"line one\r\nline two"}, {55, L"~ not a text of its own"}});
    Settings.installerTitle = String(L"The Title");
    AddUninstallEntry(String("C:\\App\\a.txt"), kUninstallFile);
    AddUninstallEntry(String("C:\\App"), kUninstallFolder);
    AutoCloseEntry closing;
    // The comma checks that a pattern containing one is read back whole and not split there.
    closing.classPattern = String(L"Class, with comma");
    closing.titlePattern = String("*Title");
    closing.displayName = String("App");
    closing.action = 2;
    Settings.autoClose.AddTail(closing);
    // Fields are parted by "~!~". The second record has nothing after its second separator, so its
    // third field, the verb, is empty.
    UninstallAssociations().AssignCStr(".abc~!~App.Doc~!~open~!~C:\\App\\i.ico\r\n.def~!~Other~!~\r\n");
    UninstallFirewall().AssignCStr("8080;Port;1;1\r\n");
    UninstallInf().AssignCStr("C:\\Windows\\INF\\oem1.inf\r\n");
    UninstallMsi().AssignCStr("\"C:\\App\\p.msi\",2\r\n");
    Settings.registryLines = String(L"\\HKLM\\Software\\App,Name,1,\u00e9,3\r\n");
    // The two records differ in their flags: 8 is written and comes back, 4 is not.
    FileDeletion kept, skipped;
    kept.pattern = String("C:\\App\\*.tmp");
    kept.conditionKind = 4;
    kept.conditionValue = String("0");
    kept.flags = 8;
    skipped.pattern = String("C:\\App\\x");
    skipped.flags = 4;
    Settings.fileDeletions.AddTail(kept);
    Settings.fileDeletions.AddTail(skipped);
    String data = BuildUninstallData();

    // Settings and texts are wiped between writing and parsing, so whatever the checks find in
    // them must have come out of data.
    Settings = InstallerSettings();
    UseTexts({});
    ParsedUninstallData parsed;
    ParseUninstallData(data, parsed);
    std::string entries;
    Position at;
    // The bar after each entry makes empty ones visible: two entries and two blank lines give two
    // texts followed by two bare bars.
    for (String* e = parsed.entries.Begin(at); e; e = parsed.entries.Next(at)) entries += Bytes(*e) + "|";
    EXPECT_EQ("C:\\App\\a.txt|~C:\\App|||", entries);  // and the two blank lines before the first section
    ASSERT_EQ(1, parsed.associations.Count());       // a line without a verb is dropped
    EXPECT_EQ(".abc", Bytes(parsed.associations.First()->extension));
    EXPECT_EQ("C:\\App\\i.ico", Bytes(parsed.associations.First()->icon));
    EXPECT_EQ("8080;Port;1;1", Bytes(*parsed.firewall.First()));
    EXPECT_EQ("C:\\Windows\\INF\\oem1.inf", Bytes(*parsed.inf.First()));
    EXPECT_EQ("\"C:\\App\\p.msi\",2", Bytes(*parsed.msi.First()));
    EXPECT_TRUE(String(L"line one\r\nline two").IsEqualW(*LanguageTexts.At(20)->At(0)));
    // A missing text and an empty one both count as length 0 here.
    EXPECT_EQ(0, LanguageTexts.At(55)->Get(0) ? LanguageTexts.At(55)->At(0)->Length() : 0);
    EXPECT_TRUE(String(L"The Title").IsEqualW(Settings.installerTitle));
    ASSERT_EQ(1, Settings.autoClose.Count());
    EXPECT_TRUE(String(L"Class, with comma").IsEqualW(Settings.autoClose.First()->classPattern));
    EXPECT_EQ(4, Settings.autoClose.First()->modeMask);  // action 2: after the confirmation
    EXPECT_TRUE(String(L"\\HKLM\\Software\\App,Name,1,\u00e9,3\r\n").IsEqualW(Settings.registryLines));
    ASSERT_EQ(1, Settings.fileDeletions.Count());  // only the uninstall-time record was kept
    EXPECT_EQ("C:\\App\\*.tmp", Bytes(Settings.fileDeletions.At(0)->pattern));
    EXPECT_EQ(4, Settings.fileDeletions.At(0)->conditionKind);
    EXPECT_EQ(8, Settings.fileDeletions.At(0)->flags);
}

TEST_F(UninstallRecordTest, ParserEdges) {
    struct Case {
        const char* what;
        const char* content;
        // The number of lines expected in the list, that is, before the first section header.
        int entries;
        const wchar_t* text20;
    };
    const Case cases[] = {
        {"no header at all: everything is list", "a\r\nb\r\n", 2, L""},
        {"numbers 0 and 1001 are ignored with their lines", "[Strings]\r\n~0\r\nzero\r\n~1001\r\nbig\r\n~20\r\nok\r\n", 0,
         L"ok"},
        {"trailing line breaks are cut", "[Strings]\r\n~20\r\nkept\r\n\r\n\r\n", 0, L"kept"},
        {"a header ends a text", "[Strings]\r\n~20\r\nlast\r\n[INF]\r\nx.inf\r\n", 0, L"last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh table for each case, so that text 20 of one case cannot satisfy the next.
        UseTexts({});
        ParsedUninstallData parsed;
        ParseUninstallData(String(c.content), parsed);
        EXPECT_EQ(c.entries, parsed.entries.Count());
        // Get may return null for a text that is not there, which is compared as an empty one.
        const String* text = LanguageTexts.At(20)->Get(0);
        EXPECT_TRUE(String(c.text20).IsEqualW(text ? *text : String()));
    }
}

}  // namespace
