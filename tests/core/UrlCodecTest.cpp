/*
 * Checks the URL encoding and decoding, the byte escapes and the Base64 and RTF tests of
 * UrlCodec.h. Most tests are tables of rows, each run under a trace that names it. The encoding
 * test builds its expected text byte by byte, independently of the code under test, then decodes
 * the result back to the input. Several targets start with stale text, so a function that appended
 * instead of replacing would fail.
 */
#include "core/UrlCodec.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// Passes the length, so zero bytes inside the string are compared too instead of ending it.
std::string Bytes(const String& s) { return std::string(s.Chars(), s.Length()); }

std::string Hex(unsigned byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%%%02X", byte & 0xFF);
    return text;
}

bool KeepLetters(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

TEST(UrlEncode, EveryByteValue) {
    const std::string reserved = "/%?&\"#<>()[];:@=+\\|~^'*!";
    for (unsigned flags : {0u, unsigned(kUrlKeepSlash)}) {
        SCOPED_TRACE(flags);
        std::string all;
        std::string expected;
        for (int b = 0; b < 256; ++b) {
            all += static_cast<char>(b);
            const bool listed = reserved.find(static_cast<char>(b)) != std::string::npos &&
                                !(b == '/' && flags == kUrlKeepSlash);
            const bool kept = b > 32 && b < 0x7F && !listed;
            expected += kept ? std::string(1, static_cast<char>(b)) : Hex(b);
        }
        String encoded;
        // The first byte is zero, so the exact length has to be given: with INT_MAX the text would
        // end there and encode to nothing.
        UrlEncode(encoded, all.data(), static_cast<int>(all.size()), flags);
        EXPECT_EQ(Bytes(encoded), expected);

        // Decoding works in place, hence the copy. A plus sign survives the round trip because it
        // was encoded as %2B; a bare one would decode to a space.
        String decoded = encoded;
        ASSERT_TRUE(UrlDecode(decoded));
        EXPECT_EQ(Bytes(decoded), all) << "decoding gives every byte back";
    }
}

TEST(UrlEncode, CasesOfUse) {
    // INT_MAX lets the text end at its first zero byte, a smaller length counts bytes with zeros
    // included, and 0 or less gives an empty result.
    struct Row {
        std::string text;
        int length;
        unsigned flags;
        const char* expected;
    } rows[] = {
        {"a b/c?d", INT_MAX, kUrlKeepSlash, "a%20b/c%3Fd"},
        {"a b/c?d", INT_MAX, 0, "a%20b%2Fc%3Fd"},
        {"caf\xE9", INT_MAX, 0, "caf%E9"},  // a byte from 0x80 up is not sign-extended
        {"1.0-beta_2", INT_MAX, 0, "1.0-beta_2"},
        {std::string("a\0b", 3), INT_MAX, 0, "a"},
        {std::string("a\0b", 3), 3, 0, "a%00b"},
        {"abc", 0, 0, ""},
        {"abc", -1, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        String target("stale");
        UrlEncode(target, row.text.data(), row.length, row.flags);
        EXPECT_EQ(Bytes(target), row.expected);
    }
    EXPECT_EQ(Bytes(UrlEncodeString(String("x=1&y=2"), 0)), "x%3D1%26y%3D2");
}

TEST(UrlDecode, EscapesPlusSignsAndMalformedEscapes) {
    struct Row {
        std::string text;
        std::string expected;
    } rows[] = {
        {"a+b%41%zz", "a bA%zz"},
        {"%e9%C3%a9", "\xE9\xC3\xA9"},  // either case of hex digits
        {"%4", "%4"},
        {"%", "%"},
        {"100%", "100%"},
        {"%%41", "%A"},
        {"%00x", std::string("\0x", 2)},
        {"++", "  "},
        {std::string("ab\0cd", 5), "ab"},  // read up to the first zero byte
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        String text(row.text.data(), static_cast<int>(row.text.size()));
        // A malformed escape is no failure: it is copied as it stands. In %%41 the first sign has
        // no two hex digits after it and stays, and the second starts %41, which gives A.
        EXPECT_TRUE(UrlDecode(text));
        EXPECT_EQ(Bytes(text), row.expected);
        if (!row.text.empty()) {
            EXPECT_EQ(text.Capacity(), text.Length() + 2) << "exactly sized, with the terminator";
        }
    }
    String empty;
    EXPECT_TRUE(UrlDecode(empty));
    EXPECT_FALSE(empty.HasBuffer());
}

TEST(UrlEncode, NonPrintableBytesAndUtf16Texts) {
    String text(std::string("a b\x7F~!\xE9\t=&%", 11).c_str());
    PercentEncodeNonPrintable(text);
    EXPECT_EQ(Bytes(text), "a%20b%7F~!%E9%09=&%") << "reserved characters stay";

    // Blanks and line ends around the text are dropped, while a space inside becomes %20. The
    // characters go through UTF-8 first: the euro sign 20AC turns into three bytes, E2 82 AC.
    struct Row {
        const wchar_t* text;
        const char* expected;
    } rows[] = {
        {L"  caf\xE9 ok\r\n", "caf%C3%A9%20ok"},
        {L"\t\n \r", ""},
        {L"\x20AC/x", "%E2%82%AC/x"},
        {L"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        String wide(row.text);
        String target("stale");
        EXPECT_TRUE(UrlEncodeUtf16(wide, target));
        EXPECT_EQ(Bytes(target), row.expected);
        // Runs last, since it overwrites the wide text that the call above needs as input.
        EXPECT_TRUE(UrlEncodeUtf16InPlace(wide));
        EXPECT_EQ(Bytes(wide), row.expected);
    }
}

TEST(EscapeBytes, StylesAndThePredicate) {
    // The first style number picks the form after the prefix character: 0 is two hex digits, 1
    // signed decimal, 2 four hex digits. The byte E9 is 233 unsigned and 233 - 256 = -23 signed.
    struct Row {
        std::string text;
        EscapeKeep keep;
        EscapeStyle style;
        const char* expected;
    } rows[] = {
        {"ab-\xE9", KeepLetters, {0, '%'}, "ab%2D%E9"},
        {"ab-\xE9", KeepLetters, {1, '\\'}, "ab\\45\\-23"},  // signed decimal
        {"ab-\xE9", KeepLetters, {2, '#'}, "ab#002D#00E9"},
        {"a\x01", nullptr, {0, '='}, "=61=01"},  // no predicate keeps nothing
        {"", KeepLetters, {0, '%'}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        String target("stale");
        EscapeBytes(target, row.text.data(), static_cast<int>(row.text.size()), row.keep, row.style);
        EXPECT_EQ(Bytes(target), row.expected);
        String viaString;
        EscapeString(viaString, String(row.text.data(), static_cast<int>(row.text.size())), row.keep,
                     row.style);
        EXPECT_EQ(Bytes(viaString), row.expected);
    }
}

TEST(TextTests, Base64AndRtf) {
    struct Base64Row {
        const char* text;
        int length;
        bool expected;
    } base64[] = {
        {"QUJD", INT_MAX, true},
        {"QUI=", INT_MAX, true},
        {"QU=I", INT_MAX, false},
        {"QQ==", INT_MAX, true},
        {"QU\r\nJD", INT_MAX, true},
        {"QQ==\r\n", INT_MAX, false},  // only '=' may follow the first '='
        {"Q Q", INT_MAX, false},
        {"a+/9", INT_MAX, true},
        {"QUJD!", 4, true},  // the length bounds the test
        {"", INT_MAX, false},
        {"QUJD", 0, false},
        {"QUJD", -3, false},
        {nullptr, 4, false},
    };
    for (const Base64Row& row : base64) {
        SCOPED_TRACE(row.text ? row.text : "(null)");
        EXPECT_EQ(IsBase64Text(row.text, row.length), row.expected);
    }

    // A UTF-8 byte order mark may precede the opening brace, but only whole; a leading space or
    // capital letters make the test answer false.
    struct RtfRow {
        const char* text;
        bool expected;
    } rtf[] = {
        {"{\\rtf1\\ansi}", true},
        {"\xEF\xBB\xBF{\\rtf1", true},
        {" {\\rtf1", false},
        {"{\\RTF1", false},
        {"{\\rt", false},
        {"\xEF\xBB\xBF", false},
        {"\xEF\xBB{\\rtf1", false},
        {nullptr, false},
    };
    for (const RtfRow& row : rtf) {
        SCOPED_TRACE(row.text ? row.text : "(null)");
        EXPECT_EQ(IsRtf(row.text), row.expected);
    }
}
