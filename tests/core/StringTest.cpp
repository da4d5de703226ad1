#include "core/String.h"

#include <malloc.h>

#include <climits>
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

std::string Bytes(const String& s) { return std::string(s.Chars(), s.Length()); }
std::wstring Wide(const String& s) { return std::wstring(s.CharsW(), s.LengthW()); }

// Every reallocation hands out a fresh block and poisons the old one, so a read through a
// pointer into the old content shows up as 0xDD bytes instead of passing by luck.
void* MovingRealloc(void* block, size_t size) {
    void* fresh = std::malloc(size ? size : 1);
    if (block) {
        size_t old = _msize(block);
        std::memcpy(fresh, block, old < size ? old : size);
        std::memset(block, 0xDD, old);
        std::free(block);
    }
    return fresh;
}

void* FailingRealloc(void*, size_t) { return nullptr; }

class ScopedRealloc {
public:
    explicit ScopedRealloc(SystemRealloc fn) : previous_(SetSystemRealloc(fn)), handler_(SetNewHandler(nullptr)) {}
    ~ScopedRealloc() {
        SetSystemRealloc(previous_);
        SetNewHandler(handler_);
    }

private:
    SystemRealloc previous_;
    NewHandler handler_;
};

TEST(StringGrowth, AppendingByteByByteReallocatesAtTheSlackSteps) {
    struct Step { int length; int capacity; };
    // From an empty String: slack 14 below 128 bytes, then 48.
    const Step expected[] = {{1, 15},    {14, 28},   {27, 41},   {40, 54},  {53, 67},
                             {66, 80},   {79, 93},   {92, 106},  {105, 119}, {118, 132},
                             {131, 179}, {178, 226}};
    String s;
    std::vector<Step> seen;
    int firstAbove4096 = 0, firstAbove16384 = 0;
    for (int i = 0; i < 20000; ++i) {
        int before = s.Capacity();
        ASSERT_TRUE(s.AppendChar('x'));
        if (s.Capacity() != before) {
            seen.push_back({s.Length(), s.Capacity()});
            if (s.Length() >= 4096 && !firstAbove4096) firstAbove4096 = s.Capacity() - s.Length();
            if (s.Length() >= 16384 && !firstAbove16384) firstAbove16384 = s.Capacity() - s.Length();
        }
    }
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
        std::memset(s.SetLength(r.from), 'a', r.from);
        s.SetLength(r.to);
        EXPECT_EQ(r.capacity, s.Capacity());
        EXPECT_EQ(r.to, s.Length());
        EXPECT_EQ(0, s.Buffer()[r.to]);
        EXPECT_EQ(0, s.Buffer()[r.to + 1]);
        EXPECT_EQ('a', s.Buffer()[(r.from < r.to ? r.from : r.to) - 1]) << "content kept";
    }
}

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
        EXPECT_EQ(0, s.Chars()[s.Length()]);
    }
}

TEST(StringSplice, DeletingEverythingFreesTheBuffer) {
    String s("abcdef");
    EXPECT_TRUE(s.Replace(0, INT_MAX, nullptr, 0));
    EXPECT_FALSE(s.HasBuffer());
    EXPECT_EQ(0, s.Capacity());
}

