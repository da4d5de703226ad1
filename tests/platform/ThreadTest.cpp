/*
 * Tests a command queue, the reference-counted thread class that receives from such a queue,
 * thread priorities, a set of thread ids and named mutexes. Calls that might block run on a helper
 * thread with a time limit, so a hang shows up as a failed check. RecordingThread takes commands
 * until it meets the quit command, and its log, exit code and destruction counter show order, end
 * and lifetime. The creator holds one reference and a running thread another, so a test may read
 * the object after a join only while it keeps its own. Fatal errors are raised in death-test child
 * processes, and one mutex test starts this program again so that a second process holds the
 * mutex.
 */
#include "platform/Thread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <process.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/Fatal.h"
#include "core/Process.h"

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

unsigned __stdcall RunBoxed(void* boxed) {
    // The function sits on the heap because the starter may return before this thread gets to run.
    // Ownership passes to the thread, which deletes the box after the call.
    auto* fn = static_cast<std::function<void()>*>(boxed);
    (*fn)();
    delete fn;
    return 0;
}

// A plain runtime thread running fn; the caller closes the handle.
HANDLE StartWorker(std::function<void()> fn) {
    auto* boxed = new std::function<void()>(std::move(fn));
    HANDLE worker = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &RunBoxed, boxed, 0, nullptr));
    // With no thread started, RunBoxed will not run to free the box, so it is freed here.
    if (!worker) delete boxed;
    return worker;
}

// Runs fn on a worker thread and reports whether it came back within ms (a hang fails the test
// instead of stopping the suite).
bool FinishesWithin(uint32_t ms, std::function<void()> fn) {
    HANDLE worker = StartWorker(std::move(fn));
    if (!worker) return false;
    // Closing the handle does not end the thread: after a timeout fn is still running when false
    // is returned. False also stands for a worker that could not be started.
    bool done = ::WaitForSingleObject(worker, ms) == WAIT_OBJECT_0;
    ::CloseHandle(worker);
    return done;
}

// The return value becomes the thread's exit code, which the priority test reads back as 5.
unsigned __stdcall ReturnFive(void*) { return 5; }

std::string TextOf(const GenericCommand& c) { return std::string(c.text.Chars(), size_t(c.text.Length())); }

// The installer's receiving loop: 0 carries work, 1 quits, others are ignored.
class RecordingThread : public Thread {
public:
    // The counter behind destroyed must outlive the object, since the destructor writes to it,
    // possibly on the worker thread. A nonzero holdMs keeps the thread alive after the quit
    // command, so a test can meet it still running.
    explicit RecordingThread(int* destroyed = nullptr, uint32_t holdMs = 0)
        : destroyed_(destroyed), holdMs_(holdMs) {}
    ~RecordingThread() override {
        if (destroyed_) ++*destroyed_;
    }
    void Run() override {
        GenericCommand command;
        int handled = 0;
        for (;;) {
            // A wait may return although the queue is empty, as it does on a new queue, so the
            // loop goes back to GetCommand instead of assuming a record. The failed get also
            // clears the signal, which lets the next wait block.
            if (!GetCommand(command)) {
                Inbox().Wait();
                continue;
            }
            if (command.command == 1) break;
            if (command.command != 0) continue;
            log += TextOf(command) + ";";
            ++handled;
        }
        if (holdMs_) ::Sleep(holdMs_);
        // The exit code carries the number of logged commands: three of them give 103. Ignored
        // commands and the quit command are not counted.
        SetExitCode(100 + handled);
    }
    // Written by the running thread without a lock, so it is to be read after a join.
    std::string log;

private:
    int* destroyed_;
    uint32_t holdMs_;
};

}  // namespace

