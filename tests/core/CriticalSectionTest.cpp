/*
 * Checks who gets into a critical section, and when, by letting a second thread hold or probe it
 * while the test thread tries the three kinds of entry. OtherHolder keeps the section on its own
 * thread until told to let go, and OtherThreadGetsIn shows from outside whether it is free. The
 * time checks use wide upper bounds, so they catch a call that hangs or keeps waiting rather than
 * a slow machine.
 */
#include "core/CriticalSection.h"

#include "core/Process.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Runs a function on a second thread and waits for its answer.
template <class Fn>
auto OnOtherThread(Fn fn) -> decltype(fn()) {
    decltype(fn()) result{};
    std::thread worker([&] { result = fn(); });
    worker.join();
    return result;
}

// Runs on a second thread because TryEnter would let the holder itself in again. It leaves at
// once, so the probe does not keep the section.
bool OtherThreadGetsIn(CriticalSection& section) {
    return OnOtherThread([&] {
        bool in = section.TryEnter();
        if (in) section.Leave();
        return in;
    });
}

// A second thread that enters a section and keeps it until Release (or the end of the scope).
class OtherHolder {
public:
    explicit OtherHolder(CriticalSection& section) : section_(section) {
        worker_ = std::thread([this] {
            // Enter comes before m_ is taken and held_ is set, so held_ turns true only once the
            // section is really held.
            section_.Enter();
            std::unique_lock<std::mutex> lock(m_);
            held_ = true;
            cv_.notify_all();
            // The wait gives up m_, which lets Release set release_. Leave then runs on the thread
            // that entered.
            cv_.wait(lock, [this] { return release_; });
            section_.Leave();
        });
        std::unique_lock<std::mutex> lock(m_);
        // The constructor returns only once the section is held; the predicate also covers a
        // notify that came before this wait.
        cv_.wait(lock, [this] { return held_; });
    }
    // May be called twice, as happens when the destructor follows an explicit call: after the join
    // worker_ is no longer joinable. On return the section has been left.
    void Release() {
        {
            // This lock must end before the join, since the worker needs m_ to wake up and finish.
            std::lock_guard<std::mutex> lock(m_);
            release_ = true;
        }
        cv_.notify_all();
        if (worker_.joinable()) worker_.join();
    }
    ~OtherHolder() { Release(); }

private:
    CriticalSection& section_;
    std::thread worker_;
    std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false;
    bool release_ = false;
};

enum class Holder { Nobody, ThisThread, OtherThread };
enum class Op { TryEnter, TryEnterIfFree, TimedEnter };

bool TryBy(CriticalSection& section, Op op) {
    switch (op) {
        case Op::TryEnter: return section.TryEnter();
        case Op::TryEnterIfFree: return section.TryEnterIfFree();
        case Op::TimedEnter: return TimedEnterCriticalSection(section, 40);
    }
    return false;
}

}  // namespace

TEST(CriticalSection, EntryDependsOnWhoHoldsTheSection) {
    struct Row {
        Holder holder;
        Op op;
        bool entered;
        const char* why;
    } rows[] = {
        {Holder::Nobody, Op::TryEnter, true, "a free section is entered"},
        {Holder::Nobody, Op::TryEnterIfFree, true, "free means free"},
        {Holder::Nobody, Op::TimedEnter, true, "no wait needed"},
        {Holder::ThisThread, Op::TryEnter, true, "the lock is recursive for its holder"},
        {Holder::ThisThread, Op::TryEnterIfFree, false, "the holder may be mid-update"},
        {Holder::ThisThread, Op::TimedEnter, true, "the holder always gets in"},
        {Holder::OtherThread, Op::TryEnter, false, "held elsewhere"},
        {Holder::OtherThread, Op::TryEnterIfFree, false, "held elsewhere"},
        {Holder::OtherThread, Op::TimedEnter, false, "held elsewhere past the limit"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        AutoCriticalSection section;
        if (row.holder == Holder::ThisThread) section.Enter();
        bool entered;
        uint32_t start = TickCount();
        if (row.holder == Holder::OtherThread) {
            OtherHolder other(section);
            entered = TryBy(section, row.op);
            if (row.op == Op::TimedEnter) {
                EXPECT_GE(TicksSince(start), 40) << "gave up early";
            }
        } else {
            entered = TryBy(section, row.op);
        }
        EXPECT_LT(TicksSince(start), 2000);
        EXPECT_EQ(row.entered, entered);
        // Each successful entry gets its own Leave: with ThisThread and TryEnter the section was
        // entered twice and is left twice.
        if (entered) section.Leave();
        if (row.holder == Holder::ThisThread) section.Leave();
        // Whatever happened, the section is free again for everybody.
        EXPECT_TRUE(OtherThreadGetsIn(section));
    }
}

TEST(CriticalSection, RecursiveEntriesNeedAsManyLeaves) {
    AutoCriticalSection section;
    section.Enter();
    ASSERT_TRUE(section.TryEnter());
    // A limit of 0 is enough for the holder. Three entries are now open, so two leaves still keep
    // the others out and the third frees the section.
    ASSERT_TRUE(TimedEnterCriticalSection(section, 0));
    EXPECT_TRUE(section.IsHeldByCurrentThread());
    section.Leave();
    section.Leave();
    EXPECT_FALSE(OtherThreadGetsIn(section)) << "one entry is still open";
    EXPECT_TRUE(section.IsHeldByCurrentThread());
    section.Leave();
    EXPECT_FALSE(section.IsHeldByCurrentThread());
    EXPECT_TRUE(OtherThreadGetsIn(section));
    EXPECT_TRUE(section.TryEnterIfFree());
    section.Leave();
}

TEST(CriticalSection, TimedEnterGetsInWhenTheHolderLeavesInTime) {
    AutoCriticalSection section;
    OtherHolder other(section);
    std::thread releaser([&] {
        SleepMs(60);
        other.Release();
    });
    uint32_t start = TickCount();
    bool entered = TimedEnterCriticalSection(section, 5000);
    int waited = TicksSince(start);
    // Joined before the ASSERT, because returning with a joinable std::thread terminates the
    // program.
    releaser.join();
    ASSERT_TRUE(entered);
    // The 60 ms sleep may begin before start is read, so the lower bound is only 30.
    EXPECT_GE(waited, 30);
    EXPECT_LT(waited, 2000) << "kept polling after the holder left";
    section.Leave();
}

TEST(CriticalSection, WithoutTheSystemTryFunctionEveryTryFailsAtOnce) {
    TryEnterFunction saved = SetTryEnterFunction(nullptr);
    AutoCriticalSection section;
    uint32_t start = TickCount();
    bool tried = section.TryEnter();
    bool timed = TimedEnterCriticalSection(section, 3000);
    int waited = TicksSince(start);
    // Put back before the checks, so a failed one cannot leave other tests without the function.
    SetTryEnterFunction(saved);
    EXPECT_FALSE(tried);
    EXPECT_FALSE(timed);
    EXPECT_LT(waited, 1000);
    // Plain entry does not need the try function.
    section.Enter();
    EXPECT_TRUE(section.IsHeldByCurrentThread());
    section.Leave();
}

TEST(CriticalSection, ScopedLockLeavesOnException) {
    AutoCriticalSection section;
    try {
        CriticalSectionLock lock(section);
        EXPECT_TRUE(section.IsHeldByCurrentThread());
        // Unwinding destroys lock before the catch block runs, and that is the only Leave in this
        // test.
        throw 1;
    } catch (int) {
    }
    EXPECT_FALSE(section.IsHeldByCurrentThread());
    EXPECT_TRUE(OtherThreadGetsIn(section));
}
