/*
 * Checks what ShutdownWindows would ask of the system without shutting anything down.
 * ScopedShutdownCalls swaps the two system functions for recorders, which write each call as a
 * line of text into g_record and answer with the result and error set there. The recorders must be
 * in place before ShutdownWindows runs, and each case resets g_record first, because the tests
 * share it.
 */
#include "platform/Shutdown.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/OsVersion.h"

namespace {

// Tells whether the privilege is switched on in the process token at this moment, not merely
// present in it. A token that cannot be opened counts as not enabled.
bool ShutdownPrivilegeEnabled() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    PRIVILEGE_SET set = {1, PRIVILEGE_SET_ALL_NECESSARY, {}};
    ::LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &set.Privilege[0].Luid);
    BOOL held = FALSE;
    ::PrivilegeCheck(token, &set, &held);
    ::CloseHandle(token);
    return held != FALSE;
}

// What would have been called, and how the recorders answer.
struct Record {
    std::vector<std::string> calls;
    BOOL answer = TRUE;
    DWORD error = 0;
} g_record;

// The privilege is sampled inside the call because it is expected to be off again once
// ShutdownWindows returns. The error is set after that check, whose own system calls could
// otherwise overwrite it.
BOOL WINAPI RecordExit(UINT flags, DWORD reason) {
    char line[96];
    std::snprintf(line, sizeof line, "exit 0x%X reason 0x%lX privilege %d", flags, reason,
                  ShutdownPrivilegeEnabled() ? 1 : 0);
    g_record.calls.push_back(line);
    ::SetLastError(g_record.error);
    return g_record.answer;
}

BOOLEAN WINAPI RecordSuspend(BOOLEAN hibernate, BOOLEAN force, BOOLEAN noWake) {
    char line[64];
    std::snprintf(line, sizeof line, "suspend hibernate %d force %d nowake %d", hibernate, force, noWake);
    g_record.calls.push_back(line);
    ::SetLastError(g_record.error);
    return BOOLEAN(g_record.answer);
}

ShutdownCalls Recorders() {
    ShutdownCalls calls;
    calls.exitWindowsEx = &RecordExit;
    calls.setSuspendState = &RecordSuspend;
    return calls;
}

OsVersionInfo Xp() {
    OsVersionInfo record = TheOsVersionInfo();
    record.version.dwMajorVersion = 5;
    record.version.dwMinorVersion = 1;
    return record;
}

}  // namespace

// Unforced exits carry the bit 0x10 and forced ones 0x4 in its place: shut down gives 0x1 | 0x10 =
// 0x11, or 0x1 | 0x4 = 0x5 with kShutdownForce.
TEST(Shutdown, EachTypeReachesTheRightCallWithTheRightFlags) {
    ScopedShutdownCalls recorders(Recorders());
    struct Case {
        const char* why;
        int type;
        uint32_t options;
        bool xp;
        const char* call;  // null: nothing is called
    } cases[] = {
        {"shut down", kShutDown, 0, false, "exit 0x11 reason 0x80040002 privilege 1"},
        {"shut down, forced", kShutDown, kShutdownForce, false, "exit 0x5 reason 0x80040002 privilege 1"},
        {"power off", kPowerOff, 0, false, "exit 0x18 reason 0x80040002 privilege 1"},
        {"power off, forced", kPowerOff, kShutdownForce, false, "exit 0xC reason 0x80040002 privilege 1"},
        {"restart", kRestart, 0, false, "exit 0x12 reason 0x80040002 privilege 1"},
        {"log off", kLogOff, kShutdownForce, false, "exit 0x4 reason 0x80040002 privilege 1"},
        {"restart the applications too", kRestartApplications, 0, false, "exit 0x50 reason 0x80040002 privilege 1"},
        {"before Vista that is a restart", kRestartApplications, 0, true, "exit 0x12 reason 0x80040002 privilege 1"},
        {"suspend", kSuspend, 0, false, "suspend hibernate 0 force 0 nowake 0"},
        {"suspend, forced, without wake events", kSuspend, kShutdownForce | kShutdownNoWakeEvents, false,
         "suspend hibernate 0 force 1 nowake 1"},
        {"hibernate", kHibernate, kShutdownNoWakeEvents, false, "suspend hibernate 1 force 0 nowake 1"},
        {"an unknown type", 7, 0, false, nullptr},
        {"a negative type", -1, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        g_record = Record();
        OsVersionInfo xp = Xp();
        // The override exists only for rows marked xp and ends with the iteration, before the
        // record it was built from.
        std::unique_ptr<ScopedOsVersion> old(c.xp ? new ScopedOsVersion(xp) : nullptr);
        bool done = ShutdownWindows(c.type, c.options, kRestartForInstallation);
        std::vector<std::string> expected;
        if (c.call) expected.push_back(c.call);
        // Comparing whole lists also catches a second, unwanted call.
        EXPECT_EQ(expected, g_record.calls);
        EXPECT_EQ(c.call != nullptr, done);
        if (!c.call) {
            EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), ::GetLastError());
        }
        EXPECT_FALSE(ShutdownPrivilegeEnabled()) << "the privilege is dropped again";
    }
}

// The two types cover both system functions. The error must survive whatever ShutdownWindows does
// after the refusal, and the count of 1 shows that it does not try again.
TEST(Shutdown, AFailedCallKeepsTheSystemsReason) {
    ScopedShutdownCalls recorders(Recorders());
    struct Case {
        int type;
    } cases[] = {{kRestart}, {kHibernate}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g_record = Record();
        g_record.answer = FALSE;
        g_record.error = ERROR_ACCESS_DENIED;
        EXPECT_FALSE(ShutdownWindows(c.type, 0, 0));
        EXPECT_EQ(DWORD(ERROR_ACCESS_DENIED), ::GetLastError());
        EXPECT_EQ(1u, g_record.calls.size());
    }
}

TEST(Shutdown, TheOverrideIsPutBackAndSuspendIsBoundOnFirstUse) {
    const ShutdownCalls before = CurrentShutdownCalls();
    // Holds only while nothing in the process has bound the real suspend function; the tests above
    // supply a recorder for it instead.
    EXPECT_EQ(nullptr, before.setSuspendState) << "powrprof's is bound only when asked for";
    {
        ScopedShutdownCalls recorders(Recorders());
        EXPECT_EQ(&RecordExit, CurrentShutdownCalls().exitWindowsEx);
    }
    EXPECT_EQ(before.exitWindowsEx, CurrentShutdownCalls().exitWindowsEx);
    EXPECT_EQ(nullptr, CurrentShutdownCalls().setSuspendState);
}