// The steps share one queue, and each starts from the state the step before left behind. After
// "first" and "second" are taken the queue is empty but still signalled; the next get returns
// false and only then is the signal cleared. A receiver must therefore get until it fails before a
// wait can block.
TEST(CommandQueue, SignalFollowsPostsAndEmptyGets) {
    CommandQueue queue;
    enum Op { kPost, kGet, kTimedWait };
    struct Step {
        const char* why;
        Op op;
        const char* text;  // posted, or expected from a get
        bool result;       // of a get or a timed wait
        bool signalled;    // afterwards
    } steps[] = {
        {"a new queue is signalled: a wait returns at once", kTimedWait, nullptr, true, true},
        {"a timed wait does not consume the signal", kTimedWait, nullptr, true, true},
        {"the first get finds nothing and resets", kGet, nullptr, false, false},
        {"a reset queue makes a wait time out", kTimedWait, nullptr, false, false},
        {"a post sets the signal", kPost, "first", false, true},
        {"a second post keeps it set", kPost, "second", false, true},
        {"the oldest comes first", kGet, "first", true, true},
        {"taking the last record leaves the signal set", kGet, "second", true, true},
        {"only the get that finds the queue empty clears it", kGet, nullptr, false, false},
        {"a post after the empty get sets it again", kPost, "third", false, true},
        {"the wait sees it", kTimedWait, nullptr, true, true},
        {"and the record is there", kGet, "third", true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        GenericCommand record;
        switch (s.op) {
        case kPost:
            queue.PostText(0, s.text);
            break;
        case kGet:
            // A Reset that meets a count taken by an earlier timed wait would hang here.
            ASSERT_TRUE(FinishesWithin(5000, [&] { EXPECT_EQ(s.result, queue.Get(record)); }));
            // Without an expected text the get was meant to find nothing, so the record is not
            // looked at.
            if (s.text) {
                EXPECT_EQ(s.text, TextOf(record));
            }
            break;
        case kTimedWait:
            // A limit of 0 polls the signal without blocking, so the result is simply whether the
            // queue is signalled.
            EXPECT_EQ(s.result, queue.WaitFor(0));
            break;
        }
        EXPECT_EQ(s.signalled, queue.IsSignalled());
    }
}

TEST(CommandQueue, RecordsTravelWholeAndInOrderThroughReusedSlots) {
    CommandQueue queue;
    GenericCommand out;
    // Fill, drain part, refill past the first size, so the ring reuses and adds records.
    for (int i = 0; i < 5; ++i) queue.PostValues(i, i * 10, -i, String(std::to_string(i).c_str()));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue.Get(out));
    for (int i = 5; i < 12; ++i) queue.PostValues(i, i * 10, -i, String(std::to_string(i).c_str()));
    GenericCommand full;
    full.command = 40;
    full.param1 = 41;
    full.param2 = 42;
    full.param3 = 43;
    full.text = String("all five");
    queue.Post(full);
    queue.PostText(7, nullptr);
    // Five records less three taken leave 2; seven more, the full record and the one with a null
    // text bring the count to 11.
    EXPECT_EQ(11, queue.Count());
    for (int i = 3; i < 12; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(queue.Get(out));
        // The fields of a record differ from one another, so a swap or a leftover from a reused
        // slot would show: record 3 carries 3, 30, -3, 0 and the text "3".
        EXPECT_EQ(i, out.command);
        EXPECT_EQ(i * 10, out.param1);
        EXPECT_EQ(-i, out.param2);
        EXPECT_EQ(0, out.param3) << "values posted without a third parameter";
        EXPECT_EQ(std::to_string(i), TextOf(out));
    }
    ASSERT_TRUE(queue.Get(out));
    EXPECT_EQ((std::vector<int>{40, 41, 42, 43}),
              (std::vector<int>{out.command, out.param1, out.param2, out.param3}));
    EXPECT_EQ("all five", TextOf(out));
    EXPECT_EQ("all five", TextOf(full)) << "the poster keeps its own copy";
    ASSERT_TRUE(queue.Get(out));
    EXPECT_EQ(7, out.command);
    EXPECT_TRUE(out.text.IsEmpty()) << "a null text posts an empty one, not the old record's";
    EXPECT_FALSE(queue.Get(out));
}

