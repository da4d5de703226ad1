#include "core/ChunkQueue.h"

#include <climits>
#include <cstring>

#include "core/Memory.h"

ChunkQueue::~ChunkQueue() {
    while (head_) DropFirst();
}

ChunkQueue::Chunk* ChunkQueue::NewTail() {
    Chunk* chunk = new Chunk;
    if (tail_) tail_->next = chunk;
    else head_ = chunk;
    tail_ = chunk;
    return chunk;
}

void ChunkQueue::DropFirst() {
    Chunk* first = head_;
    head_ = first->next;
    if (!head_) tail_ = nullptr;
    delete first;
    readOffset_ = 0;
}

void ChunkQueue::DropUsedUpFirst() {
    if (head_ && readOffset_ >= head_->text.Length()) DropFirst();
}

String* ChunkQueue::AppendBytes(const void* bytes, int n) {
    if (n <= 0) return nullptr;
    String& text = NewTail()->text;
    std::memcpy(text.SetLengthExact(n), bytes, n);
    return &text;
}

String* ChunkQueue::AppendBytesW(const wchar_t* units, int count) {
    if (count <= 0) return nullptr;
    if (count > INT_MAX / 2) AllocationFailed(static_cast<size_t>(count) * 2);
    return AppendBytes(units, count * 2);
}

String* ChunkQueue::AppendString(String& text) {
    if (text.IsEmpty()) return nullptr;
    String& chunk = NewTail()->text;
    chunk.TakeFrom(text);
    return &chunk;
}

int ChunkQueue::Available() const {
    long long total = -static_cast<long long>(readOffset_);
    for (const Chunk* c = head_; c; c = c->next) total += c->text.Length();
    return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

bool ChunkQueue::HasAtLeast(int n) const {
    if (!head_) return false;
    long long total = -static_cast<long long>(readOffset_);
    for (const Chunk* c = head_; c; c = c->next) {
        total += c->text.Length();
        if (total >= n) return true;
    }
    return total >= n;
}

bool ChunkQueue::Read(void* buffer, int n) {
    if (n <= 0) return true;
    if (!HasAtLeast(n)) return false;
    char* out = static_cast<char*>(buffer);
    int copied = 0;
    while (copied < n) {
        const int left = head_->text.Length() - readOffset_;
        const int take = n - copied < left ? n - copied : left;
        std::memcpy(out + copied, head_->text.Chars() + readOffset_, take);
        copied += take;
        readOffset_ += take;
        if (readOffset_ >= head_->text.Length()) DropFirst();
    }
    return true;
}

int ChunkQueue::PeekInt32() {
    DropUsedUpFirst();
    if (!head_ || head_->text.Length() - readOffset_ < 4) return -1;
    return head_->text.Int32At(readOffset_);
}

bool ChunkQueue::ReadString(String& text) {
    const int length = PeekInt32();
    if (length < 0) return false;
    // A damaged length must read as "not there yet", not size the String to it first.
    if (Available() - 4 < length) {
        text.Clear();
        return false;
    }
    text.SetLengthExact(length);
    readOffset_ += 4;
    if (Read(text.Buffer(), length)) return true;
    readOffset_ -= 4;
    text.Clear();
    return false;
}

bool ChunkQueue::AtEnd() {
    if (!head_) return true;
    if (readOffset_ < head_->text.Length()) return false;
    DropFirst();
    return !head_;
}

void ChunkQueue::TakeAll(String& text) {
    if (!head_) {
        text.Clear();
        return;
    }
    if (head_ == tail_ && readOffset_ == 0) {
        text.MoveFrom(head_->text);
        DropFirst();
        return;
    }
    String joined;
    char* out = joined.SetLengthExact(Available());
    while (head_) {
        const int n = head_->text.Length() - readOffset_;
        if (n > 0) {
            std::memcpy(out, head_->text.Chars() + readOffset_, n);
            out += n;
        }
        DropFirst();
    }
    text.MoveFrom(joined);
}
