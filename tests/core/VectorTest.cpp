// The indexed operations, checked once for every indexed kind, and their fatal reports.
#include "tests/core/ContainerKinds.h"

#include "core/String.h"
#include "tests/core/FatalCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using ::testing::Eq;
using ::testing::ExitedWithCode;

namespace {

// No row uses a negative element, so -1 can stand for a null pointer.
const int kNone = -1;
// Turns a pointer answer into a number, so that rows about null fit the int result of the table.
int Val(const int* p) { return p ? *p : kNone; }

const unsigned kIndexedKinds = kArray | kPtr | kScalar | kRing;
const unsigned kInserters = kArray | kPtr | kScalar;  // the ring only appends

// Subtracting is enough for the small numbers of this table; values far apart, such as 1 and
// INT_MIN, would overflow the difference.
int Descending(const void* a, const void* b) {
    return *static_cast<const int*>(b) - *static_cast<const int*>(a);
}
// A pointer vector sorts its pointers: the comparison receives pointers to them.
int DescendingThroughPointers(const void* a, const void* b) {
    return **static_cast<int* const*>(b) - **static_cast<int* const*>(a);
}
// Only the pointer vector needs the second form; with Descending it would compare parts of the
// pointers instead of the numbers.
CompareFunction DescendingFor(unsigned kind) { return kind == kPtr ? DescendingThroughPointers : Descending; }

// One operation and what it must do: the vector is filled with before, op runs, and both its
// answer and the contents afterwards are compared. Operations without an answer of their own
// return 0.
struct VectorRow {
    const char* why;
    unsigned kinds;
    std::vector<int> before;
    // The operation sees the vector through its base class, so one lambda serves the different
    // kinds. It gets the kind as well, because the sorting rows have to choose their comparison by
    // it.
    std::function<int(Vector<int>&, unsigned kind)> op;
    int result;
    std::vector<int> after;
};

// These lists must be defined before kVectorRows: the table copies them while it is being
// initialised, and objects in one source file are initialised in the order they are written.
const std::vector<int> k123 = {1, 2, 3};
const std::vector<int> k1234 = {1, 2, 3, 4};
const std::vector<int> k12345 = {1, 2, 3, 4, 5};

// Ranges include both ends, and RemoveRange clips them to the vector: -3 to 0 of five elements
// removes the first only, and -5 to 100 removes all. A range with nothing inside, such as 3 to 9
// of three elements, answers false. MoveElement(0, 2) takes the first of 1 2 3 4 to index 2,
// giving 2 3 1 4, and MoveElementBack(0, 2) takes the third to index 0, giving 3 1 2 4. Arrays and
// pointer vectors clip the ends of a move, while a scalar vector refuses ends outside.
const VectorRow kVectorRows[] = {
    // access
    {"At reaches an element", kIndexedKinds, k123, [](Vector<int>& v, unsigned) { return *v.At(1); }, 2, k123},
    {"Get past the end is null", kIndexedKinds, k123, [](Vector<int>& v, unsigned) { return Val(v.Get(3)); }, kNone, k123},
    {"Get before the start is null", kIndexedKinds, k123, [](Vector<int>& v, unsigned) { return Val(v.Get(-1)); }, kNone, k123},
    {"Get of an empty vector is null", kIndexedKinds, {}, [](Vector<int>& v, unsigned) { return Val(v.Get(0)); }, kNone, {}},
    {"TakeIndex answers the element and removes it", kIndexedKinds, k123,
     [](Vector<int>& v, unsigned) { return v.TakeIndex(1); }, 2, {1, 3}},
    {"TakeIndex outside is a default value and removes nothing", kIndexedKinds, k123,
     [](Vector<int>& v, unsigned) { return v.TakeIndex(7) + v.TakeIndex(-1); }, 0, k123},

    // removal by range: both sides of the gap
    {"an inverted range is false", kIndexedKinds, k12345, [](Vector<int>& v, unsigned) { return int(v.RemoveRange(2, 1)); }, 0, k12345},
    {"a range over everything and more empties", kIndexedKinds, k12345,
     [](Vector<int>& v, unsigned) { return int(v.RemoveRange(-5, 100)); }, 1, {}},
    {"a range at the front", kIndexedKinds, k12345, [](Vector<int>& v, unsigned) { return int(v.RemoveRange(0, 1)); }, 1, {3, 4, 5}},
    {"a range at the back", kIndexedKinds, k12345, [](Vector<int>& v, unsigned) { return int(v.RemoveRange(3, 4)); }, 1, {1, 2, 3}},
    {"a range nearer the front", kIndexedKinds, k12345, [](Vector<int>& v, unsigned) { return int(v.RemoveRange(1, 2)); }, 1, {1, 4, 5}},
    {"a range nearer the back", kIndexedKinds, k12345, [](Vector<int>& v, unsigned) { return int(v.RemoveRange(2, 3)); }, 1, {1, 2, 5}},
    {"a range in the middle", kIndexedKinds, k12345, [](Vector<int>& v, unsigned) { return int(v.RemoveRange(2, 2)); }, 1, {1, 2, 4, 5}},
    {"a range clamped at the front", kIndexedKinds, k12345, [](Vector<int>& v, unsigned) { return int(v.RemoveRange(-3, 0)); }, 1, {2, 3, 4, 5}},
    {"a range wholly outside is false", kIndexedKinds, k123,
     [](Vector<int>& v, unsigned) { return int(v.RemoveRange(3, 9)) + int(v.RemoveRange(-9, -1)); }, 0, k123},
    {"RemoveIndex", kIndexedKinds, k123, [](Vector<int>& v, unsigned) { return int(v.RemoveIndex(1)); }, 1, {1, 3}},
    {"RemoveIndex outside is false", kIndexedKinds, k123,
     [](Vector<int>& v, unsigned) { return int(v.RemoveIndex(3)) + int(v.RemoveIndex(-1)); }, 0, k123},

    // growth
    {"AppendNew adds a default element", kIndexedKinds, k123, [](Vector<int>& v, unsigned) { return *v.AppendNew(); }, 0, {1, 2, 3, 0}},
    {"InsertNew places a default element", kInserters, k123, [](Vector<int>& v, unsigned) { return *v.InsertNew(1); }, 0, {1, 0, 2, 3}},
    {"InsertNew before the start goes first", kInserters, k123,
     [](Vector<int>& v, unsigned) { *v.InsertNew(-5) = 9; return 0; }, 0, {9, 1, 2, 3}},
    {"InsertNew past the end goes last", kInserters, k123,
     [](Vector<int>& v, unsigned) { *v.InsertNew(99) = 9; return 0; }, 0, {1, 2, 3, 9}},
    {"InsertAt", kInserters, k123, [](Vector<int>& v, unsigned) { return *v.InsertAt(2, 7); }, 7, {1, 2, 7, 3}},
    {"InsertAt of an own element", kInserters, k1234, [](Vector<int>& v, unsigned) { return *v.InsertAt(1, *v.At(3)); }, 4, {1, 4, 2, 3, 4}},
    {"InsertAtOrDefault of null", kInserters, k123, [](Vector<int>& v, unsigned) { return *v.InsertAtOrDefault(1, nullptr); }, 0, {1, 0, 2, 3}},
    {"Resize grows with default elements", kInserters, k123, [](Vector<int>& v, unsigned) { v.Resize(5); return 0; }, 0, {1, 2, 3, 0, 0}},
    {"Resize shrinks", kInserters, k123, [](Vector<int>& v, unsigned) { v.Resize(2); return 0; }, 0, {1, 2}},
    {"Resize to the count changes nothing", kInserters, k123, [](Vector<int>& v, unsigned) { v.Resize(3); return 0; }, 0, k123},
    {"Resize to 0 or less empties", kInserters, k123, [](Vector<int>& v, unsigned) { v.Resize(-1); return 0; }, 0, {}},
    {"SetCount", kInserters, k123, [](Vector<int>& v, unsigned) { return int(v.SetCount(4)); }, 1, {1, 2, 3, 0}},
    {"Reset gives n elements", kInserters, k123, [](Vector<int>& v, unsigned) { v.Reset(2); return v.Count(); }, 2, {0, 0}},
    {"Reset to nothing", kInserters, k123, [](Vector<int>& v, unsigned) { v.Reset(0); return v.Count(); }, 0, {}},
    {"InitEmpty of an empty vector", kIndexedKinds, {}, [](Vector<int>& v, unsigned) { v.InitEmpty(); return v.Count(); }, 0, {}},

    // moving
    {"MoveElement stores a at b", kInserters, k1234, [](Vector<int>& v, unsigned) { return int(v.MoveElement(0, 2)); }, 1, {2, 3, 1, 4}},
    {"MoveElementBack stores b at a", kInserters, k1234, [](Vector<int>& v, unsigned) { return int(v.MoveElementBack(0, 2)); }, 1, {3, 1, 2, 4}},
    {"MoveElement to the last place", kInserters, k1234, [](Vector<int>& v, unsigned) { return int(v.MoveElement(1, 3)); }, 1, {1, 3, 4, 2}},
    {"MoveElement needs a < b", kIndexedKinds, k1234,
     [](Vector<int>& v, unsigned) { return int(v.MoveElement(2, 2)) + int(v.MoveElementBack(3, 1)); }, 0, k1234},
    {"MoveElement clamps its ends", kArray | kPtr, k1234, [](Vector<int>& v, unsigned) { return int(v.MoveElement(-3, 99)); }, 1, {2, 3, 4, 1}},
    {"MoveElementBack clamps its ends", kArray | kPtr, k1234, [](Vector<int>& v, unsigned) { return int(v.MoveElementBack(-3, 99)); }, 1, {4, 1, 2, 3}},
    {"a scalar vector refuses ends outside", kScalar, k1234,
     [](Vector<int>& v, unsigned) { return int(v.MoveElement(-1, 2)) + int(v.MoveElementBack(0, 4)); }, 0, k1234},
    {"a ring refuses to move", kRing, k1234,
     [](Vector<int>& v, unsigned) { return int(v.MoveElement(0, 2)) + int(v.MoveElementBack(0, 2)); }, 0, k1234},
    {"SwapElements", kInserters, k123, [](Vector<int>& v, unsigned) { return int(v.SwapElements(0, 2)); }, 1, {3, 2, 1}},
    {"SwapElements of one place or outside is false", kInserters, k123,
     [](Vector<int>& v, unsigned) { return int(v.SwapElements(1, 1)) + int(v.SwapElements(0, 3)) + int(v.SwapElements(-1, 0)); }, 0, k123},
    {"Reverse of an even count", kInserters, k1234, [](Vector<int>& v, unsigned) { v.Reverse(); return 0; }, 0, {4, 3, 2, 1}},
    {"Reverse of an odd count", kInserters, k12345, [](Vector<int>& v, unsigned) { v.Reverse(); return 0; }, 0, {5, 4, 3, 2, 1}},

    // sorting with the caller's comparison
    {"Sort", kInserters, {3, 1, 4, 1, 5}, [](Vector<int>& v, unsigned kind) { v.Sort(DescendingFor(kind)); return 0; }, 0, {5, 4, 3, 1, 1}},
    {"SortRange sorts only its range", kInserters, {3, 1, 4, 1, 5},
     [](Vector<int>& v, unsigned kind) { v.SortRange(1, 3, DescendingFor(kind)); return 0; }, 0, {3, 4, 1, 1, 5}},
    {"SortRange clamps its ends", kInserters, {3, 1, 4, 1, 5},
     [](Vector<int>& v, unsigned kind) { v.SortRange(-4, 1, DescendingFor(kind)); return 0; }, 0, {3, 1, 4, 1, 5}},
    {"SortRange of an inverted range does nothing", kInserters, {3, 1, 4},
     [](Vector<int>& v, unsigned kind) { v.SortRange(2, 0, DescendingFor(kind)); return 0; }, 0, {3, 1, 4}},

    // a pointer vector hands elements over with ownership
    {"PopFirst hands over the first", kPtr, k123,
     [](Vector<int>& v, unsigned) { std::unique_ptr<int> p(v.PopFirst()); return *p; }, 1, {2, 3}},
    {"PopLast hands over the last", kPtr, k123,
     [](Vector<int>& v, unsigned) { std::unique_ptr<int> p(v.PopLast()); return *p; }, 3, {1, 2}},
    {"a pop of an empty vector is null", kPtr, {}, [](Vector<int>& v, unsigned) { return Val(v.PopFirst()) + Val(v.PopLast()); }, 2 * kNone, {}},
};

template <class C>
class VectorContract : public ::testing::Test {};

using IndexedKinds = ::testing::Types<Array<int>, PtrVector<int>, ScalarVector<int>, RingVector<int>>;
// A type added here also needs a Kind entry with a bit and a Fill, and rows that carry the bit;
// without such rows it would pass with nothing checked.
TYPED_TEST_SUITE(VectorContract, IndexedKinds);

}  // namespace

