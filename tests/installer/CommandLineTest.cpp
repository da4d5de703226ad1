/*
 * Runs installer command lines through ParseCommandLine and compares the options it fills in or
 * the usage message it returns. The first table covers which atoms are accepted or refused; the
 * tests after it look at the values taken from accepted ones. Each parse that must start from
 * defaults gets its own CommandLineOptions, since the parser writes into the object it is given.
 * Wide and narrow results are turned into standard strings by length, so that a mismatch prints
 * readably.
 */
#include "installer/CommandLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring W(const String& s) { return std::wstring(s.CharsW(), size_t(s.LengthW())); }
std::string A(const String& s) { return std::string(s.Chars(), size_t(s.Length())); }

struct ParseCase {
    const wchar_t* line;
    bool ok;
    const wchar_t* error;  // the usage message's first part when !ok
};

const ParseCase kCases[] = {
    {L"", true, L""},                                   // no atoms at all
    {L"-a", true, L""},                                 // "-" works like "/"
    {L"/A", true, L""},                                 // case does not matter
    {L"/", true, L""},                                  // an empty atom is accepted
    {L"/x", false, L"Illegal command line atom:\r\nx"}, // the atom without its slash
    {L"x", false, L"Unexpected command line parameter:\r\nx"},
    {L"/a /silent stray", false, L"Unexpected command line parameter:\r\nstray"},
    {L"/aa", false, L"Illegal command line atom:\r\naa"},  // "A" must match whole
    {L"/r:prog", false, L"Illegal command line atom:\r\nr:prog"},  // R needs the quote
    {L"/silentx", false, L"Illegal command line atom:\r\nsilentx"},
    // A 20th atom is never read, however bad it is.
    {L"/a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a bogus", true, L""},
    {L"/a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a bogus", false,
     L"Unexpected command line parameter:\r\nbogus"},
};

TEST(CommandLine, AcceptsAndRefusesAtoms) {
    for (const ParseCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line: " << std::string(c.line, c.line + wcslen(c.line)));
        CommandLineOptions options;
        String error;
        EXPECT_EQ(c.ok, ParseCommandLine(String(c.line), options, error));
        // Checked for accepted lines too, where the message must have stayed empty.
        EXPECT_EQ(std::wstring(c.error), W(error));
    }
}

// A backslash before the closing quote does not escape it, so /N: is still read as an atom of its
// own. Silent mode switches automatic mode on as well, but automatic mode leaves silent off.
TEST(CommandLine, ModesAndValues) {
    CommandLineOptions o;
    String error;
    ASSERT_TRUE(ParseCommandLine(String(L"-a /d:\"C:\\Program Files\\X\\\" /N:\"My App\" /MIN"), o, error));
    EXPECT_TRUE(o.automatic);
    EXPECT_FALSE(o.silent);
    EXPECT_TRUE(o.minimised);
    EXPECT_TRUE(o.hasInstallDir);
    EXPECT_EQ(L"C:\\Program Files\\X", W(o.installDir));  // quotes and one backslash gone
    EXPECT_TRUE(o.hasProductName);
    EXPECT_EQ(L"My App", W(o.productName));

    CommandLineOptions s;
    ASSERT_TRUE(ParseCommandLine(String(L"/SILENT"), s, error));
    EXPECT_TRUE(s.automatic);
    EXPECT_TRUE(s.silent);
}

// Without quotes a value ends at the next space, which is why the second /d: is seen as a new atom
// and replaces the first.
TEST(CommandLine, LaterAtomsOverrideEarlierOnes) {
    CommandLineOptions o;
    String error;
    ASSERT_TRUE(ParseCommandLine(String(L"/d:C:\\one /d:C:\\two\\"), o, error));
    EXPECT_EQ(L"C:\\two", W(o.installDir));
}

struct UninstallCase {
    const wchar_t* line;
    const wchar_t* target;
};

// A missing name is no parse error: `uninstall` is set and the target stays empty, so callers have
// to test for that.
TEST(CommandLine, UninstallTargets) {
    const UninstallCase cases[] = {
        {L"/u", L""},                       // no name: the entry refuses it
        {L"/u:", L""},                      // colon and nothing after it
        {L"/Uninstall", L""},               // U followed by the text "ninstall"
        {L"/u:\"My Product\"", L"My Product"},
        {L"-U:Plain", L"Plain"},
    };
    for (const UninstallCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.line, c.line + wcslen(c.line)));
        CommandLineOptions o;
        String error;
        ASSERT_TRUE(ParseCommandLine(String(c.line), o, error));
        EXPECT_TRUE(o.uninstall);
        EXPECT_EQ(std::wstring(c.target), W(o.uninstallTarget));
    }
}

// Quotes delimit the value, so a backtick stands for a quote inside it, and in batch text ~~
// stands for a line break. /b1 to /b3 fill indexes 0 to 2, and one that is not given stays empty.
TEST(CommandLine, RunAndBatchAdditions) {
    CommandLineOptions o;
    String error;
    ASSERT_TRUE(ParseCommandLine(
        String(L"/r:\"C:\\p.exe `arg`\" /b1:\"echo a~~echo `b`\" /B3:\"x\""), o, error));
    EXPECT_EQ(L"C:\\p.exe \"arg\"", W(o.runAfterSuccess));
    EXPECT_EQ("echo a\r\necho \"b\"", A(o.batchAdditions[0]));
    EXPECT_EQ("", A(o.batchAdditions[1]));
    EXPECT_EQ("x", A(o.batchAdditions[2]));
}

TEST(CommandLine, BatchAdditionsMarkWhatTheCodePageLacks) {
    CommandLineOptions o;
    String error;
    // The line is wide but batch additions are kept as narrow text, so U+4E2D has to be converted
    // and comes out as a question mark.
    ASSERT_TRUE(ParseCommandLine(String(L"/b2:\"echo \u4e2d\""), o, error));
    EXPECT_EQ("echo ?", A(o.batchAdditions[1]));
}

}  // namespace
