// The checks of an entered destination folder, over a stand-in for the drives and folders.
#include "installer/DestinationChecks.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <deque>
#include <string>

#include "installer/InstallerState.h"
#include "installer/Payload.h"
#include "installer/Settings.h"
#include "tests/installer/WizardSupport.h"

namespace {

std::wstring Folded(const String& s) {
    std::wstring w = W(s);
    while (!w.empty() && w.back() == L'\\') w.pop_back();
    for (wchar_t& c : w) c = wchar_t(std::towlower(c));
    return w;
}

// Drives C (fixed, 10 GB free), N (network), R (read-only), E (removable); every other letter
// is missing. Folders exist when listed.
class FakeProbe : public DestinationProbe {
public:
    void ReservedFolders(String folders[5]) override {
        folders[0] = String(L"C:\\Users\\Public\\Desktop");
        folders[1] = String(L"C:\\Users\\me\\Desktop");
        folders[2] = String(L"C:\\ProgramData\\Start Menu");
        folders[3] = String(L"C:\\Users\\me\\Start Menu");
        folders[4] = String();  // no profiles root on this system
    }
    String ProgramFilesFolder(int view) override {
        // The spelling returned here is what the refusal shows: entering c:\program files yields
        // "Not C:\Program Files itself."
        return String(view == 1 ? L"C:\\Program Files (x86)" : L"C:\\Program Files");
    }
    bool SameFolder(const String& a, const String& b) override { return Folded(a) == Folded(b); }
    // The search is case-sensitive, so both cases of each letter are listed; the other drive
    // checks raise the letter to upper case instead.
    bool DriveExists(wchar_t letter) override { return std::wstring(L"CNREcnre").find(letter) != std::wstring::npos; }
    bool IsNetworkDrive(wchar_t letter) override { return std::towupper(letter) == L'N'; }
    bool IsReadOnlyVolume(wchar_t letter) override { return std::towupper(letter) == L'R'; }
    bool IsRemovableDrive(wchar_t letter) override { return std::towupper(letter) == L'E'; }
    int64_t NeededSpace(wchar_t) override { return needed; }
    // The same for every letter: the default need of 1000 bytes fits easily, while the 20000000000
    // used by the space test is twice what is free.
    int64_t FreeSpace(wchar_t) override { return 10000000000LL; }
    bool FolderExists(const String& folder) override { return existing.find(Folded(folder)) != std::wstring::npos; }
    bool CreateFolder(const String& folder, String& reason) override {
        // Noted before the outcome is decided, so `created` lists attempts, failed ones included.
        // `existing` is not changed by a creation.
        created += W(folder) + L";";
        if (createFails) reason = String(L"Access is denied.");
        return !createFails;
    }
    bool CanMakeTempFile(const String&) override { return !tempFails; }
    bool Ask(const String& question, const String& caption) override {
        asked += W(question) + L"|" + W(caption) + L";";
        // Prepared answers are used up in order; once none are left, the reply is yes.
        bool yes = answers.empty() ? true : answers.front();
        if (!answers.empty()) answers.pop_front();
        return yes;
    }

