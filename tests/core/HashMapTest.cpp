/*
 * Exercises a hash map whose entries are linked in two ways at once: in the chain of their bucket,
 * for lookup, and in one list from oldest to newest, for iteration. The tests change a map by
 * setting, removing, resizing, moving or copying, then compare its keys or values in order and
 * mostly let ExpectConsistent check that both structures still agree. Buckets must exist before
 * anything can be stored, so each test gives its map a capacity or bucket count, except where
 * their absence is the point. The last test runs the additions without a key and the rotations in
 * child processes, where they must be fatal.
 */
#include "core/HashMap.h"

#include "core/String.h"
#include "tests/core/FatalCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::ExitedWithCode;

namespace {

using IntMap = HashMap<int, int>;

// Goes through Begin and Next, whereas Keys follows the links between entries, so the tests cover
// both ways of iterating. A null pointer ends the walk.
std::vector<int> Values(const IntMap& map) {
    std::vector<int> out;
    Position p;
    for (int* v = map.Begin(p); v; v = map.Next(p)) out.push_back(*v);
    return out;
}

std::vector<int> Keys(const IntMap& map) {
    std::vector<int> out;
    for (IntMap::Entry* e = map.Oldest(); e; e = e->newer) out.push_back(e->key);
    return out;
}

// Every entry sits in the chain of its key's bucket, and the order runs both ways.
void ExpectConsistent(const IntMap& map) {
    int n = 0;
    IntMap::Entry* older = nullptr;
    // The variable older trails one entry behind, so each backward link is compared with the entry
    // really visited before it.
    for (IntMap::Entry* e = map.Oldest(); e; older = e, e = e->newer, ++n) {
        SCOPED_TRACE(testing::Message() << "key " << e->key);
        EXPECT_EQ(older, e->older);
        EXPECT_EQ(map.BucketFor(e->key), e->chain);
        EXPECT_EQ(e, map.Find(e->key));
    }
    // After the loop older is the last entry visited, or null for an empty map, and must be the
    // newest end.
    EXPECT_EQ(older, map.Newest());
    EXPECT_EQ(map.Count(), n);
    int inChains = 0;  // an int key i falls in bucket i for 0 <= i < the bucket count
    // Adds up all chains, which catches an entry that was taken out of the order but left in its
    // chain, or the reverse.
    for (int i = 0; i < map.BucketCount(); ++i) inChains += map.BucketFor(i)->Count();
    EXPECT_EQ(map.Count(), inChains);
}

}  // namespace

TEST(HashMap, WithoutBucketsItStoresAndFindsNothing) {
    IntMap map;
    EXPECT_EQ(0, map.BucketCount());
    // With no buckets there is no index to give, and INT_MIN stands for that.
    EXPECT_EQ(INT_MIN, map.BucketIndex(5));
    EXPECT_EQ(nullptr, map.BucketFor(5));
    EXPECT_FALSE(map.Set(5, 50));
    EXPECT_EQ(nullptr, map.Lookup(5));
    EXPECT_EQ(nullptr, map.FindOrAdd(5));
    EXPECT_EQ(nullptr, map.ValueOrAdd(5));
    EXPECT_EQ(0, map.Count());

    // Creates buckets only if there are none: 8 gives (8 + 1) x 1.25 = 11.25, cut to 11. The later
    // call with 100 answers false and leaves the 11 in place.
    EXPECT_TRUE(map.EnsureBuckets(8));
    EXPECT_EQ(11, map.BucketCount());
    EXPECT_TRUE(map.Set(5, 50));
    EXPECT_FALSE(map.EnsureBuckets(100));
    EXPECT_EQ(11, map.BucketCount());
    ASSERT_NE(nullptr, map.Lookup(5));
    EXPECT_EQ(50, *map.Lookup(5));

    // RemoveAll takes the buckets away again.
    map.RemoveAll();
    EXPECT_EQ(0, map.BucketCount());
    EXPECT_FALSE(map.Set(5, 50));
    EXPECT_EQ(nullptr, map.Lookup(5));
}

