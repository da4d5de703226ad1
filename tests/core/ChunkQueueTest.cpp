/*
 * Checks a queue that stores bytes in chunks as they are appended and hands them out in order, by
 * count, as length-prefixed records or in one piece. Appending adds a chunk at the end; reading
 * uses up the first chunk and goes on into the next ones. A read that cannot be met consumes
 * nothing, so the caller can append more and try again. The tests place chunk borders at chosen
 * and at random positions, because the results of Read must not depend on them.
 */
#include "core/ChunkQueue.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/String.h"

namespace {

std::string Bytes(const String& s) { return std::string(s.Chars(), s.Length()); }

// Builds the length word of a record, lowest byte first: 6 becomes 06 00 00 00. The cast to
// unsigned lets negative lengths pass as their bit pattern, so -2 becomes FE FF FF FF.
std::string Le32(int32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
    return s;
}

void Append(ChunkQueue& q, const std::string& bytes) { q.AppendBytes(bytes.data(), static_cast<int>(bytes.size())); }

TEST(ChunkQueue, ReadAcrossChunksDropsWhatIsUsedUp) {
    ChunkQueue q;
    Append(q, "abc");
    Append(q, "defg");
    char out[8] = {};
    // Takes the whole of "abc" and two bytes of the second chunk, which leaves "fg".
    ASSERT_TRUE(q.Read(out, 5));
    EXPECT_EQ("abcde", std::string(out, 5));
    EXPECT_EQ(2, q.Available());
    EXPECT_EQ(-1, q.PeekInt32());  // two bytes left in the (new) first chunk
    EXPECT_FALSE(q.Read(out, 3));
    EXPECT_EQ(2, q.Available());  // a failed read consumes nothing
    ASSERT_TRUE(q.Read(out, 2));
    EXPECT_EQ("fg", std::string(out, 2));
    EXPECT_TRUE(q.AtEnd());
    // An empty queue says no even to a request for 0 bytes, yet Read of 0 bytes succeeds on the
    // next line.
    EXPECT_FALSE(q.HasAtLeast(0));
    EXPECT_TRUE(q.Read(out, 0));
}

// Random chunk and read sizes against a plain byte model.
TEST(ChunkQueue, AgreesWithAByteModelOverRandomBoundaries) {
    // The fixed seed repeats the same sequence in every run, so a failing round can be reproduced.
    std::mt19937 random(20240611);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        ChunkQueue q;
        std::string model;
        size_t consumed = 0;
        for (int step = 0; step < 60; ++step) {
            if (random() % 2) {
                std::string chunk(1 + random() % 9, '\0');
                for (char& c : chunk) c = static_cast<char>(random());
                Append(q, chunk);
                model += chunk;
            } else {
                const int n = static_cast<int>(random() % 12);
                const int left = static_cast<int>(model.size() - consumed);
                ASSERT_EQ(left, q.Available());
                // The first condition covers n = 0 on an empty queue, where HasAtLeast is false
                // although Read succeeds.
                EXPECT_EQ(left > 0 && left >= n, q.HasAtLeast(n));
                std::string out(n, '\0');
                const bool ok = q.Read(&out[0], n);
                ASSERT_EQ(n <= left, ok);
                if (ok) {
                    EXPECT_EQ(model.substr(consumed, n), out);
                    consumed += n;
                }
                EXPECT_EQ(consumed == model.size(), q.AtEnd());
            }
        }
        // Whatever the random reads left over must come out here, in order.
        String rest;
        q.TakeAll(rest);
        EXPECT_EQ(model.substr(consumed), Bytes(rest));
        EXPECT_TRUE(q.AtEnd());
    }
}

