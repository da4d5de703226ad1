// The container kinds that the contract tests run over, each filled and read the same way:
// through the interface that every kind shares.
#pragma once
#include "core/Array.h"
#include "core/HashMap.h"
#include "core/List.h"
#include "core/PtrVector.h"
#include "core/RingVector.h"
#include "core/ScalarVector.h"

#include <gtest/gtest.h>

#include <vector>

// One bit per kind, so that a table row can say which kinds it holds for.
enum KindBit : unsigned {
    kList = 1,
    kArray = 2,
    kMap = 4,
    kPtr = 8,
    kScalar = 16,
    kRing = 32,
    kAllKinds = kList | kArray | kMap | kPtr | kScalar | kRing,
    kByValue = kAllKinds & ~kMap,            // the kinds that take elements by value
    kHeadAdders = kByValue & ~kRing,         // ... at the front too
    kRotators = kList | kArray | kPtr | kScalar,
};

template <class C> struct Kind;

template <> struct Kind<List<int>> {
    static constexpr unsigned bit = kList;
    static void Fill(List<int>& c, const std::vector<int>& values) {
        for (int v : values) c.AddTail(v);
    }
};
template <> struct Kind<Array<int>> {
    static constexpr unsigned bit = kArray;
    static void Fill(Array<int>& c, const std::vector<int>& values) {
        for (int v : values) c.AddTail(v);
    }
};
template <> struct Kind<PtrVector<int>> {
    static constexpr unsigned bit = kPtr;
    static void Fill(PtrVector<int>& c, const std::vector<int>& values) {
        for (int v : values) c.AddTail(v);
    }
};
template <> struct Kind<ScalarVector<int>> {
    static constexpr unsigned bit = kScalar;
    static void Fill(ScalarVector<int>& c, const std::vector<int>& values) {
        for (int v : values) c.AddTail(v);
    }
};
// Pushed and popped once first, so that the ring does not begin at its first record.
template <> struct Kind<RingVector<int>> {
    static constexpr unsigned bit = kRing;
    static void Fill(RingVector<int>& c, const std::vector<int>& values) {
        c.Push(-7);
        for (int v : values) c.Push(v);
        c.PopFirst();
    }
};
// Keys count up from 1000, so that values may repeat.
template <> struct Kind<HashMap<int, int>> {
    static constexpr unsigned bit = kMap;
    static void Fill(HashMap<int, int>& c, const std::vector<int>& values) {
        c.EnsureBuckets(8);
        int key = 1000 + c.Count();
        for (int v : values) c.Set(key++, v);
    }
};

// The elements in walk order. The backward walk and CopyTo must agree with it.
template <class C>
std::vector<int> Contents(const C& c) {
    std::vector<int> forward, backward;
    Position p;
    for (int* e = c.Begin(p); e; e = c.Next(p)) forward.push_back(*e);
    for (int* e = c.BeginLast(p); e; e = c.Prev(p)) backward.insert(backward.begin(), *e);
    EXPECT_EQ(forward, backward) << "backward walk";
    const int guard = -12345;  // must survive: CopyTo writes count elements, no more
    std::vector<int> copied(size_t(c.Count()) + 1, guard);
    c.CopyTo(copied.data());
    EXPECT_EQ(guard, copied.back()) << "CopyTo wrote past the count";
    copied.pop_back();
    EXPECT_EQ(forward, copied) << "CopyTo";
    EXPECT_EQ(int(forward.size()), c.Count());
    return forward;
}