// The bucket count is (capacity + 1) x 1.25 with the fraction cut off: 2500 gives 3126.25, so
// 3126, and 0 gives 1.25, so 1.
TEST(HashMap, CapacityGivesAQuarterMoreBuckets) {
    struct Row {
        int capacity;
        int buckets;
    } rows[] = {
        {2500, 3126}, {399, 500}, {0, 1}, {8, 11},
        {-1, 0},  // (n + 1) x 1.25 is 0
        {-9, 0},  // a negative count is no buckets
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.capacity);
        IntMap made(row.capacity);
        EXPECT_EQ(row.buckets, made.BucketCount());
        IntMap set;
        // Stores nothing, because the map has no buckets yet, so SetCapacity starts from an empty
        // map.
        set.Set(1, 1);
        set.SetCapacity(row.capacity);
        EXPECT_EQ(row.buckets, set.BucketCount());
    }
}

TEST(HashMap, SizingDestroysTheEntries) {
    IntMap map(8);
    map.Set(1, 10);
    map.Set(2, 20);
    map.SetBucketCount(20);
    EXPECT_EQ(20, map.BucketCount());
    EXPECT_EQ(0, map.Count());
    EXPECT_EQ(nullptr, map.Lookup(1));
    EXPECT_EQ(nullptr, map.First());
    // The answer true shows that key 1 is added anew and not updated, so the old entry is really
    // gone.
    EXPECT_TRUE(map.Set(1, 11));
    EXPECT_THAT(Values(map), ElementsAre(11));
}

TEST(HashMap, FourByteKeysAreTheirOwnHash) {
    IntMap map;
    map.SetBucketCount(11);
    // 25 mod 11 is 3.
    EXPECT_EQ(3, map.BucketIndex(25));
    EXPECT_EQ(3, map.BucketIndex(-1));  // 0xFFFFFFFF mod 11: taken unsigned
    EXPECT_EQ(2, map.BucketIndex(INT_MIN));  // 0x80000000 mod 11
    HashMap<bool, void*> pointers(8);
    int here = 0;
    // Only the low 32 bits of a pointer go into the hash, so in a 64-bit build the upper half is
    // dropped before the modulo.
    EXPECT_EQ(int(uint32_t(reinterpret_cast<uintptr_t>(&here)) % 11u), pointers.BucketIndex(&here));
}

TEST(HashMap, SetUpdatesInPlaceAndKeepsTheOrder) {
    IntMap map(8);
    EXPECT_TRUE(map.Set('a', 1));
    EXPECT_TRUE(map.Set('b', 2));
    EXPECT_TRUE(map.Set('c', 3));
    IntMap::Entry* b = map.Find('b');
    // Set answers true only when it adds an entry. For a key that is present it replaces the value
    // and answers false, and the entry keeps its address and its place in the order.
    EXPECT_FALSE(map.Set('b', 20));
    EXPECT_FALSE(map.Set('a', 10));
    EXPECT_EQ(b, map.Find('b'));  // the same entry
    EXPECT_THAT(Values(map), ElementsAre(10, 20, 3));
    EXPECT_EQ(3, map.Count());

    // FindOrAdd finds the entry or adds one with a default value at the newest end.
    EXPECT_EQ(b, map.FindOrAdd('b'));
    // Returns the address of the stored value, so writing through it below changes the map itself.
    int* d = map.ValueOrAdd('d');
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(0, *d);
    *d = 4;
    EXPECT_THAT(Values(map), ElementsAre(10, 20, 3, 4));
    ExpectConsistent(map);
}

