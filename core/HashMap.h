// A hash table that remembers insertion order.
//
// Entries live in the nodes of one chain per bucket (an Array of Lists) and are linked besides
// into one order from the oldest to the newest. Every walk runs in that order and yields the
// values; updating a value never moves its entry. Maps are filled only through Set and
// FindOrAdd: adding by value, adopting, adding all and rotating end the program.
//
// A map made without a capacity, or emptied by RemoveAll, has no buckets: it stores and finds
// nothing until EnsureBuckets, SetCapacity, SetBucketCount or Rehash gives it some. It grows
// only when its user calls GrowIfCrowded.
//
// Keys hash with KeyHash and compare with KeyEquals: a String by its bytes, a 4-byte value by
// itself. A key type of another kind brings its own overloads.
#pragma once
#include "core/Array.h"
#include "core/Fatal.h"
#include "core/List.h"
#include "core/Random.h"
#include "core/String.h"

#include <cmath>
#include <type_traits>

inline uint32_t IntHash(uint32_t value) { return value; }

inline uint32_t KeyHash(const String& key) { return key.Hash(); }
// Exact bytes, case-sensitive.
inline bool KeyEquals(const String& a, const String& b) { return a.Equals(b); }

template <class K, std::enable_if_t<std::is_integral<K>::value || std::is_enum<K>::value, int> = 0>
inline uint32_t KeyHash(K key) {
    static_assert(sizeof(K) <= 4, "keys of more than 4 bytes need a hash of their own");
    return IntHash(uint32_t(key));
}
template <class K>
inline uint32_t KeyHash(K* key) {
    return IntHash(uint32_t(reinterpret_cast<uintptr_t>(key)));
}
template <class K>
inline bool KeyEquals(const K& a, const K& b) {
    return a == b;
}

template <class V, class K>
struct Bucket {
    K key{};
    List<Bucket>* chain = nullptr;  // the chain whose node holds this entry
    Bucket* newer = nullptr;
    Bucket* older = nullptr;
    V value{};
};

template <class V, class K>
class HashMap : public Collection<V> {
public:
    using Entry = Bucket<V, K>;
    using Chain = List<Entry>;
    using Node = typename Chain::Node;

    HashMap() = default;
    explicit HashMap(int capacity) { SetCapacity(capacity); }
    // A copy with the same bucket count and the same order.
    HashMap(const HashMap& other) { CopyFrom(other); }
    HashMap& operator=(const HashMap& other) {
        if (&other != this) CopyFrom(other);
        return *this;
    }
    ~HashMap() override = default;  // the bucket array frees every entry

    int Count() const { return count_; }
    int BucketCount() const { return buckets_.Count(); }
    Entry* Oldest() const { return oldest_; }
    Entry* Newest() const { return newest_; }

    // (n + 1) x 1.25 buckets, truncated toward zero. Every entry is destroyed.
    void SetCapacity(int n) {
        double buckets = (double(n) + 1) * 1.25;
        SetBucketCount(buckets >= double(INT_MAX) ? INT_MAX : int(buckets));
    }
    // n empty chains (none for n <= 0); every entry is destroyed.
    void SetBucketCount(int n) {
        buckets_.Reset(n < 0 ? 0 : n);
        count_ = 0;
        oldest_ = newest_ = nullptr;
    }
    // Gives a map without buckets SetCapacity(n) and answers true; otherwise false.
    bool EnsureBuckets(int n) {
        if (buckets_.Count() > 0) return false;
        SetCapacity(n);
        return true;
    }
    // 0x80000000 without buckets: an index that finds no chain.
    int BucketIndex(const K& key) const {
        int n = buckets_.Count();
        if (n <= 0) return INT_MIN;
        return int(KeyHash(key) % uint32_t(n));
    }
    Chain* BucketFor(const K& key) const { return buckets_.Get(BucketIndex(key)); }

    // True when a new entry was made; false when the key was there (its value is replaced, its
    // place in the order kept) or when the map has no buckets (nothing stored).
    bool Set(const K& key, const V& value) {
        Chain* chain = BucketFor(key);
        if (!chain) return false;
        if (Entry* found = FindIn(*chain, key)) {
            found->value = value;
            return false;
        }
        NewEntry(*chain, key)->value = value;  // entries never move: value may be one of ours
        return true;
    }
    // Null only without buckets.
    Entry* FindOrAdd(const K& key) {
        Chain* chain = BucketFor(key);
        if (!chain) return nullptr;
        if (Entry* found = FindIn(*chain, key)) return found;
        return NewEntry(*chain, key);
    }
    V* ValueOrAdd(const K& key) {
        Entry* entry = FindOrAdd(key);
        return entry ? &entry->value : nullptr;
    }
    Entry* Find(const K& key) const {
        Chain* chain = BucketFor(key);
        return chain ? FindIn(*chain, key) : nullptr;
    }
    V* Lookup(const K& key) const {
        Entry* entry = Find(key);
        return entry ? &entry->value : nullptr;
    }

