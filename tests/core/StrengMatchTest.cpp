/*
 * Runs single matching and reading calls of Streng from tables and checks the answer, the text
 * produced and the position afterwards. Small lambdas bind the arguments of a call and give the
 * methods one common shape, Op, so that they fit into the same Row. RunRows builds a new stream
 * for each row with Over, applies the call and compares, including that the data itself was not
 * changed. The tables cover literals and keywords first, then numbers, then identifiers, delimited
 * sections, searches and white space.
 */
#include <climits>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/CharClass.h"
#include "core/SearchFlags.h"
#include "core/Streng.h"

namespace {

// Keeps embedded zeros by passing the length, which the row with a zero byte in its data depends
// on.
std::string Bytes(const String& s) { return std::string(s.Chars(), s.Length()); }

// Write leaves the stream at the end of the data, so the seek has to follow it. The position must
// lie between 0 and the data size, since the result of Seek is not looked at here.
Streng Over(const std::string& data, int position) {
    Streng stream;
    stream.Write(data.data(), static_cast<int>(data.size()));
    stream.Seek(position);
    return stream;
}

// One call on a stream: the answer as an int (bools 0/1, counts, characters) and whatever text
// it produced in out (which starts as "pre" where a row shows how a String is kept or cut).
using Op = std::function<int(Streng&, String& out)>;

struct Row {
    std::string data;
    // Where the call begins. Starting behind the first byte checks that a method works from the
    // position and not from the start of the data.
    int start;
    const char* call;
    Op op;
    // For ReadDigit this is the character itself, so '7' and not 7, with 0 for no digit.
    int result;
    // Compared as a C string, so an expected text cannot contain a zero byte.
    const char* out;
    // Where the stream must stand afterwards: for most failed calls the starting point, but past
    // the opening character for an unclosed section.
    int position;
};

void RunRows(const Row* rows, int n) {
    for (int i = 0; i < n; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(std::string(row.call) + " on '" + row.data + "' at " + std::to_string(row.start));
        Streng stream = Over(row.data, row.start);
        // The starting text makes three behaviours visible: pre kept means untouched, pre followed
        // by more means appended, and pre gone means replaced or cleared.
        String out("pre");
        // Has to run before the other checks, since it fills out and moves the stream.
        EXPECT_EQ(row.op(stream, out), row.result);
        EXPECT_EQ(Bytes(out), row.out);
        EXPECT_EQ(stream.Tell(), row.position);
        EXPECT_EQ(Bytes(stream.Data()), row.data) << "the data is never changed";
    }
}

// The table must be a real array. For a pointer, sizeof would measure the pointer and give a wrong
// count.
#define ROWS(table) RunRows(table, static_cast<int>(sizeof(table) / sizeof(table[0])))

}  // namespace