TEST(HashMap, RemovalMendsTheOrder) {
    struct Row {
        const char* why;
        // Answers true when the call behaved as expected, so the rows for null negate the result
        // or compare it with the default value.
        std::function<bool(IntMap&)> remove;
        std::vector<int> keys;  // left, oldest first
    } rows[] = {
        {"the middle entry", [](IntMap& m) { return m.RemoveEntry(m.Find('b')); }, {'a', 'c'}},
        {"the oldest", [](IntMap& m) { return m.RemoveEntry(m.Find('a')); }, {'b', 'c'}},
        {"the newest", [](IntMap& m) { return m.RemoveEntry(m.Find('c')); }, {'a', 'b'}},
        {"RemoveFirst takes the oldest", [](IntMap& m) { return m.RemoveFirst(); }, {'b', 'c'}},
        {"RemoveLast takes the newest", [](IntMap& m) { return m.RemoveLast(); }, {'a', 'b'}},
        {"a null entry", [](IntMap& m) { return !m.RemoveEntry(nullptr); }, {'a', 'b', 'c'}},
        {"TakeValue answers the value", [](IntMap& m) { return m.TakeValue(m.Find('b')) == 'b' * 10; }, {'a', 'c'}},
        {"TakeValue of null is the default", [](IntMap& m) { return m.TakeValue(nullptr) == 0; }, {'a', 'b', 'c'}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        IntMap map(8);
        for (int key : {'a', 'b', 'c'}) map.Set(key, key * 10);
        EXPECT_TRUE(row.remove(map));
        EXPECT_EQ(row.keys, Keys(map));
        // front and back are valid because each row leaves at least two keys.
        EXPECT_EQ(row.keys.front() * 10, *map.First());
        EXPECT_EQ(row.keys.back() * 10, *map.Last());
        ExpectConsistent(map);
        // New entries still go to the newest end.
        map.Set('z', 0);
        // After the newest entry is removed, the one before it must have become the end, or this
        // new entry would be linked to the wrong place.
        EXPECT_EQ('z', map.Newest()->key);
        ExpectConsistent(map);
    }
}

// Keys that share one bucket: the chain must be walked and mended, not just its head.
TEST(HashMap, KeysSharingABucket) {
    IntMap map;
    map.SetBucketCount(11);
    // Multiples of 11 are all 0 modulo 11, so the five entries land in bucket 0.
    for (int key : {0, 11, 22, 33, 44}) map.Set(key, key + 1);
    EXPECT_EQ(5, map.BucketFor(0)->Count());
    // 22 was added between the others and 0 was added first, so the two removals take entries from
    // different places of the chain.
    EXPECT_TRUE(map.RemoveEntry(map.Find(22)));
    EXPECT_TRUE(map.RemoveEntry(map.Find(0)));
    EXPECT_EQ(nullptr, map.Find(22));
    EXPECT_EQ(34, *map.Lookup(33));
    EXPECT_EQ(45, *map.Lookup(44));
    EXPECT_EQ(12, *map.Lookup(11));
    EXPECT_EQ(3, map.BucketFor(0)->Count());
    EXPECT_THAT(Keys(map), ElementsAre(11, 33, 44));
    ExpectConsistent(map);
}

TEST(HashMap, GrowIfCrowdedRehashesInOrder) {
    struct Row {
        int entries;
        bool grows;
        int buckets;  // afterwards
    } rows[] = {
        {40, false, 10},  // 10 x 4.0 >= 40
        {41, true, 130},  // Rehash(ceil(41 x 2.5) = 103): (103 + 1) x 1.25
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entries);
        IntMap map;
        map.SetBucketCount(10);
        std::vector<int> keys;
        for (int i = 0; i < row.entries; ++i) {
            // Gives -500, 419, 338 and so on. 7919 has no common factor with 1000, so the keys
            // stay distinct for these counts; a repeated key would update an entry and the list of
            // keys would no longer match.
            int key = (i * 7919) % 1000 - 500;  // scattered, some negative
            keys.push_back(key);
            map.Set(key, i);
        }
        EXPECT_EQ(row.grows, map.GrowIfCrowded(4.0, 2.5));
        EXPECT_EQ(row.buckets, map.BucketCount());
        // Rehashing moves entries to new chains but must leave the order from oldest to newest
        // untouched.
        EXPECT_EQ(keys, Keys(map));
        ExpectConsistent(map);
        for (int i = 0; i < row.entries; ++i) {
            ASSERT_NE(nullptr, map.Lookup(keys[size_t(i)]));
            EXPECT_EQ(i, *map.Lookup(keys[size_t(i)]));
        }
        // Entries moved by the rehash can still be removed (their chain is the new one).
        for (size_t i = 0; i < keys.size(); i += 3) EXPECT_TRUE(map.RemoveEntry(map.Find(keys[i])));
        ExpectConsistent(map);
        // The loop above removed indexes 0, 3, 6 and so on, so exactly the other keys must still
        // be found.
        for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(i % 3 != 0, map.Find(keys[i]) != nullptr);
    }
}

