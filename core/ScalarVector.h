// 4-byte values inline, with free room at both ends: element i is buffer[start + i].
//
// The buffer grows by half its size up to 8 KiB and by 2048 cells beyond, and gives back a
// surplus of more than 8 KiB when resized. A new cell holds the default value (0).
#pragma once
#include "core/Fatal.h"
#include "core/Memory.h"
#include "core/Vector.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

// The values occupy one unbroken run of count_ cells from start_, which must stay within
// capacity_. Adding, removing, resizing or rotating may shift that run or replace the buffer, so a
// pointer from At or InsertNew must not be kept across such a call.
template <class T>
class ScalarVector : public Vector<T> {
    // Cells are moved as raw bytes, hence trivially copyable; the 8 KiB thresholds below multiply
    // cell counts by a literal 4, hence the size.
    static_assert(sizeof(T) == 4 && std::is_trivially_copyable<T>::value, "4-byte values only");
    using Base = Vector<T>;
    using Base::count_;

public:
    ScalarVector() { InitEmpty(); }
    ScalarVector(const ScalarVector& other) {
        // The fields must be set first, because CopyValues calls Reset, which reads capacity_ and
        // may free buffer_.
        InitEmpty();
        CopyValues(other);
    }
    ScalarVector& operator=(const ScalarVector& other) {
        if (&other != this) {
            RemoveAll();
            CopyValues(other);
        }
        return *this;
    }
    ~ScalarVector() override { RemoveAll(); }

    T* Buffer() const { return buffer_; }
    int Start() const { return start_; }
    int Capacity() const { return capacity_; }

    // The capacity chosen when the buffer must grow to n cells.
    static int GrowCapacity(int n) {
        // Computed in 64 bits so that a large n cannot overflow. n = 3 gives the minimum of 6, n =
        // 100 gives 150, and n = 1366 would give 2049 cells, just over 8 KiB, so it gets 1366 +
        // 2048 = 3414.
        int64_t g = 3 * int64_t(n) / 2;
        if (g <= 6) return 6;
        if (4 * g > 8192) return int(MinInt64(int64_t(n) + 2048, INT_MAX));
        return int(g);
    }

    // false when memory cannot be had; nothing is raised then and nothing changes.
    bool TryResize(int n) {
        if (n <= 0) {
            RemoveAll();
            return true;
        }
        int g = GrowCapacity(n);
        if (capacity_ < n) {
            int cells = g;
            T* grown = Realloc(buffer_, cells);
            // When the roomy size is refused, exactly n cells are tried before giving up. The
            // members change only once a block is in hand.
            if (!grown) grown = Realloc(buffer_, cells = n);
            if (!grown) return false;
            buffer_ = grown;
            capacity_ = cells;
        } else if ((int64_t(capacity_) - g) * 4 > 8191) {
            // More than 8 KiB to spare: a smaller buffer. Without one the old buffer stays, and
            // the values are placed as below so that all n fit it.
            if (T* fresh = Realloc(nullptr, g)) {
                // When shrinking, only the first n values survive. With 5000 cells and n = 100, g
                // is 150 and the values start at cell 12.
                int kept = MinInt(count_, n);
                int to = (g - n) / 4;
                std::memcpy(fresh + to, buffer_ + start_, size_t(kept) * sizeof(T));
                FreeCells(buffer_);
                buffer_ = fresh;
                start_ = to;
                capacity_ = g;
                SetGrownCount(n, kept);
                return true;
            }
        }
        // There are enough cells in total but too few behind start_, so the run slides forward.
        // With 12 cells, start 6 and n = 8, it moves to cell 1.
        if (int64_t(start_) + n > capacity_) {
            int to = (capacity_ - n) / 4;
            std::memmove(buffer_ + to, buffer_ + start_, size_t(MinInt(count_, n)) * sizeof(T));
            start_ = to;
        }
        SetGrownCount(n, MinInt(count_, n));
        return true;
    }

