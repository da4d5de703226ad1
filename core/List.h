// A doubly linked list of singly allocated nodes, without a sentinel: head and tail are null in
// an empty list. The list owns its nodes and their elements.
#pragma once
#include "core/Collection.h"
#include "core/Random.h"

// Stores elements in chained heap nodes that never move, so a pointer to an element or node holds
// until that node is deleted. Nodes join the chain through LinkTail, the head insertion or a
// backward turn, and leave it through Unlink or RemoveAll; these keep the links, both ends and the
// count in step. Walks keep their state in a caller's Position, which holds the current node and
// both neighbours. The removing calls built on Unlink delete the node afterwards, while rotation
// links the same node in again at the other end.
template <class T>
class List : public Collection<T> {
public:
    struct Node {
        Node* previous;
        Node* next;
        T value;
    };

    List() = default;
    List(const List& other) { Assign(other); }
    List& operator=(const List& other) {
        Assign(other);
        return *this;
    }
    // During destruction the virtual call resolves to this class's own RemoveAll.
    ~List() override { RemoveAll(); }

    int Count() const { return count_; }
    Node* Head() const { return head_; }
    Node* Tail() const { return tail_; }

    // Becomes a copy of other, element by element; a list assigned to itself stays as it is.
    void Assign(const List& other) {
        if (&other == this) return;
        RemoveAll();
        for (Node* p = other.head_; p; p = p->next) LinkTail(new Node{nullptr, nullptr, p->value});
    }
    // Swaps by three element-wise copies, not by exchanging pointers: the old nodes of both lists
    // are deleted, so element pointers and positions into either one dangle afterwards.
    static void Swap(List& a, List& b) {
        if (&a == &b) return;
        List saved(a);
        a.Assign(b);
        b.Assign(saved);
    }

    // Appends a node holding a default element; the node is handed out through *out when asked.
    T* NewTail(Node** out = nullptr) {
        Node* node = new Node{nullptr, nullptr, T()};
        LinkTail(node);
        if (out) *out = node;
        return &node->value;
    }
    // Takes ownership of a node that is in no list; both its links are overwritten.
    void LinkTail(Node* node) {
        node->previous = tail_;
        node->next = nullptr;
        if (tail_) {
            tail_->next = node;
        } else {
            head_ = node;
        }
        tail_ = node;
        ++count_;
    }
    // Detaches the node without freeing it (it came from new: the caller deletes it).
    void Unlink(Node* node) {
        // The node must belong to this list, since a missing neighbour is taken to mean that it is
        // the head or tail. For a sole node both branches apply and both ends become null.
        if (node->previous) {
            node->previous->next = node->next;
        } else {
            head_ = node->next;
        }
        if (node->next) {
            node->next->previous = node->previous;
        } else {
            tail_ = node->previous;
        }
        node->previous = node->next = nullptr;
        --count_;
    }

    // Node-level Begin and Next.
    Node* StartPosition(Position& position) const {
        if (!head_) return nullptr;
        Set(position, head_, head_->next, nullptr);
        return head_;
    }
    Node* AdvancePosition(Position& position) const {
        // Moves on from the stored next node, not from the current one, so a walk survives
        // RemoveAt on the current element. At the end the position stays unchanged.
        Node* node = AsNode(position.next);
        if (!node) return nullptr;
        Set(position, node, node->next, node->previous);
        return node;
    }

    // Stack use: Pop answers the last value and removes it; a default value when empty.
    void Push(const T& value) { AddTail(value); }
    T Pop() {
        if (!tail_) return T();
        T value = tail_->value;
        RemoveLast();
        return value;
    }

    // Collection
    T* AddTail(const T& value) override {
        // The new node is linked before the value is assigned; value may be an element of this
        // list, as existing nodes stay where they are.
        T* element = NewTail();
        *element = value;
        return element;
    }
    T* AddTailOrDefault(const T* value) override { return value ? AddTail(*value) : NewTail(); }
    void AddAll(const Collection<T>& other) override {
        if (IsThis(other)) {
            // Only the elements that were there before: the walk would meet the new ones.
            Node* p = head_;
            // The count is read once before the loop, so 1, 2 becomes 1, 2, 1, 2 and the walk
            // stops before the first copy.
            for (int n = count_; n > 0; --n, p = p->next) AddTailOrDefault(&p->value);
            return;
        }
        Position position;
        for (T* e = other.Begin(position); e; e = other.Next(position)) AddTailOrDefault(e);
    }
    void CopyTo(T* out) const override {
        for (Node* p = head_; p; p = p->next) *out++ = p->value;
    }

    void RemoveAll() override {
        Node* p = head_;
        while (p) {
            Node* next = p->next;
            delete p;
            p = next;
        }
        head_ = tail_ = nullptr;
        count_ = 0;
    }
    bool RemoveAt(Position& position) override {
        Node* node = AsNode(position.current);
        if (!node) return false;
        Unlink(node);
        delete node;
        // Only the current field is cleared: after removing B from A, B, C, Next still reaches C
        // and Prev still reaches A. A second RemoveAt answers false.
        position.current = 0;
        return true;
    }
    bool RemoveFirst() override { return RemoveNode(head_); }
    bool RemoveLast() override { return RemoveNode(tail_); }

    T* First() const override { return head_ ? &head_->value : nullptr; }
    T* Last() const override { return tail_ ? &tail_->value : nullptr; }
    T* RandomElement() const override {
        if (count_ <= 1) return First();
        Node* node = NodeAt(Random(count_));
        return &node->value;
    }