// With n = 0 the map chooses the capacity itself. 40 entries in 10 buckets reach 4 a bucket, so
// the capacity is 1.6 x 40 = 64 and the buckets (64 + 1) x 1.25 = 81.25, cut to 81. The sparse row
// gives 1.6 x 31 = 49.6, cut to 49, and then 62.
TEST(HashMap, RehashChoosesItsOwnTarget) {
    struct Row {
        const char* why;
        int buckets, entries, n;
        int after;  // bucket count
    } rows[] = {
        {"a map under 4 a bucket stays", 10, 39, 0, 10},
        {"a crowded map gets 1.6 x count as capacity", 10, 40, 0, 81},   // 64 -> 81
        {"the capacity is at least 16", 1, 4, 0, 21},                    // 16 -> 21
        {"a sparse map of 400+ buckets shrinks", 500, 31, 0, 62},        // 16 x 31 <= 500; 49 -> 62
        {"not sparse enough", 500, 32, 0, 500},
        {"an explicit capacity", 10, 5, 40, 51},
        {"a target equal to the bucket count does nothing", 20, 5, 20, 20},
        {"a map without buckets gets some", 0, 0, 0, 21},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        IntMap map;
        map.SetBucketCount(row.buckets);
        for (int i = 0; i < row.entries; ++i) map.Set(i * 3, i);
        map.Rehash(row.n);
        EXPECT_EQ(row.after, map.BucketCount());
        // Changing the bucket count through Rehash keeps the entries, unlike SetBucketCount, which
        // destroys them.
        EXPECT_EQ(row.entries, map.Count());
        ExpectConsistent(map);
    }
}

TEST(HashMap, TakeFromMovesEverything) {
    IntMap source(8);
    // The keys are not in ascending order, so the check below tells insertion order from sorted
    // order.
    for (int key : {3, 1, 2}) source.Set(key, key * 100);
    IntMap target(4);
    target.Set(9, 9);
    target.TakeFrom(source);
    EXPECT_EQ(0, source.Count());
    EXPECT_EQ(0, source.BucketCount());
    EXPECT_EQ(nullptr, source.First());
    EXPECT_THAT(Keys(target), ElementsAre(3, 1, 2));
    // The buckets come over with the entries: 11 is the source's count, while the target's own
    // capacity of 4 had given it 6.
    EXPECT_EQ(11, target.BucketCount());
    EXPECT_EQ(nullptr, target.Find(9));
    ExpectConsistent(target);
    // Removing after the move shows that the entries are now tied to the target's chains and
    // order.
    EXPECT_TRUE(target.RemoveEntry(target.Find(1)));
    EXPECT_THAT(Values(target), ElementsAre(300, 200));
}

TEST(HashMap, CopiesAreIndependent) {
    IntMap original(8);
    for (int key : {5, 4, 6}) original.Set(key, key);
    IntMap copy(original);
    // One update and one addition, so that both a shared value and a shared structure would show
    // in the original.
    copy.Set(4, 40);
    copy.Set(7, 7);
    EXPECT_THAT(Values(original), ElementsAre(5, 4, 6));
    EXPECT_THAT(Values(copy), ElementsAre(5, 40, 6, 7));
    EXPECT_EQ(original.BucketCount(), copy.BucketCount());
    ExpectConsistent(copy);
    // Assigning a map to itself must not clear it before its entries are read.
    copy = copy;
    EXPECT_THAT(Values(copy), ElementsAre(5, 40, 6, 7));
}

TEST(HashMap, KeepFirstOfNothingKeepsTheBuckets) {
    IntMap map(8);
    for (int key : {1, 2, 3}) map.Set(key, key);
    // Answers the number of entries removed. Unlike RemoveAll it leaves the buckets, so the Set
    // below works without sizing the map again.
    EXPECT_EQ(3, map.KeepFirst(0));
    EXPECT_EQ(11, map.BucketCount());
    EXPECT_TRUE(map.Set(4, 4));
}

