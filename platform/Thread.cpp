/*
 * Runs reference-counted threads that take their work from an inbox, and adds priority levels, a
 * set of thread ids and a named mutex. Start counts a reference, creates the thread suspended,
 * stores its handle and then resumes it; ThreadProc runs the body, after which OnFinished closes
 * the handle and drops that reference. A post appends a record under the list lock and then sets
 * the signal, while Get takes records out and clears the signal only on finding the list empty.
 */
#include "platform/Thread.h"

#include <process.h>

#include "core/Fatal.h"
#include "core/HashMap.h"
#include "core/Process.h"

// ---- CommandSignal --------------------------------------------------------------------------

CommandSignal::CommandSignal() : semaphore_(::CreateSemaphoreW(nullptr, 1, 1, nullptr)) {}

CommandSignal::~CommandSignal() {
    Signal();
    if (semaphore_) ::CloseHandle(semaphore_);
}

void CommandSignal::Signal() {
    CriticalSectionLock hold(lock_);
    // The flag and the semaphore's count move together: a second Signal stops here, so the count
    // never has to go above 1.
    if (signalled_) return;
    signalled_ = 1;
    if (semaphore_) ::ReleaseSemaphore(semaphore_, 1, nullptr);
}

void CommandSignal::Reset() {
    CriticalSectionLock hold(lock_);
    if (!signalled_) return;
    signalled_ = 0;
    // A waiter may hold the count for a moment. It gives it back without taking the lock, so this
    // wait can end although the lock is held here.
    if (semaphore_) ::WaitForSingleObject(semaphore_, INFINITE);
}

void CommandSignal::Wait() {
    if (!semaphore_) return;
    // Each waiter takes the count and returns it at once, so one Signal lets all waiters through,
    // one after another, until Reset.
    if (::WaitForSingleObject(semaphore_, INFINITE) == WAIT_OBJECT_0)
        ::ReleaseSemaphore(semaphore_, 1, nullptr);
}

bool CommandSignal::WaitFor(uint32_t ms) {
    if (!semaphore_) return false;
    if (::WaitForSingleObject(semaphore_, ms) != WAIT_OBJECT_0) return false;
    // Give the count back: a set signal holds it, and Reset expects to find it there.
    ::ReleaseSemaphore(semaphore_, 1, nullptr);
    return true;
}

// ---- CommandQueue ---------------------------------------------------------------------------

CommandQueue::~CommandQueue() {
    CriticalSectionLock hold(listLock_);
    list_.RemoveAll();
}

void CommandQueue::Post(const GenericCommand& command) {
    {
        CriticalSectionLock hold(listLock_);
        *list_.PushNew() = command;  // a reused record is overwritten in full
    }
    // Sent after the list lock is released, so a reader may take the record and find the list
    // empty before the signal is set. The signal then stands with nothing queued, and a woken
    // reader must accept a Get that returns false.
    Signal();
}

void CommandQueue::PostValues(int32_t command, int32_t param1, int32_t param2, const String& text) {
    GenericCommand record;
    record.command = command;
    record.param1 = param1;
    record.param2 = param2;
    record.text = text;
    Post(record);
}

void CommandQueue::PostText(int32_t command, const char* text) {
    GenericCommand record;
    record.command = command;
    if (text) record.text.AssignCStr(text);
    Post(record);
}

bool CommandQueue::Get(GenericCommand& out) {
    // Held across Reset below, which takes the signal's lock: the order is list lock first, signal
    // lock second.
    CriticalSectionLock hold(listLock_);
    if (list_.Count() == 0) {
        // Under the list lock, so a post that lands after this always leaves the signal set.
        Reset();
        return false;
    }
    GenericCommand* first = list_.At(0);
    out.command = first->command;
    out.param1 = first->param1;
    out.param2 = first->param2;
    out.param3 = first->param3;
    out.text = static_cast<String&&>(first->text);
    list_.PopFirst();
    return true;
}

int CommandQueue::Count() {
    CriticalSectionLock hold(listLock_);
    return list_.Count();
}

// ---- Thread ---------------------------------------------------------------------------------

Thread::Thread() = default;

