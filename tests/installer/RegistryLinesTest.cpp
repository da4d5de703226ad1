// The settings' registry lines: how each data field becomes registry bytes, what the
// installation writes, deletes and refuses, and what the uninstallation removes again.
#include "installer/RegistryLines.h"

#include <gtest/gtest.h>

#include <string>

#include "installer/InstallLog.h"
#include "installer/InstallerState.h"
#include "installer/Settings.h"
#include "platform/LastError.h"
#include "platform/Registry.h"

namespace {

// A key of this test process (the suite's shards run side by side): "KxRegistryLinesTest"
// with the process id.
String ThisProcess(const wchar_t* text) {
    // The replacement covers a single path as well as the whole of kLines, where the name occurs
    // on many lines. Text that reaches the registry must pass through here, or parallel shards
    // would share a key.
    String out(text);
    out.SearchReplaceStrStringW(L"KxRegistryLinesTest",
                                String::FormatW(L"KxRegistryLinesTest%lu", ::GetCurrentProcessId()));
    return out;
}
String Scratch() { return ThisProcess(L"Software\\KxRegistryLinesTest"); }

std::string Bytes(const String& s) { return std::string(s.Chars(), size_t(s.Length())); }
// The bytes as the registry stores a string, terminator included: "v2.5" gives 4 * 2 + 2 = 10
// bytes.
std::string Wide(const wchar_t* text) { return std::string(reinterpret_cast<const char*>(text), wcslen(text) * 2 + 2); }

// The error text is shared by the process, so only what was appended after the given copy is
// returned.
std::wstring Added(const String& before) {
    String now = InstallErrorsCopy();
    return std::wstring(now.CharsW() + before.LengthW());
}

// One data field and its expected outcome. When ok is false, registryType and bytes are not
// compared.
struct DataCase {
    int type;
    const wchar_t* data;
    bool ok;
    DWORD registryType;
    std::string bytes;
    const char* why;
};

TEST(RegistryLineData, EachTypeCodeTakesItsData) {
    Settings = InstallerSettings();
    Settings.Version = String(L"2.5");
    // Number types give their bytes with the lowest first: 305419896 is 0x12345678 and becomes 78
    // 56 34 12. For hex data blanks are skipped, so "0A 0b ff" gives three bytes, while "0A0"
    // leaves half a byte and is refused.
    const DataCase cases[] = {
        {1, L"v%Version%", true, REG_SZ, Wide(L"v2.5"), "text, variables expanded, with its terminator"},
        {2, L"%Version%", true, REG_EXPAND_SZ, Wide(L"%Version%"), "expandable text as written"},
        {3, L"0A 0b ff", true, REG_BINARY, "\x0A\x0B\xFF", "hex pairs in either case, spaces ignored"},
        {3, L"", true, REG_BINARY, "", "no bytes"},
        {3, L"0A0", false, REG_BINARY, "", "an odd number of digits"},
        {3, L"0G", false, REG_BINARY, "", "not a hex digit"},
        {4, L"-1", true, REG_DWORD, std::string(4, '\xFF'), "a sign"},
        {4, L"305419896", true, REG_DWORD, "\x78\x56\x34\x12", "little-endian 32 bits"},
        {11, L"18446744073709551615", true, REG_QWORD, std::string(8, '\xFF'), "all 64 bits unsigned"},
        {7, L"ignored", true, 7, "", "another type code: that type without data"},
    };
    for (const DataCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Starts with content, so a case that expects no bytes also proves that the old ones were
        // dropped.
        String bytes("left over");
        DWORD type = 0;
        ::SetLastError(0);
        EXPECT_EQ(c.ok, RegistryLineData(c.type, String(c.data), bytes, type));
        if (!c.ok) {
            // The code was set to 0 before the call, so this value can only come from the refusal
            // itself.
            EXPECT_EQ(DWORD(ERROR_INVALID_DATA), ::GetLastError());
            continue;
        }
        EXPECT_EQ(c.registryType, type);
        EXPECT_EQ(c.bytes, Bytes(bytes));
    }
}

// Gives each test a fresh key under HKEY_CURRENT_USER with two values, "Kept" and "Gone", so that
// the lines meet existing data as well as missing data.
class RegistryLinesTest : public testing::Test {
protected:
    void SetUp() override {
        Settings = InstallerSettings();
        Settings.Version = String(L"2.5");
        // Removes what an aborted run may have left. The open below, without kRegOpenOnly, then
        // creates the key again.
        RegistryKey().DeleteKeyPath(HKEY_CURRENT_USER, Scratch().CharsW());
        RegistryKey key;
        ASSERT_NE(kRegOpenFailed, key.Open(HKEY_CURRENT_USER, Scratch().CharsW(), 0, KEY_ALL_ACCESS));
        key.SetStringW(L"Kept", String(L"old"), 0);
        key.SetStringW(L"Gone", String(L"old"), 0);
        before_ = InstallErrorsCopy();
    }
    void TearDown() override { RegistryKey().DeleteKeyPath(HKEY_CURRENT_USER, Scratch().CharsW()); }

    // Returns "<missing>" when the value is not there, which keeps an absent value apart from an
    // empty one. The path is narrowed because RegGetValueByPath takes narrow text.
    static String Text(const wchar_t* sub, const wchar_t* name) {
        String path = String::FromUtf16AndString(L"\\HKCU\\", Scratch());
        if (*sub) path.AppendPairW(L"\\", sub);
        path.AppendPairW(L"\\", name);
        return RegGetValueByPath(Narrow(path).Chars(), String("<missing>"), 0);
    }
    static String Narrow(const String& wide) {
        String out;
        out.AssignNarrowed(wide.CharsW());
        return out;
    }
    // An empty sub asks about the scratch key itself.
    static bool Exists(const wchar_t* sub) {
        String path = Scratch();
        if (*sub) path.AppendPairW(L"\\", sub);
        return RegistryKey::KeyExists(HKEY_CURRENT_USER, path.CharsW(), kRegKeyReadOnly);
    }

