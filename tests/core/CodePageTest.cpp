/*
 * Checks the conversions between UTF-16 and numbered code pages, in both directions, and the two
 * functions built on them: DecodeText, which lets a byte order mark override the code page, and
 * ConvertToUtf8, which goes from a code page to UTF-8 by way of UTF-16. A String serves as a plain
 * container for narrow bytes or wide characters, so the caller must know which of the two it holds
 * at a given moment. Targets start with stale content in many tests, because a conversion must
 * replace it on success and empty it on failure.
 */
#include "core/CodePage.h"

#include "core/detail/WinApi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Wide and Bytes read the same kind of object as characters or as bytes. Both copy by length, so
// inner zeros take part in the comparison.
std::wstring Wide(const String& s) { return std::wstring(s.CharsW(), s.LengthW()); }
std::string Bytes(const String& s) { return std::string(s.Chars(), s.Length()); }

// A target that already holds something, so that emptying on failure shows.
String Stale() { return String("stale content"); }

}  // namespace

TEST(CodePageToString, ConvertsEachCodePageToUtf16) {
    // Lengths count bytes on this side, so four bytes of code page 1200 or 1201 make two UTF-16
    // units. Texts with zero bytes are built with an explicit length, as the literal alone would
    // end at the first zero. For code page 42 each byte is moved into the private use area: 0x41
    // becomes 0xF041.
    struct Row {
        std::string bytes;
        int n;  // INT_MAX: up to the first zero byte
        int codePage;
        std::wstring expected;
        const char* why;
    } rows[] = {
        {std::string("A\0B\0", 4), 4, 1200, L"AB", "little-endian units copied as they are"},
        {std::string("\0A\0B", 4), 4, 1201, L"AB", "big-endian units have their bytes exchanged"},
        {std::string("\x3D\xD8\x00\xDE", 4), 4, 1200, L"\xD83D\xDE00", "a surrogate pair passes as bytes"},
        {"\xE9t\xE9", 3, 1252, L"\xE9t\xE9", "a real single-byte code page"},
        {"\xE9", 1, 20127, L"\xE9", "US-ASCII is read as 1252, not folded to a plain letter"},
        {"\xC3\xA9\xF0\x9F\x98\x80", 6, 65001, L"\xE9\xD83D\xDE00", "UTF-8, also outside the BMP"},
        {"a\xC3(\xFF", 4, 65001, L"a\xFFFD(\xFFFD", "invalid UTF-8 becomes replacement characters"},
        {"A+AOk-", 6, 65000, L"A\xE9", "UTF-7 goes without flags, which it rejects"},
        {"AB", 2, 42, L"\xF041\xF042", "the symbol code page rejects the flag: retried without"},
        {std::string("ab\0cd", 5), INT_MAX, 1252, L"ab", "INT_MAX stops at the first zero byte"},
        {std::string("a\0b", 3), 3, 1252, std::wstring(L"a\0b", 3), "a given length keeps inner zeros"},
        {"abc", 0, 1252, L"", "length 0 is the empty text"},
        {"abc", -5, 65001, L"", "a negative length is the empty text"},
        {std::string("", 0), INT_MAX, 1201, L"", "an empty text measured to its terminator"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        String target = Stale();
        EXPECT_TRUE(CodePageToString(row.bytes.data(), row.n, target, row.codePage));
        EXPECT_EQ(row.expected, Wide(target));
    }
}

TEST(CodePageToString, UnknownCodePageFailsAndEmptiesTheTarget) {
    String target = Stale();
    ::SetLastError(0);
    // The error code was cleared just before, so the one read below must come from this call.
    EXPECT_FALSE(CodePageToString("abc", 3, target, 12345));
    EXPECT_EQ(0, target.Length());
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), ::GetLastError());
}

TEST(CodePageToString, AnsiIsTheSystemsCodePage) {
    const char bytes[] = "caf\xE9 \x80\x9F\xA4";
    String viaAnsi, viaNumber;
    // Which characters come out depends on the system, so no fixed text is expected: the named
    // constant and the actual number from GetACP must simply agree.
    ASSERT_TRUE(CodePageToString(bytes, INT_MAX, viaAnsi, kAnsiCodePage));
    ASSERT_TRUE(CodePageToString(bytes, INT_MAX, viaNumber, static_cast<int>(::GetACP())));
    EXPECT_EQ(Wide(viaNumber), Wide(viaAnsi));
    EXPECT_EQ(static_cast<int>(::GetACP()), AnsiCodePage());
}