// A failed match must leave the position where it was, even when part of the text agreed. In the
// list forms, a candidate that fails its extra condition does not end the search: for none, no
// matches as a prefix only, so the next candidate is tried.
TEST(StrengMatch, LiteralsKeywordsAndLists) {
    // Each helper returns a lambda that holds the arguments by value. Captured text pointers refer
    // to literals, so they remain valid while the table is used.
    auto mChar = [](char c) { return [c](Streng& s, String&) { return int(s.MatchChar(c)); }; };
    auto mLast = [](char c) { return [c](Streng& s, String&) { return int(s.MatchLastChar(c)); }; };
    // The comparison function is an argument, so the same method serves exact and case-blind
    // matching. A count of 0 is no match.
    auto mBytes = [](const char* t, int n, Streng::ByteCompare cmp) {
        return [=](Streng& s, String&) { return int(s.MatchBytes(t, n, cmp)); };
    };
    auto lit = [](const char* t) { return [t](Streng& s, String&) { return int(s.MatchLiteral(t)); }; };
    auto litNc = [](const char* t) { return [t](Streng& s, String&) { return int(s.MatchLiteralNoCase(t)); }; };
    // The text must reach exactly to the end of the data. What lies before the position does not
    // matter, so none matches in xnone from position 1.
    auto whole = [](const char* t) { return [t](Streng& s, String&) { return int(s.MatchWhole(t)); }; };
    // The text must not run on into a letter, digit or underscore. A hyphen ends a keyword, so
    // auto matches in auto-x but not in auto_x.
    auto key = [](const char* t) { return [t](Streng& s, String&) { return int(s.MatchKeyword(t)); }; };
    auto text = [](const char* t) { return [t](Streng& s, String&) { return int(s.MatchText(t)); }; };
    // Only the first n characters count: 3 of help matches the start of hello.
    auto textN = [](const char* t, int n) { return [=](Streng& s, String&) { return int(s.MatchTextN(t, n)); }; };
    // Needs white space or the end of the data after the text and consumes the white space too:
    // url and two blanks move the stream to 5.
    auto textWhite = [](const char* t) {
        return [t](Streng& s, String&) { return int(s.MatchTextThenWhite(t)); };
    };
    const Row rows[] = {
        {"abc", 0, "MatchChar a", mChar('a'), 1, "pre", 1},
        {"abc", 0, "MatchChar b", mChar('b'), 0, "pre", 0},
        {"a", 1, "MatchChar at the end", mChar('a'), 0, "pre", 1},
        {"ab", 1, "MatchLastChar b", mLast('b'), 1, "pre", 2},
        {"ab", 0, "MatchLastChar a, not last", mLast('a'), 0, "pre", 0},
        {"abc", 0, "MatchBytes no case", mBytes("AB", 2, CompareBytesNoCase), 1, "pre", 2},
        {"abc", 0, "MatchBytes n 0", mBytes("ab", 0, CompareBytes), 0, "pre", 0},
        {"abc", 2, "MatchBytes past the end", mBytes("cd", 2, CompareBytes), 0, "pre", 2},
        {"abc", 3, "MatchBytes at the end", mBytes("a", 1, CompareBytes), 0, "pre", 3},
        {"auto fill", 0, "MatchLiteral", lit("auto"), 1, "pre", 4},
        {"Auto", 0, "MatchLiteral is case-sensitive", lit("auto"), 0, "pre", 0},
        {"auto", 0, "MatchLiteral null", lit(nullptr), 0, "pre", 0},
        {"auto", 0, "MatchLiteral empty", lit(""), 0, "pre", 0},
        {"AUTO", 0, "MatchLiteralNoCase", litNc("auto"), 1, "pre", 4},
        {"AUTX", 0, "MatchLiteralNoCase differs", litNc("auto"), 0, "pre", 0},
        {"xnone", 1, "MatchWhole", whole("none"), 1, "pre", 5},
        {"none ", 0, "MatchWhole with more after", whole("none"), 0, "pre", 0},
        {"auto fill", 0, "MatchKeyword", key("auto"), 1, "pre", 4},
        {"autofill", 0, "MatchKeyword before a letter", key("auto"), 0, "pre", 0},
        {"auto_x", 0, "MatchKeyword before '_'", key("auto"), 0, "pre", 0},
        {"auto9", 0, "MatchKeyword before a digit", key("auto"), 0, "pre", 0},
        {"auto-x", 0, "MatchKeyword before '-'", key("auto"), 1, "pre", 4},
        {"auto", 0, "MatchKeyword at the end", key("auto"), 1, "pre", 4},
        {"hello", 0, "MatchText", text("hel"), 1, "pre", 3},
        {"hello", 2, "MatchText past the end", text("lo!"), 0, "pre", 2},
        {"hello", 0, "MatchText differs", text("hex"), 0, "pre", 0},
        {"hello", 0, "MatchTextN 3 of help", textN("help", 3), 1, "pre", 3},
        {"hello", 0, "MatchTextN 0", textN("h", 0), 0, "pre", 0},
        {"hello", 0, "MatchText null", text(nullptr), 0, "pre", 0},
        {"url  (x)", 0, "MatchTextThenWhite", textWhite("url"), 1, "pre", 5},
        {"url", 0, "MatchTextThenWhite at the end", textWhite("url"), 1, "pre", 3},
        {"url(x)", 0, "MatchTextThenWhite without white", textWhite("url"), 0, "pre", 0},
        {"inherit", 0, "MatchAnyLiteral",
         [](Streng& s, String&) { return int(s.MatchAnyLiteral("initial", "inherit", nullptr)); }, 1, "pre", 7},
        {"unset", 0, "MatchAnyLiteral none",
         [](Streng& s, String&) { return int(s.MatchAnyLiteral("initial", "inherit", nullptr)); }, 0, "pre", 0},
        {"INHERIT", 0, "MatchAnyLiteralNoCase",
         [](Streng& s, String&) { return int(s.MatchAnyLiteralNoCase("initial", "inherit", nullptr)); }, 1, "pre", 7},
        {"none", 0, "MatchAnyWhole, the first only a prefix",
         [](Streng& s, String&) { return int(s.MatchAnyWhole("no", "none", nullptr)); }, 1, "pre", 4},
        {"none x", 0, "MatchAnyWhole with more after",
         [](Streng& s, String&) { return int(s.MatchAnyWhole("no", "none", nullptr)); }, 0, "pre", 0},
        {"autofill", 0, "MatchAnyKeyword",
         [](Streng& s, String&) { return int(s.MatchAnyKeyword("auto", nullptr)); }, 0, "pre", 0},
        {"auto fill", 0, "MatchAnyKeyword",
         [](Streng& s, String&) { return int(s.MatchAnyKeyword("auto", nullptr)); }, 1, "pre", 4},
        {"autofill", 0, "MatchAnyKeyword, the second candidate",
         [](Streng& s, String&) { return int(s.MatchAnyKeyword("auto", "autofill", nullptr)); }, 1, "pre", 8},
        {"bold  x", 0, "MatchAnyThenWhite",
         [](Streng& s, String&) { return int(s.MatchAnyThenWhite("bo", "bold", nullptr)); }, 1, "pre", 6},
        {"boldx", 0, "MatchAnyThenWhite without white",
         [](Streng& s, String&) { return int(s.MatchAnyThenWhite("bo", "bold", nullptr)); }, 0, "pre", 0},
        {"bold", 0, "MatchAnyThenWhite at the end",
         [](Streng& s, String&) { return int(s.MatchAnyThenWhite("bold", nullptr)); }, 1, "pre", 4},
        {"x", 0, "MatchAnyLiteral of an empty list",
         [](Streng& s, String&) { return int(s.MatchAnyLiteral(nullptr)); }, 0, "pre", 0},
    };
    ROWS(rows);
}

