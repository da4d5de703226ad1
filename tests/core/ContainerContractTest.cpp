// The shared container contract, checked once for every kind: each row runs one operation
// through the common interface and names the kinds it holds for; where a kind answers
// differently, it has a row of its own.
#include "tests/core/ContainerKinds.h"

#include "core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

namespace {

// Runs one table of container operations against six container kinds and compares both the answer
// and the remaining elements with each row's expectation. A row carries a kind mask, the starting
// elements, an operation on the common Collection interface, its result as an int and the elements
// afterwards. For each kind the typed test fills a fresh container per row, runs the operation and
// reads the elements back with Contents, which also checks the backward walk and CopyTo. A second
// test seeds the random generator to predict which element a random pick must hit.
const int kNone = -1;  // an operation answered null
// Turns an element pointer into an int so that null and a value fit one result field. An element
// of -1 would read as null, so the rows keep their elements at 0 or above.
int Val(const int* p) { return p ? *p : kNone; }

// Hands back a new list by value, so AddAll and AddAllHead get a source whose kind differs from
// the target's in every run but the List one.
List<int> FourFive() {
    List<int> other;
    other.AddTail(4);
    other.AddTail(5);
    return other;
}

struct ContractRow {
    const char* why;
    // An or of KindBit values. A mask may also be cut down: kAllKinds & ~kRing is 63 - 32 = 31,
    // every kind but the ring.
    unsigned kinds;
    std::vector<int> before;
    // Takes the base class by reference, so one lambda serves several kinds. It reduces whatever
    // the operation answers to one int and must keep nothing between calls, since the same row
    // runs again for the next kind.
    std::function<int(Collection<int>&)> op;
    // Bools count as 0 or 1, and operations without an answer return 0. Several answers are packed
    // as decimal digits: PeekNext 2 and Current 1 give 2 * 10 + 1 = 21. A null shows up as a
    // subtraction, so any = 1, Current null and Next 1 give 100 - 10 + 1 = 91.
    int result;
    std::vector<int> after;
};

// Must stand above the table: objects at namespace scope in one file are initialized from top to
// bottom, and the rows copy these vectors.
const std::vector<int> k123 = {1, 2, 3};
const std::vector<int> k12345 = {1, 2, 3, 4, 5};

// The rotation results follow from the step count modulo the size. Rotate(7) of three elements is
// 7 % 3 = 1 step and gives {2, 3, 1}. INT_MIN has no positive counterpart in an int, so
// Rotate(INT_MIN) is expected to act as RotateBack by 2^31; 2^31 % 3 = 2, and moving the last two
// elements to the front gives {2, 3, 1} again.
const ContractRow kContractRows[] = {
    // adding at the end
    {"AddTail answers the new last element", kByValue, {1, 2},
     [](Collection<int>& c) { return Val(c.AddTail(3)); }, 3, {1, 2, 3}},
    {"AddTail of an own element copies it before storage moves", kByValue, {1, 2},
     [](Collection<int>& c) { return Val(c.AddTail(*c.First())); }, 1, {1, 2, 1}},
    {"AddTailOrDefault of null adds a default element", kByValue, {1, 2},
     [](Collection<int>& c) { return Val(c.AddTailOrDefault(nullptr)); }, 0, {1, 2, 0}},
    {"AdoptTail takes the heap object's value", kByValue, {1},
     [](Collection<int>& c) { return Val(c.AdoptTail(new int(7))); }, 7, {1, 7}},
    {"AdoptTail of null adds nothing", kAllKinds, {1},
     [](Collection<int>& c) { return Val(c.AdoptTail(nullptr)); }, kNone, {1}},
    {"AddAll appends the other's elements in its order", kByValue, {1, 2},
     [](Collection<int>& c) { c.AddAll(FourFive()); return 0; }, 0, {1, 2, 4, 5}},
    {"AddAll of itself doubles the elements once", kByValue, {1, 2},
     [](Collection<int>& c) { c.AddAll(c); return 0; }, 0, {1, 2, 1, 2}},
    {"AddAll of an empty collection changes nothing", kByValue, {1, 2},
     [](Collection<int>& c) { c.AddAll(List<int>()); return 0; }, 0, {1, 2}},
    {"AddCopies adds n copies", kByValue, {1},
     [](Collection<int>& c) { c.AddCopies(9, 2); return 0; }, 0, {1, 9, 9}},
    {"AddCopies of an own element", kByValue, {1, 2},
     [](Collection<int>& c) { c.AddCopies(*c.Last(), 3); return 0; }, 0, {1, 2, 2, 2, 2}},
    {"AddCopies with n <= 0 adds nothing", kAllKinds, {1},
     [](Collection<int>& c) { c.AddCopies(9, 0); c.AddCopies(9, -3); return 0; }, 0, {1}},

    // adding at the front
    {"AddHead answers the new first element", kHeadAdders, {1, 2},
     [](Collection<int>& c) { return Val(c.AddHead(0)); }, 0, {0, 1, 2}},
    {"AddHead of an own element", kHeadAdders, {1, 2},
     [](Collection<int>& c) { return Val(c.AddHead(*c.Last())); }, 2, {2, 1, 2}},
    {"AddHeadOrDefault of null adds a default element", kHeadAdders, {1},
     [](Collection<int>& c) { return Val(c.AddHeadOrDefault(nullptr)); }, 0, {0, 1}},
    {"AdoptHead takes the heap object's value", kHeadAdders, {1},
     [](Collection<int>& c) { return Val(c.AdoptHead(new int(8))); }, 8, {8, 1}},
    {"AdoptHead of null adds nothing", kAllKinds & ~kRing, {1},
     [](Collection<int>& c) { return Val(c.AdoptHead(nullptr)); }, kNone, {1}},
    {"AddAllHead puts the other's elements in front in their order", kHeadAdders, {1, 2},
     [](Collection<int>& c) { c.AddAllHead(FourFive()); return 0; }, 0, {4, 5, 1, 2}},
    {"AddAllHead of itself", kHeadAdders, {1, 2, 3},
     [](Collection<int>& c) { c.AddAllHead(c); return 0; }, 0, {1, 2, 3, 1, 2, 3}},

    // removing
    {"RemoveAll empties", kAllKinds, k123, [](Collection<int>& c) { c.RemoveAll(); return 0; }, 0, {}},
    {"RemoveFirst", kAllKinds, k123, [](Collection<int>& c) { return int(c.RemoveFirst()); }, 1, {2, 3}},
    {"RemoveLast", kAllKinds, k123, [](Collection<int>& c) { return int(c.RemoveLast()); }, 1, {1, 2}},
    {"RemoveFirst on empty is false", kAllKinds, {}, [](Collection<int>& c) { return int(c.RemoveFirst()); }, 0, {}},
    {"RemoveLast on empty is false", kAllKinds, {}, [](Collection<int>& c) { return int(c.RemoveLast()); }, 0, {}},
    {"RemoveFirstN answers how many went", kAllKinds, k12345,
     [](Collection<int>& c) { return c.RemoveFirstN(2); }, 2, {3, 4, 5}},
    {"RemoveFirstN stops when empty", kAllKinds, k123, [](Collection<int>& c) { return c.RemoveFirstN(9); }, 3, {}},
    {"RemoveFirstN of 0 or less removes nothing", kAllKinds, k123,
     [](Collection<int>& c) { return c.RemoveFirstN(0) + c.RemoveFirstN(-2); }, 0, k123},
    {"RemoveLastN", kAllKinds, k12345, [](Collection<int>& c) { return c.RemoveLastN(2); }, 2, {1, 2, 3}},
    {"RemoveLastN stops when empty", kAllKinds, k123, [](Collection<int>& c) { return c.RemoveLastN(4); }, 3, {}},

    // ends
    {"First", kAllKinds, k123, [](Collection<int>& c) { return Val(c.First()); }, 1, k123},
    {"Last", kAllKinds, k123, [](Collection<int>& c) { return Val(c.Last()); }, 3, k123},
    {"First on empty is null", kAllKinds, {}, [](Collection<int>& c) { return Val(c.First()); }, kNone, {}},
    {"Last on empty is null", kAllKinds, {}, [](Collection<int>& c) { return Val(c.Last()); }, kNone, {}},
    {"RandomElement of one element is it", kAllKinds, {6}, [](Collection<int>& c) { return Val(c.RandomElement()); }, 6, {6}},
    {"RandomElement of none is null", kAllKinds, {}, [](Collection<int>& c) { return Val(c.RandomElement()); }, kNone, {}},
    {"TakeRandom of none is a default value", kAllKinds, {}, [](Collection<int>& c) { return c.TakeRandom(); }, 0, {}},

    // walks
    {"Begin on empty is null", kAllKinds, {}, [](Collection<int>& c) { Position p; return Val(c.Begin(p)); }, kNone, {}},
    {"BeginLast on empty is null", kAllKinds, {}, [](Collection<int>& c) { Position p; return Val(c.BeginLast(p)); }, kNone, {}},
    {"Begin stands on the first element", kAllKinds, k123,
     [](Collection<int>& c) { Position p; c.Begin(p); return Val(c.Current(p)); }, 1, k123},
    {"PeekNext after Begin shows the second and stays", kAllKinds, k123,
     [](Collection<int>& c) { Position p; c.Begin(p); c.PeekNext(p); return Val(c.PeekNext(p)) * 10 + Val(c.Current(p)); }, 21, k123},
    {"PeekPrev after BeginLast shows the one before", kAllKinds, k123,
     [](Collection<int>& c) { Position p; c.BeginLast(p); return Val(c.PeekPrev(p)) * 10 + Val(c.Current(p)); }, 23, k123},
    {"nothing before the first element", kAllKinds, k123,
     [](Collection<int>& c) { Position p; c.Begin(p); return Val(c.Prev(p)) + Val(c.PeekPrev(p)); }, 2 * kNone, k123},
    {"Next after the last element is null", kAllKinds, k123,
     [](Collection<int>& c) { Position p; c.BeginLast(p); return Val(c.Next(p)) + Val(c.PeekNext(p)); }, 2 * kNone, k123},
    {"InitForward stands before the first", kAllKinds, k123,
     [](Collection<int>& c) { Position p; int any = c.InitForward(p); return any * 100 + Val(c.Current(p)) * 10 + Val(c.Next(p)); }, 100 - 10 + 1, k123},
    {"InitBackward stands after the last", kAllKinds, k123,
     [](Collection<int>& c) { Position p; int any = c.InitBackward(p); return any * 100 + Val(c.Current(p)) * 10 + Val(c.Prev(p)); }, 100 - 10 + 3, k123},
    {"InitForward on empty is false", kAllKinds, {}, [](Collection<int>& c) { Position p; return int(c.InitForward(p)); }, 0, {}},
    {"InitBackward on empty is false", kAllKinds, {}, [](Collection<int>& c) { Position p; return int(c.InitBackward(p)); }, 0, {}},
    {"a walk turns back with Prev", kAllKinds, k123,
     [](Collection<int>& c) { Position p; c.Begin(p); c.Next(p); c.Next(p); return Val(c.Prev(p)); }, 2, k123},
    {"RemoveAt: the walk continues with the element after", kAllKinds, k123,
     [](Collection<int>& c) {
         Position p; c.Begin(p); c.Next(p);
         int removed = c.RemoveAt(p);
         // After the removal the position has no current element, yet it still knows where to go
         // on: 1 * 100 + (-1) * 10 + 3 = 93. A loop may therefore call RemoveAt and then Next
         // without skipping the 3.
         return removed * 100 + Val(c.Current(p)) * 10 + Val(c.Next(p));
     }, 100 - 10 + 3, {1, 3}},
    {"RemoveAt of the first during a walk", kAllKinds, k123,
     [](Collection<int>& c) { Position p; c.Begin(p); c.RemoveAt(p); return Val(c.Next(p)); }, 2, {2, 3}},
    {"RemoveAt of the last ends the walk", kAllKinds, k123,
     [](Collection<int>& c) { Position p; c.BeginLast(p); c.RemoveAt(p); return Val(c.Next(p)); }, kNone, {1, 2}},
    {"RemoveAt without a current element is false", kAllKinds, k123,
     [](Collection<int>& c) { Position p; c.InitForward(p); return int(c.RemoveAt(p)); }, 0, k123},
    {"TakeAt answers the current element and removes it", kAllKinds, k123,
     [](Collection<int>& c) { Position p; c.Begin(p); c.Next(p); int v = c.TakeAt(p); return v * 10 + Val(c.Next(p)); }, 23, {1, 3}},
    {"TakeAt without a current element is a default value", kAllKinds, k123,
     [](Collection<int>& c) { Position p; c.InitForward(p); return c.TakeAt(p); }, 0, k123},

    // trimming
    {"KeepFirst keeps the first n and answers how many went", kByValue, k12345,
     [](Collection<int>& c) { return c.KeepFirst(2); }, 3, {1, 2}},
    {"KeepFirst on a map keeps the newest n", kMap, k12345, [](Collection<int>& c) { return c.KeepFirst(2); }, 3, {4, 5}},
    {"KeepFirst of more than there are keeps all", kAllKinds, k123, [](Collection<int>& c) { return c.KeepFirst(9); }, 0, k123},
    {"KeepFirst of 0 or less empties", kAllKinds, k123, [](Collection<int>& c) { return c.KeepFirst(-4); }, 3, {}},
    {"KeepLast keeps the last n", kAllKinds, k12345, [](Collection<int>& c) { return c.KeepLast(2); }, 3, {4, 5}},
    {"KeepLast of 0 or less empties", kAllKinds, k123, [](Collection<int>& c) { return c.KeepLast(INT_MIN); }, 3, {}},
    {"KeepLast of more than there are keeps all", kAllKinds, k123, [](Collection<int>& c) { return c.KeepLast(INT_MAX); }, 0, k123},

    // rotation
    {"Rotate moves the first n to the end", kRotators, k12345, [](Collection<int>& c) { return int(c.Rotate(2)); }, 1, {3, 4, 5, 1, 2}},
    {"Rotate by more than the count goes round", kRotators, k123, [](Collection<int>& c) { return int(c.Rotate(7)); }, 1, {2, 3, 1}},
    {"RotateBack moves the last n to the front", kRotators, k12345, [](Collection<int>& c) { return int(c.RotateBack(2)); }, 1, {4, 5, 1, 2, 3}},
    {"Rotate(0) is false", kRotators, k123, [](Collection<int>& c) { return int(c.Rotate(0)); }, 0, k123},
    {"Rotate of one element is false", kList | kArray | kPtr, {1}, [](Collection<int>& c) { return int(c.Rotate(1)); }, 0, {1}},
    {"a scalar vector's one element rotates", kScalar, {1}, [](Collection<int>& c) { return int(c.Rotate(1)) + int(c.RotateBack(0)); }, 2, {1}},
    {"a negative Rotate turns back", kList | kScalar, k123, [](Collection<int>& c) { return int(c.Rotate(-1)); }, 1, {3, 1, 2}},
    {"a negative RotateBack turns forward", kList | kScalar, k123, [](Collection<int>& c) { return int(c.RotateBack(-1)); }, 1, {2, 3, 1}},
    {"the smallest-int Rotate is RotateBack by 2^31", kList | kScalar, k123,
     [](Collection<int>& c) { return int(c.Rotate(INT_MIN)); }, 1, {2, 3, 1}},
    {"the smallest-int RotateBack", kList | kScalar, k123, [](Collection<int>& c) { return int(c.RotateBack(INT_MIN)); }, 1, {3, 1, 2}},
    {"a whole turn is true and changes nothing", kList | kPtr, k123,
     [](Collection<int>& c) { return int(c.Rotate(3)) + int(c.RotateBack(6)); }, 2, k123},
    {"a list's negative whole turn", kList, k123, [](Collection<int>& c) { return int(c.Rotate(-3)); }, 1, k123},
    {"a whole turn is refused", kArray | kScalar, k123,
     [](Collection<int>& c) { return int(c.Rotate(3)) + int(c.RotateBack(-6)); }, 0, k123},
    {"a negative Rotate is refused", kArray | kPtr, k123,
     [](Collection<int>& c) { return int(c.Rotate(-1)) + int(c.RotateBack(-1)); }, 0, k123},
    {"the smallest int is refused", kArray | kPtr, k123,
     [](Collection<int>& c) { return int(c.Rotate(INT_MIN)) + int(c.RotateBack(INT_MIN)); }, 0, k123},
};

template <class C>
class ContainerContract : public ::testing::Test {};

using Kinds = ::testing::Types<List<int>, Array<int>, HashMap<int, int>, PtrVector<int>, ScalarVector<int>,
                               RingVector<int>>;
// Registers every TYPED_TEST of this suite once per type in Kinds. A new kind needs an entry
// there, a bit in KindBit and a Kind specialization with bit and Fill.
TYPED_TEST_SUITE(ContainerContract, Kinds);

}  // namespace