TEST(CodePageToString, InPlaceAndStringFormsReadTheStringsOwnBytes) {
    // Eight bytes in big-endian order, 00 41 00 42 D8 3D DE 00, are the four units 0041 0042 D83D
    // DE00.
    String text(std::string("\0A\0B\xD8\x3D\xDE\x00", 8).data(), 8);
    // Source and target are the same String here, so the bytes must be read completely before the
    // result replaces them.
    EXPECT_TRUE(CodePageStringToWideInPlace(text, 1201));
    EXPECT_EQ(L"AB\xD83D\xDE00", Wide(text));

    String utf8("\xC3\xA9t\xC3\xA9");
    EXPECT_TRUE(CodePageStringToWideInPlace(utf8, 65001));
    EXPECT_EQ(L"\xE9t\xE9", Wide(utf8));

    String source("\xE9"), target = Stale();
    EXPECT_TRUE(CodePageStringToWide(source, target, 1252));
    EXPECT_EQ(L"\xE9", Wide(target));
    // The form with a separate target leaves its source as it was.
    EXPECT_EQ("\xE9", Bytes(source));
}

TEST(StringToCodePage, ConvertsUtf16ToEachCodePage) {
    // Lengths count UTF-16 units here. The UTF-7 result can be traced by hand: 00E9 followed by
    // two zero bits splits into the six-bit groups 0, 14 and 36, which are A, O and k in Base64,
    // between the + and the -. The two rows for U+0100 differ just in kNoBestFit: without it the
    // similar letter A is taken, with it the default character.
    struct Row {
        std::wstring text;
        int n;
        int codePage;
        const char* defaultChar;
        int flags;
        std::string expected;
        const char* why;
    } rows[] = {
        {L"AB", 2, 1200, nullptr, 0, std::string("A\0B\0", 4), "little-endian bytes as they are"},
        {L"AB", 2, 1201, nullptr, 0, std::string("\0A\0B", 4), "big-endian bytes exchanged"},
        {L"\xE9t\xE9", 3, 1252, "?", 0, "\xE9t\xE9", "a real single-byte code page"},
        {L"a\x16A0z", 3, 1252, "?", 0, "a?z", "a missing character takes the default character"},
        {L"a\x16A0z", 3, 65001, "?", 0, "a\xE1\x9A\xA0z", "UTF-8 never uses the default character"},
        {L"\xD83D\xDE00", 2, 65001, nullptr, 0, "\xF0\x9F\x98\x80", "a surrogate pair is one UTF-8 sequence"},
        {L"a\xD800z", 3, 65001, nullptr, 0, "a\xEF\xBF\xBDz", "a lone surrogate becomes U+FFFD"},
        {L"A\xE9", 2, 65000, "?", 0, "A+AOk-", "UTF-7 drops the flags and the default character"},
        {L"\x0100", 1, 1252, "?", 0, "A", "best fit is allowed by default"},
        {L"\x0100", 1, 1252, "?", kNoBestFit, "?", "no best fit: the default character instead"},
        {L"e\x0301", 2, 1252, "?", 0, "\xE9", "a letter and a combining accent are composed"},
        {std::wstring(L"ab\0c", 4), INT_MAX, 1252, nullptr, 0, "ab", "INT_MAX stops at the first zero"},
        {L"abc", 0, 65001, nullptr, 0, "", "length 0 is the empty text"},
        {L"abc", -1, 1252, nullptr, 0, "", "a negative length is the empty text"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        String target = Stale();
        // c_str gives the terminator that a length of INT_MAX relies on; the row with an inner
        // zero stops there instead.
        EXPECT_TRUE(StringToCodePage(row.text.c_str(), row.n, target, row.codePage, row.defaultChar,
                                     row.flags));
        EXPECT_EQ(row.expected, Bytes(target));
    }
}

TEST(StringToCodePage, AnsiUsesTheDefaultCharacterForWhatItLacks) {
    String target = Stale();
    EXPECT_TRUE(StringToCodePage(L"x\x16A0y", INT_MAX, target, kAnsiCodePage, "?"));
    EXPECT_EQ("x?y", Bytes(target));
}

TEST(StringToCodePage, FailuresEmptyTheTarget) {
    struct Row {
        int codePage;
        const char* defaultChar;
        const char* why;
    } rows[] = {
        {12345, "?", "no such code page"},
        // The symbol code page refuses the flags; the retry without them is refused too (for
        // the default character, or for lacking a mapping), and that second reason is reported.
        {42, "?", "retried without flags, then refused"},
        {42, nullptr, "retried without flags and without a default character"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        String target = Stale();
        ::SetLastError(0);
        EXPECT_FALSE(StringToCodePage(L"AB", 2, target, row.codePage, row.defaultChar));
        EXPECT_EQ(0, target.Length());
        // A failed conversion gives up the buffer as well, not just the length.
        EXPECT_FALSE(target.HasBuffer());
        EXPECT_NE(0u, ::GetLastError());
        // This code would be the reason of the first attempt; finding it would mean that the retry
        // without flags did not decide the outcome.
        EXPECT_NE(static_cast<DWORD>(ERROR_INVALID_FLAGS), ::GetLastError());
    }
}

TEST(StringToCodePage, Utf8RoundTripKeepsEveryCharacter) {
    // The pairs D83D DE00 and D801 DC37 lie outside the BMP. Lone surrogates are left out, because
    // they turn into U+FFFD and cannot come back.
    const wchar_t* texts[] = {L"plain", L"\xE9t\xE9 \x4E2D\x6587", L"\xD83D\xDE00 and \xD801\xDC37",
                              L"|C:\\Program Files\\\x0444\x0430\x0439\x043B"};
    for (const wchar_t* text : texts) {
        String utf8, back;
        // Fatal, because the way back has nothing to work on if this step fails.
        ASSERT_TRUE(StringToCodePage(text, INT_MAX, utf8, 65001));
        ASSERT_TRUE(CodePageStringToWide(utf8, back, 65001));
        EXPECT_EQ(std::wstring(text), Wide(back));
    }
}

TEST(StringToCodePage, InPlaceAndStringForms) {
    String text(L"\xE9-\x16A0");
    EXPECT_TRUE(WideStringToCodePageInPlace(text, 1252, "?"));
    EXPECT_EQ("\xE9-?", Bytes(text));

    String big(L"AB");
    // Same number of bytes before and after, but exchanged within each unit.
    EXPECT_TRUE(WideStringToCodePageInPlace(big, 1201));
    EXPECT_EQ(std::string("\0A\0B", 4), Bytes(big));

    String source(L"\xE9"), target = Stale();
    EXPECT_TRUE(WideStringToCodePage(source, target, 65001));
    EXPECT_EQ("\xC3\xA9", Bytes(target));
    EXPECT_EQ(L"\xE9", Wide(source));
}

TEST(DecodeText, AByteOrderMarkWinsOverTheGivenCodePage) {
    // The mark itself does not appear in the result: FF FE 41 00 gives just A. A prefix that falls
    // short of a mark is kept as text, and code page 1252 turns EF BB BE into characters with the
    // same numbers.
    struct Row {
        std::string bytes;
        int codePage;
        std::wstring expected;
        const char* why;
    } rows[] = {
        {"\xEF\xBB\xBF\xC3\xA9", 1252, L"\xE9", "UTF-8 mark: the rest is UTF-8, not 1252"},
        {std::string("\xFF\xFE\x41\x00", 4), 1252, L"A", "UTF-16 little-endian mark"},
        {std::string("\xFE\xFF\x00\x41\x00\xE9", 6), 65001, L"A\xE9", "UTF-16 big-endian mark"},
        {"\xFF\xFE", 1252, L"", "a mark alone is the empty text"},
        {"\xFF", 1252, L"\xFF", "one byte is too short for a mark"},
        {"\xEF\xBB", 1252, L"\xEF\xBB", "two bytes are too short for the UTF-8 mark"},
        {"\xEF\xBB\xBE", 1252, L"\xEF\xBB\xBE", "nearly the UTF-8 mark is plain text"},
        {"\xC3\xA9", 65001, L"\xE9", "no mark: the given code page"},
        {"\xC3\xA9", 1252, L"\xC3\xA9", "no mark, another code page"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        String target = Stale();
        EXPECT_TRUE(DecodeText(row.bytes.data(), static_cast<int>(row.bytes.size()), target,
                               row.codePage));
        EXPECT_EQ(row.expected, Wide(target));
        String fromString = Stale();
        // Runs the same row through the String form. The length is passed because the UTF-16 rows
        // contain zero bytes.
        EXPECT_TRUE(DecodeTextString(String(row.bytes.data(), static_cast<int>(row.bytes.size())),
                                     fromString, row.codePage));
        EXPECT_EQ(row.expected, Wide(fromString));
    }
}

TEST(ConvertToUtf8, GoesThroughUtf16) {
    String target = Stale();
    // Two steps: byte E9 becomes U+00E9 through code page 1252, which UTF-8 then writes as C3 A9.
    EXPECT_TRUE(ConvertToUtf8(String("caf\xE9"), target, 1252));
    EXPECT_EQ("caf\xC3\xA9", Bytes(target));

    EXPECT_TRUE(BytesToUtf8(std::string("\0A\0\xE9", 4).data(), 4, target, 1201));
    EXPECT_EQ("A\xC3\xA9", Bytes(target));

    EXPECT_TRUE(BytesToUtf8("", 0, target, 1252));
    EXPECT_EQ(0, target.Length());

    // The call before left the target empty, so it is filled again to let the emptying on failure
    // show.
    target = Stale();
    EXPECT_FALSE(ConvertToUtf8(String("abc"), target, 12345));
    EXPECT_EQ(0, target.Length());
}