Thread::~Thread() {
    HANDLE handle;
    {
        CriticalSectionLock hold(handleLock_);
        handle = handle_;
        handle_ = nullptr;
        threadId_ = 0;
    }
    if (handle) {
        ::TerminateThread(handle, 0);
        ::CloseHandle(handle);
    }
    magic_ = 0;
}

int Thread::Hook() { InternalFatalError("kx_thread", 463); }

void Thread::Run() { InternalFatalError("kx_thread", 491); }

void Thread::OnStarting() {
    ::InterlockedIncrement(&references_);
    finished_ = 0;
    state_ = 0;
    startTick_ = ::GetTickCount();
}

void Thread::OnFinished() {
    // The field is emptied under the lock before the handle is closed: a waiter that took the
    // handle under the lock holds its own duplicate by then, and none can take a closed one.
    HANDLE handle;
    {
        CriticalSectionLock hold(handleLock_);
        handle = handle_;
        handle_ = nullptr;
        threadId_ = 0;
    }
    if (handle) ::CloseHandle(handle);
    finished_ = 1;
    Release();
}

bool Thread::Start(int level) {
    if (IsRunning()) {
        // A second thread on one object would close the first one's handle when it ends.
        ::SetLastError(ERROR_BUSY);
        return false;
    }
    // The running thread's reference is counted before the thread exists. If creation fails,
    // OnFinished takes it back, so a fresh object's count goes 1, 2, 1 and the creator's reference
    // remains.
    OnStarting();
    uint32_t id = 0;
    // Suspended, so that the handle and id are stored before the body can run. A quick thread
    // could otherwise pass OnFinished first, and the handle stored afterwards would make IsRunning
    // answer true for good.
    HANDLE handle = BeginThread(&Thread::ThreadProc, this, level, kBeginSuspended, &id);
    if (!handle) {
        // Saved because the clean-up in OnFinished may change the last error.
        DWORD error = ::GetLastError();
        OnFinished();
        ::SetLastError(error);
        return false;
    }
    {
        CriticalSectionLock hold(handleLock_);
        handle_ = handle;
        threadId_ = id;
    }
    ::ResumeThread(handle);
    return true;
}

void Thread::Wait() {
    HANDLE own = nullptr;
    {
        CriticalSectionLock hold(handleLock_);
        if (!handle_ || threadId_ == ::GetCurrentThreadId()) return;
        // The wait uses a duplicate and runs outside the lock: OnFinished needs the lock to end
        // the thread, and it closes the stored handle while waiters may still be waiting.
        if (!::DuplicateHandle(::GetCurrentProcess(), handle_, ::GetCurrentProcess(), &own, 0, FALSE,
                               DUPLICATE_SAME_ACCESS))
            own = nullptr;
    }
    if (own) {
        ::WaitForSingleObject(own, INFINITE);
        ::CloseHandle(own);
        return;
    }
    // No duplicate to wait on: watch the field, which the thread empties as it ends.
    while (IsRunning()) ::Sleep(10);
}

void Thread::Release() {
    // The caller must not touch the object after its own Release, as this may have been the last
    // reference.
    if (::InterlockedDecrement(&references_) == 0) delete this;
}

bool Thread::IsRunning() {
    CriticalSectionLock hold(handleLock_);
    return handle_ != nullptr;
}

uint32_t Thread::ThreadId() {
    CriticalSectionLock hold(handleLock_);
    return threadId_;
}

unsigned __stdcall Thread::ThreadProc(void* self) {
    Thread* thread = static_cast<Thread*>(self);
    thread->Run();
    // Read before OnFinished, after which the object may be gone.
    int32_t code = thread->exitCode_;
    thread->OnFinished();  // may delete the object
    return unsigned(code);
}

// ---- Starting threads -----------------------------------------------------------------------

namespace {
BeginThreadFunction g_beginThread = &::_beginthreadex;
}

BeginThreadFunction SetBeginThreadFunction(BeginThreadFunction function) {
    BeginThreadFunction previous = g_beginThread;
    // Null puts the runtime's own function back.
    g_beginThread = function ? function : &::_beginthreadex;
    return previous;
}

