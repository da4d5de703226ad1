// How the vectors with free room at both ends lay out their storage, and random runs of
// operations checked against a plain double-ended queue.
#include "core/Memory.h"
#include "core/PtrVector.h"
#include "core/Random.h"
#include "core/RingVector.h"
#include "core/ScalarVector.h"
#include "core/String.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <vector>

using ::testing::ElementsAre;

namespace {

// Reads by index, so it gives the logical order whatever cell or record an element sits in;
// comparisons with a model therefore do not depend on the layout.
template <class V>
std::vector<int> Elements(const V& v) {
    std::vector<int> out;
    for (int i = 0; i < v.Count(); ++i) out.push_back(*v.At(i));
    return out;
}

template <class V>
bool LaidOut(const V& v) {
    return v.Start() >= 0 && v.Count() >= 0 && v.Start() + v.Count() <= v.Capacity();
}

// A system reallocation that fails for sizes the test names.
size_t g_failAtLeast = SIZE_MAX;
// Lets a test prove that a refusal really happened; without it, a test of a failure path would
// also pass if no allocation had been tried.
int g_failures = 0;
// The limit is in bytes. On refusal the old block is left alone, as realloc itself does, so the
// caller still owns it and its contents.
void* FailingRealloc(void* block, size_t size) {
    if (size >= g_failAtLeast) {
        ++g_failures;
        return nullptr;
    }
    return std::realloc(block, size);
}
// Refuses large requests for as long as the object lives. Do not nest two of them: the inner one
// sets the shared limit back to SIZE_MAX when it goes, so the outer one would refuse practically
// nothing more.
class FailingAllocations {
public:
    explicit FailingAllocations(size_t atLeast) : previous_(SetSystemRealloc(FailingRealloc)) {
        g_failAtLeast = atLeast;
        g_failures = 0;
    }
    ~FailingAllocations() {
        g_failAtLeast = SIZE_MAX;
        SetSystemRealloc(previous_);
    }

private:
    SystemRealloc previous_;
};

}  // namespace

TEST(PtrVector, ReserveReallocatesOrRecentres) {
    PtrVector<int> v;
    // Half as much again is allocated, 2000 + 1000, and the extra room is split: 500 cells in
    // front and 500 behind.
    v.Reserve(2000);
    EXPECT_EQ(3000, v.Capacity());
    EXPECT_EQ(500, v.Start());
    v.Resize(2500);
    for (int i = 0; i < 2500; ++i) *v.At(i) = i;
    EXPECT_EQ(500, v.Start());  // it fitted: nothing moved
    // Both ends of the range count, so 2390 elements go: the start becomes 500 + 2390 = 2890 and
    // 110 remain.
    v.RemoveRange(0, 2389);     // removal at the front only advances the start
    EXPECT_EQ(2890, v.Start());
    EXPECT_EQ(110, v.Count());

    v.Reserve(400);  // not past 500: recentred, as 2890 + 400 runs past the end
    EXPECT_EQ(3000, v.Capacity());
    // (3000 - 400) / 2: the room left over by the 400 reserved, not by the 110 held, is split in
    // halves.
    EXPECT_EQ(1300, v.Start());
    EXPECT_EQ(2390, *v.At(0));
    EXPECT_EQ(2499, *v.At(109));
    v.Reserve(300);  // fits where it is
    EXPECT_EQ(1300, v.Start());

    v.Reserve(600);  // more than 500 and under a quarter of 3000: a smaller array
    EXPECT_EQ(900, v.Capacity());
    EXPECT_EQ(150, v.Start());
    EXPECT_EQ(2390, *v.At(0));
    EXPECT_EQ(2499, *v.At(109));
    EXPECT_TRUE(LaidOut(v));
}

