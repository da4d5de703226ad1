#include "core/MemoryReleaser.h"

#include "core/CriticalSection.h"
#include "core/Fatal.h"
#include "core/Memory.h"
#include "core/Process.h"
#include "core/detail/WinApi.h"
#include "tests/core/FatalCapture.h"
#include "tests/core/MemoryFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

enum Answer { kFrees, kFreesNothing, kThrows };

// Writes its name into the shared log when asked, then answers as told.
class LoggingReleaser : public MemoryReleaser {
public:
    LoggingReleaser(char name, Answer answer, std::string* log) : name_(name), answer_(answer), log_(log) {}
    bool ReleaseMemory() override {
        *log_ += name_;
        if (answer_ == kThrows) throw 42;
        return answer_ == kFrees;
    }

private:
    char name_;
    Answer answer_;
    std::string* log_;
};

}  // namespace

TEST(MemoryReleaseRegistry, ReleaseAllAsksEveryMemberInRegistrationOrder) {
    struct Row {
        const char* why;
        std::vector<Answer> members;
        bool answer;
        const char* asked;
    } rows[] = {
        {"no members: nothing can be freed", {}, false, ""},
        {"the first frees: the second is asked all the same", {kFrees, kFreesNothing}, true, "ab"},
        {"nobody frees", {kFreesNothing, kFreesNothing, kFreesNothing}, false, "abc"},
        {"the last one frees", {kFreesNothing, kFreesNothing, kFrees}, true, "abc"},
        {"a member that throws ends the walk with the answer so far", {kFrees, kThrows, kFrees}, true, "ab"},
        {"a throw before anybody freed answers false", {kThrows, kFrees}, false, "a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        std::string log;
        std::vector<std::unique_ptr<LoggingReleaser>> members;
        for (Answer answer : row.members)
            members.emplace_back(new LoggingReleaser(char('a' + members.size()), answer, &log));
        SetOutOfMemoryOccurred(false);
        EXPECT_EQ(row.answer, MemoryReleaseRegistry::ReleaseAll());
        EXPECT_EQ(row.asked, log);
        EXPECT_TRUE(OutOfMemoryOccurred()) << "every call notes the shortage";
    }
}

TEST(MemoryReleaseRegistry, MembersComeAndGoWithTheirLifetime) {
    std::string log;
    LoggingReleaser a('a', kFreesNothing, &log);
    {
        LoggingReleaser b('b', kFreesNothing, &log);
        MemoryReleaseRegistry::Register(&a);  // already there: still asked once
        MemoryReleaseRegistry::ReleaseAll();
        EXPECT_EQ("ab", log);
    }
    log.clear();
    MemoryReleaseRegistry::ReleaseAll();
    EXPECT_EQ("a", log) << "a destroyed member is gone";
    MemoryReleaseRegistry::Unregister(&a);
    MemoryReleaseRegistry::Unregister(&a);  // not there any more: nothing happens
    log.clear();
    MemoryReleaseRegistry::ReleaseAll();
    EXPECT_EQ("", log);
    MemoryReleaseRegistry::Register(&a);
    LoggingReleaser c('c', kFreesNothing, &log);
    MemoryReleaseRegistry::ReleaseAll();
    EXPECT_EQ("ac", log);
}

namespace {

// Frees something, and makes system calls of its own on the way.
class CallingReleaser : public MemoryReleaser {
public:
    bool ReleaseMemory() override {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return true;
    }
};

}  // namespace

TEST(MemoryReleaseRegistry, AskingTheMembersKeepsTheThreadsLastError) {
    // A wrapper whose failure reason is about to be read may allocate, fail and ask the members.
    CallingReleaser member;
    ::SetLastError(ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(MemoryReleaseRegistry::ReleaseAll());
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), ::GetLastError());
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    MemoryReleaseRegistry::Clear();
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), ::GetLastError());
}

namespace {

// A member that runs another registry call from inside its answer, as an allocation failing
// inside a member does.
class ReenteringReleaser : public MemoryReleaser {
public:
    enum Call { kReleaseAll, kClear };
    explicit ReenteringReleaser(Call call) : call_(call) {}
    bool ReleaseMemory() override {
        ++asks;
        if (call_ == kReleaseAll) {
            nestedAnswer = MemoryReleaseRegistry::ReleaseAll() ? 1 : 0;
        } else {
            MemoryReleaseRegistry::Clear();
        }
        return true;
    }
    int asks = 0;
    int nestedAnswer = -1;

private:
    Call call_;
};

}  // namespace

