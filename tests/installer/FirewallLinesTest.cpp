// The settings' firewall lines through a firewall that records what it is asked: ports and
// programs added under their names, the lines the uninstaller must undo, and their undoing.
#include "installer/FirewallLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Fatal.h"
#include "installer/InstallLog.h"
#include "installer/InstallerState.h"
#include "installer/Settings.h"
#include "installer/UninstallRecord.h"
#include "platform/Directory.h"
#include "platform/FileOps.h"
#include "platform/Path.h"
#include "platform/Process.h"

namespace {

// Starts empty and keeps what was added; what is in `refused` is refused with code 13.
class RecordingStore : public FirewallStore {
public:
    std::vector<std::wstring> calls;
    std::set<std::wstring> refused, present;

    int FindApplication(const wchar_t* image, bool& there, bool& enabled) override {
        return Find(Name(image), there, enabled);
    }
    int AddApplication(const wchar_t* image, const wchar_t* name) override { return Call(L"add ", Name(image), name); }
    int RemoveApplication(const wchar_t* image) override { return Call(L"remove ", Name(image), nullptr); }
    int FindPort(long port, long protocol, bool& there, bool& enabled) override {
        return Find(Port(port, protocol), there, enabled);
    }
    int AddPort(long port, long protocol, const wchar_t* name) override {
        return Call(L"add ", Port(port, protocol), name);
    }
    int RemovePort(long port, long protocol) override { return Call(L"remove ", Port(port, protocol), nullptr); }

private:
    static std::wstring Port(long port, long protocol) { return std::to_wstring(port) + L"/" + std::to_wstring(protocol); }
    static std::wstring Name(const wchar_t* image) {
        std::wstring path(image);
        return path.substr(path.rfind(L'\\') + 1);
    }
    int Find(const std::wstring& entry, bool& there, bool& enabled) {
        there = enabled = present.count(entry) != 0;
        return 0;
    }
    int Call(const std::wstring& verb, const std::wstring& entry, const wchar_t* name) {
        std::wstring what = verb + entry;
        calls.push_back(name ? what + L" as " + name : what);
        if (refused.count(what)) return 13;
        if (name) present.insert(entry);
        else present.erase(entry);
        return 0;
    }
};

std::string Utf8(const String& wide) {
    String out;
    WideStringToCodePage(wide, out, kUtf8CodePage);
    return std::string(out.Chars(), size_t(out.Length()));
}

class FirewallLinesTest : public testing::Test {
protected:
    void SetUp() override {
        Settings = InstallerSettings();
        ProductName = String(L"Fire Product");
        InstallDir = JoinPath(GetTempFolder(), String::FormatW(L"KxFirewallLines%lu", ::GetCurrentProcessId()));
        CreateDirectoryTree(InstallDir);
        WriteFileString(JoinPath(InstallDir, String(L"app.exe")).CharsW(), String("x"));
        UninstallFirewall().Clear();
        store_ = new RecordingStore;
        profile_.Adopt(std::unique_ptr<FirewallStore>(store_));
        ASSERT_TRUE(OpenLog());
    }
    void TearDown() override {
        CloseLog();
        DeleteDirectoryTree(InstallDir, 0);
    }

    static std::string Log() {
        String log = RunningLogContent();
        return std::string(log.Chars(), size_t(log.Length()));
    }

    FirewallProfile profile_;
    RecordingStore* store_ = nullptr;
};

TEST_F(FirewallLinesTest, LinesOpenTheirExceptionsAndRecordWhatTheUninstallerUndoes) {
    store_->refused.insert(L"add 8082/17");
    AddFirewallLines(profile_, String(
        "8080;;3;0\r\n"           // both protocols under the product's name, recorded
        "8081;N\xC3\xA4me;1;1\r\n"  // the keep field: not recorded; the name is UTF-8
        "\r\n"                    // a blank line is no record
        "8082;;3;0\r\n"           // UDP refused: the open TCP port is still recorded
        "app.exe;App;0;0\r\n"     // a program beside the installation
        "missing.exe;;0;0\r\n"    // not there: nothing added, nothing recorded
        "9000;;0;0"));            // no protocol asked for: nothing to record
    std::vector<std::wstring> expected = {L"add 8080/6 as Fire Product", L"add 8080/17 as Fire Product",
                                          L"add 8081/6 as N\u00e4me", L"add 8082/6 as Fire Product",
                                          L"add 8082/17 as Fire Product", L"add app.exe as App"};
    EXPECT_EQ(expected, store_->calls);
    EXPECT_EQ("8080;;3;0\r\n8082;;3;0\r\napp.exe;App;0;0\r\n",
              std::string(UninstallFirewall().Chars(), size_t(UninstallFirewall().Length())));
    std::string log = Log();
    std::string folder = Utf8(InstallDir);
    for (const std::string& line :
         {std::string("Added firewall exception: TCP port 8080\r\nAdded firewall exception: UDP port 8080\r\n"),
          std::string("Added firewall exception: TCP port 8082\r\nFailed to open firewall port 8082, code 13\r\n"),
          "Added firewall exception: " + folder + "\\app.exe\r\n",
          "Failed to add firewall exception for \"" + folder + "\\missing.exe\": file does not exist\r\n"})
        EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;

    store_->calls.clear();
    List<String> recorded;
    for (const char* line : {"8080;;3;0", "8082;;3;0", "app.exe;App;0;0", "", "damaged;line"})
        recorded.AddTail(String(line));
    RemoveFirewallLines(profile_, recorded);
    // The TCP port that was opened is closed again; the UDP port that was refused is not there.
    expected = {L"remove 8080/6", L"remove 8080/17", L"remove 8082/6", L"remove app.exe"};
    EXPECT_EQ(expected, store_->calls);
}

void PrintFatalW(const wchar_t* text) { fprintf(stderr, "%s\n", Utf8(String(text)).c_str()); }

TEST_F(FirewallLinesTest, ALineWithoutFourFieldsIsADamagedInstaller) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT((SetFatalCallbackW(PrintFatalW), AddFirewallLines(profile_, String("8080;;3\r\n"))),
                testing::ExitedWithCode(-1), testing::HasSubstr("Error code: 90"));
}

}  // namespace
