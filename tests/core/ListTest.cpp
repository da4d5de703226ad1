/*
 * Exercises a doubly linked list and the iterator that walks it or an indexed array. Tests fill
 * lists through Of and often read them back through Walk, which turns the elements into a vector,
 * so order and count are compared in one check. The list tests cover copies, swaps, stack use and
 * moving nodes; the iterator tests cover removal, reverse steps, copied values and progress. Each
 * test builds its own containers and shares no state.
 */
#include "core/List.h"

#include "core/Array.h"
#include "core/String.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

template <class C>
std::vector<int> Walk(const C& c) {
    // The loop ends on a null element pointer, not on a value, so a stored 0 is collected like any
    // other number.
    std::vector<int> out;
    Position p;
    for (int* e = c.Begin(p); e; e = c.Next(p)) out.push_back(*e);
    return out;
}

List<int> Of(std::initializer_list<int> values) {
    List<int> list;
    for (int v : values) list.AddTail(v);
    return list;
}

}  // namespace

TEST(List, AssignCopiesAndSurvivesItself) {
    List<int> a = Of({1, 2, 3});
    List<int> b = Of({9});
    // b already holds 9, so this also checks that old contents are replaced and not appended to.
    b.Assign(a);
    a.AddTail(4);
    EXPECT_THAT(Walk(b), ElementsAre(1, 2, 3));  // a deep copy
    // An Assign that emptied its target before reading the source would lose the three elements
    // here.
    b.Assign(b);
    EXPECT_THAT(Walk(b), ElementsAre(1, 2, 3));
    List<int>& alias = b;
    b = alias;
    EXPECT_THAT(Walk(b), ElementsAre(1, 2, 3));
    List<int> c(a);
    EXPECT_THAT(Walk(c), ElementsAre(1, 2, 3, 4));
}

TEST(List, SwapExchangesContents) {
    List<String> a, b;
    a.AddTail(String("x"));
    a.AddTail(String("y"));
    b.AddTail(String("z"));
    // The lists differ in length, so a swap that exchanged values but not counts would show.
    List<String>::Swap(a, b);
    ASSERT_EQ(1, a.Count());
    ASSERT_EQ(2, b.Count());
    EXPECT_STREQ("z", a.First()->Chars());
    EXPECT_STREQ("x", b.First()->Chars());
    EXPECT_STREQ("y", b.Last()->Chars());
    List<String>::Swap(a, a);
    EXPECT_EQ(1, a.Count());
}

TEST(List, PushAndPopAsAStack) {
    List<int> stack;
    stack.Push(1);
    stack.Push(2);
    EXPECT_EQ(2, stack.Pop());
    stack.Push(3);
    EXPECT_EQ(3, stack.Pop());
    EXPECT_EQ(1, stack.Pop());
    // A stored 0 gives the same answer, so a caller that must tell the two apart has to look at
    // Count first.
    EXPECT_EQ(0, stack.Pop());  // empty: 0
    EXPECT_EQ(0, stack.Count());
    List<void*> pointers;
    EXPECT_EQ(nullptr, pointers.Pop());
}

TEST(List, NodesMoveBetweenListsWithoutCopies) {
    List<int> a = Of({1, 2, 3});
    List<int> b;
    List<int>::Node* out = nullptr;
    int* made = a.NewTail(&out);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(&out->value, made);
    EXPECT_EQ(0, *made);
    *made = 4;
    // This is the node holding 2. Unlink leaves it alive, so the very same node can join b, but a
    // has to let go of it first because a node has only one pair of links.
    List<int>::Node* second = a.Head()->next;
    a.Unlink(second);
    b.LinkTail(second);
    EXPECT_THAT(Walk(a), ElementsAre(1, 3, 4));
    EXPECT_THAT(Walk(b), ElementsAre(2));
    EXPECT_EQ(3, a.Count());
    a.Unlink(a.Head());  // the head: its successor becomes the head with no previous link
    // With 1 and 4 gone, the node holding 3 is head and tail at once, so both its links must be
    // null.
    a.Unlink(a.Tail());
    EXPECT_THAT(Walk(a), ElementsAre(3));
    EXPECT_EQ(nullptr, a.Head()->previous);
    EXPECT_EQ(nullptr, a.Tail()->next);
}