// Number readers take the longest valid beginning and stop there. A lone sign or point is no
// number, so the position returns to the start instead of staying behind the sign.
TEST(StrengMatch, DigitsIntegersAndNumbers) {
    // Appends the number's text as written, so signs, commas and a trailing point are kept. An
    // exponent is not part of it: 1e5 yields 1 and stops before the e.
    auto number = [](int flags) {
        return [flags](Streng& s, String& out) { return int(s.ReadNumberText(out, flags)); };
    };
    auto intText = [](bool minus) {
        return [minus](Streng& s, String& out) { return int(s.ReadIntText(out, minus)); };
    };
    auto readInt = [](bool minus) {
        return [minus](Streng& s, String& out) {
            // Starts at 7, so that a failed read can be seen to leave the variable alone.
            int value = 7;
            const bool ok = s.ReadInt(value, minus);
            // Replaces pre with the value, which lets a number be checked through the text column.
            out.AssignFormat("%d", value);
            return int(ok);
        };
    };
    // Like ReadInt, but the digits must run to the end of the data: the blank in 42 followed by a
    // space makes it fail without moving.
    auto wholeInt = [](Streng& s, String& out) {
        int value = 7;
        const bool ok = s.ReadWholeInt(value, true);
        out.AssignFormat("%d", value);
        return int(ok);
    };
    // The thousands separators are dropped in the value: -1,234.5 becomes -1234.5.
    auto readDouble = [](int flags) {
        return [flags](Streng& s, String& out) {
            double value = 7;
            const bool ok = s.ReadDouble(value, flags);
            out.AssignFormat("%g", value);
            return int(ok);
        };
    };
    // The digits are appended with their case kept. Passing null instead, as one row does, only
    // moves past them.
    auto hex = [](Streng& s, String& out) { return int(s.ReadHexDigits(&out)); };
    const Row rows[] = {
        {"7a", 0, "ReadDigit", [](Streng& s, String&) { return int(s.ReadDigit()); }, '7', "pre", 1},
        {"a7", 0, "ReadDigit, a letter", [](Streng& s, String&) { return int(s.ReadDigit()); }, 0, "pre", 0},
        {"7", 1, "ReadDigit at the end", [](Streng& s, String&) { return int(s.ReadDigit()); }, 0, "pre", 1},
        {"1aF9g", 0, "ReadHexDigits", hex, 1, "pre1aF9", 4},
        {"g1", 0, "ReadHexDigits, none", hex, 0, "pre", 0},
        {"ff", 0, "ReadHexDigits without out",
         [](Streng& s, String&) { return int(s.ReadHexDigits(nullptr)); }, 1, "pre", 2},
        {"-12x", 0, "ReadIntText", intText(true), 1, "pre-12", 3},
        {"-12", 0, "ReadIntText, no minus allowed", intText(false), 0, "pre", 0},
        {"-x", 0, "ReadIntText, a lone minus", intText(true), 0, "pre", 0},
        {"42;", 0, "ReadInt", readInt(false), 1, "42", 2},
        {"-2147483648", 0, "ReadInt, the smallest", readInt(true), 1, "-2147483648", 11},
        {"x", 0, "ReadInt, none", readInt(true), 0, "7", 0},
        {"-42", 0, "ReadWholeInt", wholeInt, 1, "-42", 3},
        {"42 ", 0, "ReadWholeInt with more after", wholeInt, 0, "7", 0},
        {"-.5", 0, "ReadNumberText", number(0), 1, "pre-.5", 3},
        {"12.", 0, "ReadNumberText, a trailing point", number(0), 1, "pre12.", 3},
        {"-", 0, "ReadNumberText, a lone minus", number(0), 0, "pre", 0},
        {"-x", 0, "ReadNumberText, a minus before a letter", number(0), 0, "pre", 0},
        {".", 0, "ReadNumberText, a lone point", number(0), 0, "pre", 0},
        {".x", 0, "ReadNumberText, a point before a letter", number(0), 0, "pre", 0},
        {"1e5", 0, "ReadNumberText, no exponent", number(0), 1, "pre1", 1},
        {"+3;", 0, "ReadNumberText, a plus", number(0), 1, "pre+3", 2},
        {"-3", 0, "ReadNumberText, no sign allowed", number(Streng::kNumberNoSign), 0, "pre", 0},
        {"1,234.5", 0, "ReadNumberText, thousands", number(Streng::kNumberThousands), 1, "pre1,234.5", 7},
        {"1,234", 0, "ReadNumberText, a comma ends it", number(0), 1, "pre1", 1},
        {std::string("12\0" "3", 4), 0, "ReadNumberText, a zero byte", number(0), 1, "pre12", 2},
        {"98", 0, "ReadNumberText to the end", number(0), 1, "pre98", 2},
        {"-1,234.5", 0, "ReadDouble", readDouble(Streng::kNumberThousands), 1, "-1234.5", 8},
        {"3.25em", 0, "ReadDouble", readDouble(0), 1, "3.25", 4},
        {"em", 0, "ReadDouble, none", readDouble(0), 0, "7", 0},
    };
    ROWS(rows);
}

