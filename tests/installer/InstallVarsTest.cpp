// Install variables: the expansion table, names without regard to case (but for the two
// old-version parts), unknown names left as they are, then the environment.
#include "installer/InstallVars.h"

#include <gtest/gtest.h>

#include "core/CodePage.h"
#include "installer/InstallerState.h"
#include "installer/Settings.h"
#include "platform/SpecialFolders.h"
#include "platform/Win.h"

namespace {

// Turns a wide string into UTF-8 bytes, so the tables can hold plain literals and a failed
// comparison prints readably. The byte count comes from Length(), not from a search for a null.
std::string Utf8(const String& wide) {
    String out;
    WideStringToCodePage(wide, out, kUtf8CodePage);
    return std::string(out.Chars(), size_t(out.Length()));
}

class InstallVarsTest : public testing::Test {
protected:
    // The expansion reads globals, so each test starts by setting them again; a test may then
    // change OldVersion without affecting the next. OldVersion 4.2 against Version 2.5 is what
    // makes %Existing% give 3 in the table.
    void SetUp() override {
        InstallDir = String(L"C:\\Program Files\\App");
        ProductName = String(L"App & Co");
        Settings = InstallerSettings();
        Settings.CompanyName = String(L"Maker");
        Settings.DisplayVersion = String("2.5");
        Settings.Version = String(L"2.5");
        Settings.UninstallSubdir = String(L"uninst");
        OldVersion = String(L"4.2");
        AutomaticMode = true;
        ::SetEnvironmentVariableW(L"KXVARTEST", L"from the environment");
    }
};

struct ExpandCase {
    const wchar_t* text;
    const char* expected;
};

TEST_F(InstallVarsTest, ExpansionTable) {
    // The system folder differs between machines, so it is asked for here and compared after the
    // table instead of standing in it as a literal.
    String system = GetSystemDir();
    const ExpandCase cases[] = {
        {L"%InstallDir%\\bin", "C:\\Program Files\\App\\bin"},
        {L"%installdir%\\bin", "C:\\Program Files\\App\\bin"},                  // any case
        {L"%ProductName% by %CompanyName% %Version%", "App & Co by Maker 2.5"},
        {L"%UninstallDir%", "C:\\Program Files\\App\\uninst"},
        {L"%InstallDrive%", "C:"},
        {L"%Automatic%", "1"},
        {L"%OldVersionMajor%.%OldVersionMinor%", "4.2"},
        {L"%oldversionmajor%", "%oldversionmajor%"},                           // exact case only
        {L"%Existing%", "3"},                                                  // 4.2 is newer than 2.5
        {L"%NoSuchVariable%", "%NoSuchVariable%"},                             // unknown: kept
        {L"%KXVARTEST%", "from the environment"},                              // then the environment
        {L"100%", "100%"},
    };
    for (const ExpandCase& c : cases) {
        SCOPED_TRACE(Utf8(String(c.text)));
        // ExpandInstallVars rewrites its argument in place, so each row needs a String of its own.
        String text(c.text);
        ExpandInstallVars(text);
        EXPECT_EQ(c.expected, Utf8(text));
    }
    String text(L"%SystemDir%");
    ExpandInstallVars(text);
    EXPECT_EQ(Utf8(system), Utf8(text));
    text = String(L"%Temp%\\x");
    ExpandInstallVars(text);
    // The text ends in "\x", so the character third from the end is the last one of the expanded
    // folder. Had %Temp% given "C:\T\", the text would be "C:\T\\x" and this character a
    // backslash.
    EXPECT_NE(L'\\', text.CharAtW(text.LengthW() - 3));  // no trailing backslash of its own
}

TEST_F(InstallVarsTest, OldVersionPartsAndTheExistingCode) {
    struct Row {
        const wchar_t* old;
        const char* major;
        const char* minor;
        const char* existing;
    };
    const Row rows[] = {
        {L"4.2", "4", "2", "3"},
        {L"4", "", "", "3"},        // no "." gives no parts
        {L"2.5", "2", "5", "1"},    // the same version
        {L"1.0.3", "1", "0", "2"},  // an upgrade
        {L"", "", "", "0"},         // no earlier installation
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Utf8(String(r.old)));
        OldVersion = String(r.old);
        String text(L"[%OldVersionMajor%][%OldVersionMinor%]");
        ExpandInstallVars(text);
        // The brackets make an empty part visible: "4.2" gives "[4][2]", while "4" gives "[][]"
        // and not the names left standing.
        EXPECT_EQ(std::string("[") + r.major + "][" + r.minor + "]", Utf8(text));
        // The code compares OldVersion with Settings.Version, 2.5 from SetUp. 1.0.3 is older and
        // gives "2"; an empty OldVersion gives "0".
        EXPECT_STREQ(r.existing, ExistingVersionCode());
    }
}

TEST_F(InstallVarsTest, NotificationAddresses) {
    // Fifteen significant hex digits, so the expected address also shows that the number is padded
    // to sixteen with a leading zero.
    SessionNumber = 0x0123456789ABCDEFLL;
    // The blanks and line ends around the address must go, while the blank inside the version has
    // to become %20.
    String address(" \thttp://localhost/n?v=%version%&s=%Session%&S=%session%\r\n");
    ExpandSystemVariables(address, "1.0 beta");
    EXPECT_EQ("http://localhost/n?v=1.0%20beta&s=0123456789ABCDEF&S=0123456789ABCDEF",
              std::string(address.Chars(), size_t(address.Length())));
}

}  // namespace
