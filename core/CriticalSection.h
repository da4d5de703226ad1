// The library's lock: a Windows critical section, recursive for the thread that holds it.
// A CriticalSection is plain storage until Init and after Delete; process-wide locks are globals
// that a static initialiser initialises (AutoCriticalSection does both ends).
#pragma once
#include <atomic>
#include <cstdint>

class CriticalSection {
public:
    static constexpr unsigned kStorageBytes = 24;  // the system's section on 32-bit Windows

    void Init();
    void Delete();
    void Enter();
    void Leave();
    // False when another thread holds the section, or when the system lacks the try function.
    bool TryEnter();
    // As TryEnter, but also false when the calling thread already holds the section. Code that
    // runs inside a failing allocation (memory releasers) enters with this: the thread that holds
    // the lock may be in the middle of the very update that allocated.
    bool TryEnterIfFree();
    bool IsHeldByCurrentThread() const;

private:
    void Entered();

    alignas(4) unsigned char section_[kStorageBytes] = {};
    std::atomic<uint32_t> owner_{0};  // thread id of the holder, 0 when free
    int depth_ = 0;                   // written only by the holder
};

// Tries to enter within limitMs milliseconds, retrying every millisecond. False at once when the
// system lacks the try function. The thread that holds the section always gets in.
bool TimedEnterCriticalSection(CriticalSection& section, uint32_t limitMs);

// A CriticalSection initialised by its constructor and deleted by its destructor.
class AutoCriticalSection : public CriticalSection {
public:
    AutoCriticalSection() { Init(); }
    ~AutoCriticalSection() { Delete(); }
    AutoCriticalSection(const AutoCriticalSection&) = delete;
    AutoCriticalSection& operator=(const AutoCriticalSection&) = delete;
};

// Holds a section for one scope, also when an exception leaves it.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~CriticalSectionLock() { section_.Leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& section_;
};

// The system's TryEnterCriticalSection, bound by name at start-up (null where it is missing).
using TryEnterFunction = int(__stdcall*)(void* section);
void BindTryEnterCriticalSection();
// Seam for tests: replaces the bound function; returns the previous one.
TryEnterFunction SetTryEnterFunction(TryEnterFunction function);