TEST(HashMap, TextKeysCompareTheirBytes) {
    HashMap<int, String> map(8);
    EXPECT_TRUE(map.Set(String("alpha"), 1));
    EXPECT_TRUE(map.Set(String("beta"), 2));
    EXPECT_TRUE(map.Set(String("Alpha"), 3));  // case counts
    EXPECT_TRUE(map.Set(String(), 4));         // the empty text is a key like any other
    EXPECT_FALSE(map.Set(String("alpha"), 10));
    String key("alpha");
    EXPECT_EQ(int(key.Hash() % 11u), map.BucketIndex(key));
    ASSERT_NE(nullptr, map.Lookup(key));
    EXPECT_EQ(10, *map.Lookup(key));
    EXPECT_EQ(3, *map.Lookup(String("Alpha")));
    // String() and String("") are the same key, so this finds the value stored under the
    // default-constructed text.
    EXPECT_EQ(4, *map.Lookup(String("")));
    EXPECT_EQ(nullptr, map.Lookup(String("alph")));
    // The length of 7 takes in the zero byte and the x after it, so a comparison that stopped at
    // the first zero byte would wrongly find alpha.
    EXPECT_EQ(nullptr, map.Lookup(String("alpha\0x", 7)));  // same start, other length
    // UTF-16 text keys hash their bytes too.
    EXPECT_TRUE(map.Set(String(L"\x263A"), 5));
    EXPECT_EQ(5, *map.Lookup(String(L"\x263A")));

    // A rehash with text keys keeps them findable.
    for (int i = 0; i < 200; ++i) {
        map.Set(String::Format("name%d", i), 1000 + i);
    }
    // 5 earlier keys and 200 names make 205 entries in 11 buckets, far above 4.0 a bucket, so the
    // map must grow.
    EXPECT_TRUE(map.GrowIfCrowded(4.0, 2.5));
    for (int i = 0; i < 200; i += 37) {
        String name = String::Format("name%d", i);
        ASSERT_NE(nullptr, map.Lookup(name));
        EXPECT_EQ(1000 + i, *map.Lookup(name));
    }
    // alpha was added first, and neither its update to 10 nor the rehash moved it from the oldest
    // place.
    EXPECT_EQ(10, *map.First());
}

// These calls pass a value or a count but no key, so the map cannot carry them out. The line in
// the report identifies the operation, and those that go through AddTail or AddHead report the
// line of that one.
TEST(HashMapDeathTest, AddingByValueOrRotatingIsFatal) {
    struct Row {
        const char* why;
        void (*call)(IntMap&);
        int line;
    } rows[] = {
        {"AddTailOrDefault", [](IntMap& m) { m.AddTailOrDefault(nullptr); }, 9302},
        {"AddTail", [](IntMap& m) { m.AddTail(1); }, 9303},
        {"AdoptTail goes through AddTail", [](IntMap& m) { m.AdoptTail(new int(1)); }, 9303},
        {"AddCopies goes through AddTail", [](IntMap& m) { m.AddCopies(1, 2); }, 9303},
        {"AddAll", [](IntMap& m) { m.AddAll(IntMap()); }, 9304},
        {"AddHeadOrDefault", [](IntMap& m) { m.AddHeadOrDefault(nullptr); }, 9305},
        {"AddHead", [](IntMap& m) { m.AddHead(1); }, 9306},
        {"AdoptHead goes through AddHead", [](IntMap& m) { m.AdoptHead(new int(1)); }, 9306},
        {"AddAllHead", [](IntMap& m) { m.AddAllHead(IntMap()); }, 9307},
        {"Rotate", [](IntMap& m) { m.Rotate(1); }, 9308},
        {"RotateBack", [](IntMap& m) { m.RotateBack(1); }, 9309},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The same three-line text that InternalFatalError produces, with the line number as the
        // only part that differs between rows.
        std::string text = "Internal Fatal Error\r\nModule: kx_core\r\nLine: " + std::to_string(row.line);
        EXPECT_EXIT(
            {
                SetFatalCallback(CaptureFatalNarrow);
                IntMap map(8);
                map.Set(1, 1);
                row.call(map);
            },
            ExitedWithCode(-1), Eq(NarrowCapture(text)));
    }
}