    // A new node at the tail of the chain, the key copied, the value default.
    Entry* NewEntry(Chain& chain, const K& key) {
        Entry* entry = chain.NewTail();
        entry->key = key;
        LinkNewest(chain, entry);
        return entry;
    }
    void LinkNewest(Chain& chain, Entry* entry) {
        entry->chain = &chain;
        entry->newer = nullptr;
        entry->older = newest_;
        if (newest_) newest_->newer = entry;
        newest_ = entry;
        if (!oldest_) oldest_ = entry;
        ++count_;
    }
    // A copy of the value, after which the entry is removed; a default value for null.
    V TakeValue(Entry* entry) {
        if (!entry) return V();
        V value = entry->value;
        RemoveEntry(entry);
        return value;
    }
    bool RemoveEntry(Entry* entry) {
        if (!entry) return false;
        UnlinkOrder(entry);
        Chain* chain = entry->chain;
        Node* node = NodeOf(entry);
        chain->Unlink(node);
        delete node;
        --count_;
        return true;
    }

    // Rebuilds the chains for capacity n, or, for n <= 0, for a capacity chosen from the count
    // when the map is crowded (4 entries a bucket) or has become sparse. Nodes move; the order
    // stays.
    void Rehash(int n) {
        int buckets = buckets_.Count();
        int target = n;
        if (n <= 0) {
            bool sparse = buckets >= 400 && 16 * int64_t(count_) <= buckets;
            if (count_ < 4 * int64_t(buckets) && !sparse) return;
            target = MaxInt(16, int(count_ * 1.6));
        }
        if (target == buckets) return;
        HashMap fresh(target);
        while (Entry* entry = oldest_) {
            UnlinkOrder(entry);
            Node* node = NodeOf(entry);
            entry->chain->Unlink(node);
            Chain* chain = fresh.BucketFor(entry->key);
            chain->LinkTail(node);
            fresh.LinkNewest(*chain, entry);
        }
        count_ = 0;
        TakeFrom(fresh);
    }
    // When there are more than a entries a bucket: Rehash(ceil(count x b)) and true.
    bool GrowIfCrowded(double a, double b) {
        if (double(buckets_.Count()) * a >= double(count_)) return false;
        Rehash(int(std::ceil(double(count_) * b)));
        return true;
    }
    // Takes over the other map's buckets, order and count; the other is left empty, without
    // buckets.
    void TakeFrom(HashMap& other) {
        if (&other == this) return;
        buckets_.TakeFrom(other.buckets_);  // the chains keep their addresses
        count_ = other.count_;
        oldest_ = other.oldest_;
        newest_ = other.newest_;
        other.count_ = 0;
        other.oldest_ = other.newest_ = nullptr;
    }
    // Entry-level Next.
    Entry* AdvancePosition(Position& position) const {
        Entry* entry = AsEntry(position.next);
        if (!entry) return nullptr;
        SetPosition(position, entry, entry->newer, entry->older);
        return entry;
    }

    // Collection
    [[noreturn]] V* AddTail(const V&) override { InternalFatalError("kx_core", 9303); }
    [[noreturn]] V* AddTailOrDefault(const V*) override { InternalFatalError("kx_core", 9302); }
    [[noreturn]] void AddAll(const Collection<V>&) override { InternalFatalError("kx_core", 9304); }
    void CopyTo(V* out) const override {
        for (Entry* e = oldest_; e; e = e->newer) *out++ = e->value;
    }
    // Also frees the bucket array: the map has no buckets afterwards.
    void RemoveAll() override { SetBucketCount(0); }
    bool RemoveAt(Position& position) override {
        if (!RemoveEntry(AsEntry(position.current))) return false;
        position.current = 0;
        return true;
    }
    bool RemoveFirst() override { return RemoveEntry(oldest_); }
    bool RemoveLast() override { return RemoveEntry(newest_); }