TEST(PtrVector, InsertionUsesTheRoomOfTheNearerSide) {
    struct Row {
        const char* why;
        int insertAt;
        int start, capacity;  // afterwards
    } rows[] = {
        // A copy of 8 has room 12 and start 2: 4 free, 2 of them in front.
        {"room split evenly: the tail side moves", 4, 2, 12},
        {"more room in front: the head side moves", 4, 1, 12},
        {"at the front with the room split evenly, the tail side still moves", 0, 1, 12},
        {"at the front with room only there, just the start moves", 0, 0, 12},
        {"no room at all: a new array for 13", 5, 3, 19},
    };
    PtrVector<int> source;
    for (int i = 0; i < 8; ++i) source.AddTail(i);
    PtrVector<int> v(source);
    EXPECT_EQ(2, v.Start());
    EXPECT_EQ(12, v.Capacity());
    std::vector<int> expected = Elements(source);
    // The rows build on one another. Free cells in front and behind go from 2 and 2 to 2 and 1, 1
    // and 1, 1 and 0, then 0 and 0, which leaves the last row no choice but a new array of 13 + 6
    // = 19 cells starting at 3.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        v.InsertPtr(row.insertAt, new int(100));
        expected.insert(expected.begin() + row.insertAt, 100);
        EXPECT_EQ(row.start, v.Start());
        EXPECT_EQ(row.capacity, v.Capacity());
        EXPECT_EQ(expected, Elements(v));
    }
}

// The vector holds pointers, so growing, removing, rotating and sorting only rearrange those; the
// address of an element stays good until the element is removed.
TEST(PtrVector, ElementsNeverMove) {
    PtrVector<String> v;
    for (int i = 0; i < 20; ++i) v.AddTail(String::Format("%d", i));
    std::vector<String*> kept = {v.At(0), v.At(7), v.At(19)};
    for (int i = 0; i < 300; ++i) v.AddHead(String("head"));
    v.InsertAt(150, String("middle"));
    // The twenty numbered strings sit at 301 to 320 by now, so this range takes only heads and
    // none of the kept elements.
    v.RemoveRange(10, 100);
    v.Rotate(33);
    // The comparison receives pointers to the stored pointers, hence the double indirection.
    v.Sort([](const void* a, const void* b) {
        return (*static_cast<String* const*>(a))->Length() - (*static_cast<String* const*>(b))->Length();
    });
    EXPECT_STREQ("0", kept[0]->Chars());
    EXPECT_STREQ("7", kept[1]->Chars());
    EXPECT_STREQ("19", kept[2]->Chars());
    int found = 0;
    for (int i = 0; i < v.Count(); ++i) found += v.At(i) == kept[0] || v.At(i) == kept[1] || v.At(i) == kept[2];
    EXPECT_EQ(3, found);
}

TEST(PtrVector, AdoptionAndPopsMoveOwnership) {
    PtrVector<String> v;
    String* adopted = new String("adopted");
    EXPECT_EQ(adopted, v.AdoptTail(adopted));  // the object itself goes in
    v.AdoptHead(new String("front"));
    v.AddTail(String("last"));
    // A pop passes ownership to the caller, so the result must be deleted, here by unique_ptr. The
    // adopted string stays in the vector and must not be deleted by the test.
    std::unique_ptr<String> first(v.PopFirst());
    EXPECT_STREQ("front", first->Chars());
    std::unique_ptr<String> last(v.PopLast());
    EXPECT_STREQ("last", last->Chars());
    ASSERT_EQ(1, v.Count());
    EXPECT_EQ(adopted, v.At(0));
}

TEST(PtrVector, CopyFromMakesADeepCopyOfAnyVector) {
    RingVector<int> ring;
    for (int i = 1; i <= 5; ++i) ring.Push(i);
    // Frees the first record, which the 6 then takes: the storage holds 6 2 3 4 5 while the order
    // by index is 2 to 6. A copy of the raw storage would come out wrong.
    ring.PopFirst();
    ring.Push(6);  // the ring now starts at its second record
    PtrVector<int> v;
    v.AddTail(99);
    v.CopyFrom(ring);
    EXPECT_THAT(Elements(v), ElementsAre(2, 3, 4, 5, 6));
    EXPECT_EQ(7, v.Capacity());  // n + n/2
    EXPECT_EQ(1, v.Start());     // n/4
    *v.At(0) = 20;
    EXPECT_EQ(2, *ring.At(0));
    // Copying from itself must not drop the elements before they are read.
    v.CopyFrom(v);
    EXPECT_THAT(Elements(v), ElementsAre(20, 3, 4, 5, 6));
    v.CopyFrom(PtrVector<int>());
    EXPECT_EQ(0, v.Count());
    EXPECT_EQ(0, v.Capacity());
}