    T* Current(const Position& position) const override { return ValueOf(position.current); }
    // An empty list leaves the position as it was.
    T* Begin(Position& position) const override {
        Node* node = StartPosition(position);
        return node ? &node->value : nullptr;
    }
    T* BeginLast(Position& position) const override {
        if (!tail_) return nullptr;
        Set(position, tail_, nullptr, tail_->previous);
        return &tail_->value;
    }
    T* Next(Position& position) const override {
        Node* node = AdvancePosition(position);
        return node ? &node->value : nullptr;
    }
    T* PeekNext(const Position& position) const override { return ValueOf(position.next); }
    bool InitForward(Position& position) const override {
        // Nothing is current yet, so the first Next yields the head. Unlike Begin, this writes the
        // position even for an empty list.
        Set(position, nullptr, head_, nullptr);
        return count_ > 0;
    }
    bool InitBackward(Position& position) const override {
        Set(position, nullptr, nullptr, tail_);
        return count_ > 0;
    }
    T* Prev(Position& position) const override {
        Node* node = AsNode(position.previous);
        if (!node) return nullptr;
        Set(position, node, node->next, node->previous);
        return &node->value;
    }
    T* PeekPrev(const Position& position) const override { return ValueOf(position.previous); }

    int KeepFirst(int n) override { return this->RemoveLastN(container_detail::Surplus(count_, n)); }
    int KeepLast(int n) override { return this->RemoveFirstN(container_detail::Surplus(count_, n)); }

    T* AddHeadOrDefault(const T* value) override {
        // The element is copied before any link changes, so value may point into this list. A null
        // value gives a default element.
        Node* node = new Node{nullptr, head_, value ? *value : T()};
        if (head_) {
            head_->previous = node;
        } else {
            tail_ = node;
        }
        head_ = node;
        ++count_;
        return &node->value;
    }
    T* AddHead(const T& value) override { return AddHeadOrDefault(&value); }
    void AddAllHead(const Collection<T>& other) override {
        if (IsThis(other)) {
            Node* p = tail_;
            for (int n = count_; n > 0; --n) {
                Node* before = p->previous;  // read first: the old head gains a previous link
                AddHeadOrDefault(&p->value);
                p = before;
            }
            return;
        }
        Position position;
        // Walking backwards while adding at the head keeps the other collection's order: 1, 2 put
        // before 3 gives 1, 2, 3.
        for (T* e = other.BeginLast(position); e; e = other.Prev(position)) AddHeadOrDefault(e);
    }

    T TakeAt(Position& position) override {
        Node* node = AsNode(position.current);
        if (!node) return T();
        // Copied first, because RemoveAt deletes the node that holds it.
        T value = node->value;
        RemoveAt(position);
        return value;
    }
    T TakeRandom() override {
        if (!count_) return T();
        Node* node = head_;
        for (int i = Random(count_); i > 0; --i) node = node->next;
        T value = node->value;
        RemoveNode(node);
        return value;
    }

    bool Rotate(int n) override { return n < 0 ? Turn(false, n) : Turn(true, n); }
    bool RotateBack(int n) override { return n < 0 ? Turn(true, n) : Turn(false, n); }

private:
    static Node* AsNode(intptr_t field) { return reinterpret_cast<Node*>(field); }
    static T* ValueOf(intptr_t field) {
        Node* node = AsNode(field);
        return node ? &node->value : nullptr;
    }
    static void Set(Position& position, Node* current, Node* next, Node* previous) {
        // Node pointers are stored as integers, with 0 for null, so Position need not know the
        // node type.
        position.current = reinterpret_cast<intptr_t>(current);
        position.next = reinterpret_cast<intptr_t>(next);
        position.previous = reinterpret_cast<intptr_t>(previous);
    }
    bool IsThis(const Collection<T>& other) const {
        return &other == static_cast<const Collection<T>*>(this);
    }
    bool RemoveNode(Node* node) {
        if (!node) return false;
        Unlink(node);
        delete node;
        return true;
    }
    // Walks from the nearer end.
    Node* NodeAt(int i) const {
        Node* node;
        // The index must lie in 0 to count_ - 1. With 10 elements and index 7, 14 exceeds 10, so
        // the walk takes 10 - 1 - 7 = 2 steps back from the tail. The 64-bit product cannot
        // overflow.
        if (2 * int64_t(i) <= count_) {
            node = head_;
            for (; i > 0; --i) node = node->next;
        } else {
            node = tail_;
            for (int back = count_ - 1 - i; back > 0; --back) node = node->previous;
        }
        return node;
    }
    // Rotation by |n| steps, forward (the head goes to the end) or back; the magnitude is taken
    // without negating n, which would overflow for the smallest int.
    bool Turn(bool forward, int n) {
        unsigned magnitude = container_detail::Magnitude(n);
        // At least two elements are needed below: after Unlink one must remain for head_ to point
        // at.
        if (count_ < 2 || magnitude == 0) return false;
        for (int steps = container_detail::RotationSteps(magnitude, count_); steps > 0; --steps) {
            Node* node = forward ? head_ : tail_;
            Unlink(node);
            if (forward) {
                LinkTail(node);
            } else {
                // Links the node at the head by hand. Unlink has already moved tail_ back, cleared
                // the node's previous link and lowered the count, which is restored here. One such
                // step turns A, B, C into C, A, B.
                node->next = head_;
                head_->previous = node;
                head_ = node;
                ++count_;
            }
        }
        return true;
    }

    // Zero exactly when head_ and tail_ are both null.
    int count_ = 0;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
};
