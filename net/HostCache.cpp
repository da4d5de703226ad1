// The host-name caches, their memory releaser and the clock seams.
#include "platform/Win.h"

#include "core/CriticalSection.h"
#include "core/DateTime.h"
#include "core/HashMap.h"
#include "net/Resolver.h"
#include "net/detail/HostCache.h"

namespace {

constexpr int kMaxKeyBytes = 98;
constexpr uint32_t kFreshMs = 3600000;
constexpr int kMaxEntries = 2500;
constexpr int kNegativeMinutes = 60;

uint32_t SystemTick() { return ::GetTickCount(); }
void SystemNow(DateTime& now) { now.NowLocal(); }

uint32_t (*g_tick)() = SystemTick;
void (*g_now)(DateTime&) = SystemNow;

// Lower-cased copy of 1..98 bytes; false for anything else.
bool MakeKey(const char* name, String& key) {
    if (!name) return false;
    int n = 0;
    while (name[n] && n <= kMaxKeyBytes) ++n;
    if (n == 0 || n > kMaxKeyBytes) return false;
    key.Assign(name, n);
    key.MakeLower();
    return true;
}

// Empties a map guarded by the lock, never waiting: a releaser may call it from inside a
// failing allocation. True when it held entries.
template <class Map>
bool ClearIfFree(CriticalSection& lock, Map& map) {
    if (!lock.TryEnterIfFree()) return false;
    const bool held = map.Count() > 0;
    map.RemoveAll();
    lock.Leave();
    return held;
}

template <class V>
struct DNS_Cache_Data {
    V value{};
    uint32_t tick = 0;
};

// One cache of the family: name (or address text) to a value and its insertion tick, newest
// entries last, bounded to the most recently used ones.
template <class V>
class DNS_Cache {
public:
    DNS_Cache() { lock_.Init(); }
    ~DNS_Cache() { lock_.Delete(); }

    bool Lookup(const char* name, V* out, bool allowStale) {
        String key;
        if (!MakeKey(name, key)) return false;
        CriticalSectionLock hold(lock_);
        auto* entry = map_.Find(key);
        if (!entry) return false;
        DNS_Cache_Data<V> data = entry->value;
        // To the most recent end.
        map_.RemoveEntry(entry);
        map_.Set(key, data);
        if (!allowStale && g_tick() - data.tick >= kFreshMs) return false;
        if (out) *out = data.value;
        return true;
    }
    void Put(const char* name, const V& value) {
        String key;
        if (!MakeKey(name, key)) return;
        CriticalSectionLock hold(lock_);
        map_.EnsureBuckets(kMaxEntries);
        auto* entry = map_.FindOrAdd(key);
        if (!entry) return;
        entry->value.value = value;
        entry->value.tick = g_tick();
        map_.KeepLast(kMaxEntries);
    }
    int Count() {
        CriticalSectionLock hold(lock_);
        return map_.Count();
    }
    bool Clear() { return ClearIfFree(lock_, map_); }

private:
    CriticalSection lock_;
    HashMap<DNS_Cache_Data<V>, String> map_;
};

// Nothing in the system fills the three caches after the first; the releaser empties them too.
DNS_Cache<IP_Address> g_hostCache;
DNS_Cache<String> g_reverseCache;
DNS_Cache<String> g_mailCache;
DNS_Cache<String> g_textCache;

class NegativeCache {
public:
    NegativeCache() { lock_.Init(); }
    ~NegativeCache() { lock_.Delete(); }

    bool IsCurrent(const String& key) {
        CriticalSectionLock hold(lock_);
        auto* entry = map_.Find(key);
        if (!entry) return false;
        if (Current(entry->value)) return true;
        map_.RemoveEntry(entry);
        return false;
    }
    void Add(const String& key) {
        CriticalSectionLock hold(lock_);
        while (map_.Oldest() && !Current(map_.Oldest()->value)) map_.RemoveEntry(map_.Oldest());
        map_.EnsureBuckets(25);
        DateTime now;
        g_now(now);
        map_.Set(key, now);
        map_.GrowIfCrowded(4, 2.5);
    }
    bool Clear() { return ClearIfFree(lock_, map_); }

private:
    static bool Current(const DateTime& when) {
        DateTime now;
        g_now(now);
        return now.MinutesBetween(when) < kNegativeMinutes;
    }

    CriticalSection lock_;
    HashMap<DateTime, String> map_;
};

NegativeCache g_negativeCache;

DNS_CacheReleaser g_releaser;  // after the caches: it may be asked as soon as it exists

}  // namespace

bool DnsCacheLookup(const char* name, IP_Address* out, bool allowStale) {
    return g_hostCache.Lookup(name, out, allowStale);
}

void DnsCachePut(const char* name, const IP_Address& address) {
    if (!address.IsNone()) g_hostCache.Put(name, address);
}

int DnsCacheCount() { return g_hostCache.Count(); }
bool DnsCacheClear() { return g_hostCache.Clear(); }
bool DnsReverseCacheClear() { return g_reverseCache.Clear(); }
bool DnsMailCacheClear() { return g_mailCache.Clear(); }
bool DnsTextCacheClear() { return g_textCache.Clear(); }
bool DnsNegativeCacheClear() { return g_negativeCache.Clear(); }

bool DNS_CacheReleaser::ReleaseMemory() {
    bool any = DnsCacheClear();
    any = DnsReverseCacheClear() || any;
    any = DnsMailCacheClear() || any;
    any = DnsTextCacheClear() || any;
    return any;
}

void SetDnsTickSource(uint32_t (*tick)()) { g_tick = tick ? tick : SystemTick; }
void SetDnsClock(void (*now)(DateTime&)) { g_now = now ? now : SystemNow; }

uint32_t DnsTick() { return g_tick(); }
bool NegativeCacheIsCurrent(const String& key) { return g_negativeCache.IsCurrent(key); }
void NegativeCacheAdd(const String& key) { g_negativeCache.Add(key); }