    String before_;
};

// A line is either a key alone or key, value name, type, data and action, separated by commas.
// Quotes keep a comma or line break inside the data. The lines for Odd, Three and HKXX are wrong
// on purpose, and valid lines between them show that one bad line does not stop the rest.
const wchar_t kLines[] =
    L"HKCU\\Software\\KxRegistryLinesTest\\Made\r\n"
    L"HKEY_CURRENT_USER\\Software\\KxRegistryLinesTest\\Made\\Deeper\r\n"
    L"HKCU\\Software\\KxRegistryLinesTest,Text,1,\"a, b\r\nc\",1\r\n"  // quoted: a comma and a line break
    L"HKCU\\Software\\KxRegistryLinesTest,Kept,1,new,6\r\n"
    L"HKCU\\Software\\KxRegistryLinesTest,Created,1,new,6\r\n"
    L"HKCU\\Software\\KxRegistryLinesTest,Gone,1,,4\r\n"
    L"HKCU\\Software\\KxRegistryLinesTest\\Made,Removed,4,7,3\r\n"
    L"HKCU\\Software\\KxRegistryLinesTest,Bin,3,0A 0b ff,1\r\n"
    L"HKCU\\Software\\KxRegistryLinesTest,Odd,3,0A0,1\r\n"
    L"HKCU\\Software\\KxRegistryLinesTest,Three,1\r\n"
    L"HKCU\\Software\\KxRegistryLinesTest\\Absent,Nothing,1,,5\r\n"
    L"HKCU\\Software\\KxRegistryLinesTest,Skipped,1,x,2\r\n"
    L"\\HKXX\\Unknown\r\n";

TEST_F(RegistryLinesTest, InstallationWritesDeletesAndReportsEachLine) {
    ApplyRegistryLines(ThisProcess(kLines), KEY_ALL_ACCESS);
    EXPECT_TRUE(Exists(L"Made\\Deeper"));
    EXPECT_STREQ("a, b\r\nc", Text(L"", L"Text").Chars());
    EXPECT_STREQ("old", Text(L"", L"Kept").Chars());  // action 6 keeps what is there
    EXPECT_STREQ("new", Text(L"", L"Created").Chars());
    EXPECT_STREQ("<missing>", Text(L"", L"Gone").Chars());
    EXPECT_STREQ("<missing>", Text(L"", L"Odd").Chars());
    EXPECT_STREQ("<missing>", Text(L"", L"Three").Chars());
    EXPECT_STREQ("<missing>", Text(L"", L"Skipped").Chars());  // action 2 only removes
    EXPECT_FALSE(Exists(L"Absent"));  // deleting a value creates no key for it
    RegistryKey key;
    ASSERT_NE(kRegOpenFailed, key.Open(HKEY_CURRENT_USER, Scratch().CharsW(), kRegOpenOnly, KEY_READ));
    // QueryRaw is used here because the type and the exact bytes matter, and reading the value as
    // text would hide both.
    DWORD type = 0;
    String raw;
    ASSERT_TRUE(key.QueryRaw(nullptr, L"Bin", 0, type, raw));
    EXPECT_EQ(DWORD(REG_BINARY), type);
    EXPECT_EQ("\x0A\x0B\xFF", Bytes(raw));
    // The messages follow the order of the lines. Nothing is reported for Gone, Absent or Skipped,
    // and the exact comparison would show any extra message.
    EXPECT_EQ(std::wstring(L"Failed to create registry value \"Odd\": ") + SystemErrorText(ERROR_INVALID_DATA).CharsW() +
                  L"\r\n" +
                  ThisProcess(L"Illegal registry entry: HKCU\\Software\\KxRegistryLinesTest,Three,1\r\n").CharsW() +
                  L"Failed to create registry key: \\HKXX\\Unknown\r\n",
              Added(before_));
}

TEST_F(RegistryLinesTest, UninstallationRemovesValuesThenTheKeysTheyLeftEmpty) {
    ApplyRegistryLines(ThisProcess(kLines), KEY_ALL_ACCESS);
    // Made is listed before Made\Deeper, and its value Removed comes later still. Deleting keys in
    // the order of the lines would find Made occupied, so the values have to go first and sub keys
    // before their parents.
    RemoveRegistryLines(ThisProcess(kLines), KEY_ALL_ACCESS);
    EXPECT_STREQ("<missing>", Text(L"Made", L"Removed").Chars());  // action 3
    EXPECT_FALSE(Exists(L"Made"));  // emptied by the value's removal, after its sub key went
    EXPECT_STREQ("a, b\r\nc", Text(L"", L"Text").Chars());  // action 1 stays
    EXPECT_STREQ("old", Text(L"", L"Kept").Chars());
    // A listed key that still holds something stays.
    RegistryKey other;
    // The key was removed just above, so this open creates it again, now with a value that no line
    // mentions.
    other.Open(HKEY_CURRENT_USER, ThisProcess(L"Software\\KxRegistryLinesTest\\Made").CharsW(), 0, KEY_ALL_ACCESS);
    other.SetStringW(L"Other", String(L"program"), 0);
    RemoveRegistryLines(ThisProcess(kLines), KEY_ALL_ACCESS);
    EXPECT_TRUE(Exists(L"Made"));
}

}  // namespace