    // Vector
    T* At(int i) const override {
        if (!this->InRange(i)) this->IndexFailure(i);
        return buffer_ + start_ + i;
    }
    void Reset(int n) override {
        if (n < 0) n = 0;
        if (capacity_ < n) {
            // The old values are not kept, so the old block is freed before the new one is taken.
            // n = 10 gets 20 cells, with 5 free on each side.
            int cells = MaxInt(6, int(MinInt64(2 * int64_t(n), INT_MAX)));
            FreeCells(buffer_);
            buffer_ = static_cast<T*>(AllocateCells(nullptr, cells, sizeof(T)));
            capacity_ = cells;
            start_ = cells / 4;
        } else {
            start_ = (capacity_ - n) / 2;
        }
        count_ = 0;
        SetGrownCount(n, 0);
    }
    bool RemoveRange(int first, int last) override {
        if (this->Clamp(first, last) <= 0) return false;
        int removed = last - first + 1;
        if (removed == count_) {
            RemoveAll();
            return true;
        }
        // Removal at the front only advances start_, and removal at the tail only lowers the
        // count. In between, the shorter side moves: of 10 values, removing 2 to 3 shifts the
        // first two up, while removing 7 to 8 shifts the last one down.
        if (first == 0) {
            start_ += removed;
        } else if (last < count_ - 1) {
            if (first > count_ - last) {
                Move(first, last + 1, count_ - last - 1);
            } else {
                Move(removed, 0, first);
                start_ += removed;
            }
        }
        count_ -= removed;
        return true;
    }
    T* AppendNew() override { return InsertNew(count_); }
    void InitEmpty() override {
        count_ = 0;
        buffer_ = nullptr;
        start_ = 0;
        capacity_ = 0;
    }
    T* InsertNew(int i) override {
        if (count_ >= capacity_) {
            int cells = GrowCapacity(count_ + 1);
            // Only a first buffer picks a start here; a grown one keeps start_, since its values
            // stay at the same offset.
            if (!buffer_) start_ = (cells - count_ - 1) / 4;
            buffer_ = static_cast<T*>(AllocateCells(buffer_, cells, sizeof(T)));
            capacity_ = cells;
        }
        if (i >= count_) {
            i = count_;
            if (start_ + count_ >= capacity_) {
                // The end is used up but the front has room, so the run slides forward, leaving an
                // eighth of the free cells before it. The upper bound reserves a cell for the new
                // value.
                int to = ClampInt((capacity_ - count_) / 8, 0, capacity_ - count_ - 1);
                Move(to - start_, 0, count_);
                start_ = to;
            }
        } else if (i <= 0) {
            i = 0;
            if (start_ > 0) {
                --start_;
            } else {
                // The values move to one cell past the new start, which becomes the inserted cell.
                // With 12 cells, 3 values and start 0, the values go to cells 3 to 5 and the new
                // one to cell 2.
                int to = ClampInt((capacity_ - count_ - 1) / 4, 0, capacity_ - count_ - 1);
                Move(to + 1 - start_, 0, count_);
                start_ = to;
            }
        } else if (start_ > 0 && (i < count_ / 2 || start_ + count_ >= capacity_)) {
            // Values before i step down into the free cell in front. The other branch needs a free
            // cell at the end: either the test above found one, or start_ is 0 and the buffer is
            // not full.
            Move(-1, 0, i);
            --start_;
        } else {
            Move(i + 1, i, count_ - i);
        }
        ++count_;
        T* cell = buffer_ + start_ + i;
        *cell = T();
        return cell;
    }
    // Values lie inline in the buffer, so there is no separate heap object to hand over.
    [[noreturn]] T* DetachFirst() override { InternalFatalError("kx_core", 4718); }
    [[noreturn]] T* DetachLast() override { InternalFatalError("kx_core", 4719); }
    void Resize(int n) override {
        // TryResize succeeds for n <= 0, so the cast only sees a positive n.
        if (!TryResize(n)) AllocationFailed(size_t(n) * sizeof(T));
    }
    bool SetCount(int n) override { return TryResize(n); }
    bool MoveElement(int a, int b) override {
        if (!(count_ >= 2 && 0 <= a && a < b && b < count_)) return false;
        T moved = buffer_[start_ + a];
        // The values between close up over a before the saved one lands at b: moving 1 to 3 in A B
        // C D gives A C D B.
        Move(a, a + 1, b - a);
        buffer_[start_ + b] = moved;
        return true;
    }
    bool MoveElementBack(int a, int b) override {
        if (!(count_ >= 2 && 0 <= a && a < b && b < count_)) return false;
        T moved = buffer_[start_ + b];
        Move(a + 1, a, b - a);
        buffer_[start_ + a] = moved;
        return true;
    }
    void Sort(CompareFunction compare) override {
        if (count_ > 1) std::qsort(buffer_ + start_, size_t(count_), sizeof(T), compare);
    }
    void SortRange(int first, int last, CompareFunction compare) override {
        if (this->Clamp(first, last) > 1) std::qsort(buffer_ + start_ + first, size_t(last - first + 1), sizeof(T), compare);
    }
    bool SwapElements(int a, int b) override {
        if (!this->InRange(a) || !this->InRange(b) || a == b) return false;
        T value = buffer_[start_ + a];
        buffer_[start_ + a] = buffer_[start_ + b];
        buffer_[start_ + b] = value;
        return true;
    }

