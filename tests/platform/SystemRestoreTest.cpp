/*
 * Checks how SystemRestore begins and ends a restore point, mostly against a scripted function
 * that takes the place of the system's service. The fixture installs that function before a test
 * and puts the former one back afterwards. The function takes its answer from one global record
 * and adds the request to a list in the same record, so a test fills in the record, calls Begin
 * and End, and then compares results, reason text and recorded calls. The last test does without
 * the fixture and initializes COM itself to reach the real service.
 */
#include "platform/SystemRestore.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <string>
#include <vector>

#include "platform/LastError.h"
#include "platform/Security.h"

namespace {

// Builds the copy from pointer and length, so a zero character inside the text would show up in a
// comparison instead of ending it.
std::string Text(const String& s) { return std::string(s.Chars(), size_t(s.Length())); }

struct Call {
    DWORD event, type;
    int64_t sequence;
    std::wstring description;
};

// A restore service that answers as scripted and records each call.
struct FakeRestore {
    // The defaults describe a service that accepts the call with status 0, so a test sets just the
    // values it cares about.
    BOOL answer = TRUE;
    DWORD status = 0;
    int64_t sequence = 0;
    std::vector<Call> calls;
} g_restore;

BOOL WINAPI RecordRestorePoint(RESTOREPOINTINFOW* point, STATEMGRSTATUS* status) {
    // The description is read up to its terminator and copied, since the caller's structure need
    // not outlive this call. The size of the copy is therefore the number of characters that were
    // really sent.
    g_restore.calls.push_back({point->dwEventType, point->dwRestorePtType, point->llSequenceNumber,
                               std::wstring(point->szDescription)});
    status->nStatus = g_restore.status;
    status->llSequenceNumber = g_restore.sequence;
    return g_restore.answer;
}

HRESULT WINAPI ComSecurityFails(PSECURITY_DESCRIPTOR, LONG, SOLE_AUTHENTICATION_SERVICE*, void*, DWORD, DWORD, void*,
                                DWORD, void*) {
    return E_ACCESSDENIED;
}

class RestorePointTest : public testing::Test {
protected:
    void SetUp() override {
        // The record is global, so without this reset the answers and calls of one test would
        // carry over into the next.
        g_restore = FakeRestore();
        previous_ = SetRestorePointOverride(&RecordRestorePoint);
    }
    void TearDown() override { SetRestorePointOverride(previous_); }
    SetRestorePointFunction previous_;
};

}  // namespace

TEST_F(RestorePointTest, APointIsBegunAndEndedWithItsSequenceNumber) {
    g_restore.sequence = 42;
    SystemRestore restore;
    String reason("untouched");
    ASSERT_TRUE(restore.Begin(L"Installing the product", &reason));
    EXPECT_EQ("untouched", Text(reason));
    EXPECT_EQ(42, restore.SequenceNumber());
    g_restore.answer = FALSE;  // the end fails: still no point is kept
    EXPECT_FALSE(restore.End());
    EXPECT_EQ(0, restore.SequenceNumber());
    EXPECT_FALSE(restore.End()) << "nothing begun";
    // One begin and one end: the second End above came back false without reaching the service,
    // because the failed first End had already dropped the number 42.
    ASSERT_EQ(2u, g_restore.calls.size());
    EXPECT_EQ(DWORD(BEGIN_SYSTEM_CHANGE), g_restore.calls[0].event);
    EXPECT_EQ(DWORD(APPLICATION_INSTALL), g_restore.calls[0].type);
    EXPECT_EQ(0, g_restore.calls[0].sequence);
    EXPECT_EQ(L"Installing the product", g_restore.calls[0].description);
    EXPECT_EQ(DWORD(END_SYSTEM_CHANGE), g_restore.calls[1].event);
    EXPECT_EQ(DWORD(APPLICATION_INSTALL), g_restore.calls[1].type);
    EXPECT_EQ(42, g_restore.calls[1].sequence);
}

TEST_F(RestorePointTest, FailuresAreReportedAsTextsAndKeepNoPoint) {
    struct Case {
        const char* why;
        DWORD status;
        // The service's status appears in decimal, so ERROR_ACCESS_DENIED gives "code 5", followed
        // by the system's own text for that code.
        std::string reason;
    } cases[] = {
        {"turned off by policy", ERROR_SERVICE_DISABLED, "System Restore is turned off."},
        {"any other status", ERROR_ACCESS_DENIED, "Failed, code 5: " + Text(SystemErrorTextA(5))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        g_restore.answer = FALSE;
        g_restore.status = c.status;
        g_restore.sequence = 7;  // not kept from a failed call
        SystemRestore restore;
        String reason;
        EXPECT_FALSE(restore.Begin(L"x", &reason));
        EXPECT_EQ(c.reason, Text(reason));
        EXPECT_EQ(0, restore.SequenceNumber());
        EXPECT_FALSE(restore.Begin(L"x", nullptr)) << "without a reason to fill";
        // The call list is not cleared between the cases, so the count is taken here and compared
        // after End instead of being written as a fixed number.
        size_t calls = g_restore.calls.size();
        EXPECT_FALSE(restore.End());
        EXPECT_EQ(calls, g_restore.calls.size()) << "no end without a point";
    }
}

TEST_F(RestorePointTest, TheDescriptionIsCutTo255Characters) {
    struct Case {
        size_t length, kept;
    } cases[] = {{0, 0}, {255, 255}, {256, 255}, {300, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        g_restore.calls.clear();
        std::wstring description(c.length, L'd');
        SystemRestore restore;
        ASSERT_TRUE(restore.Begin(description.c_str(), nullptr));
        ASSERT_EQ(1u, g_restore.calls.size());
        EXPECT_EQ(c.kept, g_restore.calls[0].description.size());
    }
}

TEST_F(RestorePointTest, ComSecurityIsSetFirst) {
    CoInitializeSecurityFunction previous = SetCoInitializeSecurityFunction(&ComSecurityFails);
    SystemRestore restore;
    String reason;
    EXPECT_FALSE(restore.Begin(L"x", &reason));
    // The fixture restores only the restore point function, so this override is put back by hand,
    // before the remaining checks.
    SetCoInitializeSecurityFunction(previous);
    EXPECT_EQ("Failed to initialize COM security: Error 0x80070005: " + Text(SystemErrorTextA(uint32_t(E_ACCESSDENIED))),
              Text(reason));
    // An empty list shows that Begin gave up at the COM security step and did not go on to the
    // service.
    EXPECT_TRUE(g_restore.calls.empty());
}

// The system's own service. Wine's answers FALSE with status 0 and no sequence number.
TEST(SystemRestore, TheSystemsServiceUnderWine) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    SystemRestore restore;
    String reason;
    EXPECT_FALSE(restore.Begin(L"kx test point", &reason));
    // Nothing follows the colon and space here, as no system text is added for code 0.
    EXPECT_EQ("Failed, code 0: ", Text(reason));
    EXPECT_EQ(0, restore.SequenceNumber());
    EXPECT_FALSE(restore.End());
    ::CoUninitialize();
}