TEST(CommandQueue, AWaitOnAnEmptyQueueBlocksUntilAnotherThreadPosts) {
    CommandQueue queue;
    GenericCommand out;
    // A new queue starts out signalled. This empty get clears the signal; without it the worker's
    // wait would return at once and the test would prove nothing.
    ASSERT_FALSE(queue.Get(out));
    volatile LONG woke = 0;
    HANDLE worker = StartWorker([&] {
        queue.Wait();
        ::InterlockedExchange(&woke, 1);
    });
    ASSERT_NE(nullptr, worker);
    // The timeout is the wanted result here: after 200 ms the worker must still be blocked in
    // Wait.
    EXPECT_EQ(DWORD(WAIT_TIMEOUT), ::WaitForSingleObject(worker, 200));
    EXPECT_EQ(0, woke) << "woke before anything was posted";
    queue.PostText(3, "wake");
    EXPECT_EQ(DWORD(WAIT_OBJECT_0), ::WaitForSingleObject(worker, 5000));
    EXPECT_EQ(1, woke);
    ::CloseHandle(worker);
    ASSERT_TRUE(queue.Get(out)) << "the waiter did not consume the record";
    EXPECT_EQ("wake", TextOf(out));
}

TEST(Thread, RunsCommandsInOrderUntilQuitAndCountsItsReferences) {
    int destroyed = 0;
    // The 150 ms are spent after the quit command, which leaves time for the IsRunning check and
    // the join below to meet a live thread.
    RecordingThread* thread = new RecordingThread(&destroyed, 150);
    EXPECT_EQ(Thread::kMagic, thread->Magic());
    // The object is born with the creator's reference; Start adds one for the running thread.
    EXPECT_EQ(1, thread->References());
    EXPECT_FALSE(thread->IsRunning());
    // Queued before the start: the thread finds them waiting.
    thread->PostCommandText(0, "one");
    ASSERT_TRUE(thread->Start(3));
    EXPECT_NE(0u, thread->ThreadId());
    EXPECT_NE(::GetCurrentThreadId(), thread->ThreadId());
    thread->PostCommandText(0, "two");
    thread->PostCommandText(9, "ignored");
    GenericCommand three;
    // The command number is left at its default. The loop logs only command 0, so finding "three"
    // in the log also shows that the default is 0.
    three.text = String("three");
    thread->PostCommand(three);
    thread->PostCommandText(1, nullptr);
    thread->PostCommandText(0, "after quit");
    // The thread holds on for a while after quitting, so this join meets a running thread.
    EXPECT_TRUE(thread->IsRunning());
    thread->Wait();
    EXPECT_FALSE(thread->IsRunning());
    EXPECT_TRUE(thread->IsFinished());
    // Command 9 is skipped, and "after quit" stays in the queue because the loop ended at command
    // 1.
    EXPECT_EQ("one;two;three;", thread->log);
    EXPECT_EQ(103, thread->ExitCode());
    EXPECT_EQ(1, thread->References()) << "the running thread dropped its reference";
    EXPECT_EQ(0, destroyed);
    ASSERT_TRUE(FinishesWithin(2000, [&] { thread->Wait(); })) << "a join after the end returns at once";
    // The thread has already dropped its reference, so this one is the last and the object is
    // deleted on the spot.
    thread->Release();
    EXPECT_EQ(1, destroyed);
}

TEST(Thread, TheThreadDeletesItselfWhenTheCreatorReleasedFirst) {
    int destroyed = 0;
    // The hold of 200 ms keeps the thread's own reference alive past the Release below, so the
    // check that nothing is destroyed yet has time to run.
    RecordingThread* thread = new RecordingThread(&destroyed, 200);
    ASSERT_TRUE(thread->Start(3));
    // The quit command has to go in before the Release, because afterwards the thread may delete
    // the object at any moment.
    thread->PostCommandText(1, nullptr);
    thread->Release();  // the running thread holds the last reference
    EXPECT_EQ(0, destroyed);
    // With the reference gone there is no object left to join, so the counter is polled instead,
    // for up to 500 times 10 ms, or 5 seconds.
    for (int i = 0; i < 500 && !destroyed; ++i) ::Sleep(10);
    EXPECT_EQ(1, destroyed);
}