TYPED_TEST(VectorContract, EachOperationKeepsItsContract) {
    for (const VectorRow& row : kVectorRows) {
        if (!(row.kinds & Kind<TypeParam>::bit)) continue;
        SCOPED_TRACE(row.why);
        TypeParam v;
        Kind<TypeParam>::Fill(v, row.before);
        // Ends the test if filling went wrong, since the results below would then say nothing
        // about the operation.
        ASSERT_EQ(row.before, Contents(v));
        EXPECT_EQ(row.result, row.op(v, Kind<TypeParam>::bit));
        EXPECT_EQ(row.after, Contents(v));
    }
}

// Elements that own memory: a copy taken from an element must not be read after the storage
// it came from was given back.
TEST(Array, AddingOneOfItsOwnElements) {
    Array<String> a;
    a.AddTail(String("first element, long enough to live on the heap"));
    a.AddTail(String("second"));
    // The argument refers to an element inside the array itself, so if adding moves the storage,
    // the value has to be copied before the old storage goes. With F for the first text and S for
    // the second, this call makes F S F, and the next three make S F S F, F S F S F and F S F S F
    // F F.
    a.AddTail(*a.At(0));
    a.InsertAt(0, *a.At(1));
    a.AddHead(*a.At(3));
    a.AddCopies(*a.At(2), 2);
    ASSERT_EQ(7, a.Count());
    const char* expected[] = {"first element, long enough to live on the heap", "second",
                              "first element, long enough to live on the heap", "second",
                              "first element, long enough to live on the heap",
                              "first element, long enough to live on the heap",
                              "first element, long enough to live on the heap"};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(expected[i], a.At(i)->Chars()) << i;
}

