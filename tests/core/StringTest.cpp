/*
 * Exercises the String class through its public interface: growth, splicing, text taken from its
 * own buffer, formatting, hashing, raw access, ownership and allocation failure. Most tests are
 * tables: a row names a starting text, an operation and the expected content, length or capacity,
 * and one loop builds a new String per row and checks it. Content is compared through two helpers
 * that copy the bytes or UTF-16 units out by length. Tests that depend on allocation first swap
 * the process-wide realloc and new-handler through a scope object, which puts the former ones back
 * when it ends. Exact capacities are asserted throughout, so a change to a sizing rule shows up
 * here even where the text stays right.
 */
#include "core/String.h"

#include <malloc.h>

#include <climits>
#include <cstdarg>
#include <cwchar>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/Fatal.h"
#include "core/Memory.h"

namespace {

// The length is passed explicitly, so zero bytes inside the content take part in the comparison
// instead of ending it.
std::string Bytes(const String& s) { return std::string(s.Chars(), s.Length()); }
std::wstring Wide(const String& s) { return std::wstring(s.CharsW(), s.LengthW()); }

// Every reallocation hands out a fresh block and poisons the old one, so a read through a
// pointer into the old content shows up as 0xDD bytes instead of passing by luck.
void* MovingRealloc(void* block, size_t size) {
    // A size of 0 still gets a one-byte block, because malloc(0) may return null and a null result
    // would read as a failed allocation.
    void* fresh = std::malloc(size ? size : 1);
    if (block) {
        // The hook receives no old size, so the heap is asked for it. That works only for blocks
        // that came from malloc or realloc.
        size_t old = _msize(block);
        // The smaller of the two sizes is copied, so shrinking does not write past the fresh block
        // and growing does not read past the old one.
        std::memcpy(fresh, block, old < size ? old : size);
        std::memset(block, 0xDD, old);
        std::free(block);
    }
    return fresh;
}

// Stands for an exhausted heap: a request that reaches the system realloc fails, while a String
// that fits its present capacity goes on working.
void* FailingRealloc(void*, size_t) { return nullptr; }

// Installs a realloc hook for one scope and clears the new-handler with it. With no handler, a
// failed allocation comes out as std::bad_alloc, which the tests can catch. Both settings are
// global, so a String that must be built normally has to exist before the scope opens.
class ScopedRealloc {
public:
    explicit ScopedRealloc(SystemRealloc fn) : previous_(SetSystemRealloc(fn)), handler_(SetNewHandler(nullptr)) {}
    ~ScopedRealloc() {
        // Both former values come back even when an ASSERT leaves the test early, so later tests
        // do not inherit a failing or moving realloc.
        SetSystemRealloc(previous_);
        SetNewHandler(handler_);
    }

private:
    SystemRealloc previous_;
    NewHandler handler_;
};

// A block must hold the text plus two terminator bytes, which fixes the steps. Capacity 15 carries
// 13 bytes; the 14th needs 16, so the block becomes 14 + 14 = 28. At length 131 the need is 133
// against 132, and as 131 is no longer below 128 the slack is 48, giving 179.
TEST(StringGrowth, AppendingByteByByteReallocatesAtTheSlackSteps) {
    struct Step { int length; int capacity; };
    // From an empty String: slack 14 below 128 bytes, then 48.
    const Step expected[] = {{1, 15},    {14, 28},   {27, 41},   {40, 54},  {53, 67},
                             {66, 80},   {79, 93},   {92, 106},  {105, 119}, {118, 132},
                             {131, 179}, {178, 226}};
    String s;
    std::vector<Step> seen;
    // Zero means not seen yet. Each variable keeps the slack of the first reallocation at or past
    // its threshold.
    int firstAbove4096 = 0, firstAbove16384 = 0;
    for (int i = 0; i < 20000; ++i) {
        int before = s.Capacity();
        ASSERT_TRUE(s.AppendChar('x'));
        // A changed capacity is taken as the sign of a reallocation; the length is already the new
        // one, so capacity minus length is the slack just granted.
        if (s.Capacity() != before) {
            seen.push_back({s.Length(), s.Capacity()});
            if (s.Length() >= 4096 && !firstAbove4096) firstAbove4096 = s.Capacity() - s.Length();
            if (s.Length() >= 16384 && !firstAbove16384) firstAbove16384 = s.Capacity() - s.Length();
        }
    }
    // Stops the test if too few steps were recorded, since the loop below indexes seen by the size
    // of expected.
    ASSERT_GE(seen.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].length, seen[i].length);
        EXPECT_EQ(expected[i].capacity, seen[i].capacity);
    }
    EXPECT_EQ(96, firstAbove4096);
    EXPECT_EQ(2048, firstAbove16384);
    EXPECT_EQ(std::string(20000, 'x'), Bytes(s));
}