TEST(Thread, JoinsFromSeveralThreadsEachReturnAfterTheEndAndLeakNoHandle) {
    DWORD before = 0, after = 0;
    // The first count is taken before the thread object, the event and the workers exist, so
    // whatever they leave open makes the second count higher.
    ASSERT_TRUE(::GetProcessHandleCount(::GetCurrentProcess(), &before));
    RecordingThread* thread = new RecordingThread(nullptr, 300);
    ASSERT_TRUE(thread->Start(3));
    // Both joins start while the thread runs and outlast the close of its own handle.
    HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    volatile LONG returned = 0;
    bool finishedFirst[2] = {false, false};
    HANDLE workers[2];
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value, since the loop changes i while the worker runs. Each
        // worker then writes only its own slot of finishedFirst.
        workers[i] = StartWorker([&, i] {
            ::WaitForSingleObject(ready, INFINITE);
            thread->Wait();
            finishedFirst[i] = thread->IsFinished();
            ::InterlockedIncrement(&returned);
        });
        ASSERT_NE(nullptr, workers[i]);
    }
    ::SetEvent(ready);
    ::Sleep(50);
    // No quit command has been posted yet, so the thread is still in its loop and neither join may
    // have returned.
    EXPECT_EQ(0, returned) << "a join returned while the thread still ran";
    thread->PostCommandText(1, nullptr);
    EXPECT_EQ(DWORD(WAIT_OBJECT_0), ::WaitForMultipleObjects(2, workers, TRUE, 5000));
    EXPECT_EQ(2, returned);
    EXPECT_TRUE(finishedFirst[0] && finishedFirst[1]);
    for (HANDLE w : workers) ::CloseHandle(w);
    ::CloseHandle(ready);
    // The object was created after the first count, so it has to be gone before the second one.
    thread->Release();
    ASSERT_TRUE(::GetProcessHandleCount(::GetCurrentProcess(), &after));
    EXPECT_EQ(before, after) << "the duplicates and the thread's handle are all closed";
}

namespace {
// Joins itself from inside its body, as the exit routine does when a fatal error is raised on
// the notification thread.
class SelfJoiningThread : public Thread {
public:
    // A manual-reset event stays set, so the test sees the signal even if the thread gets there
    // before the test starts waiting.
    HANDLE joined = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~SelfJoiningThread() override { ::CloseHandle(joined); }
    void Run() override {
        // If this call waited for the thread's real end it would block for good, and the event
        // below would stay unset.
        Wait();
        ::SetEvent(joined);
    }
};

// The fatal callback receives only the text, so the thread it has to join reaches it through this
// global.
Thread* g_fatalThread = nullptr;

class FailingThread : public Thread {
public:
    // The error is raised on the worker itself, so the callback runs there and its join is a
    // thread joining itself.
    void Run() override { FatalError("failed on the worker"); }
};

// What the installer's callback does: post the quit command, join, leave with its own code.
void ExitThroughJoin(const char* text) {
    std::fprintf(stderr, "callback: %s|", text);
    // A join that waits for itself ends the process with another code instead of hanging.
    CloseHandle(StartWorker([] {
        ::Sleep(5000);
        // The exit codes tell the ways out apart: 1 after the join, 2 from this watchdog after 5
        // seconds, 3 if the main thread's join came back first.
        EndProcess(2);
    }));
    g_fatalThread->PostCommandText(1, nullptr);
    g_fatalThread->Wait();
    std::fprintf(stderr, "joined");
    std::fflush(stderr);
    EndProcess(1);
}

// The fatal text on standard error with CR and LF shown as \r and \n (the stream would turn
// a line end into CR LF).
void PrintEscaped(const char* text) {
    // The brackets mark where the text starts and stops, so a test can also match its end. A CR LF
    // between a and b is shown as [a\r\nb], with the backslashes printed as characters.
    std::string shown = "[";
    for (const char* p = text; *p; ++p) shown += *p == '\r' ? "\\r" : *p == '\n' ? "\\n" : std::string(1, *p);
    std::fprintf(stderr, "%s]", shown.c_str());
    std::fflush(stderr);
}
}  // namespace