    // Collection
    void AddAll(const Collection<T>& other) override {
        // Appending to the vector being walked would keep producing further elements to visit, so
        // a copy is walked instead.
        if (this->IsThis(other)) {
            ScalarVector copy(*this);
            AddAll(copy);
            return;
        }
        Position position;
        for (T* e = other.Begin(position); e; e = other.Next(position)) this->AddTailOrDefault(e);
    }
    void AddAllHead(const Collection<T>& other) override {
        if (this->IsThis(other)) {
            ScalarVector copy(*this);
            AddAllHead(copy);
            return;
        }
        Position position;
        // Walked from last to first, because each value goes in front of the previous one; this
        // keeps the order of other.
        for (T* e = other.BeginLast(position); e; e = other.Prev(position)) this->AddHeadOrDefault(e);
    }
    void RemoveAll() override {
        FreeCells(buffer_);
        InitEmpty();
    }
    // A negative n turns the other way; one element is always true.
    bool Rotate(int n) override { return n < 0 ? Turn(false, n) : Turn(true, n); }
    bool RotateBack(int n) override { return n < 0 ? Turn(true, n) : Turn(false, n); }

private:
    static int64_t MinInt64(int64_t a, int64_t b) { return a < b ? a : b; }
    static T* Realloc(T* block, int cells) {
        if (size_t(cells) > SIZE_MAX / sizeof(T)) return nullptr;
        return static_cast<T*>(ReallocTry(block, size_t(cells) * sizeof(T)));
    }
    // Moves n values from index from to index to (both relative to start).
    void Move(int to, int from, int n) {
        if (n > 0) std::memmove(buffer_ + start_ + to, buffer_ + start_ + from, size_t(n) * sizeof(T));
    }
    void SetGrownCount(int n, int kept) {
        for (int i = kept; i < n; ++i) buffer_[start_ + i] = T();
        count_ = n;
    }
    void CopyValues(const ScalarVector& other) {
        if (other.count_ <= 0) return;
        Reset(other.count_);
        std::memcpy(buffer_ + start_, other.buffer_ + other.start_, size_t(other.count_) * sizeof(T));
    }
    // Rotation by |n| steps; the magnitude is taken without negating the smallest int.
    bool Turn(bool forward, int n) {
        if (count_ == 0) return false;
        if (count_ == 1) return true;
        unsigned magnitude = container_detail::Magnitude(n);
        int steps = magnitude >= unsigned(count_) ? container_detail::RotationSteps(magnitude, count_) : int(magnitude);
        // A whole number of turns changes nothing and reports false.
        if (steps == 0) return false;
        if (forward) {
            if (capacity_ - start_ - count_ < steps) {
                Rebuffer(GrowCapacity(count_), steps);
            } else {
                // Only the first steps values are copied, to just behind the last one, and start_
                // passes over the originals: 1 2 3 4 turned by one becomes 2 3 4 1. This needs
                // that many free cells at the end.
                std::memcpy(buffer_ + start_ + count_, buffer_ + start_, size_t(steps) * sizeof(T));
                start_ += steps;
            }
        } else {
            if (start_ < steps) {
                // Turning back by steps equals turning forward by count_ - steps: for five values,
                // back 2 is forward 3, giving 4 5 1 2 3.
                Rebuffer(int(MinInt64(2 * int64_t(count_), INT_MAX)), count_ - steps);
            } else {
                std::memcpy(buffer_ + start_ - steps, buffer_ + start_ + count_ - steps, size_t(steps) * sizeof(T));
                start_ -= steps;
            }
        }
        return true;
    }
    // A new buffer of the given cells holding the values rotated forward by steps.
    void Rebuffer(int cells, int steps) {
        T* fresh = static_cast<T*>(AllocateCells(nullptr, cells, sizeof(T)));
        int to = (cells - count_) / 4;
        for (int i = 0; i < count_; ++i) fresh[to + i] = buffer_[start_ + (i + steps) % count_];
        // The old buffer is the source of the loop above, so it can be freed only now.
        FreeCells(buffer_);
        buffer_ = fresh;
        start_ = to;
        capacity_ = cells;
    }

    T* buffer_;
    int start_;
    int capacity_;
};