TEST(ScalarVector, GrowCapacity) {
    // 1365 + 682 = 2047 cells of 4 bytes stay within 8192 bytes, while 1366 + 683 = 2049 would
    // pass it, so 1366 gets 2048 more instead: 3414.
    struct Row {
        int n, capacity;
    } rows[] = {
        {0, 6}, {1, 6}, {4, 6},         // at least 6 cells
        {5, 7}, {1365, 2047},           // half as much again up to 8 KiB
        {1366, 3414}, {100000, 102048}, // then 2048 cells more
        {INT_MAX, INT_MAX},             // never past a 32-bit count
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        EXPECT_EQ(row.capacity, ScalarVector<int>::GrowCapacity(row.n));
    }
}

TEST(ScalarVector, MovesWorkAwayFromTheBufferStart) {
    for (bool back : {false, true}) {
        ScalarVector<int> v;
        for (int x : {'a', 'b', 'c', 'd'}) v.AddTail(x);
        // The moves must count from the start offset; with a start of 0, a mistake that counted
        // from the first cell of the buffer would go unseen.
        ASSERT_NE(0, v.Start());
        EXPECT_TRUE(back ? v.MoveElementBack(0, 2) : v.MoveElement(0, 2));
        EXPECT_EQ(back ? std::vector<int>({'c', 'a', 'b', 'd'}) : std::vector<int>({'b', 'c', 'a', 'd'}), Elements(v));
    }
}

TEST(ScalarVector, ResizingGivesBackASurplus) {
    ScalarVector<int> v;
    ASSERT_TRUE(v.TryResize(10000));
    EXPECT_EQ(12048, v.Capacity());
    for (int i = 0; i < 10000; ++i) *v.At(i) = i;
    ASSERT_TRUE(v.TryResize(100));
    EXPECT_EQ(150, v.Capacity());
    EXPECT_EQ(12, v.Start());  // (150 - 100) / 4
    EXPECT_EQ(99, *v.At(99));
    ASSERT_TRUE(v.TryResize(120));  // fits: the new cells are default values
    EXPECT_EQ(150, v.Capacity());
    EXPECT_EQ(0, *v.At(119));
    EXPECT_TRUE(LaidOut(v));
}

// A failed smaller buffer keeps the old one; the values must still be placed so that all of
// them fit it, even when earlier removals at the front moved the start far up.
TEST(ScalarVector, AFailedShrinkStillFitsTheOldBuffer) {
    ScalarVector<int> v;
    ASSERT_TRUE(v.TryResize(10000));
    for (int i = 0; i < 10000; ++i) *v.At(i) = i;
    // Leaves the values 8000 to 9999, and the next removal just 8000 and 8001, with the start
    // moved up by the 8000 removed at the front.
    v.RemoveRange(0, 7999);
    v.RemoveRange(2, 1999);
    ASSERT_EQ(8000, v.Start());
    ASSERT_EQ(2, v.Count());
    int* buffer = v.Buffer();
    {
        FailingAllocations failing(1);
        // Succeeds although each allocation is refused, because the old buffer is big enough. The
        // values cannot stay at cell 8000: 8000 + 5000 runs past 12048, so they have to move down.
        EXPECT_TRUE(v.TryResize(5000));
        EXPECT_GT(g_failures, 0);
    }
    EXPECT_EQ(buffer, v.Buffer());
    EXPECT_EQ(12048, v.Capacity());
    EXPECT_EQ(5000, v.Count());
    EXPECT_TRUE(LaidOut(v));
    EXPECT_EQ(8000, *v.At(0));
    EXPECT_EQ(8001, *v.At(1));
    // The old buffer was filled with numbers before, so the cells that join the vector have to be
    // reset to 0.
    EXPECT_EQ(0, *v.At(4999));
}

