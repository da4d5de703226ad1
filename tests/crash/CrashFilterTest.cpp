// The filter fed with exceptions made by hand, in this process.
#include "crash/CrashHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/Thread.h"

namespace {

// Calls CrashFilter directly with exception structures built on the stack, then checks what it
// returns and what it hands to the installed callback. The callback receives nothing but the
// record, so it finds the running test's Probe through a global that the fixture sets and clears.
// It counts its entries there, copies the record and returns the answer the test chose. Tests
// steer it through `answer` and `during`, the latter to crash again, block or sleep while a report
// is in progress. Threads that call the filter must be joined before the fixture goes away.
struct Exception {
    EXCEPTION_RECORD record{};
    CONTEXT context{};
    // Points into this same object, so a copied Exception would still refer to the record and
    // context of the one it was copied from.
    EXCEPTION_POINTERS pointers{&record, &context};

    Exception(DWORD code, std::vector<ULONG_PTR> parameters = {}, DWORD flags = 0) {
        record.ExceptionCode = code;
        record.ExceptionFlags = flags;
        record.ExceptionAddress = reinterpret_cast<void*>(0x00401234);
        record.NumberParameters = DWORD(parameters.size());
        // Slots past the count hold whatever was there before: never read.
        for (ULONG_PTR& slot : record.ExceptionInformation) slot = 0xDEAD0001;
        // With {1} the count is 1 and slot 1 keeps 0xDEAD0001, so a filter that ignored the count
        // would report that as the memory address where the test expects 0.
        for (size_t i = 0; i < parameters.size(); ++i) record.ExceptionInformation[i] = parameters[i];
        context.ContextFlags = CONTEXT_FULL;
        context.Eip = 0x00401234;
        context.Esp = 0x0012FE00;
        // Makes contexts differ by code: 0xC0000005 gives 0x9A5A5A5F, 0xC0000094 gives 0x9A5A5ACE.
        context.Eax = code ^ 0x5A5A5A5A;
    }
};

// What the test callback saw and what it answers.
struct Probe {
    std::atomic<int> calls{0};
    std::atomic<int> inside{0};
    // Stays at 1 as long as no two callbacks overlap.
    std::atomic<int> mostInside{0};
    // The filter's own record, kept to check that later exceptions reuse it and that passed-on
    // ones leave it alone.
    CrashRecord* record = nullptr;
    CrashRecord seen;
    int answer = 1;
    // A plain function pointer takes only lambdas without captures, which is why tests share data
    // with it through statics.
    void (*during)() = nullptr;
};
Probe* gProbe = nullptr;

int Callback(CrashRecord* record) {
    int now = ++gProbe->inside;
    if (now > gProbe->mostInside) gProbe->mostInside = now;
    ++gProbe->calls;
    gProbe->record = record;
    // Copied before `during` runs, so the copy shows the record as the filter delivered it.
    gProbe->seen = *record;
    if (gProbe->during) gProbe->during();
    --gProbe->inside;
    return gProbe->answer;
}

class CrashFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the handler is installed, because Callback uses the pointer unchecked;
        // TearDown goes the other way round.
        gProbe = &probe_;
        SetCrashHandler(Callback);
    }
    void TearDown() override {
        SetCrashHandler(nullptr);
        gProbe = nullptr;
    }
    Probe probe_;
};