TEST(ChunkQueue, LengthPrefixedRecords) {
    struct Row {
        const char* what;
        std::vector<std::string> chunks;
        bool ok;
        std::string text;    // when ok; on failure only what happened to "before"
        int availableAfter;  // nothing is consumed on failure
    };
    // A failed read leaves the text alone when no usable length was found (too few bytes, split
    // over two chunks, or negative), but empties it when the length was read and the body is not
    // all there. The length word has to lie whole in the first chunk, while the body may cross
    // chunk borders.
    const Row rows[] = {
        {"record inside one chunk", {Le32(3) + "abcXY"}, true, "abc", 2},
        {"body across three chunks", {Le32(5) + "a", "bc", "deZ"}, true, "abcde", 1},
        {"length ends a chunk", {Le32(2), "xy"}, true, "xy", 0},
        {"empty record", {Le32(0) + "n"}, true, "", 1},
        {"length word straddles chunks", {std::string("\x02\x00", 2), std::string("\x00\x00", 2) + "ab"}, false, "before", 6},
        {"body not all queued yet", {Le32(6) + "abc"}, false, "", 7},
        {"negative length", {Le32(-2) + "abcd"}, false, "before", 8},
        {"damaged length far beyond what is queued", {Le32(0x7FFFFFF0) + "ab"}, false, "", 6},
        {"fewer than four bytes", {"\x01"}, false, "before", 1},
        {"nothing queued", {}, false, "before", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ChunkQueue q;
        for (const std::string& c : row.chunks) Append(q, c);
        String text("before");
        EXPECT_EQ(row.ok, q.ReadString(text));
        EXPECT_EQ(row.text, Bytes(text));
        EXPECT_EQ(row.availableAfter, q.Available());
    }
}

TEST(ChunkQueue, ARecordWaitingForItsBodyIsReadOnceTheNextBlockArrives) {
    ChunkQueue q;
    Append(q, Le32(6) + "abc");
    String text;
    ASSERT_FALSE(q.ReadString(text));
    // The record now takes the 4 + 3 bytes of the first chunk and "def" from this one, leaving the
    // four bytes of the next length word.
    Append(q, "def" + Le32(1));
    ASSERT_TRUE(q.ReadString(text));
    EXPECT_EQ("abcdef", Bytes(text));
    // The next length word lies whole in what is left of the (new) first chunk.
    EXPECT_EQ(1, q.PeekInt32());
    Append(q, "g");
    ASSERT_TRUE(q.ReadString(text));
    EXPECT_EQ("g", Bytes(text));
    EXPECT_TRUE(q.AtEnd());
}

TEST(ChunkQueue, AppendingAndTakingAll) {
    ChunkQueue q;
    String empty;
    // Appending nothing adds no chunk and returns null, so the queue still counts as empty.
    EXPECT_EQ(nullptr, q.AppendBytes("x", 0));
    EXPECT_EQ(nullptr, q.AppendString(empty));
    EXPECT_EQ(nullptr, q.AppendBytesW(L"x", -1));
    EXPECT_TRUE(q.AtEnd());
    EXPECT_FALSE(q.HasAtLeast(0));

    String text("moved");
    // Remembered to prove by address that the text is moved into the queue and out again, not
    // copied. The source string loses its buffer on the way.
    const char* buffer = text.Chars();
    String* chunk = q.AppendString(text);
    ASSERT_NE(nullptr, chunk);
    EXPECT_FALSE(text.HasBuffer());
    EXPECT_EQ(buffer, chunk->Chars());

    String taken("old");
    q.TakeAll(taken);
    EXPECT_EQ(buffer, taken.Chars());  // one chunk: its buffer moves
    EXPECT_TRUE(q.AtEnd());

    String* copy = q.AppendBytes("ab", 2);
    ASSERT_NE(nullptr, copy);
    // Capacity is two bytes more than the content: 4 for two bytes here, and 9 for the seven bytes
    // joined below.
    EXPECT_EQ(4, copy->Capacity());  // exactly sized
    q.AppendBytesW(L"cd", 2);
    q.AppendBytes("e", 1);
    EXPECT_EQ(7, q.Available());
    q.TakeAll(taken);
    // The wide text was queued as its raw UTF-16 bytes, so c and d are each followed by a zero
    // byte: 2 + 4 + 1 = 7.
    EXPECT_EQ(std::string("abc\0d\0e", 7), Bytes(taken));
    EXPECT_EQ(9, taken.Capacity());
    EXPECT_EQ(0, q.Available());

    // Taking from an empty queue still replaces the target, here by a string without a buffer.
    q.TakeAll(taken);
    EXPECT_FALSE(taken.HasBuffer());
}

}  // namespace
