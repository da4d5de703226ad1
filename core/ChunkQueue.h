// A queue of String chunks read as one continuous byte sequence.
//
// Chunks are appended at the tail and consumed from the head; a chunk is dropped as soon as
// its last byte has been read (or, when a read stops exactly at its end, by the next read,
// peek or end test). Reads copy straight out of the chunks; nothing is joined to read.
#pragma once
#include <cstdint>

#include "core/List.h"
#include "core/String.h"

class ChunkQueue {
public:
    ChunkQueue() = default;
    ChunkQueue(const ChunkQueue&) = delete;
    ChunkQueue& operator=(const ChunkQueue&) = delete;
    ~ChunkQueue() = default;

    // A copy of n bytes as a new tail chunk; null (nothing added) for n <= 0.
    String* AppendBytes(const void* bytes, int n);
    String* AppendBytesW(const wchar_t* units, int count);
    // The String's buffer becomes the new tail chunk (the String is emptied); null when empty.
    String* AppendString(String& text);

    int Available() const;         // unread bytes
    bool HasAtLeast(int n) const;  // an empty queue answers false
    // n bytes, possibly across chunks; false with nothing consumed when fewer are queued.
    bool Read(void* buffer, int n);
    // The little-endian 32-bit value at the read offset, not consumed; -1 when fewer than
    // 4 bytes remain in the first chunk (a value is never assembled across two chunks).
    int PeekInt32();
    // A 32-bit length (as PeekInt32) and that many bytes. On failure nothing is consumed;
    // a bad length leaves the String unchanged, a short body clears it.
    bool ReadString(String& text);
    bool AtEnd();
    // All unread bytes move into the String; the queue is emptied.
    void TakeAll(String& text);

private:
    const String* FirstChunk() const { return chunks_.First(); }
    void DropFirst();
    void DropUsedUpFirst();

    int32_t readOffset_ = 0;
    List<String> chunks_;  // oldest first
};