TEST(Array, CopiesAreDeep) {
    Array<Array<String>> table;
    // AppendNew returns the new row inside the table, so the string added through it lands in the
    // table itself.
    Array<String>* row = table.AppendNew();
    row->AddTail(String("en"));
    Array<Array<String>> copy(table);
    *copy.At(0)->At(0) = String("de");
    // The copy was changed, the table must not be: the inner array and its strings were copied
    // too, not shared.
    EXPECT_STREQ("en", table.At(0)->At(0)->Chars());
    // Assigning to itself must keep the contents; freeing the old elements first would lose them.
    copy = copy;
    EXPECT_STREQ("de", copy.At(0)->At(0)->Chars());
    EXPECT_EQ(nullptr, Array<String>().Data());
}

namespace names {
// These types exist only for their names: nested namespaces, a template of two types and one of a
// single type give the name printer its harder cases.
struct Inner {};
template <class A, class B>
struct Pair {};
namespace deeper {
template <class T>
struct Box {};
}  // namespace deeper
}  // namespace names

TEST(Vector, TypeNamesAreReadable) {
    // The names keep one spelling: const stands after the type it applies to, as in char const*,
    // and two closing brackets are set apart by a space. PFviE is the mangled form of a pointer to
    // a function that takes int and returns void; it comes out unchanged.
    struct Row {
        const std::type_info& type;
        const char* name;
    } rows[] = {
        {typeid(String), "String"},
        {typeid(int), "int"},
        {typeid(Array<Array<String>>), "Array<Array<String> >"},
        {typeid(List<Bucket<bool, String>>), "List<Bucket<bool, String> >"},
        {typeid(String*), "String*"},
        {typeid(const char*), "char const*"},
        {typeid(unsigned long long), "unsigned long long"},
        {typeid(Array<const String*>), "Array<String const*>"},
        {typeid(names::Inner), "names::Inner"},
        // back-references to a namespace, a nested name and a whole template type
        {typeid(names::Pair<int, names::Inner>), "names::Pair<int, names::Inner>"},
        {typeid(names::Pair<names::Inner, names::Inner*>), "names::Pair<names::Inner, names::Inner*>"},
        {typeid(names::deeper::Box<names::deeper::Box<String>>), "names::deeper::Box<names::deeper::Box<String> >"},
        {typeid(names::Pair<Array<String>, Array<String>>), "names::Pair<Array<String>, Array<String> >"},
        // forms it does not read keep their mangled name
        {typeid(void (*)(int)), "PFviE"},
    };
    for (const Row& row : rows) {
        char name[64];
        PrintableTypeName(row.type, name, int(sizeof name));
        EXPECT_STREQ(row.name, name);
    }
    // The size includes the terminator: 4 bytes leave room for three characters, and the rest of
    // the name is cut off.
    char small[4];
    PrintableTypeName(typeid(String), small, int(sizeof small));
    EXPECT_STREQ("Str", small);
}

