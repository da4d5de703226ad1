// The indexed containers' interface. Walk positions hold indexes (-1 for none).
//
// At is the checked access: an index outside 0..count-1 ends the program with the index-failure
// report, which names the element type. Get is the lenient access: null outside the range.
// The kinds differ in storage (Array, PtrVector, ScalarVector, RingVector); the forms shared by
// all of them are implemented here and overridden where a kind differs.
#pragma once
#include "core/Collection.h"
#include "core/Random.h"

#include <climits>
#include <cstddef>
#include <typeinfo>
#include <utility>

// qsort-style comparison of two stored elements.
using CompareFunction = int (*)(const void* a, const void* b);

// Ends the program with "Vector<type>[index]\r\nmax_index = maxIndex".
[[noreturn]] void VectorIndexFailure(const std::type_info& elementType, int index, int maxIndex);
// The readable name of a type, as the index-failure report prints it.
void PrintableTypeName(const std::type_info& type, char* out, int outSize);

// Storage of n cells of the given size through ReallocRetry (null for n <= 0); a size that
// does not fit the address space is an allocation failure.
void* AllocateCells(void* block, int n, size_t cellSize);
void FreeCells(void* block);

// Integer helpers of the containers.
inline int ClampInt(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}
inline int MinInt(int a, int b) { return a < b ? a : b; }
inline int MaxInt(int a, int b) { return a > b ? a : b; }
inline int LowerTo(int& a, int b) { return a = MinInt(a, b); }
inline int RaiseTo(int& a, int b) { return a = MaxInt(a, b); }
inline int MinOfThree(int a, int b, int c) { return MinInt(MinInt(a, b), c); }

template <class T>
class Vector : public Collection<T> {
public:
    int Count() const { return count_; }

    // The pops hand the first or last element to the caller. The kinds that cannot detach an
    // element answer through DetachFirst/DetachLast, which end the program.
    T* PopFirst() { return DetachFirst(); }
    T* PopLast() { return DetachLast(); }

    virtual T* At(int i) const = 0;
    virtual void Reset(int n) = 0;
    // first raised to 0, last lowered to count - 1; false for an empty range.
    virtual bool RemoveRange(int first, int last) = 0;
    virtual bool RemoveIndex(int i) { return RemoveRange(i, i); }
    virtual T* AppendNew() = 0;
    // Sets the fields of an empty vector without freeing anything.
    virtual void InitEmpty() = 0;
    virtual T* InsertAtOrDefault(int i, const T* value) {
        if (!value) return InsertNew(i);
        T copy(*value);  // value may be one of our elements, and insertion may move them
        T* element = InsertNew(i);
        *element = std::move(copy);
        return element;
    }
    virtual T* InsertAt(int i, const T& value) { return InsertAtOrDefault(i, &value); }
    // i limited to 0..count; a default element placed at i.
    virtual T* InsertNew(int i) = 0;
    virtual T* DetachFirst() = 0;
    virtual T* DetachLast() = 0;
    virtual T* Get(int i) const { return InRange(i) ? At(i) : nullptr; }
    // A copy of element i, which is then removed; a default value outside the range.
    virtual T TakeIndex(int i) {
        if (!InRange(i)) return T();
        T value = *At(i);
        RemoveIndex(i);
        return value;
    }
    virtual void Reverse() {
        for (int i = 0; i < count_ - 1 - i; ++i) SwapElements(i, count_ - 1 - i);
    }
    // The first min(count, n) elements kept, new ones default; n <= 0 empties.
    virtual void Resize(int n) = 0;
    virtual bool SetCount(int n) = 0;
    // Element a is stored at b, the ones between move toward the front (Back: b to a, toward
    // the end).
    virtual bool MoveElement(int a, int b) = 0;
    virtual bool MoveElementBack(int a, int b) = 0;
    virtual void Sort(CompareFunction compare) = 0;
    virtual void SortRange(int first, int last, CompareFunction compare) = 0;
    // False when a or b lies outside the range or a = b.
    virtual bool SwapElements(int a, int b) = 0;