TEST(ScalarVector, AFailedGrowthChangesNothing) {
    ScalarVector<int> v;
    for (int i = 0; i < 5; ++i) v.AddTail(i);
    int* buffer = v.Buffer();
    int capacity = v.Capacity();
    {
        FailingAllocations failing(1);
        EXPECT_FALSE(v.TryResize(100));
        EXPECT_FALSE(v.SetCount(100));
        NewHandler handler = SetNewHandler(nullptr);  // the handler would end the process
        EXPECT_THROW(v.Resize(100), std::bad_alloc);
        SetNewHandler(handler);
    }
    EXPECT_EQ(buffer, v.Buffer());
    EXPECT_EQ(capacity, v.Capacity());
    EXPECT_THAT(Elements(v), ElementsAre(0, 1, 2, 3, 4));
    {
        // The usual 100 + 50 cells are refused, so growth falls back to exactly 100, which leaves
        // no free cell at either end.
        FailingAllocations failing(150 * sizeof(int));  // 150 cells cannot be had, 100 can
        EXPECT_TRUE(v.TryResize(100));
    }
    EXPECT_EQ(100, v.Capacity());
    EXPECT_EQ(100, v.Count());
    EXPECT_EQ(4, *v.At(4));
    EXPECT_TRUE(LaidOut(v));
}