    int64_t needed = 1000;
    std::wstring existing = L"c:\\old product;";  // folded, each followed by ";"
    bool createFails = false;
    bool tempFails = false;
    std::deque<bool> answers;
    std::wstring asked, created;
};

class DestinationChecks : public testing::Test {
protected:
    // The wording differs from text to text, so a message shows which check produced it. Check 1
    // uses text 14, check 2 text 16, check 3 text 66, check 4 text 17, check 5 text 18, checks 6
    // and 7 text 96, and check 8 text 30. Check 9 asks with 19 and 20, check 10 with 22 or 23 and
    // caption 24, and checks 11 and 12 report with 25 and 73.
    void SetUp() override {
        state.SetText(14, L"Invalid folder.");
        state.SetText(16, L"Drive %c: does not exist.");
        state.SetText(17, L"Choose a folder, not a drive.");
        state.SetText(18, L"Not %s itself.");
        state.SetText(19, L"Needs %s on %c:, only %s free. Continue?");
        state.SetText(20, L"Setup");
        state.SetText(22, L"Install into the existing %s?");
        state.SetText(23, L"Create %s?");
        state.SetText(24, L"Folder");
        state.SetText(25, L"Cannot create the folder:");
        state.SetText(30, L"ASCII only.");
        state.SetText(66, L"No network folders.");
        state.SetText(73, L"Cannot write in %s.");
        state.SetText(96, L"Drive %c: cannot be written.");
    }
    WizardState state;
};

struct RefusalCase {
    const wchar_t* folder;
    // Bits used by the table: 0x20 in options2 forbids network folders, 0x800000 in options2
    // forbids removable drives, and 0x10000 in options3 allows only ASCII. Every row leaves
    // options1 at 0.
    uint32_t options1, options2, options3;
    int check;                // 0: accepted
    const wchar_t* message;   // null: not compared
};

// The number is that of the first check to fail, so a row has to pass all the earlier ones to
// reach its own. Where an option decides, the same folder appears with the bit set and refused,
// and without it and accepted.
const RefusalCase kRefusals[] = {
    {L"Product", 0, 0, 0, 1, L"Invalid folder.\r\n\r\nProduct"},           // relative
    {L"C:Product", 0, 0, 0, 1, L"Invalid folder.\r\n\r\nC:Product"},       // drive-relative
    {L"C:\\a?b", 0, 0, 0, 1, nullptr},                                     // wildcard
    {L"C:\\a\\\\b", 0, 0, 0, 1, nullptr},                                  // double backslash inside
    {L"c:\\users\\ME\\desktop", 0, 0, 0, 1, nullptr},                      // the user's desktop
    {L"C:\\ProgramData\\Start Menu", 0, 0, 0, 1, nullptr},                 // the common start menu
    {L"Q:\\Product", 0, 0, 0, 2, L"Drive Q: does not exist."},
    {L"\\\\server\\share\\Product", 0, 0x20, 0, 3, L"No network folders."},
    {L"N:\\Product", 0, 0x20, 0, 3, L"No network folders."},
    {L"\\\\server\\share\\Product", 0, 0, 0, 0, nullptr},                  // network allowed
    {L"C:", 0, 0, 0, 4, L"Choose a folder, not a drive."},                 // C:\ after the loop's trim
    {L"C:\\", 0, 0, 0, 4, nullptr},                                        // three characters
    {L"C:\\P", 0, 0, 0, 0, nullptr},                                       // four are enough
    {L"c:\\program files", 0, 0, 0, 5, L"Not C:\\Program Files itself."},  // the 64-bit folder
    {L"C:\\Program Files (x86)", 0, 0, 0, 5, L"Not C:\\Program Files (x86) itself."},
    {L"C:\\Program Files\\Product", 0, 0, 0, 0, nullptr},                  // below it is fine
    {L"R:\\Product", 0, 0, 0, 6, L"Drive R: cannot be written."},
    {L"E:\\Product", 0, 0x800000, 0, 7, L"Drive E: cannot be written."},
    {L"E:\\Product", 0, 0, 0, 0, nullptr},                                 // removable allowed
    {L"C:\\Pr\u00f6dukt", 0, 0, 0x10000, 8, L"ASCII only."},
    {L"C:\\Pr\u00f6dukt", 0, 0, 0, 0, nullptr},
};

TEST_F(DestinationChecks, FirstFailingCheckDecides) {
    for (const RefusalCase& c : kRefusals) {
        // The trace gives the row's index, found from its address in the table, because the folder
        // itself is wide text.
        SCOPED_TRACE(testing::Message() << "folder #" << (&c - kRefusals) << " check " << c.check);
        // All three are assigned for each row, so that no bit from the row before carries over.
        InstallOptions1 = c.options1;
        InstallOptions2 = c.options2;
        InstallOptions3 = c.options3;
        FakeProbe probe;
        DestinationRefusal r = CheckDestination(String(c.folder), probe);
        EXPECT_EQ(c.check, r.check);
        EXPECT_FALSE(r.asked);
        if (c.message) {
            EXPECT_EQ(std::wstring(c.message), W(r.message));
        }
        if (c.check == 0) {
            EXPECT_TRUE(r.message.IsEmpty());
        } else {
            EXPECT_FALSE(r.message.IsEmpty());
            EXPECT_EQ(L"", probe.created);  // nothing is made for a refused folder
        }
    }
}

TEST_F(DestinationChecks, TooLittleSpaceIsAskedAndNoRefuses) {
    FakeProbe probe;
    probe.needed = 20000000000LL;
    probe.answers = {false};
    DestinationRefusal r = CheckDestination(String(L"C:\\Product"), probe);
    EXPECT_EQ(9, r.check);
    EXPECT_TRUE(r.asked);
    // Only the words around the two sizes are compared, which leaves the formatting of the sizes
    // open.
    EXPECT_NE(std::wstring::npos, probe.asked.find(L" on C:, only ")) << probe.asked;
    EXPECT_NE(std::wstring::npos, probe.asked.find(L"|Setup;")) << probe.asked;  // caption text 20

    FakeProbe yes;
    yes.needed = 20000000000LL;
    EXPECT_EQ(0, CheckDestination(String(L"C:\\Product"), yes).check);

    AutomaticMode = true;  // no question at all
    FakeProbe automatic;
    automatic.needed = 20000000000LL;
    // A no is waiting, so if the question were asked after all, the check would return 9 instead
    // of 0.
    automatic.answers = {false};
    EXPECT_EQ(0, CheckDestination(String(L"C:\\Product"), automatic).check);
    EXPECT_EQ(L"", automatic.asked);
}

// The top bit of InstallOptions1 turns the question on. The space needed stays at its small
// default, so no space question comes first and the prepared answer goes to the folder question. A
// folder that exists is asked about with text 22, a new one with text 23, and creation follows
// only after a yes.
TEST_F(DestinationChecks, AskingBeforeUseNamesExistingAndNewFolders) {
    InstallOptions1 = 0x80000000u;
    FakeProbe existing;
    existing.answers = {false};
    DestinationRefusal r = CheckDestination(String(L"C:\\Old Product"), existing);
    EXPECT_EQ(10, r.check);
    EXPECT_EQ(L"Install into the existing C:\\Old Product?|Folder;", existing.asked);

    FakeProbe fresh;
    fresh.answers = {true};
    EXPECT_EQ(0, CheckDestination(String(L"C:\\New"), fresh).check);
    EXPECT_EQ(L"Create C:\\New?|Folder;", fresh.asked);
    EXPECT_EQ(L"C:\\New;", fresh.created);
}

TEST_F(DestinationChecks, CreationAndWritingAreTriedLast) {
    FakeProbe probe;
    probe.createFails = true;
    DestinationRefusal r = CheckDestination(String(L"C:\\New"), probe);
    EXPECT_EQ(11, r.check);
    // The message joins text 25, the folder and, after a blank line, the reason that CreateFolder
    // handed back.
    EXPECT_EQ(L"Cannot create the folder:\r\nC:\\New\r\n\r\nAccess is denied.", W(r.message));

    FakeProbe existing;  // an existing folder is not made again, but must be writable
    // Both failures are armed: an attempt to create the folder would end in check 11, so getting
    // 12 shows that creation was skipped and the write test was reached.
    existing.createFails = true;
    existing.tempFails = true;
    r = CheckDestination(String(L"C:\\Old Product"), existing);
    EXPECT_EQ(12, r.check);
    EXPECT_EQ(L"Cannot write in C:\\Old Product.", W(r.message));
    EXPECT_EQ(L"", existing.created);
}

}  // namespace
