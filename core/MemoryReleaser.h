// Objects that can give memory back when an allocation fails, and the process-wide registry that
// asks them. The library's reallocation routines and its new-handler ask the registry between
// failed tries (core/Memory.h).
#pragma once

// Constructing one registers it; destroying it unregisters it.
//
// ReleaseMemory runs inside a failing allocation, on whatever thread that allocation runs, and
// that may be a thread in the middle of changing the releaser's own data (the change allocated).
// So it must not free data that the calling thread is using: data guarded by a lock is entered
// with CriticalSection::TryEnterIfFree and skipped when that fails (a plain TryEnter would let the
// holding thread in again, mid-update); data without a lock needs its own in-update mark. It must
// not wait for locks, nor build or destroy releasers.
class MemoryReleaser {
public:
    MemoryReleaser();
    virtual ~MemoryReleaser();
    MemoryReleaser(const MemoryReleaser&) = delete;
    MemoryReleaser& operator=(const MemoryReleaser&) = delete;

    // True when it freed something. The base has nothing to free: reaching it is an internal error.
    virtual bool ReleaseMemory();
};

// The process-wide member set. It is built on first use and destroyed at process exit; before
// and after that every operation does nothing and answers false.
class MemoryReleaseRegistry {
public:
    static void Register(MemoryReleaser* member);    // waits for the lock as long as it takes
    static void Unregister(MemoryReleaser* member);  // waits for the lock as long as it takes
    // Asks every member in registration order; true when any freed something. Answered for the
    // first 50000 calls of the process only; waits at most 5 ms for the lock. A call on a thread
    // that is already inside the registry (changing the set, or asking members) asks nobody.
    static bool ReleaseAll();
    // Forgets every member (the members are not touched); waits at most 5 ms for the lock and
    // leaves the set as it is when it cannot have it.
    static void Clear();
};