TEST(StrengMatch, IdentifiersSectionsSearchesAndWhiteSpace) {
    // Replaces the text, and empties it on failure. A digit may follow but not begin an
    // identifier.
    auto ident = [](Streng& s, String& out) { return int(s.ReadIdentifier(out)); };
    // The result includes the delimiters unless the bare flag is set. Without a closing one the
    // text is emptied and the stream stays just past the opening, at 1.
    auto delimited = [](int flags) {
        return [flags](Streng& s, String& out) { return int(s.ReadDelimited('(', ')', out, flags)); };
    };
    auto quoted = [](int flags) {
        return [flags](Streng& s, String& out) { return int(s.ReadQuoted('"', out, flags)); };
    };
    // Replaces the text only when the character is found, and moves past that character. If it is
    // absent, text and position stay, even with kFindLengthIfAbsent.
    auto until = [](unsigned flags) {
        return [flags](Streng& s, String& out) { return int(s.ReadUntil(';', &out, flags)); };
    };
    auto skipWhite = [](Streng& s, String&) { return s.SkipWhite(); };
    // Answers whether anything is left to read, not whether white space was skipped: x gives 1
    // without moving, and the end gives 0.
    auto skipDirect = [](Streng& s, String&) { return int(s.SkipWhiteDirect()); };
    // Returns the number of characters skipped, but 1 at the end of the data, where nothing was
    // skipped. Zero therefore means that something else follows directly.
    auto skipOrEnd = [](Streng& s, String&) { return s.SkipWhiteOrEnd(); };
    const int bare = Streng::kDelimitedBare;
    // Two closing characters in a row stand for one in the text. In (a))b both are used up that
    // way, nothing closes the section and the read fails; in (a))) the third one closes it.
    const int doubled = Streng::kDelimitedDoubledClose;
    // With kSearchSkipQuoted the semicolon between the quotes in a";";b is passed over, so the
    // search ends at the second one and the stream at 5. Without the flag it stops at the first,
    // at 3.
    const Row rows[] = {
        {"_a1-b", 0, "ReadIdentifier", ident, 1, "_a1", 3},
        {"x.y", 2, "ReadIdentifier", ident, 1, "y", 3},
        {"1ab", 0, "ReadIdentifier, a digit first", ident, 0, "", 0},
        {"", 0, "ReadIdentifier, nothing", ident, 0, "", 0},
        {"(ab)c", 0, "ReadDelimited", delimited(0), 1, "(ab)", 4},
        {"(ab)c", 0, "ReadDelimited bare", delimited(bare), 1, "ab", 4},
        {"()", 0, "ReadDelimited, empty", delimited(0), 1, "()", 2},
        {"(ab", 0, "ReadDelimited, unclosed", delimited(0), 0, "", 1},
        {"(", 0, "ReadDelimited, only the opening", delimited(0), 0, "", 1},
        {"x(ab)", 0, "ReadDelimited, no opening", delimited(0), 0, "", 0},
        {"(a))b", 0, "ReadDelimited, the close taken as a doubled one", delimited(doubled), 0, "", 1},
        {"(a)))", 0, "ReadDelimited, a doubled close", delimited(doubled), 1, "(a))", 5},
        {"\"a\"\"b\"c", 0, "ReadQuoted doubled", quoted(doubled), 1, "\"a\"b\"", 6},
        {"\"a\"\"b\"c", 0, "ReadQuoted", quoted(0), 1, "\"a\"", 3},
        {"\"a\"\"b\"c", 0, "ReadQuoted bare doubled", quoted(doubled | bare), 1, "a\"b", 6},
        {"\"a\"\"", 0, "ReadQuoted, the last pair unclosed", quoted(doubled), 0, "", 1},
        {"a:b;c", 0, "ReadUntil", until(0), 1, "a:b", 4},
        {"a:b;c", 0, "ReadUntil with the char", until(Streng::kUntilIncludeChar), 1, "a:b;", 4},
        {"x;a:b;c", 2, "ReadUntil from the position", until(0), 1, "a:b", 6},
        {";", 0, "ReadUntil, at once", until(0), 1, "", 1},
        {"a\";\";b", 0, "ReadUntil skips quoted text", until(kSearchSkipQuoted), 1, "a\";\"", 5},
        {"a\";\";b", 0, "ReadUntil into quoted text", until(0), 1, "a\"", 3},
        {"abc", 0, "ReadUntil, none", until(0), 0, "pre", 0},
        {"abc", 0, "ReadUntil, none, length-if-absent", until(String::kFindLengthIfAbsent), 0, "pre", 0},
        {"ab;", 3, "ReadUntil at the end", until(0), 0, "pre", 3},
        {" \t\r\nx", 0, "SkipWhite", skipWhite, 4, "pre", 4},
        {"x ", 0, "SkipWhite, none", skipWhite, 0, "pre", 0},
        {"  x", 0, "SkipWhiteDirect", skipDirect, 1, "pre", 2},
        {"x", 0, "SkipWhiteDirect, none", skipDirect, 1, "pre", 0},
        {"x", 1, "SkipWhiteDirect at the end", skipDirect, 0, "pre", 1},
        {"x", 1, "SkipWhiteOrEnd at the end", skipOrEnd, 1, "pre", 1},
        {"x  ", 1, "SkipWhiteOrEnd to the end", skipOrEnd, 2, "pre", 3},
        {"x", 0, "SkipWhiteOrEnd, none", skipOrEnd, 0, "pre", 0},
    };
    ROWS(rows);

    Streng stream = Over("abc", 0);
    // A null text discards what was passed over, but the stream still moves behind the c, to 3.
    EXPECT_TRUE(stream.ReadUntil('c', nullptr, 0)) << "without an out text";
    EXPECT_EQ(stream.Tell(), 3);
}
