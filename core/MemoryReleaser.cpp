#include "core/MemoryReleaser.h"

#include "core/CriticalSection.h"
#include "core/Fatal.h"
#include "core/HashMap.h"
#include "core/Memory.h"
#include "core/Process.h"
#include "core/detail/WinApi.h"

#include <atomic>
#include <cstdint>

namespace {
const uint32_t kMaxReleaseCalls = 50000;
const uint32_t kLockWaitMs = 5;
const int kFirstCapacity = 500;
const double kCrowdedPerBucket = 4.0;
const double kGrowthFactor = 2.5;

// Set while no registry exists: before the first use builds it, and again from the start of its
// exit-time destruction.
bool g_registryAbsent = true;
uint32_t g_releaseCalls = 0;  // never goes down; plain, as the answer only needs to be roughly right

class Registry {
public:
    Registry() : walkingSlot_(::TlsAlloc()) { g_registryAbsent = false; }
    ~Registry() {
        g_registryAbsent = true;
        if (walkingSlot_ != TLS_OUT_OF_INDEXES) ::TlsFree(walkingSlot_);
    }

    // Keyed by the member's address; walks run in registration order.
    HashMap<MemoryReleaser*, MemoryReleaser*> members;
    AutoCriticalSection lock;

    // Walks that could not have the lock (it was busy past the wait, or the system lacks the try
    // function) run beside each other; a change of the set waits until none is running, and no
    // new one starts while a change is under way.
    std::atomic<int> unlockedWalks{0};
    std::atomic<bool> changing{false};

    // A thread asking the members is marked, so that an allocation failing inside a member does
    // not ask the members again, nor empty the set under the walk.
    bool IsWalking() const {
        return walkingSlot_ != TLS_OUT_OF_INDEXES && ::TlsGetValue(walkingSlot_) != nullptr;
    }
    void SetWalking(bool on) {
        if (walkingSlot_ != TLS_OUT_OF_INDEXES) ::TlsSetValue(walkingSlot_, on ? this : nullptr);
    }
    // True when the calling thread is inside the registry already: in the middle of a change of
    // the set (an allocation of the change failed) or of a walk.
    bool InsideOnThisThread() const { return lock.IsHeldByCurrentThread() || IsWalking(); }

private:
    DWORD walkingSlot_;
};

// Asking the members runs inside a failing allocation, between a failed system call and the
// caller's look at its reason: the thread's last error is put back afterwards.
class KeepLastError {
public:
    KeepLastError() : saved_(::GetLastError()) {}
    ~KeepLastError() { ::SetLastError(saved_); }

private:
    DWORD saved_;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Held, with the lock entered, while the set changes.
class ChangeScope {
public:
    explicit ChangeScope(Registry& registry) : registry_(registry) {
        registry_.changing.store(true);
        while (registry_.unlockedWalks.load() != 0) SleepMs(1);
    }
    ~ChangeScope() { registry_.changing.store(false); }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

private:
    Registry& registry_;
};
}

MemoryReleaser::MemoryReleaser() { MemoryReleaseRegistry::Register(this); }
MemoryReleaser::~MemoryReleaser() { MemoryReleaseRegistry::Unregister(this); }

bool MemoryReleaser::ReleaseMemory() {
    InternalFatalError("kx_thread", 728);
}

void MemoryReleaseRegistry::Register(MemoryReleaser* member) {
    if (!member) return;
    Registry& registry = TheRegistry();  // builds it on first use
    if (g_registryAbsent) return;
    CriticalSectionLock lock(registry.lock);
    ChangeScope change(registry);
    registry.members.EnsureBuckets(kFirstCapacity);
    if (!registry.members.Set(member, member)) return;
    // Growth only spreads the chains: when it cannot be had (an allocation failure with a
    // new-handler that returns) the member stays registered in the crowded set. Letting the
    // failure out would leave the address of an object that was never built in the set.
    try {
        registry.members.GrowIfCrowded(kCrowdedPerBucket, kGrowthFactor);
    } catch (...) {
    }
}

void MemoryReleaseRegistry::Unregister(MemoryReleaser* member) {
    if (g_registryAbsent || !member) return;
    Registry& registry = TheRegistry();
    CriticalSectionLock lock(registry.lock);
    ChangeScope change(registry);
    registry.members.RemoveEntry(registry.members.Find(member));
}

bool MemoryReleaseRegistry::ReleaseAll() {
    SetOutOfMemoryOccurred(true);
    if (g_releaseCalls <= kMaxReleaseCalls) ++g_releaseCalls;
    if (g_releaseCalls > kMaxReleaseCalls) return false;
    if (g_registryAbsent) return false;
    KeepLastError keep;
    Registry& registry = TheRegistry();
    if (registry.InsideOnThisThread()) return false;
    bool locked = TimedEnterCriticalSection(registry.lock, kLockWaitMs);
    if (!locked) {
        registry.unlockedWalks.fetch_add(1);
        if (registry.changing.load()) {
            registry.unlockedWalks.fetch_sub(1);
            return false;
        }
    }
    registry.SetWalking(true);
    bool freed = false;
    try {
        for (auto* entry = registry.members.Oldest(); entry; entry = entry->newer)
            if (entry->value->ReleaseMemory()) freed = true;
    } catch (...) {
        // A member's failure ends the walk; the allocation that asked never sees it.
    }
    registry.SetWalking(false);
    if (locked) {
        registry.lock.Leave();
    } else {
        registry.unlockedWalks.fetch_sub(1);
    }
    return freed;
}

void MemoryReleaseRegistry::Clear() {
    if (g_registryAbsent) return;
    KeepLastError keep;
    Registry& registry = TheRegistry();
    // Emptying the set under a walk or a change would pull the entries from under it.
    if (registry.InsideOnThisThread()) return;
    if (!TimedEnterCriticalSection(registry.lock, kLockWaitMs)) return;
    try {
        ChangeScope change(registry);
        registry.members.RemoveAll();
    } catch (...) {
    }
    registry.lock.Leave();
}
