// The interface that every container of the library implements, and the walker over it.
//
// A walk keeps its state in a caller-held Position: current, next and previous. Lists keep node
// pointers in it, hash maps entry pointers, indexed containers 32-bit indexes (-1 for none).
// A position is set up by Begin, BeginLast, InitForward or InitBackward before it is used.
//
// Counts and indexes are 32-bit signed; ranges and counts are clamped to what exists. Removal
// from an empty container answers false (0 for the counted forms) and walks answer null at
// either end: none of these is an error.
#pragma once
#include <cstdint>

struct Position {
    intptr_t current = 0;
    intptr_t next = 0;
    intptr_t previous = 0;
};

template <class T> class Iterator;
template <class T> class Vector;

template <class T>
class Collection {
public:
    virtual ~Collection() = default;

    // Adding at the end. The OrDefault form adds a default element for a null argument; the
    // Adopt form takes a heap object (from new) and deletes it once its value is in.
    virtual T* AddTail(const T& value) = 0;
    virtual T* AddTailOrDefault(const T* value) = 0;
    virtual T* AdoptTail(T* heapObject) {
        if (!heapObject) return nullptr;
        T* element = AddTail(*heapObject);
        delete heapObject;
        return element;
    }
    // Every element of other, in its walk order. other may be this collection.
    virtual void AddAll(const Collection& other) = 0;
    virtual void AddCopies(const T& value, int n) {
        for (; n > 0; --n) AddTail(value);
    }
    // Assigns the elements, in walk order, to out[0], out[1], ...
    virtual void CopyTo(T* out) const = 0;

    virtual void RemoveAll() = 0;
    // Removes the position's current element; Next then continues with the one after it.
    virtual bool RemoveAt(Position& position) = 0;
    virtual int RemoveFirstN(int n) {  // how many were removed
        int removed = 0;
        while (removed < n && RemoveFirst()) ++removed;
        return removed;
    }
    virtual bool RemoveFirst() = 0;
    virtual int RemoveLastN(int n) {
        int removed = 0;
        while (removed < n && RemoveLast()) ++removed;
        return removed;
    }
    virtual bool RemoveLast() = 0;

    virtual T* First() const = 0;
    virtual T* Last() const = 0;
    virtual T* RandomElement() const = 0;

    // Walks. Begin/BeginLast stand on the first/last element; InitForward/InitBackward stand
    // before the first/after the last (true when there are elements).
    virtual T* Current(const Position& position) const = 0;
    virtual T* Begin(Position& position) const = 0;
    virtual T* BeginLast(Position& position) const = 0;
    virtual T* Next(Position& position) const = 0;
    virtual T* PeekNext(const Position& position) const = 0;
    virtual bool InitForward(Position& position) const = 0;
    virtual bool InitBackward(Position& position) const = 0;
    virtual T* Prev(Position& position) const = 0;
    virtual T* PeekPrev(const Position& position) const = 0;

    // Trimming to n elements; the answer is how many were dropped.
    virtual int KeepFirst(int n) = 0;
    virtual int KeepLast(int n) = 0;

    // Adding at the front, as at the end. AddAllHead keeps other's order.
    virtual T* AddHeadOrDefault(const T* value) = 0;
    virtual T* AddHead(const T& value) = 0;
    virtual T* AdoptHead(T* heapObject) {
        if (!heapObject) return nullptr;
        T* element = AddHead(*heapObject);
        delete heapObject;
        return element;
    }
    virtual void AddAllHead(const Collection& other) = 0;

    // A copy of the element, which is then removed; a default value when there is none.
    virtual T TakeAt(Position& position) = 0;
    virtual T TakeRandom() = 0;

    // Rotate moves the first n elements to the end, RotateBack the last n to the front.
    virtual bool Rotate(int n) = 0;
    virtual bool RotateBack(int n) = 0;

    // An iterator set up after the last element, for a walk toward the front with Prev.
    Iterator<T> ReverseIterator();
};

// Walks any collection; may remove the element it stands on.
template <class T>
class Iterator {
public:
    Iterator() = default;

    // Attaches the collection and stands before its first element; false when it is empty.
    bool Begin(Collection<T>& collection) {
        collection_ = &collection;
        current_ = nullptr;
        return collection.InitForward(position_);
    }
    // True while an element came; false without a collection.
    bool Next() {
        if (!collection_) return false;
        current_ = collection_->Next(position_);
        return current_ != nullptr;
    }
    bool Prev() {
        if (!collection_) return false;
        current_ = collection_->Prev(position_);
        return current_ != nullptr;
    }
    // The walk then goes on with Next.
    bool RemoveCurrent() {
        if (!collection_) return false;
        bool removed = collection_->RemoveAt(position_);
        if (removed) current_ = nullptr;
        return removed;
    }
    bool AtLast() const {
        return collection_ && current_ && current_ == collection_->Last();
    }
    T* Current() const { return current_; }
    // A copy of the current element; a default value when there is none.
    T CopyCurrent() const { return current_ ? *current_ : T(); }
    // For an indexed collection, how far the walk has come (current index / count); else 0.
    double Progress() const {
        const Vector<T>* indexed = dynamic_cast<const Vector<T>*>(collection_);
        if (!indexed) return 0;
        Position end;
        indexed->InitBackward(end);  // leaves the count in next
        if (end.next <= 0 || position_.current < 0) return 0;
        return double(position_.current) / double(end.next);
    }

private:
    friend class Collection<T>;
    Collection<T>* collection_ = nullptr;
    Position position_;
    T* current_ = nullptr;
};

template <class T>
Iterator<T> Collection<T>::ReverseIterator() {
    Iterator<T> it;
    it.collection_ = this;
    InitBackward(it.position_);
    return it;
}

namespace container_detail {
// n turned into a step count for a rotation of count elements, without negating INT_MIN.
inline int RotationSteps(unsigned magnitude, int count) { return int(magnitude % unsigned(count)); }
inline unsigned Magnitude(int n) { return n < 0 ? 0u - unsigned(n) : unsigned(n); }
// How many of count elements to drop to keep n (all for n <= 0).
inline int Surplus(int count, int n) { return n <= 0 ? count : (n >= count ? 0 : count - n); }
}