TEST(MemoryReleaseRegistry, ACallFromInsideAMemberDoesNotReenterTheWalk) {
    {
        ReenteringReleaser first(ReenteringReleaser::kReleaseAll);
        CountingReleaser second(-1);
        EXPECT_TRUE(MemoryReleaseRegistry::ReleaseAll());
        EXPECT_EQ(1, first.asks) << "asked again from inside its own answer";
        EXPECT_EQ(0, first.nestedAnswer);
        EXPECT_EQ(1, second.asks);
    }
    {
        // Emptying the set from inside the walk would pull the entries from under it.
        ReenteringReleaser first(ReenteringReleaser::kClear);
        CountingReleaser second(-1);
        EXPECT_TRUE(MemoryReleaseRegistry::ReleaseAll());
        EXPECT_EQ(1, second.asks);
        MemoryReleaseRegistry::ReleaseAll();
        EXPECT_EQ(2, first.asks);
        EXPECT_EQ(2, second.asks);
    }
}

namespace {

// A cache guarded by its own lock, as the library's caches are. Its update allocates while it
// holds the lock; its releaser must not empty it in the middle of that update.
class LockedCache : public MemoryReleaser {
public:
    LockedCache() { entries_ = static_cast<int*>(std::malloc(sizeof(int))); *entries_ = 7; }
    ~LockedCache() override { std::free(entries_); }

    bool ReleaseMemory() override {
        ++asks;
        if (!lock_.TryEnterIfFree()) return false;
        bool freed = entries_ != nullptr;
        std::free(entries_);
        entries_ = nullptr;
        lock_.Leave();
        return freed;
    }

    // Grows storage of its own while it holds the lock and uses its entries afterwards.
    int UpdateGrowing(size_t size) {
        CriticalSectionLock hold(lock_);
        void* grown = ReallocTry(nullptr, size);
        std::free(grown);
        return entries_ ? *entries_ : -1;
    }
    bool HasEntries() const { return entries_ != nullptr; }
    int asks = 0;

private:
    AutoCriticalSection lock_;
    int* entries_;
};

}  // namespace

TEST_F(FailingReallocTest, AReleaserIsNotEmptiedInTheMiddleOfItsOwnUpdate) {
    LockedCache cache;
    CountingReleaser other(-1);
    FailNext(1);
    EXPECT_EQ(7, cache.UpdateGrowing(64)) << "the update's own entries were freed under it";
    EXPECT_EQ(1, cache.asks);
    EXPECT_EQ(1, other.asks) << "the other member still helped";
    EXPECT_EQ(2, FailingRealloc::calls);
    // A shortage on another thread empties the cache.
    FailNext(1);
    std::thread([] { std::free(ReallocTry(nullptr, 64)); }).join();
    EXPECT_FALSE(cache.HasEntries());
}

namespace {

// A new-handler that asks the registry, as the library's does, and notes what came back.
struct GrowthWatch {
    static int calls;
    static int freed;
    static int Handle(size_t) {
        ++calls;
        if (MemoryReleaseRegistry::ReleaseAll()) ++freed;
        return 0;
    }
};
int GrowthWatch::calls = 0;
int GrowthWatch::freed = 0;

}  // namespace

TEST_F(FailingReallocTest, AShortageWhileTheSetGrowsAsksNobodyAndLosesNobody) {
    std::vector<std::unique_ptr<CountingReleaser>> members;
    members.emplace_back(new CountingReleaser(-1));  // the set has its buckets
    FailNext(-1);
    GrowthWatch::calls = GrowthWatch::freed = 0;
    NewHandler saved = SetNewHandler(GrowthWatch::Handle);
    // The set grows inside a registration, with the registry's lock held, when it has become
    // crowded; that growth fails here.
    while (GrowthWatch::calls == 0 && members.size() < 20000)
        members.emplace_back(new CountingReleaser(-1));
    SetNewHandler(saved);
    FailNext(0);
    ASSERT_GT(GrowthWatch::calls, 0) << "the set never grew";
    EXPECT_EQ(0, GrowthWatch::freed) << "members were asked in the middle of the change";
    int asked = 0;
    for (auto& m : members) asked += m->asks;
    EXPECT_EQ(0, asked);
    // Nobody was forgotten, not even the member whose registration could not grow the set.
    EXPECT_TRUE(MemoryReleaseRegistry::ReleaseAll());
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i]->asks != 1) {
            ADD_FAILURE() << "member " << i << " of " << members.size() << " asked " << members[i]->asks;
            break;
        }
    }
}