    // Collection
    T* AddTail(const T& value) override { return AddTailOrDefault(&value); }
    T* AddTailOrDefault(const T* value) override {
        if (!value) return AppendNew();
        T copy(*value);
        T* element = AppendNew();
        *element = std::move(copy);
        return element;
    }
    void AddCopies(const T& value, int n) override {
        if (n <= 0) return;
        T copy(value);
        int first = count_;
        Resize(first + n);
        for (int i = first; i < count_; ++i) *At(i) = copy;
    }
    void CopyTo(T* out) const override {
        for (int i = 0; i < count_; ++i) out[i] = *At(i);
    }

    bool RemoveAt(Position& position) override {
        if (!RemoveIndex(int(position.current))) return false;
        position.current = -1;
        --position.next;  // the element that moved into the freed place comes next
        return true;
    }
    int RemoveFirstN(int n) override {
        LowerTo(n, count_);
        return n > 0 && RemoveRange(0, n - 1) ? n : 0;
    }
    bool RemoveFirst() override { return RemoveIndex(0); }
    int RemoveLastN(int n) override {
        LowerTo(n, count_);
        return n > 0 && RemoveRange(count_ - n, count_ - 1) ? n : 0;
    }
    bool RemoveLast() override { return RemoveIndex(count_ - 1); }

    T* First() const override { return count_ ? At(0) : nullptr; }
    T* Last() const override { return count_ ? At(count_ - 1) : nullptr; }
    T* RandomElement() const override { return count_ > 1 ? Get(Random(count_)) : First(); }

    T* Current(const Position& position) const override { return Get(int(position.current)); }
    T* Begin(Position& position) const override {
        if (!count_) return nullptr;
        Set(position, 0, 1, -1);
        return At(0);
    }
    // INT_MAX in next stands for no next element.
    T* BeginLast(Position& position) const override {
        if (!count_) return nullptr;
        Set(position, count_ - 1, INT_MAX, count_ - 2);
        return At(count_ - 1);
    }
    T* Next(Position& position) const override { return StepTo(position, position.next); }
    T* PeekNext(const Position& position) const override { return Get(int(position.next)); }
    bool InitForward(Position& position) const override {
        Set(position, -1, 0, -1);
        return count_ > 0;
    }
    bool InitBackward(Position& position) const override {
        Set(position, -1, count_, count_ - 1);
        return count_ > 0;
    }
    T* Prev(Position& position) const override { return StepTo(position, position.previous); }
    T* PeekPrev(const Position& position) const override { return Get(int(position.previous)); }

    int KeepFirst(int n) override {
        if (count_ <= n) return 0;
        int dropped = count_ - MaxInt(n, 0);
        Resize(n);
        return dropped;
    }
    int KeepLast(int n) override { return RemoveFirstN(container_detail::Surplus(count_, n)); }

    T* AddHeadOrDefault(const T* value) override { return InsertAtOrDefault(0, value); }
    T* AddHead(const T& value) override { return AddHeadOrDefault(&value); }

    // Taking out the current element lowers next as RemoveAt does.
    T TakeAt(Position& position) override {
        int i = int(position.current);
        if (!InRange(i)) return T();
        T value = TakeIndex(i);
        position.current = -1;
        --position.next;
        return value;
    }
    T TakeRandom() override { return count_ ? TakeIndex(Random(count_)) : T(); }

protected:
    bool InRange(int i) const { return i >= 0 && i < count_; }
    // first raised to 0 and last lowered to count - 1; answers how many lie between (0 or less
    // for none).
    int Clamp(int& first, int& last) const {
        RaiseTo(first, 0);
        LowerTo(last, count_ - 1);
        return last - first + 1;
    }
    bool IsThis(const Collection<T>& other) const {
        return &other == static_cast<const Collection<T>*>(this);
    }
    // Each instance reports with its own element type.
    [[noreturn]] void IndexFailure(int i) const { VectorIndexFailure(typeid(T), i, count_ - 1); }
    static void Set(Position& position, intptr_t current, intptr_t next, intptr_t previous) {
        position.current = current;
        position.next = next;
        position.previous = previous;
    }
    // Counts the elements of any collection by walking it.
    static int CountOf(const Collection<T>& other) {
        Position position;
        int n = 0;
        for (T* e = other.Begin(position); e; e = other.Next(position)) ++n;
        return n;
    }

    int count_ = 0;

private:
    T* StepTo(Position& position, intptr_t index) const {
        position.current = index;
        if (index < 0 || index >= count_) return nullptr;
        position.next = index + 1;
        position.previous = index - 1;
        return At(int(index));
    }
};
