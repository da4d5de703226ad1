// A first-in-first-out queue kept as a ring over a PtrVector of records: ring element i is
// record (head + i) mod capacity, where the capacity is the number of records. Records of
// removed elements stay allocated and are reused by later additions; a record is allocated only
// when the ring is full.
//
// Adding at the tail pushes. Insertion elsewhere, resetting, resizing, rotating, sorting,
// swapping and the pops of the indexed interface end the program.
#pragma once
#include "core/Fatal.h"
#include "core/PtrVector.h"

template <class T>
class RingVector : public Vector<T> {
    using Base = Vector<T>;
    using Base::count_;

public:
    RingVector() { InitEmpty(); }
    RingVector(const RingVector&) = default;
    RingVector& operator=(const RingVector&) = default;
    ~RingVector() override = default;

    int Head() const { return head_; }
    int RecordCount() const { return inner_.Count(); }

    // One more element at the end: a spare record when there is one (its old value is still
    // in it), else a new default record placed just before the head.
    T* PushNew() {
        int n = count_ + 1;
        int capacity = inner_.Count();
        if (capacity >= n) {
            count_ = n;
            return Record(n - 1);
        }
        T* record;
        if (head_ == 0) {
            record = inner_.AppendNew();
        } else if (head_ < n / 2) {
            record = inner_.InsertNew(0);
            inner_.MoveElement(0, head_);
            ++head_;
        } else {
            record = inner_.AppendNew();
            inner_.MoveElementBack(head_, inner_.Count() - 1);
            ++head_;
        }
        count_ = n;
        return record;
    }
    void Push(const T& value) { *PushNew() = value; }
    // Drops the first element; its record stays for reuse. False when empty.
    bool PopFirst() {
        if (!count_) return false;
        --count_;
        head_ = count_ ? (head_ + 1) % inner_.Count() : 0;
        return true;
    }

    // Vector
    T* At(int i) const override {
        if (!this->InRange(i)) this->IndexFailure(i);
        return Record(i);
    }
    [[noreturn]] void Reset(int) override { InternalFatalError("kx_core", 4673); }
    // Closes the gap by moving the shorter side's records; at index 0 only the head advances.
    bool RemoveRange(int first, int last) override {
        if (this->Clamp(first, last) <= 0) return false;
        int removed = last - first + 1;
        int after = count_ - 1 - last;
        if (first < after) {
            for (int j = first - 1; j >= 0; --j) SwapRecords(j, j + removed);
            head_ = (head_ + removed) % inner_.Count();
        } else {
            for (int j = last + 1; j < count_; ++j) SwapRecords(j - removed, j);
        }
        count_ -= removed;
        if (!count_) head_ = 0;
        return true;
    }
    // Pushes; the element starts as a default value, as in the other kinds.
    T* AppendNew() override {
        T* record = PushNew();
        *record = T();
        return record;
    }
    void InitEmpty() override {
        count_ = 0;
        head_ = 0;
    }
    [[noreturn]] T* InsertNew(int) override { InternalFatalError("kx_core", 4714); }
    [[noreturn]] T* InsertAtOrDefault(int, const T*) override { InternalFatalError("kx_core", 4714); }
    [[noreturn]] T* InsertAt(int, const T&) override { InternalFatalError("kx_core", 4714); }
    [[noreturn]] T* DetachFirst() override { InternalFatalError("kx_core", 4718); }
    [[noreturn]] T* DetachLast() override { InternalFatalError("kx_core", 4719); }
    [[noreturn]] void Resize(int) override { InternalFatalError("kx_core", 4740); }
    [[noreturn]] bool SetCount(int) override { InternalFatalError("kx_core", 4740); }
    bool MoveElement(int, int) override { return false; }
    bool MoveElementBack(int, int) override { return false; }
    [[noreturn]] void Sort(CompareFunction) override { InternalFatalError("kx_core", 4746); }
    [[noreturn]] void SortRange(int, int, CompareFunction) override { InternalFatalError("kx_core", 4747); }
    [[noreturn]] bool SwapElements(int, int) override { InternalFatalError("kx_core", 4748); }

    // Collection. Without resizing, the forms that add or keep several go one element at a
    // time.
    void AddAll(const Collection<T>& other) override {
        Position position;
        int n = this->IsThis(other) ? count_ : -1;  // only the elements there before
        for (T* e = other.Begin(position); e && n != 0; e = other.Next(position), --n) this->AddTailOrDefault(e);
    }
    // The interface's forms: AddTail n times, and RemoveLastN.
    void AddCopies(const T& value, int n) override { Collection<T>::AddCopies(value, n); }
    int KeepFirst(int n) override { return this->RemoveLastN(container_detail::Surplus(count_, n)); }
    [[noreturn]] T* AddHeadOrDefault(const T*) override { InternalFatalError("kx_core", 4714); }
    [[noreturn]] T* AddHead(const T&) override { InternalFatalError("kx_core", 4714); }
    [[noreturn]] T* AdoptHead(T*) override { InternalFatalError("kx_core", 4714); }
    [[noreturn]] void AddAllHead(const Collection<T>&) override { InternalFatalError("kx_core", 4714); }
    // Frees every record.
    void RemoveAll() override {
        inner_.RemoveAll();
        InitEmpty();
    }
    [[noreturn]] bool Rotate(int) override { InternalFatalError("kx_core", 4273); }
    [[noreturn]] bool RotateBack(int) override { InternalFatalError("kx_core", 4274); }

private:
    T* Record(int i) const { return inner_.At((head_ + i) % inner_.Count()); }
    void SwapRecords(int a, int b) {
        int capacity = inner_.Count();
        inner_.SwapElements((head_ + a) % capacity, (head_ + b) % capacity);
    }

    int head_;
    PtrVector<T> inner_;
};