TEST(VectorDeathTest, ACheckedAccessOutsideNamesTypeIndexAndLastIndex) {
    // max_index is the count minus one, so an empty vector reports -1. The report names the base
    // class Vector with the element type, whichever kind was used. In the ring row two pushes and
    // a pop leave one element, so index 1 is outside although a second record exists.
    struct Row {
        const char* why;
        // A plain function pointer is enough because the lambdas capture nothing; each row has to
        // build its own vector.
        void (*call)();
        const char* text;
    } rows[] = {
        {"an array of three texts", [] { Array<String> v(3); v.At(5); },
         "Vector<String>[5]\r\nmax_index = 2"},
        {"an empty array", [] { Array<String> v; v.At(0); }, "Vector<String>[0]\r\nmax_index = -1"},
        {"a pointer vector, index below 0", [] { PtrVector<String> v; v.Resize(2); v.At(-1); },
         "Vector<String>[-1]\r\nmax_index = 1"},
        {"a scalar vector", [] { ScalarVector<int> v; v.AddTail(1); v.At(1); }, "Vector<int>[1]\r\nmax_index = 0"},
        {"a ring, indexes counted from its head", [] {
             RingVector<String> v;
             v.Push(String("a"));
             v.Push(String("b"));
             v.PopFirst();
             v.At(1);
         }, "Vector<String>[1]\r\nmax_index = 0"},
        {"an array of arrays", [] { Array<Array<String>> v; v.At(2); }, "Vector<Array<String>>[2]\r\nmax_index = -1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The callback is set within the statement that runs in the child process, so the process
        // running the tests keeps its own. Eq compares the whole captured output, not a part of
        // it.
        EXPECT_EXIT((SetFatalCallback(CaptureFatalNarrow), row.call()), ExitedWithCode(-1),
                    Eq(NarrowCapture(row.text)));
    }
}

TEST(VectorDeathTest, UnsupportedOperationsNameTheirLine) {
    using Ring = RingVector<int>;
    // Operations that share a number give the same report: InsertNew, InsertAt, AddHead, AdoptHead
    // and AddAllHead of a ring all show 4714, and AddAllHead does so even for an empty list. The
    // pops show 4718 and 4719 for arrays, scalar vectors and rings alike. Reverse shows 4748, the
    // number of SwapElements, because it works by swapping; it is given two elements so that there
    // is a pair to swap.
    struct Row {
        const char* why;
        // A ring has a PopFirst of its own, which answers true or false and hides the one of
        // Vector; the cast to Vector<int> reaches the base version, which is refused.
        void (*call)();
        int line;
    } rows[] = {
        {"PopFirst of an array", [] { Array<int> v(2); v.PopFirst(); }, 4718},
        {"PopLast of an array", [] { Array<int> v(2); v.PopLast(); }, 4719},
        {"PopFirst of a scalar vector", [] { ScalarVector<int> v; v.AddTail(1); v.PopFirst(); }, 4718},
        {"PopLast of a scalar vector", [] { ScalarVector<int> v; v.PopLast(); }, 4719},
        {"a ring's indexed PopFirst", [] { Ring r; r.Push(1); static_cast<Vector<int>&>(r).PopFirst(); }, 4718},
        {"a ring's indexed PopLast", [] { Ring r; r.Push(1); static_cast<Vector<int>&>(r).PopLast(); }, 4719},
        {"a ring's InsertNew", [] { Ring r; r.InsertNew(0); }, 4714},
        {"a ring's InsertAt", [] { Ring r; r.InsertAt(0, 1); }, 4714},
        {"a ring's InsertAtOrDefault", [] { Ring r; r.InsertAtOrDefault(0, nullptr); }, 4714},
        {"a ring's AddHead", [] { Ring r; r.AddHead(1); }, 4714},
        {"a ring's AddHeadOrDefault", [] { Ring r; r.AddHeadOrDefault(nullptr); }, 4714},
        {"a ring's AdoptHead", [] { Ring r; r.AdoptHead(new int(1)); }, 4714},
        {"a ring's AddAllHead", [] { Ring r; r.AddAllHead(List<int>()); }, 4714},
        {"a ring's Reset", [] { Ring r; r.Reset(1); }, 4673},
        {"a ring's Resize", [] { Ring r; r.Resize(1); }, 4740},
        {"a ring's SetCount", [] { Ring r; r.SetCount(1); }, 4740},
        {"a ring's Rotate", [] { Ring r; r.Rotate(1); }, 4273},
        {"a ring's RotateBack", [] { Ring r; r.RotateBack(1); }, 4274},
        {"a ring's Sort", [] { Ring r; r.Sort(Descending); }, 4746},
        {"a ring's SortRange", [] { Ring r; r.SortRange(0, 1, Descending); }, 4747},
        {"a ring's SwapElements", [] { Ring r; r.SwapElements(0, 1); }, 4748},
        {"a ring's Reverse swaps", [] { Ring r; r.Push(1); r.Push(2); r.Reverse(); }, 4748},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The report holds the module and the line but not the name of the operation, so the trace
        // is what tells apart the seven rows that expect 4714.
        std::string text = "Internal Fatal Error\r\nModule: kx_core\r\nLine: " + std::to_string(row.line);
        EXPECT_EXIT((SetFatalCallback(CaptureFatalNarrow), row.call()), ExitedWithCode(-1), Eq(NarrowCapture(text)));
    }
}
