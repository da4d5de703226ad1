// Each element a heap object of its own, with an array of pointers that keeps free room at
// both ends: element i is *items[start + i]. Elements never move, so their addresses stay valid
// while others are added or removed; insertion and removal move the shorter side's pointers.
#pragma once
#include "core/Memory.h"
#include "core/Vector.h"

#include <cstdlib>
#include <cstring>

template <class T>
class PtrVector : public Vector<T> {
    using Base = Vector<T>;
    using Base::count_;

public:
    PtrVector() { InitEmpty(); }
    PtrVector(const PtrVector& other) {
        InitEmpty();
        CopyFrom(other);
    }
    PtrVector& operator=(const PtrVector& other) {
        if (&other != this) {
            RemoveAll();
            CopyFrom(other);
        }
        return *this;
    }
    ~PtrVector() override { RemoveAll(); }

    int Start() const { return start_; }
    int Capacity() const { return capacity_; }

    // Becomes a deep copy of other: room for half as many again, a quarter of it in front.
    virtual void CopyFrom(const Vector<T>& other) {
        if (&other == this) return;
        RemoveAll();
        int n = other.Count();
        if (n <= 0) return;
        Rebuild(n);
        for (int i = 0; i < n; ++i) items_[start_ + i] = new T(*other.At(i));
        count_ = n;
    }

    // Makes room for n elements: a new pointer array of n + n/2 when there is too little room
    // or, past 500 elements, when the array is more than four times too big; else the pointers
    // are recentred when they would run past the end.
    void Reserve(int n) {
        if (capacity_ < n || (n > 500 && n < capacity_ / 4)) {
            int kept = MinInt(n, count_);
            T** fresh = NewItems(n);
            if (kept > 0) std::memcpy(fresh + n / 4, items_ + start_, size_t(kept) * sizeof(T*));
            FreeCells(items_);
            items_ = fresh;
            start_ = n / 4;
            capacity_ = Room(n);
        } else if (int64_t(start_) + n > capacity_) {
            int to = (capacity_ - n) / 2;
            std::memmove(items_ + to, items_ + start_, size_t(count_) * sizeof(T*));
            start_ = to;
        }
    }
    // The one way a pointer enters the vector; the vector owns p afterwards.
    T* InsertPtr(int i, T* p) {
        i = ClampInt(i, 0, count_);
        if (count_ < capacity_) {
            if ((capacity_ - count_) / 2 >= start_) {
                ShiftTowardEnd(i);
            } else {
                if (i > 0) std::memmove(items_ + start_ - 1, items_ + start_, size_t(i) * sizeof(T*));
                --start_;
            }
        } else {
            Reserve(count_ + 1);
            ShiftTowardEnd(i);
        }
        items_[start_ + i] = p;
        ++count_;
        return p;
    }