TEST(Thread, AJoinFromTheThreadItselfAnswersAtOnce) {
    SelfJoiningThread* thread = new SelfJoiningThread;
    ASSERT_TRUE(thread->Start(3));
    EXPECT_EQ(DWORD(WAIT_OBJECT_0), ::WaitForSingleObject(thread->joined, 5000))
        << "the thread waited for its own end";
    // The event is set while Run is still going. This join waits for the real end, by which time
    // the thread has dropped its reference and the Release below is the last.
    thread->Wait();
    thread->Release();
}

TEST(ThreadDeathTest, AFatalErrorOnTheThreadLeavesThroughAJoinThatDoesNotHang) {
    // The block runs in a child process, whose main thread is held in Wait while the worker fails.
    // Exit code 1 together with "joined" shows that the callback got past its own join.
    EXPECT_EXIT(
        {
            SetFatalCallback(ExitThroughJoin);
            g_fatalThread = new FailingThread;
            g_fatalThread->Start(3);
            g_fatalThread->Wait();
            EndProcess(3);  // not reached: the callback ends the process
        },
        ExitedWithCode(1), HasSubstr("callback: failed on the worker|joined"));
}

TEST(ThreadDeathTest, TheBaseBodyAndHookAreInternalFatalErrors) {
    struct Case {
        const char* why;
        // The lambdas capture nothing, so they convert to plain function pointers. They call the
        // base versions on a plain Thread, directly on the calling thread and without a Start.
        void (*call)(Thread&);
        const char* text;
    } cases[] = {
        {"the base body", [](Thread& t) { t.Run(); }, "Module: kx_thread\\r\\nLine: 491"},
        {"the hook", [](Thread& t) { t.Hook(); }, "Module: kx_thread\\r\\nLine: 463"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // PrintEscaped returns instead of ending the process, so the exit code -1 comes from the
        // fatal error handling itself. The closing bracket in the expected text makes sure that
        // nothing follows the line number.
        EXPECT_EXIT(
            {
                SetFatalCallback(PrintEscaped);
                Thread* thread = new Thread;
                c.call(*thread);
            },
            ExitedWithCode(-1), HasSubstr(std::string("[Internal Fatal Error\\r\\n") + c.text + "]"));
    }
}

namespace {
DWORD g_failWith = 0;
// Fails the way _beginthreadex does, with a return value of 0, and leaves the chosen code as the
// last error.
uintptr_t __cdecl FailingBegin(void*, unsigned, ThreadProcedure, void*, unsigned, unsigned*) {
    ::SetLastError(g_failWith);
    return 0;
}
// Installs a begin function for the length of a scope. The destructor puts the former one back
// even when an ASSERT leaves the test early.
struct ScopedBeginThread {
    explicit ScopedBeginThread(BeginThreadFunction f) : previous(SetBeginThreadFunction(f)) {}
    ~ScopedBeginThread() { SetBeginThreadFunction(previous); }
    BeginThreadFunction previous;
};
}  // namespace

TEST(Thread, AStartThatFailsLeavesTheCreatorsReferenceAndTheSystemsReason) {
    int destroyed = 0;
    RecordingThread* thread = new RecordingThread(&destroyed);
    {
        ScopedBeginThread failing(&FailingBegin);
        g_failWith = ERROR_NOT_ENOUGH_MEMORY;
        EXPECT_FALSE(thread->Start(3));
        // Whatever Start does after the failure must leave the last error alone, as it is the
        // caller's way to learn the reason.
        EXPECT_EQ(DWORD(ERROR_NOT_ENOUGH_MEMORY), ::GetLastError());
    }
    EXPECT_EQ(1, thread->References());
    // A thread that failed to start counts as finished, although its body did not run.
    EXPECT_TRUE(thread->IsFinished());
    EXPECT_FALSE(thread->IsRunning());
    EXPECT_EQ(0, destroyed);
    // The same object starts afterwards; a second start while it runs is refused.
    ASSERT_TRUE(thread->Start(3));
    // No quit command has been posted, so the first run is certainly still going when this second
    // start is tried.
    EXPECT_FALSE(thread->Start(3));
    EXPECT_EQ(DWORD(ERROR_BUSY), ::GetLastError());
    // One reference for the creator and one for the running thread: the refused start has added
    // none.
    EXPECT_EQ(2, thread->References());
    thread->PostCommandText(1, nullptr);
    thread->Wait();
    EXPECT_EQ(1, thread->References());
    thread->Release();
    EXPECT_EQ(1, destroyed);
}

TEST(Thread, PriorityLevelsMapToTheSystemsPriorities) {
    struct Case {
        int level;
        int priority;
    } cases[] = {
        {0, THREAD_PRIORITY_IDLE},         {1, THREAD_PRIORITY_LOWEST},
        {2, THREAD_PRIORITY_BELOW_NORMAL}, {3, THREAD_PRIORITY_NORMAL},
        {4, THREAD_PRIORITY_ABOVE_NORMAL}, {5, THREAD_PRIORITY_HIGHEST},
        {6, THREAD_PRIORITY_TIME_CRITICAL}, {7, THREAD_PRIORITY_NORMAL},  // out of range: normal
        {-1, THREAD_PRIORITY_NORMAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        uint32_t id = 0;
        // The thread is created suspended, so its priority can be read before it runs to its end.
        HANDLE handle = BeginThread(&ReturnFive, nullptr, c.level, kBeginSuspended, &id);
        ASSERT_NE(nullptr, handle);
        EXPECT_NE(0u, id);
        EXPECT_EQ(c.priority, ::GetThreadPriority(handle));
        // And set on a running thread (the main thread changes its own and puts it back).
        SetThreadPriorityLevel(::GetCurrentThread(), c.level);
        EXPECT_EQ(c.priority, ::GetThreadPriority(::GetCurrentThread()));
        ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_NORMAL);
        // ResumeThread returns the former suspend count, and DWORD(-1) when it fails.
        EXPECT_NE(DWORD(-1), ::ResumeThread(handle));
        EXPECT_EQ(DWORD(WAIT_OBJECT_0), ::WaitForSingleObject(handle, 5000));
        DWORD code = 0;
        EXPECT_TRUE(::GetExitCodeThread(handle, &code));
        EXPECT_EQ(5u, code);
        ::CloseHandle(handle);
    }
    SetThreadPriorityLevel(nullptr, 5);  // nothing for a null handle
}

TEST(ThreadIdSet, AddsRemovesAndAnswersForTheCallingThread) {
    const uint32_t self = ::GetCurrentThreadId();
    // Flipping bits with a nonzero mask gives a value that cannot equal self: 0x124 becomes
    // 0x7FFF0124.
    const uint32_t other = self ^ 0x7FFF0000u;
    ThreadIdSet::Update(other, false);  // removing what is not there changes nothing
    struct Step {
        const char* why;
        uint32_t id;
        bool add;
        bool self, other;  // contained afterwards
    } steps[] = {
        {"add the calling thread", self, true, true, false},
        {"adding twice keeps one entry", self, true, true, false},
        {"add another id", other, true, true, true},
        {"remove the calling thread", self, false, false, true},
        {"removing again is harmless", self, false, false, true},
        {"remove the other", other, false, false, false},
    };
    // The table runs as one sequence on a shared set. An id added twice is gone after a single
    // removal, which shows that entries are not counted.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        ThreadIdSet::Update(s.id, s.add);
        EXPECT_EQ(s.self, ThreadIdSet::Contains(self));
        EXPECT_EQ(s.self, ThreadIdSet::ContainsCurrent());
        EXPECT_EQ(s.other, ThreadIdSet::Contains(other));
    }
    // A thread in the set answers for itself, and the main thread is not it.
    ThreadIdSet::Update(self, true);
    // Both start as true, the opposite of what is expected, so a worker that failed to write them
    // could not pass the checks.
    bool seenFromWorker = true, mainOnWorker = true;
    ASSERT_TRUE(FinishesWithin(5000, [&] {
        seenFromWorker = ThreadIdSet::ContainsCurrent();
        mainOnWorker = IsMainThread();
    }));
    // The set belongs to the whole process, so the id is taken out again before later tests run.
    ThreadIdSet::Update(self, false);
    EXPECT_FALSE(seenFromWorker);
    EXPECT_FALSE(mainOnWorker);
    EXPECT_TRUE(IsMainThread());
    EXPECT_EQ(self, GetMainThreadId());
}

