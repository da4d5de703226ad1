/*
 * Checks the rules by which firewall exceptions for applications and ports are added, removed and
 * queried. A scripted store stands behind the profile in the first two tests: it answers lookups
 * from a map, returns preset codes and records the changes asked of it. That allows a test to
 * compare both the result and what reached the store, including that nothing did. The last test
 * uses the system's firewall through COM, which needs COM initialised before the profile and the
 * profile gone before COM is shut down.
 */
#include "platform/Firewall.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <map>
#include <string>
#include <vector>

namespace {

// An entry can be present and still disabled. The two are kept apart because adding acts on a
// disabled entry while removing asks only whether it is present.
struct EntryState {
    bool present;
    bool enabled;
};

// A firewall of scripted entries that records what is asked of it.
class RecordingStore : public FirewallStore {
public:
    std::map<std::wstring, EntryState> entries;  // applications by image, ports as "port/protocol"
    // Each code is what the matching step returns, with 0 for success. Tests set them after the
    // profile has taken the store.
    int findCode = 0, addCode = 0, removeCode = 0;
    // Only additions and removals are recorded, not lookups, so an empty list means no change was
    // asked for.
    std::vector<std::wstring> calls;

    int FindApplication(const wchar_t* image, bool& present, bool& enabled) override { return Find(image, present, enabled); }
    int AddApplication(const wchar_t* image, const wchar_t* name) override {
        // Recorded before the preset code is returned, so an attempt that fails is visible too.
        // The map is not changed, and a later lookup still gives the scripted state.
        calls.push_back(L"add " + std::wstring(image) + L" as " + name);
        return addCode;
    }
    int RemoveApplication(const wchar_t* image) override {
        calls.push_back(L"remove " + std::wstring(image));
        return removeCode;
    }
    int FindPort(long port, long protocol, bool& present, bool& enabled) override {
        return Find(PortKey(port, protocol), present, enabled);
    }
    int AddPort(long port, long protocol, const wchar_t* name) override {
        calls.push_back(L"add " + PortKey(port, protocol) + L" as " + name);
        return addCode;
    }
    int RemovePort(long port, long protocol) override {
        calls.push_back(L"remove " + PortKey(port, protocol));
        return removeCode;
    }

    // Port and protocol together form the key, so 53/17 and 53/6 are different entries. It is
    // static because the tests fill the map with the same keys.
    static std::wstring PortKey(long port, long protocol) {
        return std::to_wstring(port) + L"/" + std::to_wstring(protocol);
    }

private:
    // Leaves both outputs as they were when the lookup fails or the key is unknown. The caller
    // must set them to false first, or a missing entry would show whatever they held.
    int Find(const std::wstring& key, bool& present, bool& enabled) {
        if (findCode) return findCode;
        auto found = entries.find(key);
        if (found != entries.end()) {
            present = found->second.present;
            enabled = found->second.enabled;
        }
        return 0;
    }
};

enum Op { kAddApp, kRemoveApp, kAddPort, kRemovePort };
enum State { kAbsent, kDisabled, kEnabled };

}  // namespace