TEST(RingVector, RecordsAreReusedInArrivalOrder) {
    RingVector<String> ring;
    for (const char* text : {"a", "b", "c"}) ring.Push(String(text));
    EXPECT_TRUE(ring.PopFirst());
    EXPECT_TRUE(ring.PopFirst());
    // The two freed records are used again: the storage holds d e c with the head at the third,
    // and the order by index is c d e.
    ring.Push(String("d"));
    ring.Push(String("e"));
    ASSERT_EQ(3, ring.Count());
    EXPECT_EQ(3, ring.RecordCount());
    EXPECT_STREQ("c", ring.At(0)->Chars());
    EXPECT_STREQ("d", ring.At(1)->Chars());
    EXPECT_STREQ("e", ring.At(2)->Chars());
    String* c = ring.At(0);
    ring.Push(String("f"));  // full: a fourth record, before the head
    EXPECT_EQ(4, ring.RecordCount());
    EXPECT_EQ(c, ring.At(0));
    const char* order[] = {"c", "d", "e", "f"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(order[i], ring.At(i)->Chars());
}

TEST(RingVector, RemovalKeepsTheRecords) {
    RingVector<int> ring;
    for (int i = 1; i <= 6; ++i) ring.Push(i);
    EXPECT_TRUE(ring.RemoveRange(1, 2));
    EXPECT_TRUE(ring.RemoveRange(2, 2));
    EXPECT_THAT(Elements(ring), ElementsAre(1, 4, 6));
    // Removals keep their records for later pushes; RemoveAll below gives them back.
    EXPECT_EQ(6, ring.RecordCount());
    ring.PopFirst();
    ring.PopFirst();
    ring.PopFirst();
    EXPECT_EQ(0, ring.Head());  // empty: the head returns to the first record
    EXPECT_FALSE(ring.PopFirst());
    for (int i = 7; i <= 12; ++i) ring.Push(i);
    EXPECT_EQ(6, ring.RecordCount());
    EXPECT_THAT(Elements(ring), ElementsAre(7, 8, 9, 10, 11, 12));
    ring.RemoveAll();
    EXPECT_EQ(0, ring.RecordCount());
    EXPECT_EQ(0, ring.Count());
}

// Random runs against std::deque: the contents agree and the layout stays inside the storage
// after every step. The seed is fixed, so a failure repeats.
template <class V>
class VectorModel : public ::testing::Test {};
using LaidOutKinds = ::testing::Types<PtrVector<int>, ScalarVector<int>>;
// A ring is not in this list because it refuses inserting, rotating, resizing and moving; it has
// its own run below.
TYPED_TEST_SUITE(VectorModel, LaidOutKinds);

TYPED_TEST(VectorModel, RandomOperationsAgreeWithADeque) {
    uint64_t saved = SeedRandom(20240611);
    TypeParam v;
    std::deque<int> model;
    int next = 1;
    for (int step = 0; step < 4000; ++step) {
        int n = int(model.size());
        int op = Random(9);
        SCOPED_TRACE(testing::Message() << "step " << step << ", op " << op << ", count " << n);
        if (op == 0) {
            int i = Random(n + 1);
            *v.InsertNew(i) = next;
            model.insert(model.begin() + i, next++);
        } else if (op == 1) {
            v.AddTail(next);
            model.push_back(next++);
        } else if (op == 2) {
            v.AddHead(next);
            model.push_front(next++);
        } else if (op == 3 && n > 0) {
            // Takes 1 to 5 elements and stays inside the vector: with 10 held and first = 8, last
            // is 8 or 9.
            int first = Random(n), last = first + Random(MinInt(n - first, 5));
            EXPECT_TRUE(v.RemoveRange(first, last));
            model.erase(model.begin() + first, model.begin() + last + 1);
        } else if (op == 4 && n > 1) {
            int k = 1 + Random(n - 1);
            bool back = Random(2);
            EXPECT_TRUE(back ? v.RotateBack(k) : v.Rotate(k));
            if (back) {
                std::rotate(model.begin(), model.end() - k, model.end());
            } else {
                std::rotate(model.begin(), model.begin() + k, model.end());
            }
        } else if (op == 5) {
            int size = Random(n + 20);
            v.Resize(size);
            model.resize(size_t(size), 0);
        } else if (op == 6 && n > 1) {
            // Keeps 0 <= a < b < n, because both moves answer false unless a is below b.
            int a = Random(n - 1), b = a + 1 + Random(n - a - 1);
            if (Random(2)) {
                EXPECT_TRUE(v.MoveElement(a, b));
                int moved = model[size_t(a)];
                model.erase(model.begin() + a);
                // Once a is erased, inserting at b leaves the value at index b: 1 2 3 4 with a = 0
                // and b = 2 becomes 2 3 1 4.
                model.insert(model.begin() + b, moved);
            } else {
                EXPECT_TRUE(v.MoveElementBack(a, b));
                int moved = model[size_t(b)];
                model.erase(model.begin() + b);
                model.insert(model.begin() + a, moved);
            }
        } else if (op == 7 && n > 0) {
            if (Random(2)) {
                EXPECT_TRUE(v.RemoveFirst());
                model.pop_front();
            } else {
                EXPECT_TRUE(v.RemoveLast());
                model.pop_back();
            }
        } else if (op == 8 && n > 0) {
            int i = Random(n);
            EXPECT_EQ(model[size_t(i)], v.TakeIndex(i));
            model.erase(model.begin() + i);
        }
        // Checked after each step, and with ASSERT, so that the run stops at the first step that
        // went wrong.
        ASSERT_TRUE(LaidOut(v));
        ASSERT_EQ(std::vector<int>(model.begin(), model.end()), Elements(v));
    }
    SeedRandom(saved);
}

TEST(RingVectorModel, RandomOperationsAgreeWithADeque) {
    uint64_t saved = SeedRandom(777);
    RingVector<int> ring;
    std::deque<int> model;
    int next = 1;
    // Records are added only when a push finds the ring full, and the removals in this run free
    // none, so the record count equals the largest count reached so far.
    int mostHeld = 0;
    for (int step = 0; step < 4000; ++step) {
        int n = int(model.size());
        int op = Random(5);
        SCOPED_TRACE(testing::Message() << "step " << step << ", op " << op << ", count " << n);
        if (op <= 1) {
            ring.Push(next);
            model.push_back(next++);
        } else if (op == 2) {
            EXPECT_EQ(n > 0, ring.PopFirst());
            if (n) model.pop_front();
        } else if (op == 3 && n > 0) {
            int first = Random(n), last = first + Random(MinInt(n - first, 4));
            EXPECT_TRUE(ring.RemoveRange(first, last));
            model.erase(model.begin() + first, model.begin() + last + 1);
        } else if (op == 4 && n > 0) {
            int i = Random(n);
            EXPECT_EQ(model[size_t(i)], ring.TakeIndex(i));
            model.erase(model.begin() + i);
        }
        mostHeld = MaxInt(mostHeld, int(model.size()));
        ASSERT_EQ(std::vector<int>(model.begin(), model.end()), Elements(ring));
        ASSERT_EQ(mostHeld, ring.RecordCount());  // a record only when the ring was full
        ASSERT_TRUE(ring.Head() >= 0 && (ring.RecordCount() == 0 || ring.Head() < ring.RecordCount()));
    }
    SeedRandom(saved);
}