// SetLength has its own sizing rule, apart from the slack used when appending. Going from 5000
// (capacity 5040) to 4016 leaves exactly 1024 spare and keeps the block; 4015 leaves 1025, so the
// block is cut to 4015 + 40 = 4055. Going from 10 to 40 gives 40 + 2 = 42, the terminator and
// nothing more.
TEST(StringGrowth, SetLengthShrinksOnlyWhenMoreThan1024BytesWouldBeLeft) {
    struct Row { int from; int to; int capacity; const char* why; };
    const Row rows[] = {
        {5000, 4016, 5040, "exactly 1024 left over: kept"},
        {5000, 4015, 4055, "1025 left over: capacity for the new length"},
        {10, 70, 110, "growth from 64 bytes gives 40 bytes of room"},
        {10, 40, 42, "growth below 64 bytes gives just the terminator"},
        {100, 20000, 21024, "long texts get 1024 bytes of room"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        String s;
        // SetLength returns the writable buffer, and the fill gives the content check below
        // something to find after the second resize.
        std::memset(s.SetLength(r.from), 'a', r.from);
        s.SetLength(r.to);
        EXPECT_EQ(r.capacity, s.Capacity());
        EXPECT_EQ(r.to, s.Length());
        // Two zero bytes follow the content, so the same buffer ends properly whether it is read
        // as 8-bit or as UTF-16 text.
        EXPECT_EQ(0, s.Buffer()[r.to]);
        EXPECT_EQ(0, s.Buffer()[r.to + 1]);
        // The last byte that both lengths share: index 4015 for 5000 to 4016, index 9 for 10 to
        // 70.
        EXPECT_EQ('a', s.Buffer()[(r.from < r.to ? r.from : r.to) - 1]) << "content kept";
    }
}

// Length 0 has two forms. SetLength(0) gives the block back and returns null, yet both readers
// still deliver an empty text; ClearKeepCapacity keeps the block and only ends the text at its
// start.
TEST(StringGrowth, LengthZeroFreesTheBufferAndReadsEmpty) {
    String s("abc");
    EXPECT_EQ(nullptr, s.SetLength(0));
    EXPECT_FALSE(s.HasBuffer());
    EXPECT_EQ(0, s.Capacity());
    EXPECT_STREQ("", s.Chars());
    EXPECT_STREQ(L"", s.CharsW());

    s.AssignCStr("abc");
    s.ClearKeepCapacity();
    EXPECT_TRUE(s.HasBuffer());
    EXPECT_EQ(0, s.Length());
    EXPECT_STREQ(L"", s.CharsW()) << "both terminator bytes written";
}

// A false result covers both an invalid range and a call that would change nothing. INT_MAX as
// source length means up to the terminator, so "WXYZ" counts as 4 and the tail "def" moves from
// offset 3 to 5. A count that is too large is cut: at position 4 of "abcdef", 100 becomes 2.
TEST(StringSplice, ReplaceFollowsTheRangeRules) {
    struct Row {
        const char* start; int position; int count; const char* source; int sourceLength;
        bool result; const char* after; const char* why;
    };
    const Row rows[] = {
        {"abcdef", 6, 0, "XY", 2, true, "abcdefXY", "position at the length appends"},
        {"abcdef", 7, 0, "XY", 2, false, "abcdef", "one beyond the length fails"},
        {"abcdef", -1, 1, "XY", 2, false, "abcdef", "negative position fails"},
        {"abcdef", 2, 0, "", 0, false, "abcdef", "count 0 and empty source changes nothing"},
        {"abcdef", 2, 0, nullptr, INT_MAX, false, "abcdef", "null source with INT_MAX is empty"},
        {"abcdef", 2, 0, "XY", 2, true, "abXYcdef", "count 0 inserts"},
        {"abcdef", 1, 2, nullptr, 0, true, "adef", "null source deletes"},
        {"abcdef", 1, 2, "WXYZ", INT_MAX, true, "aWXYZdef", "growing replace moves the tail up"},
        {"abcdef", 1, 4, "Z", 1, true, "aZf", "shrinking replace moves the tail down"},
        {"abcdef", 4, 100, "Z", 1, true, "abcdZ", "count cut to what remains"},
        {"abcdef", 1, 3, "XYZ", 3, true, "aXYZef", "same size overwrites in place"},
        {"abcdef", 2, 1, "XY", -1, false, "abcdef", "negative source length fails"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        String s(r.start);
        EXPECT_EQ(r.result, s.Replace(r.position, r.count, r.source, r.sourceLength));
        EXPECT_EQ(r.after, Bytes(s));
        // The terminator has to follow the new end after growing, shrinking and refused calls
        // alike.
        EXPECT_EQ(0, s.Chars()[s.Length()]);
    }
}

// INT_MAX is cut to the 6 bytes present. The result is empty, and an emptied String gives up its
// block here just as with SetLength(0).
TEST(StringSplice, DeletingEverythingFreesTheBuffer) {
    String s("abcdef");
    EXPECT_TRUE(s.Replace(0, INT_MAX, nullptr, 0));
    EXPECT_FALSE(s.HasBuffer());
    EXPECT_EQ(0, s.Capacity());
}

// Unlike SetLength, the splice leaves a large block alone: going from 3000 bytes to 3 keeps 3040
// although far more than 1024 bytes are spare.
TEST(StringSplice, GrowthThroughTheSpliceKeepsSlackAndNeverShrinks) {
    String s;
    std::memset(s.SetLength(3000), 'a', 3000);  // capacity 3040
    EXPECT_TRUE(s.Replace(0, INT_MAX, "abc", 3));
    EXPECT_EQ(3040, s.Capacity()) << "assignment through the splice keeps the capacity";
    String t("abc");
    EXPECT_EQ(3 + 14, t.Capacity());
    // Opens a gap of 200 bytes at offset 1. The new length 203 does not fit in 17, and being past
    // 128 it gets 48 bytes of slack. The old bytes 1 and 2 land at 201 and 202; the gap itself is
    // left for the caller to fill.
    EXPECT_TRUE(t.Splice(1, 0, 200));
    EXPECT_EQ(203 + 48, t.Capacity());
    EXPECT_EQ('b', t.Chars()[201]);
    EXPECT_EQ('c', t.Chars()[202]);
}

// Sources that point into the String itself, with a realloc that always moves the block.
TEST(StringAliasing, SourcesInsideTheStringAreTakenAsTheyStood) {
    ScopedRealloc moving(MovingRealloc);
    struct Row { const char* why; std::function<void(String&)> edit; const char* after; };
    const Row rows[] = {
        {"assign own middle", [](String& s) { s.Assign(s.Chars() + 2, 3); }, "cde"},
        {"replace growing with own text", [](String& s) { s.Replace(1, 1, s.Chars(), s.Length()); },
         "aabcdefghcdefgh"},
        {"replace shrinking with own tail", [](String& s) { s.Replace(0, 6, s.Chars() + 5, 3); },
         "fghgh"},
        {"insert itself", [](String& s) { s.InsertString(s, 4); }, "abcdabcdefghefgh"},
        {"append itself", [](String& s) { s.Append(s); }, "abcdefghabcdefgh"},
        {"append line of itself", [](String& s) { s.AppendLine(s.Chars(), 2); }, "abcdefghab\r\n"},
        {"concatenate itself", [](String& s) { s.AssignConcat(s.Chars() + 6, "-", s.Chars(), nullptr); },
         "gh-abcdefgh"},
        {"append concatenation of itself",
         [](String& s) { s.AppendConcat("<", s.Chars(), ">", nullptr); }, "abcdefgh<abcdefgh>"},
        {"append pair with itself", [](String& s) { s.AppendPairString("+", s); }, "abcdefgh+abcdefgh"},
        {"format from itself", [](String& s) { s.AssignFormat("%s|%s", s.Chars(), s.Chars() + 4); },
         "abcdefgh|efgh"},
        {"append format of itself", [](String& s) { s.AppendFormat("[%s]", s.Chars()); },
         "abcdefgh[abcdefgh]"},
        {"assign exact own middle", [](String& s) { s.AssignBytesExact(s.Chars() + 1, 2); }, "bc"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        String s;
        s.AssignExact(String("abcdefgh"));  // no spare room: every growth reallocates
        r.edit(s);
        EXPECT_EQ(r.after, Bytes(s));
    }
}

// The arguments point into the buffer that the call itself enlarges. "ab" followed by "ab", "-"
// and "ab" gives "abab-ab"; the text from unit 5 on is then the last "ab", which the second call
// encloses while overwriting it.
TEST(StringAliasing, ConcatenationListsOfOwnTextInBothWidths) {
    ScopedRealloc moving(MovingRealloc);
    String s;
    // The exact form leaves room for the terminator only, so the next append has to reallocate.
    s.AssignWExact(L"ab");
    s.AppendConcatW(s.CharsW(), L"-", s.CharsW(), nullptr);
    EXPECT_EQ(L"abab-ab", Wide(s));
    s.AssignConcatW(L"(", s.CharsW() + 5, L")", nullptr);
    EXPECT_EQ(L"(ab)", Wide(s));
}

// Formatting takes one of two paths by output length, and the capacity tells which one ran. With
// 16383 characters after "ab" the length is 16385 and the splice adds 2048; from 16384 characters
// on, the second pass adds 1024.
TEST(StringFormat, BelowTheStackBufferAndAtItIn8Bit) {
    for (int n : {16383, 16384, 40000}) {
        SCOPED_TRACE(n);
        std::string text(n, 'q');
        String s("ab");
        EXPECT_TRUE(s.AppendFormat("%s", text.c_str()));
        EXPECT_EQ("ab" + text, Bytes(s));
        // The stack path appends through the splice (2048 bytes of room above 16384), the
        // second pass lengthens through the growth policy (1024).
        EXPECT_EQ(n + 2 + (n < 16384 ? 2048 : 1024), s.Capacity());
    }
}

// The same boundary in UTF-16, where the limit counts characters rather than bytes. Capacity is
// not checked here, only that both paths keep whole 16-bit units.
TEST(StringFormat, BelowTheStackBufferAndAtItInUtf16) {
    for (int n : {16383, 16384}) {
        SCOPED_TRACE(n);
        std::wstring text(n, L'\x0416');  // a character whose low byte alone would be wrong
        String s;
        s.AssignW(L"ab");
        EXPECT_TRUE(s.AppendFormatW(L"%s", text.c_str()));
        EXPECT_EQ(L"ab" + text, Wide(s));
    }
}

// At 20000 characters the output is too long for the stack buffer, so the String is lengthened
// while the format argument still points into its old block. The argument has to stay readable
// until the second pass is done.
TEST(StringFormat, LongFormatOfItsOwnTextDoublesIt) {
    ScopedRealloc moving(MovingRealloc);
    std::string text(20000, 'z');
    String s(text.c_str());
    EXPECT_TRUE(s.AppendFormat("%s", s.Chars()));
    EXPECT_EQ(text + text, Bytes(s));
    // The String now holds UTF-16 text. Formatting it onto itself with one extra character gives 2
    // * 17000 + 1 = 34001 units.
    s.AssignW(std::wstring(17000, L'w').c_str());
    EXPECT_TRUE(s.AppendFormatW(L"%s!", s.CharsW()));
    EXPECT_EQ(std::wstring(34000, L'w') + L"!", Wide(s));
}

// The formats follow the Microsoft runtime: I64 marks a 64-bit integer, and in a wide format %s
// takes wide text while %hs takes 8-bit text. The value 0x123456789 needs more than 32 bits, so an
// argument read as an int would print a different number.
TEST(StringFormat, ConversionsOfTheLibrarysFormats) {
    EXPECT_EQ("4886718345 -9 ff", Bytes(String::Format("%I64d %I64d %x", 0x123456789LL, -9LL, 255)));
    EXPECT_EQ(L"4886718345 wide ascii", Wide(String::FormatW(L"%I64d %s %hs", 0x123456789LL, L"wide", "ascii")));
    String s("old");
    s.AssignFormat("%d-%s", 7, "x");
    EXPECT_EQ("7-x", Bytes(s));
    s.AssignFormatW(L"%c%c", L'\x0141', L'a');
    // The literal is split because a hex escape takes every hex digit that follows, and the "a"
    // would become part of the character code.
    EXPECT_EQ(L"\x0141" L"a", Wide(s));
}

// Fixed answers, so a change to the hash cannot pass unnoticed. The sum is the seed, the
// little-endian 4-byte words, the remaining bytes as signed values, and the length. For "\x80\x81"
// that adds -128 - 127 + 2 = -253, taking 0x79E2BC9D to 0x79E2BBA0. For five 0xFF bytes the word
// adds -1, the tail -1 and the length 5, so 3 in total.
TEST(StringHash, KnownAnswers) {
    struct Row { const char* bytes; int n; uint32_t hash; const char* why; };
    const Row rows[] = {
        {"", 0, 0x79E2BC9Du, "empty: the seed"},
        {"\xFF", 1, 0x79E2BC9Du, "tail bytes are signed: -1 + length 1"},
        {"abc", 3, 0x79E2BDC6u, "seed + 97 + 98 + 99 + 3"},
        {"abcd", 4, 0xDE461F02u, "one little-endian word"},
        {"abcdefg", 7, 0xDE462037u, "a word and a three-byte tail"},
        {"\x80\x81", 2, 0x79E2BBA0u, "negative tail bytes"},
        {"\xFF\xFF\xFF\xFF\xFF", 5, 0x79E2BCA0u, "word 0xFFFFFFFF wraps"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // The length is given explicitly and the same bytes go through the method and the free
        // function, which must agree.
        EXPECT_EQ(r.hash, String(r.bytes, r.n).Hash());
        EXPECT_EQ(r.hash, HashBytes(r.bytes, r.n));
    }
    // A null pointer hashes as empty whatever length comes with it: the result is the bare seed,
    // without the 5.
    EXPECT_EQ(0x79E2BC9Du, HashBytes(nullptr, 5));
    String s("xxabcdefgyy");
    EXPECT_EQ(0xDE462037u, s.HashRange(2, 7));
    // Raising the position to 0 does not shorten the count: -4 with count 3 covers the first three
    // bytes, "xxa".
    EXPECT_EQ(String("xxa").Hash(), s.HashRange(-4, 3)) << "position raised to 0";
    EXPECT_EQ(String("yy").Hash(), s.HashRange(9, 100)) << "count cut";
    EXPECT_EQ(0x79E2BC9Du, s.HashRange(50, 3)) << "position beyond the end";
}

// A read must fit entirely within the 5 bytes. Offset 1 is the last one that holds four bytes;
// beyond it the numeric readers return all bits set, while the character readers return 0 and
// PtrAt null. The INT_MIN and INT_MAX rows catch a range check whose own arithmetic overflows.
TEST(StringAccess, ReadersAtTheEdges) {
    const String s("\x01\x02\x03\x04\x05", 5);
    struct Row { int offset; int32_t i32; uint32_t be32; uint16_t u16; uint16_t be16; };
    const Row rows[] = {
        {0, 0x04030201, 0x01020304u, 0x0201, 0x0102},
        {1, 0x05040302, 0x02030405u, 0x0302, 0x0203},     // length - 4: the last four bytes
        {2, -1, 0xFFFFFFFFu, 0x0403, 0x0304},
        {4, -1, 0xFFFFFFFFu, 0xFFFF, 0xFFFF},             // the last byte
        {-1, -1, 0xFFFFFFFFu, 0xFFFF, 0xFFFF},            // before the buffer
        {INT_MIN, -1, 0xFFFFFFFFu, 0xFFFF, 0xFFFF},
        {INT_MAX, -1, 0xFFFFFFFFu, 0xFFFF, 0xFFFF},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.offset);
        EXPECT_EQ(r.i32, s.Int32At(r.offset));
        EXPECT_EQ(r.be32, s.UInt32BEAt(r.offset));
        EXPECT_EQ(r.u16, s.UInt16At(r.offset));
        EXPECT_EQ(r.be16, s.UInt16BEAt(r.offset));
    }
    EXPECT_EQ(0, s.CharAt(-1));
    EXPECT_EQ(0, s.CharAt(5));
    EXPECT_EQ(nullptr, s.PtrAt(5));
    // A UTF-16 index counts pairs of bytes, low byte first: 0x01, 0x02 reads as 0x0201. Five bytes
    // hold two whole characters, so index 2 is already out of range.
    EXPECT_EQ(0x0201, s.CharAtW(0));
    EXPECT_EQ(0, s.CharAtW(2)) << "the odd last byte is no character";
    EXPECT_TRUE(s.IsBadIndexW(2));
    EXPECT_EQ(0, String().CharAtW(0));
}

// A refused write changes nothing, not even the bytes that would have fitted: four bytes at offset
// 2 would end at 6, one past the length.
TEST(StringAccess, WritersRefuseWhatDoesNotFit) {
    String s("abcde");
    EXPECT_FALSE(s.SetInt32At(2, 0x11223344));
    EXPECT_FALSE(s.SetUInt16At(-1, 0x4142));
    EXPECT_FALSE(s.SetUInt16At(4, 0x4142));
    EXPECT_FALSE(s.SetByteAt(5, 'z'));
    EXPECT_FALSE(s.SetCharAtW(2, L'z'));
    EXPECT_EQ("abcde", Bytes(s));
    // Values are stored low byte first. 0x44434241 at offset 1 turns "abcde" into "aABCD", 0x5a59
    // at 3 makes that "aABYZ", and the wide "0" writes a digit and a zero byte over the first two.
    EXPECT_TRUE(s.SetInt32At(1, 0x44434241));
    EXPECT_TRUE(s.SetUInt16At(3, 0x5a59));
    EXPECT_TRUE(s.SetCharAtW(0, L'0'));
    EXPECT_EQ(std::string("0\0BYZ", 5), Bytes(s));
}

// Shows which operations size exactly, which add slack and which leave a fitting block alone.
// Exact sizes are the length plus 2: SetLengthExact(3) gives 5. The W forms take characters, so
// SetLengthExactW(2) gives length 4 and capacity 6. Slack below 2 is raised to 2, which makes 30
// with slack 0 end at 32.
TEST(StringStorage, SizingOperations) {
    struct Row {
        const char* why; std::function<void(String&)> op; int length; int capacity;
    };
    // Each row starts from "abcdef" (capacity 20: 6 bytes and the splice's 14).
    const Row rows[] = {
        {"SetLengthExact", [](String& s) { s.SetLengthExact(3); }, 3, 5},
        {"ShrinkToFit", [](String& s) { s.ShrinkToFit(); }, 6, 8},
        {"SetLengthExactW counts characters", [](String& s) { s.SetLengthExactW(2); }, 4, 6},
        {"slack is added beyond the capacity", [](String& s) { s.SetLengthWithSlack(30, 100); }, 30, 130},
        {"slack below 2 still leaves the terminator", [](String& s) { s.SetLengthWithSlack(30, 0); }, 30, 32},
        {"SetLengthWithSlack never shrinks", [](String& s) { s.SetLengthWithSlack(2, 100); }, 2, 20},
        {"SetCapacity exact", [](String& s) { s.SetCapacity(50); }, 6, 50},
        {"SetCapacity keeps room for the content", [](String& s) { s.SetCapacity(4); }, 6, 8},
        {"SetCapacity of 0 does nothing", [](String& s) { s.SetCapacity(0); }, 6, 20},
        {"EnsureCapacity grows", [](String& s) { s.EnsureCapacity(64); }, 6, 64},
        {"EnsureCapacity never shrinks", [](String& s) { s.EnsureCapacity(3); }, 6, 20},
        {"EnsureCapacityW in characters", [](String& s) { s.EnsureCapacityW(40); }, 6, 80},
        {"EnsureLength within the capacity", [](String& s) { EXPECT_FALSE(s.EnsureLength(10, 5)); }, 10, 20},
        {"EnsureLength never shortens", [](String& s) { EXPECT_FALSE(s.EnsureLength(2, 5)); }, 6, 20},
        {"EnsureLength beyond reallocates", [](String& s) { EXPECT_TRUE(s.EnsureLength(40, 5)); }, 40, 45},
        {"ResetWithCapacity", [](String& s) { EXPECT_NE(nullptr, s.ResetWithCapacity(10)); }, 0, 12},
        {"GrowBy", [](String& s) { EXPECT_EQ(s.Buffer() + 6, s.GrowBy(4)); }, 10, 20},
        {"GrowByW", [](String& s) { s.GrowByW(4); }, 14, 20},
        {"GrowTail of 0", [](String& s) { EXPECT_EQ(s.Buffer() + 6, s.GrowTail(0)); }, 6, 20},
        {"TrySetLengthExact reallocates exactly", [](String& s) { s.TrySetLengthExact(100); }, 100, 102},
        {"TrySetLength keeps a fitting capacity", [](String& s) { s.TrySetLength(12); }, 12, 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        String s("abcdef");
        // The expected capacities in the rows are worked out from this start; another initial size
        // would make them meaningless.
        ASSERT_EQ(20, s.Capacity());
        r.op(s);
        EXPECT_EQ(r.length, s.Length());
        EXPECT_EQ(r.capacity, s.Capacity());
        EXPECT_EQ(0, s.Buffer()[s.Length()]);
        EXPECT_EQ(0, s.Buffer()[s.Length() + 1]);
        // Only the bytes present both before and after are compared, since bytes gained by
        // lengthening have no defined value here.
        const int kept = s.Length() < 6 ? s.Length() : 6;
        EXPECT_EQ(std::string("abcdef", kept), std::string(s.Chars(), kept));
    }
    String empty;
    // Even a request for 0 bytes gives an empty String a real block, and the terminator is already
    // in it.
    EXPECT_NE(nullptr, empty.EnsureCapacity(0));
    EXPECT_STREQ(L"", empty.CharsW()) << "a new block starts with an empty UTF-16 text";
}

// Follows a single block through several owners. TakeFrom, SwapStrings, Detach and the move
// constructor hand over the pointer and leave the giver without a buffer, whereas copy assignment
// makes a second block.
TEST(StringStorage, OwnershipMoves) {
    String a("first"), b("second");
    const char* bufferB = b.Buffer();
    a.TakeFrom(b);
    EXPECT_EQ("second", Bytes(a));
    EXPECT_EQ(bufferB, a.Buffer());
    EXPECT_FALSE(b.HasBuffer());
    EXPECT_EQ(0, b.Capacity());

    SwapStrings(a, b);
    EXPECT_EQ("second", Bytes(b));
    EXPECT_TRUE(a.IsEmpty());

    // From here the block belongs to the caller and has to be freed or adopted again.
    char* block = b.Detach();
    EXPECT_STREQ("second", block);
    EXPECT_FALSE(b.HasBuffer());
    // Adopting with length 3 cuts "second" to "sec". The capacity is taken as 3 + 2, whatever the
    // block's real size.
    a.Adopt(block, 3);
    EXPECT_EQ("sec", Bytes(a));
    EXPECT_EQ(5, a.Capacity());

    // Room for four 16-bit units without a terminator. Adopting two of them uses 4 bytes and
    // leaves the next 2 for the terminator.
    void* wide = std::malloc(8);
    std::memcpy(wide, L"wxyz", 8);
    a.AdoptW(wide, 2);
    EXPECT_EQ(L"wx", Wide(a));
    a.Adopt(std::malloc(4), 0);
    EXPECT_FALSE(a.HasBuffer()) << "an empty adoption frees the block";
    // With no block there is nothing to hold, so the length 5 is ignored.
    a.Adopt(nullptr, 5);
    EXPECT_FALSE(a.HasBuffer());

    String c("moved");
    String d(std::move(c));
    EXPECT_EQ("moved", Bytes(d));
    EXPECT_FALSE(c.HasBuffer());
    c = d;
    EXPECT_EQ("moved", Bytes(c));
    EXPECT_NE(c.Buffer(), d.Buffer()) << "a copy has its own bytes";
}

// Rows start from "abcdef" with capacity 20, so the capacity shows how a form sizes: 20 means the
// block was kept, length + 2 means it was made exact, and 0 means it was freed. "abcde" through
// AssignConcat leaves 15 bytes spare, well within the 1024 the growth policy tolerates.
TEST(StringAssign, FormsAndTheirSizing) {
    struct Row { const char* why; std::function<void(String&)> op; std::string bytes; int capacity; };
    const Row rows[] = {
        {"AssignN stops at the terminator", [](String& s) { s.AssignN("ab", 10); }, "ab", 20},
        {"AssignN cuts", [](String& s) { s.AssignN("abcdef", 2); }, "ab", 20},
        {"Assign of nothing frees", [](String& s) { s.Assign("x", 0); }, "", 0},
        {"AssignCStrExact", [](String& s) { s.AssignCStrExact("xyz"); }, "xyz", 5},
        {"AssignWExactN", [](String& s) { s.AssignWExactN(L"xyz", 2); }, std::string("x\0y\0", 4), 6},
        {"AssignPair in one exact block", [](String& s) { s.AssignPair("ab", 2, "cd", INT_MAX); }, "abcd", 6},
        {"AssignPair with an empty part", [](String& s) { s.AssignPair("", 0, "cd", 2); }, "cd", 20},
        {"AssignStringStrW", [](String& s) { s.AssignStringStrW(String(L"a"), L"b"); }, std::string("a\0b\0", 4), 6},
        {"AssignFirstLine stops at CR", [](String& s) { s.AssignFirstLine("one\rtwo"); }, "one", 20},
        {"AssignFirstLine stops at LF", [](String& s) { s.AssignFirstLine("one\ntwo"); }, "one", 20},
        {"AssignFirstLine of null clears", [](String& s) { s.AssignFirstLine(nullptr); }, "", 0},
        {"AssignWidened zero-extends", [](String& s) { s.AssignWidened("a\xE9"); }, std::string("a\0\xE9\0", 4), 6},
        {"AssignNarrowed keeps low bytes", [](String& s) { s.AssignNarrowed(L"a\x3B1"); }, "a\xB1", 4},
        {"AssignByteSwappedW", [](String& s) { s.AssignByteSwappedW(L"\x1234\x0041", INT_MAX); }, std::string("\x12\x34\x00\x41", 4), 20},
        {"AssignConcat sizes through the growth policy", [](String& s) { s.AssignConcat("ab", "cd", "e", nullptr); }, "abcde", 20},
        {"AssignConcat of nothing frees", [](String& s) { s.AssignConcat(nullptr); }, "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        String s("abcdef");
        r.op(s);
        EXPECT_EQ(r.bytes, Bytes(s));
        EXPECT_EQ(r.capacity, s.Capacity());
    }
    // The list ends at the null pointer. Seven characters plus the two terminator bytes make the 9
    // checked below.
    String built = ConcatStrings("one", "-", "two", nullptr);
    EXPECT_EQ("one-two", Bytes(built));
    EXPECT_EQ(9, built.Capacity()) << "exactly the total";
    EXPECT_EQ(L"\x3B1\x3B2", Wide(ConcatStringsW(L"\x3B1", L"\x3B2", nullptr)));
    EXPECT_EQ("ab", Bytes(String::FromStringAndCStr(String("a"), "b")));
    EXPECT_EQ("ab", Bytes(String::FromCStrAndString("a", String("b"))));
    EXPECT_EQ(L"ab", Wide(String::FromUtf16AndString(L"a", String(L"b"))));
    EXPECT_EQ(L"ab", Wide(String::FromStringAndUtf16(String(L"a"), L"b")));
}

// Turns a plain argument list into the va_list that the V form takes. The caller has to end the
// list with a null pointer.
void AppendList(String& s, ...) {
    va_list texts;
    va_start(texts, s);
    s.AppendConcatV(texts);
    va_end(texts);
}

void AssignList(String& s, ...) {
    va_list texts;
    va_start(texts, s);
    s.AssignConcatV(texts);
    va_end(texts);
}

// An empty text inside a list adds nothing and does not end it; only null does. "abcd" plus 6 + 0
// + 8 bytes makes 18, which no longer fits in 16, so the block grows to 18 + 1024.
TEST(StringAppend, ListsAndLines) {
    String s("ab");
    AppendList(s, "cd", nullptr);
    EXPECT_EQ(16, s.Capacity()) << "within the capacity: no reallocation";
    AppendList(s, "efghij", "", "klmnopqr", nullptr);
    EXPECT_EQ("abcdefghijklmnopqr", Bytes(s));
    EXPECT_EQ(18 + 1024, s.Capacity()) << "argument lists append with 1024 bytes of room";
    AssignList(s, "x", "y", nullptr);
    EXPECT_EQ("xy", Bytes(s));
    // Leaving 1040 bytes spare would make SetLength cut the block. The list form does not follow
    // that rule.
    EXPECT_EQ(18 + 1024, s.Capacity()) << "the capacity is kept";
    AssignList(s, s.Chars(), s.Chars(), nullptr);
    EXPECT_EQ("xyxy", Bytes(s));

    String line;
    line.AppendLine("one", INT_MAX);
    // A negative length counts as an empty text, yet the line break is still added, which gives
    // the blank line in the result.
    line.AppendLine("two", -5);
    line.AppendLineString(String("3"));
    EXPECT_EQ("one\r\n\r\n3\r\n", Bytes(line));

    struct Row { const char* start; const char* text; const wchar_t* textW; const char* after; };
    const Row rows[] = {
        {"", "x", L"x", "x"},              // nothing to separate from
        {"a", "x", L"x", "a\r\nx"},
        {"a\r\n", "x", L"x", "a\r\nx"},    // already on a new line
        {"a\n", "x", L"x", "a\nx"},
        {"a", "", L"", "a"},               // an empty text adds nothing
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.start);
        String t(r.start);
        t.AppendOnNewLine(r.text);
        EXPECT_EQ(r.after, Bytes(t));
        String w, expected;
        // The wide start and the wide expectation are made from the same row by widening, so both
        // widths must follow the same line-break rule.
        w.AssignWidened(r.start);
        w.AppendOnNewLineW(r.textW);
        expected.AssignWidened(r.after);
        EXPECT_EQ(Wide(expected), Wide(w));
    }
    String zero("a\0", 2);
    zero.AppendOnNewLine("x");
    EXPECT_EQ(std::string("a\0x", 3), Bytes(zero)) << "a zero character ends a line too";

    String n;
    // INT_MIN has no positive counterpart in an int, so a conversion that simply negates the value
    // would overflow.
    n.AppendIntW(INT_MIN);
    n.AppendCharW(L' ');
    n.AppendIntW(0);
    n.AppendCharW(L' ');
    n.AppendIntW(42);
    EXPECT_EQ(L"-2147483648 0 42", Wide(n));

    String pair;
    pair.AppendPairW(L"a", L"b");
    pair.AppendStringPairW(String(L"c"), L"d");
    pair.AppendPairStringW(L"e", String(L"f"));
    EXPECT_EQ(L"abcdef", Wide(pair));
}

// Positions, counts and fill lengths in the W forms are in characters. A position equal to the
// length still inserts, while one beyond it fails and leaves the text alone. SpliceW only opens
// the gap, so its row writes the new character afterwards.
TEST(StringEdit, InsertsAndFills) {
    struct Row { const char* why; std::function<bool(String&)> op; bool result; std::wstring after; };
    // Each row starts from the UTF-16 text "abcd".
    const Row rows[] = {
        {"InsertW stops at the text's end", [](String& s) { return s.InsertW(L"XY", 1, 10); }, true, L"aXYbcd"},
        {"InsertW at most n", [](String& s) { return s.InsertW(L"XYZ", 4, 2); }, true, L"abcdXY"},
        {"InsertCharW", [](String& s) { return s.InsertCharW(L'\x3B1', 2); }, true, L"ab\x3B1" L"cd"},
        {"InsertStrW beyond the end fails", [](String& s) { return s.InsertStrW(L"X", 5); }, false, L"abcd"},
        {"ReplaceRangeByCharW", [](String& s) { return s.ReplaceRangeByCharW(1, 2, L'-'); }, true, L"a-d"},
        {"ReplaceRangeFillW", [](String& s) { return s.ReplaceRangeFillW(1, 1, L'*', 3); }, true, L"a***cd"},
        {"ReplaceRangeStringW", [](String& s) { return s.ReplaceRangeStringW(0, INT_MAX, String(L"new")); }, true, L"new"},
        {"DeleteW to the end", [](String& s) { return s.DeleteW(1, INT_MAX); }, true, L"a"},
        {"SpliceW then write", [](String& s) { bool ok = s.SpliceW(1, 0, 1); s.SetCharAtW(1, L'!'); return ok; }, true, L"a!bcd"},
        {"EncloseW", [](String& s) { return s.EncloseW(L'"'); }, true, L"\"abcd\""},
        {"ReplaceW with INT_MAX source", [](String& s) { return s.ReplaceW(3, 1, L"XYZ", INT_MAX); }, true, L"abcXYZ"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        String s(L"abcd");
        EXPECT_EQ(r.result, r.op(s));
        EXPECT_EQ(r.after, Wide(s));
    }

    // These edits build on one another, so their order matters. InsertFill takes the number before
    // the position: three dots at offset 2.
    String b("abcd");
    EXPECT_TRUE(b.InsertFill('.', 3, 2));
    EXPECT_EQ("ab...cd", Bytes(b));
    EXPECT_TRUE(b.SpliceFill(0, 2, '#', 1));
    EXPECT_EQ("#...cd", Bytes(b));
    EXPECT_TRUE(b.PrependCStr(">"));
    // The result is the length of the inserted text, not the number of bytes replaced: the four
    // bytes "#..." give way to "xyz" and 3 comes back.
    EXPECT_EQ(3, b.ReplaceRangeStr(1, 4, "xyz"));
    EXPECT_EQ(">xyzcd", Bytes(b));
    // Returns the start of the new gap, whose two bytes the caller must fill. Null means no gap
    // was opened, because the position lies beyond the end or the size is 0.
    char* gap = b.InsertGap(1, 2);
    ASSERT_NE(nullptr, gap);
    gap[0] = '[';
    gap[1] = ']';
    EXPECT_EQ(">[]xyzcd", Bytes(b));
    EXPECT_EQ(nullptr, b.InsertGap(100, 2));
    EXPECT_EQ(nullptr, b.InsertGap(1, 0));
    EXPECT_EQ(2, String(L"ab").ReplaceRangeStrW(0, 0, L"cd"));
}

// The remove calls return how much really went, in bytes or, for the W forms, in characters.
// KeepRange returns only what was dropped in front: keeping 3 bytes at 2 drops 5 in total but
// returns 2. A negative position uses up part of the count, so -2 with 5 ends at offset 3 and
// keeps "abc".
TEST(StringEdit, RemovingAndKeeping) {
    struct Row { const char* why; std::function<int(String&)> op; int result; const char* after; };
    const Row rows[] = {
        {"RemoveFirst", [](String& s) { return s.RemoveFirst(2); }, 2, "cdefgh"},
        {"RemoveFirst cut to the length", [](String& s) { return s.RemoveFirst(100); }, 8, ""},
        {"RemoveFirst of 0", [](String& s) { return s.RemoveFirst(0); }, 0, "abcdefgh"},
        {"RemoveLast", [](String& s) { return s.RemoveLast(3); }, 3, "abcde"},
        {"RemoveFirstW in characters", [](String& s) { return s.RemoveFirstW(1); }, 1, "cdefgh"},
        {"RemoveLastW cut", [](String& s) { return s.RemoveLastW(9); }, 4, ""},
        {"KeepRange middle", [](String& s) { return s.KeepRange(2, 3); }, 2, "cde"},
        {"KeepRange to the end does not wrap", [](String& s) { return s.KeepRange(2, INT_MAX); }, 2, "cdefgh"},
        {"KeepRange negative position", [](String& s) { return s.KeepRange(-2, 5); }, 0, "abc"},
        {"KeepRange beyond the end", [](String& s) { return s.KeepRange(10, 5); }, 8, ""},
        {"KeepRangeW", [](String& s) { return s.KeepRangeW(1, 2); }, 1, "cdef"},
        {"KeepRangeW to the end", [](String& s) { return s.KeepRangeW(3, INT_MAX); }, 3, "gh"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        String s("abcdefgh");
        EXPECT_EQ(r.result, r.op(s));
        EXPECT_EQ(r.after, Bytes(s));
    }
}

// TruncateW returns true only if it shortened the text; a length already reached or a negative one
// leaves it as it was.
TEST(StringEdit, CharacterCuts) {
    String s(L"abcd");
    EXPECT_FALSE(s.TruncateW(4)) << "n equal to the character count";
    EXPECT_FALSE(s.TruncateW(-1));
    EXPECT_EQ(L"abcd", Wide(s));
    EXPECT_TRUE(s.TruncateW(2));
    EXPECT_EQ(L"ab", Wide(s));

    // e + acute, then a, then a combining mark run of two.
    const wchar_t* marked = L"e\x301" L"a\x300\x20D0" L"z";
    // Six units, but combining marks do not count on their own, leaving "e", "a" and "z" as the
    // three visible characters.
    EXPECT_EQ(3, String(marked).VisibleLengthW());
    struct Row { int n; bool cut; std::wstring after; };
    const Row rows[] = {
        {1, true, L"e\x301"},                 // the mark stays with its letter
        {2, true, L"e\x301" L"a\x300\x20D0"},
        {3, false, marked},                   // no more than n visible characters
        {0, true, L""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        String t(marked);
        // Cutting to 2 keeps five units: two letters and the three marks that belong to them.
        EXPECT_EQ(r.cut, t.CutVisibleW(r.n));
        EXPECT_EQ(r.after, Wide(t));
    }

    // The width is a minimum unless kPadCut also makes it a maximum. It counts units unless
    // kPadVisible is set: "e" with its accent padded to 3 gets one dot by units and two by visible
    // characters.
    struct PadRow { const wchar_t* text; int width; unsigned flags; std::wstring after; };
    const PadRow pads[] = {
        {L"ab", 4, 0, L"ab.."},
        {L"ab", 4, String::kPadFront, L"..ab"},
        {L"abcdef", 4, 0, L"abcdef"},                                     // never cut without 0x2
        {L"abcdef", 4, String::kPadCut, L"abcd"},
        {L"e\x301", 3, 0, L"e\x301."},                                    // counts units
        {L"e\x301", 3, String::kPadVisible, L"e\x301.."},                 // counts what is seen
        {L"e\x301xyz", 2, String::kPadVisible | String::kPadCut, L"e\x301x"},
    };
    for (const PadRow& p : pads) {
        SCOPED_TRACE(p.flags);
        String t(p.text);
        t.PadW(p.width, L'.', p.flags);
        EXPECT_EQ(p.after, Wide(t));
    }
}

TEST(StringEdit, CutsAtZeroCharacters) {
    String s("ab\0cd", 5);
    // Returns the new length, which is the offset of the first zero. The block is then reallocated
    // to 2 + 2 bytes.
    EXPECT_EQ(2, s.CutAtNul());
    EXPECT_EQ("ab", Bytes(s));
    EXPECT_EQ(4, s.Capacity()) << "capacity made exact";

    String w(L"ab");
    w.AppendCharW(0);
    w.AppendW(L"cd");
    EXPECT_EQ(2, w.CutAtNulW());
    EXPECT_EQ(L"ab", Wide(w));

    // Content written into the buffer by an outside call.
    String out;
    // Only capacity is reserved: ten characters are 20 bytes, and the length is still 0. An
    // outside writer can fill the buffer, after which CutAtNulInPlaceW takes the length from the
    // terminator it finds and keeps the block.
    wchar_t* buffer = out.EnsureCapacityW(10);
    std::wcscpy(buffer, L"filled");
    EXPECT_EQ(6, out.CutAtNulInPlaceW());
    EXPECT_EQ(L"filled", Wide(out));
    EXPECT_EQ(20, out.Capacity());

    String full;
    // Eight bytes are room for four units, but the last must stay free for the terminator. With no
    // zero to find, the length therefore stops at 3 and a zero is written at index 3.
    std::memset(full.EnsureCapacity(8), 'x', 8);  // no zero anywhere within the capacity
    EXPECT_EQ(3, full.CutAtNulInPlaceW());
    EXPECT_EQ(0, full.CharsW()[3]);

    String empty;
    EXPECT_EQ(0, empty.CutAtNulInPlaceW());
    EXPECT_EQ(0, empty.CutAtNul());
    EXPECT_FALSE(empty.HasBuffer());

    // 0xE9 is negative as a signed char; widening must give 0x00E9 and not 0xFFE9.
    String widen("a\xE9z");
    EXPECT_NE(nullptr, widen.WidenInPlace());
    EXPECT_EQ(L"a\xE9z", Wide(widen));
    EXPECT_EQ(nullptr, empty.WidenInPlace());
}

// The start is raised to 0 before the count applies, so -3 with count 2 gives "ab", unlike
// KeepRange, where the negative part uses up the count. A failed call empties the target rather
// than leaving "old" in it.
TEST(StringCopyOut, RangesAndTargets) {
    struct Row { int start; int count; bool ok; const char* part; const char* rest; };
    const Row rows[] = {
        {2, 3, true, "cde", "abfgh"},
        {-3, 2, true, "ab", "cdefgh"},     // start raised to 0
        {6, 100, true, "gh", "abcdef"},    // count cut
        {8, 1, false, "", "abcdefgh"},     // nothing left at the end
        {3, 0, false, "", "abcdefgh"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.start);
        String s("abcdefgh");
        String target("old");
        // SubstringTo takes the count before the start, the reverse of Mid and Extract.
        EXPECT_EQ(r.ok, s.SubstringTo(target, r.count, r.start));
        EXPECT_EQ(r.part, Bytes(target));
        EXPECT_EQ(r.part, Bytes(s.Mid(r.start, r.count)));
        // Extract also removes the part from the String, so it has to come after the two calls
        // that only read.
        EXPECT_EQ(r.part, Bytes(s.Extract(r.start, r.count)));
        EXPECT_EQ(r.rest, Bytes(s));
    }
    String self("abcdefgh");
    // Source and target are the same String, so the part must survive the replacement of the text
    // it is taken from.
    EXPECT_TRUE(self.SubstringTo(self, 3, 2));
    EXPECT_EQ("cde", Bytes(self));

    String w(L"abcdef");
    EXPECT_EQ(L"cd", Wide(w.MidW(2, 2)));
    EXPECT_EQ(L"ef", Wide(w.ExtractW(4, 5)));
    EXPECT_EQ(L"abcd", Wide(w));
    EXPECT_TRUE(w.SubstringToW(w, INT_MAX, 1));
    EXPECT_EQ(L"bcd", Wide(w));

    wchar_t out[4] = {L'x', L'x', L'x', L'x'};
    // The wide copy writes up to n characters and then a zero, so the target needs room for n + 1.
    // The 8-bit CopyTo below writes no terminator and reports false when nothing was copied.
    EXPECT_TRUE(w.CopyToW(out, 0));
    EXPECT_EQ(0, out[0]) << "n = 0 writes only the zero character";
    EXPECT_EQ(L'x', out[1]);
    EXPECT_TRUE(w.CopyToW(out, 2));
    EXPECT_STREQ(L"bc", out);
    EXPECT_FALSE(w.CopyToW(out, -1));
    EXPECT_FALSE(w.CopyToW(nullptr, 2));
    char bytes[4] = {'x', 'x', 'x', 'x'};
    EXPECT_TRUE(String("ab").CopyTo(bytes, 4));
    EXPECT_EQ('x', bytes[2]) << "no terminator";
    EXPECT_FALSE(String().CopyTo(bytes, 4));
    EXPECT_FALSE(String("ab").CopyTo(bytes, 0));

    String a("abc"), b("xyz"), c("longer");
    EXPECT_EQ(&c, &String::Longer(a, c));
    const String& equal = String::Longer(a, b);
    // With equal lengths the String whose buffer lies at the higher address wins, so the
    // expectation has to be computed at run time.
    EXPECT_EQ(b.Buffer() > a.Buffer() ? &b : &a, &equal);
    // One past the content still counts as owned: that is where the terminator stands.
    EXPECT_TRUE(a.OwnsPointer(a.Chars() + 3));
    EXPECT_FALSE(a.OwnsPointer(b.Chars()));
}

// The position is left on the delimiter, so the caller steps over it: "key" stops at 3 and the
// next scan starts at 4. Reaching the end still delivers the token but returns false unless
// kTokenEndIsDelimiter is set, so a loop that looks only at the result would miss "next". A start
// outside the text changes neither token nor position.
TEST(StringCopyOut, ScanTokens) {
    struct Row { std::string text; int from; unsigned flags; bool result; std::string token; int to; };
    const std::string kv = "key=value;next";
    const std::string nul("ab\0cd;", 6);
    const Row rows[] = {
        {kv, 0, 0, true, "key", 3},
        {kv, 4, 0, true, "value", 9},
        {kv, 10, 0, false, "next", 14},                                // end of the content
        {kv, 10, String::kTokenEndIsDelimiter, true, "next", 14},
        {nul, 0, 0, true, nul.substr(0, 5), 5},                        // a zero byte is content
        {nul, 0, String::kTokenEndsAtNul, true, "ab", 2},
        {"abc", 4, 0, false, "untouched", 4},                          // outside
        {"abc", -1, 0, false, "untouched", -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.from);
        String s(r.text.data(), static_cast<int>(r.text.size()));
        String token("untouched");
        int position = r.from;
        EXPECT_EQ(r.result, s.ScanToken(position, "=;", &token, r.flags));
        EXPECT_EQ(r.token, Bytes(token));
        EXPECT_EQ(r.to, position);
    }
    int position = 0;
    EXPECT_TRUE(String("a;b").ScanToken(position, ";", nullptr, 0)) << "no target needed";
    EXPECT_EQ(1, position);
}

// The death-test reader turns CR LF into LF, so the exact text is shown with CR and LF spelled out.
void PrintFatal(const char* message) {
    // The loop ends at the terminator and maps only CR and LF, so the matcher can tell the two
    // line-end characters apart.
    for (const char* p = message; *p; ++p) {
        if (*p == '\r') {
            std::fputs("\\r", stderr);
        } else if (*p == '\n') {
            std::fputs("\\n", stderr);
        } else {
            std::fputc(*p, stderr);
        }
    }
    std::fflush(stderr);
}

// At returns a reference that can be written through, so it has no value to return for a bad index
// and ends the process instead. Index 3 is the terminator: inside the buffer, but not content.
TEST(StringAccessDeathTest, AtOutsideTheContentIsFatal) {
    String s("abc");
    EXPECT_EQ('c', s.At(2));
    s.At(0) = 'X';
    EXPECT_EQ("Xbc", Bytes(s));
    for (int bad : {3, -1}) {
        SCOPED_TRACE(bad);
        // The statement runs in a child process, so the callback installed there does not affect
        // later tests. It must be set before the bad access, as the message is printed on the way
        // out.
        EXPECT_EXIT(
            {
                SetFatalCallback(PrintFatal);
                s.At(bad) = 'y';
            },
            ::testing::ExitedWithCode(-1),
            ::testing::HasSubstr("Internal Fatal Error\\r\\nModule: kx_core\\r\\nLine: 21352"));
    }
}

// The Try forms report an allocation failure and leave the String exactly as it was.
TEST(StringAllocationFailure, TryFormsLeaveTheStringUnchanged) {
    struct Row { const char* why; std::function<bool(String&)> attempt; };
    const Row rows[] = {
        {"TrySetLength", [](String& s) { return s.TrySetLength(500) != nullptr; }},
        {"TrySetLengthExact", [](String& s) { return s.TrySetLengthExact(500) != nullptr; }},
        {"TryGrowBy", [](String& s) { return s.TryGrowBy(500) != nullptr; }},
        {"ResetWithCapacity", [](String& s) { return s.ResetWithCapacity(500) != nullptr; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        String s("keep me");
        const char* buffer = s.Buffer();
        const int capacity = s.Capacity();
        {
            ScopedRealloc failing(FailingRealloc);
            EXPECT_FALSE(r.attempt(s));
        }
        EXPECT_EQ("keep me", Bytes(s));
        EXPECT_EQ(buffer, s.Buffer());
        EXPECT_EQ(capacity, s.Capacity());
    }
}

TEST(StringAllocationFailure, TryAssignEmptiesAndRaisingFormsDoNotReturn) {
    String s("keep me");
    {
        // The failure is limited to this inner scope, because the String is given new text right
        // after it.
        ScopedRealloc failing(FailingRealloc);
        // Assignment is the exception among the Try forms: after a failure the old text is gone
        // and the String is empty.
        EXPECT_FALSE(s.TryAssignBytesExact("new text", INT_MAX));
    }
    EXPECT_FALSE(s.HasBuffer());

    s.AssignCStr("keep me");
    // Built while allocation still works, and long enough that appending it cannot fit in the
    // block of "keep me".
    const String longer(std::string(100, 'x').c_str());
    {
        ScopedRealloc failing(FailingRealloc);
        EXPECT_THROW(s.SetLength(500), std::bad_alloc);
        EXPECT_THROW(s.Append(longer), std::bad_alloc);
    }
    EXPECT_EQ("keep me", Bytes(s)) << "a failed growth keeps the content";
}

// Adding INT_MAX - 1 to 3 exceeds the range of int, and a wrapped sum would be a negative length.
// The Try form reports this with null and the others by throwing, in both cases before the content
// is touched.
TEST(StringAllocationFailure, LengthsThatWouldOverflowFailInsteadOfWrapping) {
    ScopedRealloc real(nullptr);  // no new-handler: the library's would end the program
    String s("abc");
    EXPECT_EQ(nullptr, s.TryGrowBy(INT_MAX - 1));
    EXPECT_THROW(s.GrowBy(INT_MAX - 1), std::bad_alloc);
    EXPECT_THROW(s.GrowTail(INT_MAX), std::bad_alloc);
    EXPECT_EQ("abc", Bytes(s)) << "content not cleared by a wrapped length";
    // A negative amount is refused with null and does not throw, unlike the overflowing one.
    EXPECT_EQ(nullptr, s.GrowBy(-1));
}

}  // namespace