TEST(Firewall, AddsAndRemovesOnlyWhatTheStateAndFlagsCallFor) {
    // 28 and 29 are not preset in the store; the functions under test return them. With the strict
    // flags, adding what is already enabled gives 29 and removing what is absent gives 28. Without
    // the flags both succeed and do nothing. A lookup failure ends the operation before a change,
    // so those rows expect no call.
    struct Case {
        const char* why;
        Op op;
        State state;
        uint32_t flags;
        int findCode, addCode, removeCode;  // failures of the store's steps
        int result;
        const wchar_t* call;  // what reached the store, or null for nothing
    } cases[] = {
        {"a new application is added", kAddApp, kAbsent, 0, 0, 0, 0, 0, L"add C:\\app.exe as App"},
        {"an enabled one is left alone", kAddApp, kEnabled, 0, 0, 0, 0, 0, nullptr},
        {"an enabled one with the strict flag", kAddApp, kEnabled, kFirewallStrictAdd, 0, 0, 0, 29, nullptr},
        {"a disabled one is added again", kAddApp, kDisabled, kFirewallStrictAdd, 0, 0, 0, 0, L"add C:\\app.exe as App"},
        {"the lookup's failure is passed on", kAddApp, kAbsent, 0, 9, 0, 0, 9, nullptr},
        {"the addition's failure is passed on", kAddApp, kAbsent, 0, 0, 12, 0, 12, L"add C:\\app.exe as App"},
        {"an enabled application is removed", kRemoveApp, kEnabled, 0, 0, 0, 0, 0, L"remove C:\\app.exe"},
        // A disabled exception left behind stays in the list: it goes too.
        {"a disabled application is removed", kRemoveApp, kDisabled, kFirewallStrictRemove, 0, 0, 0, 0,
         L"remove C:\\app.exe"},
        {"removing what is not there", kRemoveApp, kAbsent, 0, 0, 0, 0, 0, nullptr},
        {"removing what is not there, strictly", kRemoveApp, kAbsent, kFirewallStrictRemove, 0, 0, 0, 28, nullptr},
        {"the removal's failure is passed on", kRemoveApp, kEnabled, 0, 0, 0, 14, 14, L"remove C:\\app.exe"},
        {"a collection that cannot be had", kRemoveApp, kEnabled, 0, 8, 0, 0, 8, nullptr},
        {"a new port is opened", kAddPort, kAbsent, kFirewallStrictAdd, 0, 0, 0, 0, L"add 8080/6 as Port"},
        {"an open port with the strict flag", kAddPort, kEnabled, kFirewallStrictAdd, 0, 0, 0, 29, nullptr},
        {"a disabled port is added again", kAddPort, kDisabled, 0, 0, 0, 0, 0, L"add 8080/6 as Port"},
        {"a port's lookup failure", kAddPort, kAbsent, 0, 16, 0, 0, 16, nullptr},
        {"an open port is closed", kRemovePort, kEnabled, 0, 0, 0, 0, 0, L"remove 8080/6"},
        {"a disabled port is closed", kRemovePort, kDisabled, 0, 0, 0, 0, 0, L"remove 8080/6"},
        {"closing a port that is not open", kRemovePort, kAbsent, 0, 0, 0, 0, 0, nullptr},
        {"closing it strictly", kRemovePort, kAbsent, kFirewallStrictRemove, 0, 0, 0, 28, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The profile takes ownership just below, and the plain pointer stays only to script the
        // store and read its calls. It is valid as long as the profile holds the store.
        auto* store = new RecordingStore;
        FirewallProfile profile;
        profile.Adopt(std::unique_ptr<FirewallStore>(store));
        // Were Init to replace the adopted store, the rows would run against the system's firewall
        // and the pointer above would be lost.
        EXPECT_EQ(0, profile.Init()) << "a held profile is kept";
        bool port = c.op == kAddPort || c.op == kRemovePort;
        std::wstring key = port ? RecordingStore::PortKey(8080, 6) : L"C:\\app.exe";
        // An absent entry is simply not in the map. The other two states differ only in the
        // enabled flag.
        if (c.state != kAbsent) store->entries[key] = EntryState{true, c.state == kEnabled};
        store->findCode = c.findCode;
        store->addCode = c.addCode;
        store->removeCode = c.removeCode;
        // No row expects -1, so an operation that was not run would fail the comparison.
        int result = -1;
        switch (c.op) {
        case kAddApp: result = FirewallAddApplication(profile, L"C:\\app.exe", L"App", c.flags); break;
        case kRemoveApp: result = FirewallRemoveApplication(profile, L"C:\\app.exe", c.flags); break;
        case kAddPort: result = FirewallAddPort(profile, 8080, 6, L"Port", c.flags); break;
        case kRemovePort: result = FirewallRemovePort(profile, 8080, 6, c.flags); break;
        }
        EXPECT_EQ(c.result, result);
        // Comparing the whole list also catches extra calls, such as a removal before a disabled
        // entry is added again.
        std::vector<std::wstring> expected;
        if (c.call) expected.push_back(c.call);
        EXPECT_EQ(expected, store->calls);
    }
}

TEST(Firewall, EnabledQueriesAndTheArgumentAndProfileChecks) {
    auto* store = new RecordingStore;
    store->entries[L"C:\\on.exe"] = {true, true};
    store->entries[L"C:\\off.exe"] = {true, false};
    store->entries[RecordingStore::PortKey(53, 17)] = {true, true};
    FirewallProfile profile;
    profile.Adopt(std::unique_ptr<FirewallStore>(store));
    struct Case {
        const wchar_t* image;
        bool enabled;
    } apps[] = {{L"C:\\on.exe", true}, {L"C:\\off.exe", false}, {L"C:\\missing.exe", false}};
    for (const Case& c : apps) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.image)));
        // Starts as the opposite of the expected answer, so a query that leaves it unwritten
        // fails.
        bool enabled = !c.enabled;
        EXPECT_EQ(0, FirewallApplicationEnabled(profile, c.image, enabled));
        EXPECT_EQ(c.enabled, enabled);
    }
    bool enabled = false;
    EXPECT_EQ(0, FirewallPortEnabled(profile, 53, 17, enabled));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(0, FirewallPortEnabled(profile, 53, 6, enabled)) << "the same number over TCP";
    EXPECT_FALSE(enabled);
    // The entry for on.exe is enabled, yet a failing lookup must give its code and false, not the
    // earlier or the stored answer.
    store->findCode = 9;
    enabled = true;
    EXPECT_EQ(9, FirewallApplicationEnabled(profile, L"C:\\on.exe", enabled));
    EXPECT_FALSE(enabled) << "the answer starts false";

    // Null texts answer 7; a profile that holds nothing answers 1; neither reaches the store.
    store->findCode = 0;
    EXPECT_EQ(7, FirewallApplicationEnabled(profile, nullptr, enabled));
    EXPECT_EQ(7, FirewallAddApplication(profile, nullptr, L"App", 0));
    EXPECT_EQ(7, FirewallAddApplication(profile, L"C:\\new.exe", nullptr, 0));
    EXPECT_EQ(7, FirewallRemoveApplication(profile, nullptr, 0));
    // The lookup code is 0 again by now, so the 7s above come from the argument checks, and no
    // change was passed on.
    EXPECT_TRUE(store->calls.empty());
    FirewallProfile empty;
    EXPECT_EQ(1, FirewallApplicationEnabled(empty, L"C:\\on.exe", enabled));
    EXPECT_EQ(1, FirewallAddApplication(empty, L"C:\\on.exe", L"App", 0));
    EXPECT_EQ(1, FirewallRemoveApplication(empty, L"C:\\on.exe", 0));
    EXPECT_EQ(1, FirewallPortEnabled(empty, 53, 17, enabled));
    EXPECT_EQ(1, FirewallAddPort(empty, 53, 17, L"Port", 0));
    EXPECT_EQ(1, FirewallRemovePort(empty, 53, 17, 0));
    // Gives up the adopted store, so the plain pointer must not be used from here on. The profile
    // then answers 1, like one that had none.
    profile.Release();
    EXPECT_EQ(1, FirewallAddPort(profile, 53, 17, L"Port", 0)) << "released";
}

// The system's firewall through COM. Wine's firewall is a stub: it claims every port is open
// and cannot close one, which must come back as the removal's failure, not as success.
TEST(Firewall, TheSystemsFirewallUnderWine) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        // The inner block destroys the profile, and with it the COM objects it holds, before
        // CoUninitialize runs.
        FirewallProfile profile;
        ASSERT_EQ(0, profile.Init());
        ASSERT_NE(nullptr, profile.Store());
        EXPECT_EQ(0, profile.Init());
        EXPECT_EQ(0, FirewallAddApplication(profile, L"C:\\kx-firewall-test.exe", L"Test", 0));
        // The port was not opened here. The stub reports it open, so the removal is tried and its
        // failure comes back as 14; had it been reported absent, the result without the strict
        // flag would be 0.
        EXPECT_EQ(14, FirewallRemovePort(profile, 54321, 6, 0));
        profile.Release();
        EXPECT_EQ(nullptr, profile.Store());
        // Release drops only the profile, so Init can be called again on the same object to get a
        // new one.
        EXPECT_EQ(0, profile.Init()) << "the manager and policy are kept; a new profile is taken";
    }
    ::CoUninitialize();
}
