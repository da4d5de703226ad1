// Exact-size inline storage: the elements in one block of exactly count elements (none when
// empty), allocated anew on every size change. For small or rarely resized data.
#pragma once
#include "core/Fatal.h"
#include "core/Vector.h"

#include <cstdlib>
#include <new>
#include <utility>

// Lets the friend declaration near the end of Array name HashMap without including its header.
template <class V, class K> class HashMap;

// Owns one block through data_, with count_ inherited from Vector. Resize, RemoveRange and
// AddAllHead build the new elements in a block from Cells, then let Replace destroy the old ones
// and adopt it. Element addresses handed out earlier go stale with such a change.
template <class T>
class Array : public Vector<T> {
    using Base = Vector<T>;
    using Base::count_;

public:
    Array() { InitEmpty(); }
    explicit Array(int n) {
        // Reset starts by destroying whatever data_ and count_ describe, so both must be set
        // first.
        InitEmpty();
        Reset(n);
    }
    Array(const Array& other) {
        InitEmpty();
        CopyFrom(other);
    }
    Array& operator=(const Array& other) {
        // On self-assignment RemoveAll would destroy the elements that are about to be copied.
        if (&other != this) {
            RemoveAll();
            CopyFrom(other);
        }
        return *this;
    }
    ~Array() override { RemoveAll(); }

    T* Data() const { return data_; }

    // Vector
    T* At(int i) const override {
        if (!this->InRange(i)) this->IndexFailure(i);
        return data_ + i;
    }
    // Keeps nothing: the old elements go first, then n value-initialised ones are built. Resize is
    // the call that preserves contents.
    void Reset(int n) override {
        RemoveAll();
        Replace(Fresh(n), n);
    }
    bool RemoveRange(int first, int last) override {
        if (this->Clamp(first, last) <= 0) return false;
        int removed = last - first + 1;
        // Taking out everything goes through RemoveAll, so the array ends with a null data_ and no
        // new block.
        if (removed == count_) {
            RemoveAll();
            return true;
        }
        int n = count_ - removed;
        T* fresh = Cells(n);
        for (int i = 0; i < first; ++i) new (fresh + i) T(data_[i]);
        // Elements behind the gap move down by removed: with 5 elements and range 1..2, old 3 and
        // 4 land in cells 1 and 2.
        for (int i = last + 1; i < count_; ++i) new (fresh + i - removed) T(data_[i]);
        Replace(fresh, n);
        return true;
    }
    // Each append copies the whole array, because Resize allocates exactly one cell more.
    T* AppendNew() override {
        Resize(count_ + 1);
        return data_ + count_ - 1;
    }
    void InitEmpty() override {
        count_ = 0;
        data_ = nullptr;
    }
    T* InsertNew(int i) override {
        i = ClampInt(i, 0, count_);
        Resize(count_ + 1);
        // Runs downwards so that no element is overwritten before it has moved. Inserting at 1
        // into 3 elements moves 2 to 3, then 1 to 2.
        for (int j = count_ - 1; j > i; --j) data_[j] = std::move(data_[j - 1]);
        // The slot still holds a moved-from value, which is replaced by a fresh one.
        data_[i] = T();
        return data_ + i;
    }
    // Elements share one block, so none can be handed over singly; both detach calls end in a
    // fatal error.
    [[noreturn]] T* DetachFirst() override { InternalFatalError("kx_core", 4718); }
    [[noreturn]] T* DetachLast() override { InternalFatalError("kx_core", 4719); }
    void Resize(int n) override {
        if (n == count_) return;
        if (n <= 0) {
            RemoveAll();
            return;
        }
        T* fresh = Cells(n);
        int kept = MinInt(count_, n);
        for (int i = 0; i < kept; ++i) new (fresh + i) T(data_[i]);
        for (int i = kept; i < n; ++i) new (fresh + i) T();
        Replace(fresh, n);
    }
    bool SetCount(int n) override {
        Resize(n);
        return true;
    }
    bool MoveElement(int a, int b) override {
        if (this->Clamp(a, b) <= 1) return false;
        // Works inside the existing block: [A B C D] with a = 0 and b = 2 becomes [B C A D].
        T moved = std::move(data_[a]);
        for (int j = a; j < b; ++j) data_[j] = std::move(data_[j + 1]);
        data_[b] = std::move(moved);
        return true;
    }
    bool MoveElementBack(int a, int b) override {
        if (this->Clamp(a, b) <= 1) return false;
        // The reverse direction: [A B C D] with a = 0 and b = 2 becomes [C A B D].
        T moved = std::move(data_[b]);
        for (int j = b; j > a; --j) data_[j] = std::move(data_[j - 1]);
        data_[a] = std::move(moved);
        return true;
    }
    // The C library's quicksort moves the stored bytes: the element type must not point into
    // itself.
    void Sort(CompareFunction compare) override {
        if (count_ > 1) std::qsort(data_, size_t(count_), sizeof(T), compare);
    }
    void SortRange(int first, int last, CompareFunction compare) override {
        if (this->Clamp(first, last) > 1) std::qsort(data_ + first, size_t(last - first + 1), sizeof(T), compare);
    }
    bool SwapElements(int a, int b) override {
        if (!this->InRange(a) || !this->InRange(b) || a == b) return false;
        std::swap(data_[a], data_[b]);
        return true;
    }

