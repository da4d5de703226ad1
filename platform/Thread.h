// Threads of the library, the inbox through which other threads hand a thread work, the record
// that travels through it, the main-thread test and the process-wide set of thread ids.
//
// A Thread is reference counted: its creator holds the first reference, Start adds one for the
// running thread, which drops it when it ends; the creator drops its own after Wait. The locks
// here (each thread's handle lock, each queue's list and signal locks, the id set's lock) are
// never held while another one is taken.
#pragma once
#include <cstdint>

#include "core/CriticalSection.h"
#include "core/RingVector.h"
#include "core/String.h"
#include "platform/Win.h"

// One unit of work; the receiver decides what the command number means.
struct GenericCommand {
    int32_t command = 0;
    int32_t param1 = 0;
    int32_t param2 = 0;
    int32_t param3 = 0;
    String text;
};

// A manual-reset event made of a semaphore (count 0 or 1) and a flag; a new signal is set.
class CommandSignal {
public:
    CommandSignal();
    ~CommandSignal();  // sets the signal (a waiter wakes), then closes the semaphore
    CommandSignal(const CommandSignal&) = delete;
    CommandSignal& operator=(const CommandSignal&) = delete;

    void Signal();
    // Takes the semaphore's one count, waiting without limit for it.
    void Reset();
    // Blocks until set without clearing it; at once when there is no semaphore.
    void Wait();
    // As Wait, for at most ms; true when the signal was set within the time.
    bool WaitFor(uint32_t ms);
    bool IsSignalled() const { return signalled_ != 0; }

private:
    HANDLE semaphore_;
    AutoCriticalSection lock_;
    uint8_t signalled_ = 1;
};

// A first-in-first-out inbox: any thread posts, the owner takes. The signal is clear only after
// a Get that found the inbox empty, until the next post.
class CommandQueue {
public:
    CommandQueue() = default;
    ~CommandQueue();
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    void Post(const GenericCommand& command);
    void PostValues(int32_t command, int32_t param1, int32_t param2, const String& text);
    void PostText(int32_t command, const char* text);  // null = empty text
    // The oldest record, moved into out; false (and the signal reset) when empty.
    bool Get(GenericCommand& out);
    int Count();

    void Wait() { signal_.Wait(); }
    bool WaitFor(uint32_t ms) { return signal_.WaitFor(ms); }
    void Signal() { signal_.Signal(); }
    void Reset() { signal_.Reset(); }
    bool IsSignalled() const { return signal_.IsSignalled(); }

private:
    CommandSignal signal_;
    AutoCriticalSection listLock_;
    RingVector<GenericCommand> list_;
};

// The library's thread. A derived class overrides Run; the object must live on the heap, since
// the last Release deletes it.
class Thread {
public:
    static constexpr uint32_t kMagic = 0xA74E16BD;

    Thread();
    // Terminates a thread that is still running (its handle is still stored).
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Never called by this system; the base ends the program.
    virtual int Hook();
    // The end step: forgets and closes the handle, marks the thread finished, drops a reference.
    virtual void OnFinished();
    // The start step: adds the running thread's reference and clears the state.
    virtual void OnStarting();
    // The thread's body; the base ends the program.
    virtual void Run();

    // Starts the thread suspended with a priority level 0..6 (3 leaves it unchanged) and resumes
    // it. False when no thread could be made, or while this object's thread still runs.
    bool Start(int level);
    // Waits without limit until the thread has ended; at once when it has no thread, and when
    // the caller is the thread itself (it would wait for its own end).
    void Wait();
    void Release();

    void PostCommand(const GenericCommand& command) { inbox_.Post(command); }
    void PostCommandText(int32_t command, const char* text) { inbox_.PostText(command, text); }
    bool GetCommand(GenericCommand& out) { return inbox_.Get(out); }
    CommandQueue& Inbox() { return inbox_; }

    uint32_t Magic() const { return magic_; }
    int32_t References() const { return references_; }
    int32_t ExitCode() const { return exitCode_; }
    bool IsFinished() const { return finished_ != 0; }
    bool IsRunning();  // a handle is stored
    uint32_t StartTick() const { return startTick_; }
    uint32_t ThreadId();  // 0 when not running

protected:
    void SetExitCode(int32_t code) { exitCode_ = code; }

private:
    static unsigned __stdcall ThreadProc(void* self);

    uint32_t magic_ = kMagic;
    String name_;
    AutoCriticalSection handleLock_;
    volatile LONG references_ = 1;
    HANDLE handle_ = nullptr;
    uint32_t threadId_ = 0;  // with the handle, under the handle lock
    int32_t exitCode_ = 0;
    uint32_t startTick_ = 0;
    CommandQueue inbox_;
    uint8_t finished_ = 0;
    uint8_t state_ = 0;
};

// SetThreadPriority by level: 0 idle, 1 lowest, 2 below normal, 3 normal, 4 above normal,
// 5 highest, 6 time critical, any other normal. Nothing for a null handle.
void SetThreadPriorityLevel(HANDLE thread, int level);

using ThreadProcedure = unsigned(__stdcall*)(void* argument);
enum : uint32_t { kBeginSuspended = 0x1 };
// Starts a runtime thread (created suspended with kBeginSuspended), sets its level unless it is
// 3 and takes its id out of the thread-id set. Null when no thread could be made.
HANDLE BeginThread(ThreadProcedure procedure, void* argument, int level, uint32_t flags,
                   uint32_t* threadId = nullptr);

// The runtime's thread start; a seam for tests, which put the previous one back.
using BeginThreadFunction = uintptr_t(__cdecl*)(void* security, unsigned stackSize,
                                                 ThreadProcedure procedure, void* argument,
                                                 unsigned flags, unsigned* threadId);
BeginThreadFunction SetBeginThreadFunction(BeginThreadFunction function);

bool IsMainThread();
uint32_t GetMainThreadId();

// Ids of threads whose crashes the crash filter leaves to others.
class ThreadIdSet {
public:
    static void Update(uint32_t id, bool add);
    static bool Contains(uint32_t id);
    static bool ContainsCurrent();
};

// A named mutex; serves as the single-instance guard.
class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex() { Close(); }
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // False for a null or empty name (87), when the system refuses the mutex, and, when
    // acquire is asked, when it existed already (183; the handle is kept, not owned).
    bool Create(const char* name, bool acquire);
    // True when owned already, or when the wait succeeds or finds the mutex abandoned.
    bool Acquire(uint32_t ms);
    void Release();
    void Close();

    bool IsOwned() const { return owned_ != 0; }
    HANDLE Handle() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
    uint8_t owned_ = 0;
};