namespace {

// Takes its time to answer, noting when it was asked.
class SlowReleaser : public MemoryReleaser {
public:
    bool ReleaseMemory() override {
        int n = ++asks;
        if (n == 2) secondAskedAt = TickCount();
        // Long against the scheduling delays of a loaded machine, where threads start late.
        SleepMs(600);
        return false;
    }
    std::atomic<int> asks{0};
    std::atomic<uint32_t> secondAskedAt{0};
};

}  // namespace

TEST(MemoryReleaseRegistry, AWalkWithoutTheLockIsNotRacedByRegistration) {
    SlowReleaser slow;
    uint32_t start = TickCount();
    std::atomic<uint32_t> secondWalkDone{0}, registered{0};
    std::thread first([] { MemoryReleaseRegistry::ReleaseAll(); });  // holds the lock 600 ms
    SleepMs(30);
    std::thread second([&] {
        // The lock is busy past the 5 ms wait: this walk goes ahead without it.
        MemoryReleaseRegistry::ReleaseAll();
        secondWalkDone = TickCount();
    });
    SleepMs(30);
    std::unique_ptr<CountingReleaser> late;
    std::thread registering([&] {
        late.reset(new CountingReleaser);
        registered = TickCount();
    });
    first.join();
    second.join();
    registering.join();
    EXPECT_EQ(2, slow.asks.load());
    EXPECT_LT(TickDifference(start, slow.secondAskedAt), 450) << "the second walk waited for the lock";
    EXPECT_GE(TickDifference(start, registered), TickDifference(start, secondWalkDone))
        << "the set changed while a walk without the lock was running";
    EXPECT_EQ(0, late->asks);
}

namespace {

class PlainReleaser : public MemoryReleaser {};

// Built before any registry exists and destroyed after the registry's own exit-time destruction.
LoggingReleaser* g_lateReleaser = nullptr;
std::string g_lateLog;
void DestroyLateReleaser() {
    if (!g_lateReleaser) return;
    delete g_lateReleaser;
    LoggingReleaser again('x', kFrees, &g_lateLog);
    bool answer = MemoryReleaseRegistry::ReleaseAll();
    WriteToStderr("after the registry: answer " + std::to_string(answer) + ", asked '" + g_lateLog + "'");
}
struct ExitOrder {
    ExitOrder() { std::atexit(DestroyLateReleaser); }  // runs before any member registers
} g_exitOrder;

}  // namespace

TEST(MemoryReleaseRegistryDeathTest, TheBaseReleaserIsAnInternalError) {
    EXPECT_EXIT(
        {
            SetFatalCallback(CaptureFatalNarrow);
            PlainReleaser plain;
            MemoryReleaseRegistry::ReleaseAll();
        },
        ::testing::ExitedWithCode(-1),
        ::testing::Eq(NarrowCapture("Internal Fatal Error\r\nModule: kx_thread\r\nLine: 728")));
}

TEST(MemoryReleaseRegistryDeathTest, OnlyTheFirst50000CallsAskTheMembers) {
    EXPECT_EXIT(
        {
            CountingReleaser member(-1);
            int yes = 0;
            for (int i = 0; i < 50000; ++i) yes += MemoryReleaseRegistry::ReleaseAll();
            SetOutOfMemoryOccurred(false);
            bool last = MemoryReleaseRegistry::ReleaseAll();
            WriteToStderr(std::to_string(yes) + " yes, " + std::to_string(member.asks) + " asks, then " +
                          std::to_string(last) + ", flag " + std::to_string(OutOfMemoryOccurred()));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Eq("50000 yes, 50000 asks, then 0, flag 1"));
}

TEST(MemoryReleaseRegistryDeathTest, ReleasersLeftAfterTheRegistryAreIgnored) {
    EXPECT_EXIT(
        {
            g_lateReleaser = new LoggingReleaser('l', kFrees, &g_lateLog);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Eq("after the registry: answer 0, asked ''"));
}