    // Collection
    void AddAll(const Collection<T>& other) override {
        if (this->IsThis(other)) {
            // Resize would replace the block being iterated. The copy is another object, so the
            // nested call takes the normal path.
            Array copy(*this);
            AddAll(copy);
            return;
        }
        int first = count_;
        Resize(count_ + Base::CountOf(other));
        Position position;
        int i = first;
        for (T* e = other.Begin(position); e && i < count_; e = other.Next(position)) data_[i++] = *e;
    }
    void RemoveAll() override {
        Destroy(data_, count_);
        InitEmpty();
    }
    // One new array holding other's elements, then the old ones.
    void AddAllHead(const Collection<T>& other) override {
        int added = Base::CountOf(other);
        if (added == 0) return;
        int n = count_ + added;
        // The old block stays untouched until Replace, so adding an array to itself needs no copy
        // here.
        T* fresh = Cells(n);
        Position position;
        int i = 0;
        for (T* e = other.Begin(position); e && i < added; e = other.Next(position)) new (fresh + i++) T(*e);
        for (int j = 0; j < count_; ++j) new (fresh + added + j) T(data_[j]);
        Replace(fresh, n);
    }
    // False when count <= 1 or n mod count <= 0 (so for any negative n).
    bool Rotate(int n) override { return Rotated(n, true); }
    bool RotateBack(int n) override { return Rotated(n, false); }

private:
    template <class V, class K> friend class HashMap;

    // Raw memory: each cell must be built with placement new before Replace takes the block, since
    // Destroy runs a destructor on each.
    static T* Cells(int n) { return static_cast<T*>(AllocateCells(nullptr, n, sizeof(T))); }
    static T* Fresh(int n) {
        T* fresh = Cells(n);
        for (int i = 0; i < n; ++i) new (fresh + i) T();
        return fresh;
    }
    static void Destroy(T* data, int n) {
        for (int i = 0; i < n; ++i) data[i].~T();
        FreeCells(data);
    }
    // The old elements destroyed and their block freed; fresh (of n built elements) takes over.
    void Replace(T* fresh, int n) {
        Destroy(data_, count_);
        data_ = n > 0 ? fresh : nullptr;
        count_ = n > 0 ? n : 0;
    }
    void CopyFrom(const Array& other) {
        T* fresh = Cells(other.count_);
        for (int i = 0; i < other.count_; ++i) new (fresh + i) T(other.data_[i]);
        Replace(fresh, other.count_);
    }
    // Hands the block over as it is, so that element addresses survive.
    void TakeFrom(Array& other) {
        // Taking from itself would destroy the elements before they could be handed over.
        if (&other == this) return;
        RemoveAll();
        data_ = other.data_;
        count_ = other.count_;
        // Only forgets the block, without freeing it; this array is now its sole owner.
        other.InitEmpty();
    }
    bool Rotated(int n, bool forward) {
        if (count_ <= 1) return false;
        int steps = n % count_;
        if (steps <= 0) return false;
        // Going back by n equals going forward by count_ - n. For [A B C D] and n = 1, forward
        // gives [B C D A], back uses 3 steps and gives [D A B C].
        if (!forward) steps = count_ - steps;
        T* fresh = Cells(count_);
        for (int i = 0; i < count_; ++i) new (fresh + i) T(data_[(i + steps) % count_]);
        Replace(fresh, count_);
        return true;
    }

    // Owned by this array; null when count_ is 0.
    T* data_;
};