TEST_F(CrashFilterTest, RecordTakesTheExceptionsFieldsAndTheCallbacksAnswerIsReturned) {
    struct Row {
        const char* what;
        DWORD code;
        std::vector<ULONG_PTR> parameters;
        DWORD flags;
        int answer;
        uint8_t write, continuable;
        uint32_t memory;
    };
    const Row rows[] = {
        // The write flag and address come from the first two parameters of an access violation.
        {"write to 0x10", 0xC0000005, {1, 0x10}, 0, 1, 1, 1, 0x10},
        {"read of 0x20", 0xC0000005, {0, 0x20}, 0, 0, 0, 1, 0x20},
        {"violation with the access kind only", 0xC0000005, {1}, 0, 1, 1, 1, 0},
        {"violation without parameters", 0xC0000005, {}, 0, 1, 0, 1, 0},
        // Other codes never take an address, whatever their parameters say.
        {"divide by zero with parameters", 0xC0000094, {1, 0x30}, 0, 1, 0, 1, 0},
        {"not continuable", 0xC000001D, {}, EXCEPTION_NONCONTINUABLE, 1, 0, 0, 0},
        {"the callback's own answer", 0xC0000409, {}, 0, 7, 0, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        probe_.answer = row.answer;
        // The count runs on across the rows, so each row is measured against its own starting
        // value.
        int before = probe_.calls;
        Exception e(row.code, row.parameters, row.flags);
        EXPECT_EQ(row.answer, CrashFilter(&e.pointers));
        ASSERT_EQ(before + 1, probe_.calls);
        EXPECT_EQ(row.code, probe_.seen.code);
        EXPECT_EQ(0x00401234u, probe_.seen.address);
        EXPECT_EQ(row.memory, probe_.seen.memoryAddress);
        EXPECT_EQ(row.write, probe_.seen.write);
        EXPECT_EQ(row.continuable, probe_.seen.continuable);
        EXPECT_EQ(0, std::memcmp(&e.context, &probe_.seen.context, sizeof(CONTEXT)));
    }
}

TEST_F(CrashFilterTest, DebuggerEventsAndThrowsGoToTheSystemAndLeaveTheRecord) {
    Exception first(0xC0000005, {1, 0x10});
    ASSERT_EQ(1, CrashFilter(&first.pointers));
    CrashRecord* record = probe_.record;
    // A copy by value: `record` points at live storage, which would otherwise be compared with
    // itself.
    CrashRecord before = *record;
    const DWORD passedOn[] = {0x80000003, 0x80000004, 0xC0000025, 0xE06D7363};
    for (DWORD code : passedOn) {
        SCOPED_TRACE(code);
        Exception e(code, {0, 0x99});
        EXPECT_EQ(0, CrashFilter(&e.pointers));
    }
    EXPECT_EQ(1, probe_.calls);
    EXPECT_EQ(0, std::memcmp(&before, probe_.record, sizeof before));

    // The next reported exception refills the same record with its own values.
    Exception second(0xC0000094);
    second.context.Eip = 0x00405678;
    ASSERT_EQ(1, CrashFilter(&second.pointers));
    EXPECT_EQ(record, probe_.record);
    EXPECT_EQ(0xC0000094u, probe_.record->code);
    EXPECT_EQ(0u, probe_.record->memoryAddress);
    EXPECT_EQ(0x00405678u, probe_.record->context.Eip);
}

TEST_F(CrashFilterTest, WithoutPointersOrCallbackTheSystemDecides) {
    Exception e(0xC0000005, {1, 0x10});
    EXPECT_EQ(0, CrashFilter(nullptr));
    EXCEPTION_POINTERS noRecord{nullptr, &e.context};
    EXPECT_EQ(0, CrashFilter(&noRecord));
    SetCrashHandler(nullptr);
    EXPECT_EQ(0, CrashFilter(&e.pointers));
    EXPECT_EQ(0, probe_.calls);
}

TEST_F(CrashFilterTest, ThreadsOfTheSetAreLeftToOthers) {
    ThreadIdSet::Update(::GetCurrentThreadId(), true);
    Exception e(0xC0000005, {1, 0x10});
    int answer = CrashFilter(&e.pointers);
    // Taken out before the checks, since later tests crash on this same thread and would be passed
    // over.
    ThreadIdSet::Update(::GetCurrentThreadId(), false);
    EXPECT_EQ(1, answer);
    // The probe would answer 1 as well; the zero count shows that the 1 came from the filter
    // itself.
    EXPECT_EQ(0, probe_.calls);
}

TEST_F(CrashFilterTest, ACrashInsideTheCallbackGoesToTheSystem) {
    static int inner;
    probe_.during = [] {
        Exception again(0xC0000096);
        inner = CrashFilter(&again.pointers);
    };
    // A value the filter is not expected to return, so the check for 0 fails if `during` never
    // ran.
    inner = -5;
    probe_.answer = 1;
    Exception e(0xC0000005, {0, 0});
    EXPECT_EQ(1, CrashFilter(&e.pointers));
    EXPECT_EQ(0, inner);
    EXPECT_EQ(1, probe_.calls);
    EXPECT_EQ(0xC0000005u, probe_.seen.code);

    // The flag is down again afterwards.
    probe_.during = nullptr;
    Exception later(0xC0000096);
    EXPECT_EQ(1, CrashFilter(&later.pointers));
    EXPECT_EQ(2, probe_.calls);
}

// One thread reports; a second one that crashes meanwhile is answered at once, not queued.
TEST_F(CrashFilterTest, ASecondThreadIsPassedOnWhileTheFirstReports) {
    static HANDLE entered, release;
    entered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    probe_.during = [] {
        ::SetEvent(entered);
        ::WaitForSingleObject(release, 10000);
    };
    probe_.answer = 1;
    int first = -1;
    std::thread reporter([&] {
        Exception e(0xC0000005, {1, 0x10});
        first = CrashFilter(&e.pointers);
    });
    // Waits until the reporter is inside the callback; without this the second crash might arrive
    // first and be reported itself.
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(entered, 10000));
    Exception second(0xC0000094);
    DWORD start = ::GetTickCount();
    EXPECT_EQ(0, CrashFilter(&second.pointers));
    // `release` is set only after this, so a filter that queued the second crash would hold it for
    // up to the callback's 10 seconds.
    EXPECT_LT(::GetTickCount() - start, 1000u);
    EXPECT_EQ(1, probe_.calls);
    ::SetEvent(release);
    // `first` and `seen` are written by the reporter and may be read only once it has ended.
    reporter.join();
    EXPECT_EQ(1, first);
    EXPECT_EQ(0xC0000005u, probe_.seen.code);
    ::CloseHandle(entered);
    ::CloseHandle(release);
}

TEST_F(CrashFilterTest, ManyThreadsCrashingAtOnceNeverReportSideBySide) {
    // Keeps the callback busy for a while, so that other threads run into a report in progress.
    probe_.during = [] { ::Sleep(5); };
    probe_.answer = 1;
    constexpr int kThreads = 8, kRounds = 20;
    std::atomic<int> reported{0}, passed{0}, other{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // Spins so that the threads start crashing together instead of one by one as they are
            // created.
            while (!go) {
            }
            for (int r = 0; r < kRounds; ++r) {
                Exception e(0xC0000005, {0, 0});
                int answer = CrashFilter(&e.pointers);
                (answer == 1 ? reported : answer == 0 ? passed : other)++;
            }
        });
    }
    go = true;
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(1, probe_.mostInside);
    EXPECT_EQ(0, other);
    EXPECT_EQ(probe_.calls, reported);
    // Every one of the 8 * 20 = 160 crashes is either reported or passed on.
    EXPECT_EQ(kThreads * kRounds, reported + passed);
    // Without a single crash passed on, the threads never met and the test would prove nothing.
    EXPECT_GT(passed, 0);
}

}  // namespace