TYPED_TEST(ContainerContract, EachOperationKeepsItsContract) {
    int rows = 0;
    for (const ContractRow& row : kContractRows) {
        // A row without this kind's bit is passed over. For RingVector the bit is 32 and
        // kHeadAdders & 32 is 0, so the AddHead rows do not run for it.
        if (!(row.kinds & Kind<TypeParam>::bit)) continue;
        SCOPED_TRACE(row.why);
        TypeParam c;
        Kind<TypeParam>::Fill(c, row.before);
        // Checks the starting state first, and as an ASSERT: if filling went wrong, the later
        // comparisons would blame the operation. A failure here ends the test for this kind, while
        // a failed EXPECT below lets the next rows run.
        ASSERT_EQ(row.before, Contents(c));
        EXPECT_EQ(row.result, row.op(c));
        // Contents walks both ways and copies out, so an operation that leaves a broken backward
        // order or a wrong count fails here even when the forward order is right.
        EXPECT_EQ(row.after, Contents(c));
        ++rows;
    }
    // Catches a kind whose bit matches no row, which would otherwise pass without checking a
    // thing.
    EXPECT_GT(rows, 0);
}

// The random picks follow the library's generator: the element at index Random(count).
TYPED_TEST(ContainerContract, RandomPicksFollowTheGenerator) {
    const std::vector<int> values = {10, 11, 12, 13, 14, 15, 16, 17};
    // The seeds set below would otherwise outlast this test and change later random picks.
    uint64_t saved = RandomState();
    for (uint64_t seed : {1ULL, 2ULL, 77ULL, 0xDEADBEEFULL, 123456789ULL}) {
        for (size_t n : {size_t(2), size_t(3), size_t(8)}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", count " << n);
            std::vector<int> some(values.begin(), values.begin() + long(n));
            TypeParam c;
            Kind<TypeParam>::Fill(c, some);
            SeedRandom(seed);
            // Draws the index that the container is expected to draw. Random(n) has to answer 0 to
            // n - 1, since the index is used on some without a check.
            int index = Random(int(n));
            // The same seed again makes the container's own draw repeat the one above, provided
            // that it asks for Random(count) first and with the same count.
            SeedRandom(seed);
            EXPECT_EQ(some[size_t(index)], Val(c.RandomElement()));
            // RandomElement has used up a draw, so TakeRandom needs the seed once more to land on
            // the same index.
            SeedRandom(seed);
            EXPECT_EQ(some[size_t(index)], c.TakeRandom());
            // The model loses the same element, and the comparison below then demands that
            // TakeRandom keeps the order of the rest. Index 0 of {10, 11, 12} must leave {11, 12};
            // filling the gap with the last element would give {12, 11} and fail.
            some.erase(some.begin() + index);
            EXPECT_EQ(some, Contents(c));
        }
    }
    // The checks above are all EXPECTs, so a failed one does not leave the function before this
    // line.
    SeedRandom(saved);
}
