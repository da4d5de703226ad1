/*
 * Queued bytes stay in separate String chunks and are consumed through one cursor, readOffset_,
 * which counts the bytes already taken from the head chunk. Appending touches just the tail, so
 * the cursor stays valid, and dropping the head resets it to zero. ReadString builds on PeekInt32,
 * which looks without consuming, and on Read, which checks the total before it copies across chunk
 * borders.
 */
#include "core/ChunkQueue.h"

#include <climits>
#include <cstring>

#include "core/Memory.h"

void ChunkQueue::DropFirst() {
    chunks_.RemoveFirst();
    readOffset_ = 0;
}

void ChunkQueue::DropUsedUpFirst() {
    if (FirstChunk() && readOffset_ >= FirstChunk()->Length()) DropFirst();
}

String* ChunkQueue::AppendBytes(const void* bytes, int n) {
    if (n <= 0) return nullptr;
    String* chunk = chunks_.NewTail();
    std::memcpy(chunk->SetLengthExact(n), bytes, n);
    return chunk;
}

String* ChunkQueue::AppendBytesW(const wchar_t* units, int count) {
    if (count <= 0) return nullptr;
    // INT_MAX / 2 is 1,073,741,823; one unit more would overflow int when doubled.
    if (count > INT_MAX / 2) AllocationFailed(static_cast<size_t>(count) * 2);
    return AppendBytes(units, count * 2);
}

String* ChunkQueue::AppendString(String& text) {
    if (text.IsEmpty()) return nullptr;
    String* chunk = chunks_.NewTail();
    chunk->TakeFrom(text);
    return chunk;
}

int ChunkQueue::Available() const {
    // Starting below zero discounts the consumed part of the head: chunks of 10 and 5 bytes with
    // offset 4 give 11. The 64-bit sum is clamped at the end.
    long long total = -static_cast<long long>(readOffset_);
    for (auto* node = chunks_.Head(); node; node = node->next) total += node->value.Length();
    return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

bool ChunkQueue::HasAtLeast(int n) const {
    if (!FirstChunk()) return false;
    long long total = -static_cast<long long>(readOffset_);
    for (auto* node = chunks_.Head(); node; node = node->next) {
        total += node->value.Length();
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
        const String& chunk = *FirstChunk();
        // This is 0 when ReadString's length prefix filled the head chunk; the pass then copies
        // nothing and moves on to the next chunk.
        const int left = chunk.Length() - readOffset_;
        const int take = n - copied < left ? n - copied : left;
        std::memcpy(out + copied, chunk.Chars() + readOffset_, take);
        copied += take;
        readOffset_ += take;
        if (readOffset_ >= chunk.Length()) DropFirst();
    }
    return true;
}

int ChunkQueue::PeekInt32() {
    // Without this, a used-up head would hide a value at the start of the next chunk.
    DropUsedUpFirst();
    const String* first = FirstChunk();
    if (!first || first->Length() - readOffset_ < 4) return -1;
    return first->Int32At(readOffset_);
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
    // A failed Read leaves the cursor alone, so stepping back 4 restores it to the length prefix.
    readOffset_ -= 4;
    text.Clear();
    return false;
}

bool ChunkQueue::AtEnd() {
    const String* first = FirstChunk();
    if (!first) return true;
    if (readOffset_ < first->Length()) return false;
    DropFirst();
    return !FirstChunk();
}

void ChunkQueue::TakeAll(String& text) {
    if (!FirstChunk()) {
        text.Clear();
        return;
    }
    // A single untouched chunk hands over its content without being joined.
    if (chunks_.Count() == 1 && readOffset_ == 0) {
        text.MoveFrom(*chunks_.First());
        DropFirst();
        return;
    }
    String joined;
    char* out = joined.SetLengthExact(Available());
    while (const String* chunk = FirstChunk()) {
        const int n = chunk->Length() - readOffset_;
        if (n > 0) {
            std::memcpy(out, chunk->Chars() + readOffset_, n);
            out += n;
        }
        DropFirst();
    }
    text.MoveFrom(joined);
}