void SetThreadPriorityLevel(HANDLE thread, int level) {
    if (!thread) return;
    static const int kPriorities[] = {
        THREAD_PRIORITY_IDLE,          THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL,
        THREAD_PRIORITY_NORMAL,        THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
        THREAD_PRIORITY_TIME_CRITICAL,
    };
    int priority = (level >= 0 && level <= 6) ? kPriorities[level] : THREAD_PRIORITY_NORMAL;
    ::SetThreadPriority(thread, priority);
}

HANDLE BeginThread(ThreadProcedure procedure, void* argument, int level, uint32_t flags,
                   uint32_t* threadId) {
    unsigned id = 0;
    uintptr_t started = g_beginThread(nullptr, 0, procedure, argument,
                                      (flags & kBeginSuspended) ? CREATE_SUSPENDED : 0, &id);
    HANDLE handle = reinterpret_cast<HANDLE>(started);
    if (threadId) *threadId = started ? id : 0;
    // _beginthreadex reports failure as 0, not -1, so a null test is enough.
    if (!handle) return nullptr;
    // A new thread already has normal priority, which is level 3.
    if (level != 3) SetThreadPriorityLevel(handle, level);
    // Windows reuses thread ids, so an entry left by an ended thread could otherwise apply to this
    // one.
    ThreadIdSet::Update(id, false);
    return handle;
}

bool IsMainThread() { return ::GetCurrentThreadId() == MainThreadId(); }

uint32_t GetMainThreadId() { return MainThreadId(); }

// ---- ThreadIdSet ----------------------------------------------------------------------------

namespace {
struct IdSet {
    AutoCriticalSection lock;
    HashMap<uint8_t, uint32_t> ids;
};

IdSet& Ids() {
    // Built on first use, so code running during static initialisation can use the set too.
    static IdSet set;
    return set;
}
}  // namespace

void ThreadIdSet::Update(uint32_t id, bool add) {
    IdSet& set = Ids();
    CriticalSectionLock hold(set.lock);
    if (add) {
        // The buckets are made by the first add; a removal or a lookup may come earlier and meet a
        // map without them.
        set.ids.EnsureBuckets(50);
        set.ids.FindOrAdd(id);
    } else {
        set.ids.RemoveEntry(set.ids.Find(id));  // a map without buckets finds nothing
    }
}

bool ThreadIdSet::Contains(uint32_t id) {
    IdSet& set = Ids();
    CriticalSectionLock hold(set.lock);
    return set.ids.Find(id) != nullptr;
}

bool ThreadIdSet::ContainsCurrent() { return Contains(::GetCurrentThreadId()); }

// ---- NamedMutex -----------------------------------------------------------------------------

bool NamedMutex::Create(const char* name, bool acquire) {
    if (!name || !*name) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The object holds one mutex at a time, so an earlier one is released and closed first.
    Close();
    ::SetLastError(0);
    owned_ = 0;
    handle_ = ::CreateMutexA(nullptr, acquire ? TRUE : FALSE, name);
    if (!handle_) return false;
    // Windows ignores the request for initial ownership when the mutex exists already. The handle
    // stays open, so a later Acquire can still wait for it.
    if (acquire && ::GetLastError() == ERROR_ALREADY_EXISTS) return false;
    owned_ = acquire ? 1 : 0;
    return true;
}

bool NamedMutex::Acquire(uint32_t ms) {
    // A mutex counts repeated waits by its owner, but Release gives back only one, so an owned
    // mutex is not waited on again.
    if (owned_) return true;
    if (!handle_) return false;
    DWORD result = ::WaitForSingleObject(handle_, ms);
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) return false;
    owned_ = 1;
    return true;
}

void NamedMutex::Release() {
    // Windows accepts the release only from the thread that owns the mutex, so Release and Close
    // belong on the thread that acquired it.
    if (!handle_ || !owned_) return;
    owned_ = 0;
    ::ReleaseMutex(handle_);
}

void NamedMutex::Close() {
    if (!handle_) return;
    // Closing a handle does not give up ownership, so the release has to come first.
    Release();
    ::CloseHandle(handle_);
    handle_ = nullptr;
}