TEST(StringSplice, GrowthThroughTheSpliceKeepsSlackAndNeverShrinks) {
    String s;
    std::memset(s.SetLength(3000), 'a', 3000);  // capacity 3040
    EXPECT_TRUE(s.Replace(0, INT_MAX, "abc", 3));
    EXPECT_EQ(3040, s.Capacity()) << "assignment through the splice keeps the capacity";
    String t("abc");
    EXPECT_EQ(3 + 14, t.Capacity());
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

TEST(StringAliasing, ConcatenationListsOfOwnTextInBothWidths) {
    ScopedRealloc moving(MovingRealloc);
    String s;
    s.AssignWExact(L"ab");
    s.AppendConcatW(s.CharsW(), L"-", s.CharsW(), nullptr);
    EXPECT_EQ(L"abab-ab", Wide(s));
    s.AssignConcatW(L"(", s.CharsW() + 5, L")", nullptr);
    EXPECT_EQ(L"(ab)", Wide(s));
}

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

TEST(StringFormat, LongFormatOfItsOwnTextDoublesIt) {
    ScopedRealloc moving(MovingRealloc);
    std::string text(20000, 'z');
    String s(text.c_str());
    EXPECT_TRUE(s.AppendFormat("%s", s.Chars()));
    EXPECT_EQ(text + text, Bytes(s));
    s.AssignW(std::wstring(17000, L'w').c_str());
    EXPECT_TRUE(s.AppendFormatW(L"%s!", s.CharsW()));
    EXPECT_EQ(std::wstring(34000, L'w') + L"!", Wide(s));
}

TEST(StringFormat, ConversionsOfTheLibrarysFormats) {
    EXPECT_EQ("4886718345 -9 ff", Bytes(String::Format("%I64d %I64d %x", 0x123456789LL, -9LL, 255)));
    EXPECT_EQ(L"4886718345 wide ascii", Wide(String::FormatW(L"%I64d %s %hs", 0x123456789LL, L"wide", "ascii")));
    String s("old");
    s.AssignFormat("%d-%s", 7, "x");
    EXPECT_EQ("7-x", Bytes(s));
    s.AssignFormatW(L"%c%c", L'\x0141', L'a');
    EXPECT_EQ(L"\x0141" L"a", Wide(s));
}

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
        EXPECT_EQ(r.hash, String(r.bytes, r.n).Hash());
        EXPECT_EQ(r.hash, HashBytes(r.bytes, r.n));
    }
    EXPECT_EQ(0x79E2BC9Du, HashBytes(nullptr, 5));
    String s("xxabcdefgyy");
    EXPECT_EQ(0xDE462037u, s.HashRange(2, 7));
    EXPECT_EQ(String("xxa").Hash(), s.HashRange(-4, 3)) << "position raised to 0";
    EXPECT_EQ(String("yy").Hash(), s.HashRange(9, 100)) << "count cut";
    EXPECT_EQ(0x79E2BC9Du, s.HashRange(50, 3)) << "position beyond the end";
}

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
    EXPECT_EQ(0x0201, s.CharAtW(0));
    EXPECT_EQ(0, s.CharAtW(2)) << "the odd last byte is no character";
    EXPECT_TRUE(s.IsBadIndexW(2));
    EXPECT_EQ(0, String().CharAtW(0));
}

TEST(StringAccess, WritersRefuseWhatDoesNotFit) {
    String s("abcde");
    EXPECT_FALSE(s.SetInt32At(2, 0x11223344));
    EXPECT_FALSE(s.SetUInt16At(-1, 0x4142));
    EXPECT_FALSE(s.SetUInt16At(4, 0x4142));
    EXPECT_FALSE(s.SetByteAt(5, 'z'));
    EXPECT_FALSE(s.SetCharAtW(2, L'z'));
    EXPECT_EQ("abcde", Bytes(s));
    EXPECT_TRUE(s.SetInt32At(1, 0x44434241));
    EXPECT_TRUE(s.SetUInt16At(3, 0x5a59));
    EXPECT_TRUE(s.SetCharAtW(0, L'0'));
    EXPECT_EQ(std::string("0\0BYZ", 5), Bytes(s));
}

// The death-test reader turns CR LF into LF, so the exact text is shown with CR and LF spelled out.
void PrintFatal(const char* message) {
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

TEST(StringAccessDeathTest, AtOutsideTheContentIsFatal) {
    String s("abc");
    EXPECT_EQ('c', s.At(2));
    s.At(0) = 'X';
    EXPECT_EQ("Xbc", Bytes(s));
    for (int bad : {3, -1}) {
        SCOPED_TRACE(bad);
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
        ScopedRealloc failing(FailingRealloc);
        EXPECT_FALSE(s.TryAssignBytesExact("new text", INT_MAX));
    }
    EXPECT_FALSE(s.HasBuffer());

    s.AssignCStr("keep me");
    const String longer(std::string(100, 'x').c_str());
    {
        ScopedRealloc failing(FailingRealloc);
        EXPECT_THROW(s.SetLength(500), std::bad_alloc);
        EXPECT_THROW(s.Append(longer), std::bad_alloc);
    }
    EXPECT_EQ("keep me", Bytes(s)) << "a failed growth keeps the content";
}

TEST(StringAllocationFailure, LengthsThatWouldOverflowFailInsteadOfWrapping) {
    String s("abc");
    EXPECT_EQ(nullptr, s.TryGrowBy(INT_MAX - 1));
    EXPECT_THROW(s.GrowBy(INT_MAX - 1), std::bad_alloc);
    EXPECT_THROW(s.GrowTail(INT_MAX), std::bad_alloc);
    EXPECT_EQ("abc", Bytes(s)) << "content not cleared by a wrapped length";
    EXPECT_EQ(nullptr, s.GrowBy(-1));
}

}  // namespace