// ---- NamedMutex -------------------------------------------------------------------------------

namespace {
// Named system objects are shared between processes; the process id keeps two runs of this program
// at the same time from meeting on one name.
std::string UniqueName(const char* what) {
    return "kx-test-" + std::string(what) + "-" + std::to_string(::GetCurrentProcessId());
}

// Runs this test program again with one disabled test, which holds the mutex named in the
// environment until told to end.
HANDLE StartHolder(const std::string& name) {
    wchar_t exe[MAX_PATH];
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    // The path is quoted because it may contain spaces.
    std::wstring command = std::wstring(L"\"") + exe +
                           L"\" --gtest_also_run_disabled_tests"
                           L" --gtest_filter=NamedMutexChild.DISABLED_HoldsTheMutexUntilTold";
    // The child runs its one test whole: the shard settings of this run are not passed on.
    char total[16] = "", index[16] = "";
    ::GetEnvironmentVariableA("GTEST_TOTAL_SHARDS", total, sizeof total);
    ::GetEnvironmentVariableA("GTEST_SHARD_INDEX", index, sizeof index);
    ::SetEnvironmentVariableA("GTEST_TOTAL_SHARDS", nullptr);
    ::SetEnvironmentVariableA("GTEST_SHARD_INDEX", nullptr);
    ::SetEnvironmentVariableA("KX_TEST_MUTEX", name.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // CreateProcessW may write to its command line, so it gets the string's own buffer and not a
    // constant. The null environment hands the child a copy of this process's variables as they
    // are now, which is why they are changed before the call and put back after it.
    BOOL ok = ::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info);
    ::SetEnvironmentVariableA("KX_TEST_MUTEX", nullptr);
    // An empty buffer is taken to mean that the variable was not set, and it is then left unset.
    if (*total) ::SetEnvironmentVariableA("GTEST_TOTAL_SHARDS", total);
    if (*index) ::SetEnvironmentVariableA("GTEST_SHARD_INDEX", index);
    if (!ok) return nullptr;
    ::CloseHandle(info.hThread);
    // The caller owns the process handle and has to close it.
    return info.hProcess;
}
}  // namespace