TEST(List, BeginOnAnEmptyListLeavesThePosition) {
    List<int> full = Of({1, 2});
    List<int> empty;
    Position p;
    full.Begin(p);
    Position before = p;
    // The null result is the only sign of an empty list: p still points into the other list and
    // must not be used for this one.
    EXPECT_EQ(nullptr, empty.Begin(p));
    EXPECT_EQ(before.current, p.current);
    EXPECT_EQ(before.next, p.next);
    // The node-level forms walk the same way.
    Position q;
    List<int>::Node* n = full.StartPosition(q);
    ASSERT_NE(nullptr, n);
    EXPECT_EQ(1, n->value);
    EXPECT_EQ(2, full.AdvancePosition(q)->value);
    EXPECT_EQ(nullptr, full.AdvancePosition(q));
}

TEST(List, ElementsKeepTheirAddresses) {
    List<String> texts;
    // The pointer is held across 100 insertions and a rotation, which works only if elements are
    // relinked and never moved.
    String* first = texts.AddTail(String("first"));
    for (int i = 0; i < 100; ++i) texts.AddHead(String("more"));
    texts.Rotate(37);
    EXPECT_STREQ("first", first->Chars());
}

TEST(Iterator, RemoveCurrentContinuesWithTheNext) {
    List<int> list = Of({1, 2, 3});
    Iterator<int> it;
    ASSERT_TRUE(it.Begin(list));
    // Begin stops before the first element, so two steps are needed to reach 2.
    ASSERT_TRUE(it.Next());
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(2, *it.Current());
    EXPECT_TRUE(it.RemoveCurrent());
    // After a removal there is no current element until the next step, yet the place is
    // remembered: Next arrives at 3 without skipping it.
    EXPECT_EQ(nullptr, it.Current());
    EXPECT_FALSE(it.RemoveCurrent());  // nothing to remove twice
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(3, *it.Current());
    EXPECT_TRUE(it.AtLast());
    EXPECT_FALSE(it.Next());
    EXPECT_THAT(Walk(list), ElementsAre(1, 3));
}

TEST(Iterator, WithoutACollectionEverythingIsFalse) {
    Iterator<int> it;
    EXPECT_FALSE(it.Next());
    EXPECT_FALSE(it.Prev());
    EXPECT_FALSE(it.RemoveCurrent());
    EXPECT_FALSE(it.AtLast());
    EXPECT_EQ(0.0, it.Progress());
    EXPECT_EQ(0, it.CopyCurrent());
    List<int> empty;
    EXPECT_FALSE(it.Begin(empty));
    EXPECT_FALSE(it.Next());
}

TEST(Iterator, ReverseIteratorWalksFromTheEnd) {
    List<int> list = Of({1, 2, 3});
    // The iterator starts behind the last element, so the first Prev yields 3.
    Iterator<int> it = list.ReverseIterator();
    std::vector<int> seen;
    while (it.Prev()) seen.push_back(*it.Current());
    EXPECT_THAT(seen, ElementsAre(3, 2, 1));
}

TEST(Iterator, CopyCurrentCopiesTheText) {
    List<String> texts;
    texts.AddTail(String("one"));
    Iterator<String> it;
    it.Begin(texts);
    EXPECT_TRUE(it.CopyCurrent().IsEmpty());  // before the first step
    it.Next();
    String copy = it.CopyCurrent();
    // Destroys the element the copy was made from; the copy must own its text to outlive it.
    texts.RemoveAll();
    EXPECT_STREQ("one", copy.Chars());
}

TEST(Iterator, ProgressCountsThroughAnIndexedCollection) {
    Array<int> array;
    for (int i = 0; i < 4; ++i) array.AddTail(i);
    Iterator<int> it;
    it.Begin(array);
    EXPECT_EQ(0.0, it.Progress());
    std::vector<double> seen;
    while (it.Next()) seen.push_back(it.Progress());
    // Progress is the index divided by the count, so the last of four elements gives 3 / 4 and not
    // 1.
    EXPECT_THAT(seen, ElementsAre(0.0, 0.25, 0.5, 0.75));
    List<int> list = Of({1, 2});
    it.Begin(list);
    it.Next();
    EXPECT_EQ(0.0, it.Progress());  // not indexed
}