    V* First() const override { return oldest_ ? &oldest_->value : nullptr; }
    V* Last() const override { return newest_ ? &newest_->value : nullptr; }
    V* RandomElement() const override {
        if (count_ <= 1) return First();
        Entry* entry = EntryAt(Random(count_));
        return &entry->value;
    }

    V* Current(const Position& position) const override { return ValueOf(position.current); }
    V* Begin(Position& position) const override {
        InitForward(position);
        return Next(position);
    }
    V* BeginLast(Position& position) const override {
        if (!newest_) return nullptr;
        SetPosition(position, newest_, nullptr, newest_->older);
        return &newest_->value;
    }
    V* Next(Position& position) const override {
        Entry* entry = AdvancePosition(position);
        return entry ? &entry->value : nullptr;
    }
    V* PeekNext(const Position& position) const override { return ValueOf(position.next); }
    bool InitForward(Position& position) const override {
        SetPosition(position, nullptr, oldest_, nullptr);
        return count_ > 0;
    }
    bool InitBackward(Position& position) const override {
        SetPosition(position, nullptr, nullptr, newest_);
        return count_ > 0;
    }
    V* Prev(Position& position) const override {
        Entry* entry = AsEntry(position.previous);
        if (!entry) return nullptr;
        SetPosition(position, entry, entry->newer, entry->older);
        return &entry->value;
    }
    V* PeekPrev(const Position& position) const override { return ValueOf(position.previous); }

    // Both keep the newest n; n <= 0 empties the map and keeps its buckets.
    int KeepFirst(int n) override { return this->RemoveFirstN(container_detail::Surplus(count_, n)); }
    int KeepLast(int n) override { return this->RemoveFirstN(container_detail::Surplus(count_, n)); }

    [[noreturn]] V* AddHeadOrDefault(const V*) override { InternalFatalError("kx_core", 9305); }
    [[noreturn]] V* AddHead(const V&) override { InternalFatalError("kx_core", 9306); }
    [[noreturn]] void AddAllHead(const Collection<V>&) override { InternalFatalError("kx_core", 9307); }

    V TakeAt(Position& position) override {
        Entry* entry = AsEntry(position.current);
        if (!entry) return V();
        position.current = 0;
        return TakeValue(entry);
    }
    V TakeRandom() override {
        if (!count_) return V();
        Entry* entry = oldest_;
        for (int i = Random(count_); i > 0; --i) entry = entry->newer;
        return TakeValue(entry);
    }

    [[noreturn]] bool Rotate(int) override { InternalFatalError("kx_core", 9308); }
    [[noreturn]] bool RotateBack(int) override { InternalFatalError("kx_core", 9309); }

private:
    static Entry* AsEntry(intptr_t field) { return reinterpret_cast<Entry*>(field); }
    static V* ValueOf(intptr_t field) {
        Entry* entry = AsEntry(field);
        return entry ? &entry->value : nullptr;
    }
    static void SetPosition(Position& position, Entry* current, Entry* next, Entry* previous) {
        position.current = reinterpret_cast<intptr_t>(current);
        position.next = reinterpret_cast<intptr_t>(next);
        position.previous = reinterpret_cast<intptr_t>(previous);
    }
    static Entry* FindIn(const Chain& chain, const K& key) {
        for (Node* node = chain.Head(); node; node = node->next)
            if (KeyEquals(node->value.key, key)) return &node->value;
        return nullptr;
    }
    static Node* NodeOf(Entry* entry) {
        Node* node = entry->chain->Head();
        while (&node->value != entry) node = node->next;
        return node;
    }
    void UnlinkOrder(Entry* entry) {
        if (entry->older) {
            entry->older->newer = entry->newer;
        } else {
            oldest_ = entry->newer;
        }
        if (entry->newer) {
            entry->newer->older = entry->older;
        } else {
            newest_ = entry->older;
        }
        entry->newer = entry->older = nullptr;
    }
    // Walks from the nearer end of the order.
    Entry* EntryAt(int i) const {
        Entry* entry;
        if (2 * int64_t(i) <= count_) {
            entry = oldest_;
            for (; i > 0; --i) entry = entry->newer;
        } else {
            entry = newest_;
            for (int back = count_ - 1 - i; back > 0; --back) entry = entry->older;
        }
        return entry;
    }
    void CopyFrom(const HashMap& other) {
        SetBucketCount(other.BucketCount());
        for (Entry* e = other.oldest_; e; e = e->newer) Set(e->key, e->value);
    }

    int count_ = 0;
    Array<Chain> buckets_;
    Entry* oldest_ = nullptr;
    Entry* newest_ = nullptr;
};