TEST(NamedMutexChild, DISABLED_HoldsTheMutexUntilTold) {
    char name[200];
    // The call returns 0 when the variable is missing, so the test fails at once if it is run
    // without a parent that names the mutex.
    ASSERT_NE(0u, ::GetEnvironmentVariableA("KX_TEST_MUTEX", name, sizeof name));
    // The parent has already created both events, so these calls open the same objects by name.
    HANDLE held = ::CreateEventA(nullptr, TRUE, FALSE, (std::string(name) + "-held").c_str());
    HANDLE go = ::CreateEventA(nullptr, TRUE, FALSE, (std::string(name) + "-go").c_str());
    NamedMutex mutex;
    ASSERT_TRUE(mutex.Create(name, true));
    ::SetEvent(held);
    ::WaitForSingleObject(go, 20000);
    ::ExitProcess(0);  // without releasing: the mutex is abandoned
}

TEST(NamedMutex, ASecondProcessSeesTheMutexAndTakesItOverWhenAbandoned) {
    const std::string name = UniqueName("instance");
    // Created before the child starts, so that both processes share the events and no signal can
    // be missed.
    HANDLE held = ::CreateEventA(nullptr, TRUE, FALSE, (name + "-held").c_str());
    HANDLE go = ::CreateEventA(nullptr, TRUE, FALSE, (name + "-go").c_str());
    HANDLE child = StartHolder(name);
    ASSERT_NE(nullptr, child);
    // Waiting for the child as well ends the wait early if it dies: the result is then
    // WAIT_OBJECT_0 + 1, and the assertion fails without using up the 20 seconds.
    HANDLE either[] = {held, child};
    ASSERT_EQ(DWORD(WAIT_OBJECT_0), ::WaitForMultipleObjects(2, either, FALSE, 20000)) << "the holder never held it";

    NamedMutex acquiring;
    ::SetLastError(0);
    // Asked to acquire, Create returns false when the mutex already exists, yet it keeps the
    // handle. Without that request, as with guard below, an existing mutex counts as success.
    EXPECT_FALSE(acquiring.Create(name.c_str(), true));
    EXPECT_EQ(DWORD(ERROR_ALREADY_EXISTS), ::GetLastError());
    EXPECT_NE(nullptr, acquiring.Handle()) << "the handle is kept";
    EXPECT_FALSE(acquiring.IsOwned());
    acquiring.Close();

    // The installer's check: create without acquiring, then try at once.
    NamedMutex guard;
    EXPECT_TRUE(guard.Create(name.c_str(), false));
    EXPECT_FALSE(guard.IsOwned());
    EXPECT_FALSE(guard.Acquire(0)) << "another copy holds it";
    EXPECT_FALSE(guard.IsOwned());

    ::SetEvent(go);
    EXPECT_EQ(DWORD(WAIT_OBJECT_0), ::WaitForSingleObject(child, 20000));
    // The child ended while it owned the mutex, and guard's handle kept the mutex alive. Windows
    // reports such a wait as abandoned but still gives ownership to the waiter, so Acquire has to
    // treat that as success.
    EXPECT_TRUE(guard.Acquire(2000)) << "an abandoned mutex is taken";
    EXPECT_TRUE(guard.IsOwned());
    EXPECT_TRUE(guard.Acquire(0)) << "owned already";
    ::CloseHandle(child);
    ::CloseHandle(held);
    ::CloseHandle(go);
}