    // Vector
    T* At(int i) const override {
        if (!this->InRange(i)) this->IndexFailure(i);
        return items_[start_ + i];
    }
    void Reset(int n) override {
        RemoveAll();
        Resize(n);
    }
    bool RemoveRange(int first, int last) override {
        if (this->Clamp(first, last) <= 0) return false;
        int removed = last - first + 1;
        if (removed == count_) {
            RemoveAll();
            return true;
        }
        for (int i = first; i <= last; ++i) delete items_[start_ + i];
        int after = count_ - removed - first;
        if (first < after) {
            std::memmove(items_ + start_ + removed, items_ + start_, size_t(first) * sizeof(T*));
            start_ += removed;
        } else {
            std::memmove(items_ + start_ + first, items_ + start_ + last + 1, size_t(after) * sizeof(T*));
        }
        count_ -= removed;
        return true;
    }
    T* AppendNew() override {
        Resize(count_ + 1);
        return items_[start_ + count_ - 1];
    }
    void InitEmpty() override {
        count_ = 0;
        start_ = 0;
        capacity_ = 0;
        items_ = nullptr;
    }
    T* InsertNew(int i) override { return InsertPtr(i, new T()); }
    // Elements do not move: an own element can be assigned after the insertion.
    T* InsertAtOrDefault(int i, const T* value) override {
        T* element = InsertNew(i);
        if (value) *element = *value;
        return element;
    }
    // The pops hand the object over with ownership; null when empty.
    T* DetachFirst() override {
        if (!count_) return nullptr;
        T* p = items_[start_];
        ++start_;
        --count_;
        return p;
    }
    T* DetachLast() override {
        if (!count_) return nullptr;
        --count_;
        return items_[start_ + count_];
    }
    void Resize(int n) override {
        if (n == count_) return;
        if (n <= 0) {
            RemoveAll();
            return;
        }
        if (n > count_) {
            Reserve(n);
            for (; count_ < n; ++count_) items_[start_ + count_] = new T();
        } else {
            for (int i = n; i < count_; ++i) delete items_[start_ + i];
            count_ = n;  // the pointer array keeps its size
        }
    }
    bool SetCount(int n) override {
        Resize(n);
        return true;
    }
    bool MoveElement(int a, int b) override {
        if (this->Clamp(a, b) <= 1) return false;
        T* moved = items_[start_ + a];
        std::memmove(items_ + start_ + a, items_ + start_ + a + 1, size_t(b - a) * sizeof(T*));
        items_[start_ + b] = moved;
        return true;
    }
    bool MoveElementBack(int a, int b) override {
        if (this->Clamp(a, b) <= 1) return false;
        T* moved = items_[start_ + b];
        std::memmove(items_ + start_ + a + 1, items_ + start_ + a, size_t(b - a) * sizeof(T*));
        items_[start_ + a] = moved;
        return true;
    }
    // Sorts the pointers: compare receives pointers to element pointers.
    void Sort(CompareFunction compare) override {
        if (count_ > 1) std::qsort(items_ + start_, size_t(count_), sizeof(T*), compare);
    }
    void SortRange(int first, int last, CompareFunction compare) override {
        if (this->Clamp(first, last) > 1) std::qsort(items_ + start_ + first, size_t(last - first + 1), sizeof(T*), compare);
    }
    bool SwapElements(int a, int b) override {
        if (!this->InRange(a) || !this->InRange(b) || a == b) return false;
        T* p = items_[start_ + a];
        items_[start_ + a] = items_[start_ + b];
        items_[start_ + b] = p;
        return true;
    }

    // Collection
    T* AddTailOrDefault(const T* value) override {
        T* element = AppendNew();
        if (value) *element = *value;
        return element;
    }
    // The heap object itself goes in.
    T* AdoptTail(T* heapObject) override { return heapObject ? InsertPtr(count_, heapObject) : nullptr; }
    T* AdoptHead(T* heapObject) override { return heapObject ? InsertPtr(0, heapObject) : nullptr; }
    void AddAll(const Collection<T>& other) override {
        if (this->IsThis(other)) {
            PtrVector copy(*this);
            AddAll(copy);
            return;
        }
        int first = count_;
        Resize(count_ + Base::CountOf(other));
        Position position;
        int i = first;
        for (T* e = other.Begin(position); e && i < count_; e = other.Next(position)) *items_[start_ + i++] = *e;
    }
    void AddAllHead(const Collection<T>& other) override {
        int added = Base::CountOf(other);
        AddAll(other);
        RotateBack(added);
    }
    void RemoveAll() override {
        for (int i = 0; i < count_; ++i) delete items_[start_ + i];
        FreeCells(items_);
        InitEmpty();
    }
    // False when count < 2 or n < 1 (so for any negative n).
    bool Rotate(int n) override { return Rotated(n, true); }
    bool RotateBack(int n) override { return Rotated(n, false); }

private:
    // n + n/2 entries, which must fit a 32-bit count.
    static int Room(int n) {
        int64_t room = int64_t(n) + n / 2;
        if (room > INT_MAX) AllocationFailed(SIZE_MAX);
        return int(room);
    }
    static T** NewItems(int n) { return static_cast<T**>(AllocateCells(nullptr, Room(n), sizeof(T*))); }
    // A fresh pointer array for n elements, laid out as a copy is.
    void Rebuild(int n) {
        FreeCells(items_);
        items_ = NewItems(n);
        start_ = n / 4;
        capacity_ = Room(n);
    }
    void ShiftTowardEnd(int i) {
        std::memmove(items_ + start_ + i + 1, items_ + start_ + i, size_t(count_ - i) * sizeof(T*));
    }
    bool Rotated(int n, bool forward) {
        if (count_ < 2 || n < 1) return false;
        int steps = n % count_;
        if (!forward) steps = (count_ - steps) % count_;
        T** old = items_;
        int oldStart = start_;
        int count = count_;
        items_ = NewItems(count);
        start_ = count / 4;
        capacity_ = Room(count);
        for (int i = 0; i < count; ++i) items_[start_ + i] = old[oldStart + (i + steps) % count];
        FreeCells(old);
        return true;
    }

    int start_;
    int capacity_;
    T** items_;
};