TEST(NamedMutex, CreateRefusesBlankNamesAndOwnsOnlyWhatItAcquired) {
    struct Case {
        const char* why;
        const char* name;
        bool acquire;
        bool created, owned;
        DWORD error;  // when not created
    } cases[] = {
        {"a null name", nullptr, true, false, false, ERROR_INVALID_PARAMETER},
        {"an empty name", "", false, false, false, ERROR_INVALID_PARAMETER},
        {"a fresh name, acquired", "a", true, true, true, 0},
        {"a fresh name, not acquired", "b", false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string name = c.name && *c.name ? UniqueName(c.name) : std::string();
        NamedMutex mutex;
        // A null name is passed on as null and an empty one as an empty string, so both refusals
        // are really tried.
        EXPECT_EQ(c.created, mutex.Create(c.name ? name.c_str() : nullptr, c.acquire));
        if (!c.created) {
            EXPECT_EQ(c.error, ::GetLastError());
        }
        EXPECT_EQ(c.owned, mutex.IsOwned());
        if (!c.created) continue;
        // Another thread sees whether it is held, and gets it once it is released.
        bool gotWhileHeld = false, gotAfterRelease = false;
        // The try has to come from another thread, because a Windows mutex lets the thread that
        // owns it acquire it again.
        ASSERT_TRUE(FinishesWithin(5000, [&] {
            NamedMutex other;
            other.Create(name.c_str(), false);
            gotWhileHeld = other.Acquire(0);
        }));
        // In case "b" nobody holds the mutex, so the other thread gets it at once; in case "a" it
        // must be turned away.
        EXPECT_EQ(!c.owned, gotWhileHeld);
        // In case "b" this releases a mutex that was not acquired, which must do no harm.
        mutex.Release();
        EXPECT_FALSE(mutex.IsOwned());
        ASSERT_TRUE(FinishesWithin(5000, [&] {
            NamedMutex other;
            other.Create(name.c_str(), false);
            gotAfterRelease = other.Acquire(0);
        }));
        EXPECT_TRUE(gotAfterRelease);
        // A second Create on the same object closes the first mutex.
        EXPECT_TRUE(mutex.Create(name.c_str(), true));
        // Had the first handle stayed open, the name would still exist, and a Create that asks to
        // acquire would have returned false, as it does in the two-process test.
        EXPECT_TRUE(mutex.IsOwned());
    }
}
