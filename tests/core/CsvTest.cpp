/*
 * Checks the CSV functions one layer at a time: splitting a line into fields, unquoting one field,
 * writing fields and records, and cutting a stream into records. The round trip at the end joins
 * them, writing awkward fields and reading, splitting and comparing them again under several flags
 * and encodings. Small helpers turn String objects into standard strings and back, and
 * CountingStream stands in for an output that fails after a chosen number of writes. Text in
 * memory uses the machine's unit order, while streams hold the byte order of the encoding.
 */
#include "core/Csv.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CharClass.h"
#include "core/List.h"
#include "core/Streng.h"

namespace {

std::string Bytes(const String& s) { return std::string(s.Chars(), s.Length()); }
std::wstring Wide(const String& s) { return std::wstring(s.CharsW(), s.LengthW()); }
String Text(const std::string& bytes) { return String(bytes.data(), static_cast<int>(bytes.size())); }
// The constructor is given a byte count, two per unit, so three units make 6.
String TextW(const std::wstring& units) {
    return String(units.data(), static_cast<int>(units.size() * 2));
}

// The bytes of UTF-16 text in the order of an encoding.
std::string Utf16Bytes(const std::wstring& units, bool bigEndian) {
    std::string bytes;
    for (wchar_t u : units) {
        // The unit 0x20AC has the low byte AC and the high byte 20: little-endian order writes AC
        // 20, big-endian order 20 AC.
        const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        bytes += bigEndian ? hi : lo;
        bytes += bigEndian ? lo : hi;
    }
    return bytes;
}

std::vector<std::string> Split(const std::string& line, const char* separators, int flags) {
    List<String> fields;
    SplitFields(Text(line), fields, separators, kCsvAnsi, flags);
    std::vector<std::string> out;
    Position p;
    for (String* f = fields.Begin(p); f; f = fields.Next(p)) out.push_back(Bytes(*f));
    return out;
}

// Counts the writes it is given and refuses all of them after the first `accept`.
class CountingStream : public OutputStream {
public:
    explicit CountingStream(int accept = INT_MAX) : accept_(accept) {}
    bool Write(const void* buffer, int n) override {
        // A refused write is counted too, but leaves bytes_ alone. With accept 1 the first call
        // makes writes_ 1 and passes, the second makes it 2 and fails; accept 0 refuses even the
        // first.
        if (++writes_ > accept_) return false;
        bytes_.append(static_cast<const char*>(buffer), n);
        return true;
    }
    int writes_ = 0;
    std::string bytes_;

private:
    int accept_;
};

Streng StreamOver(const std::string& bytes) {
    Streng stream;
    stream.Write(bytes.data(), static_cast<int>(bytes.size()));
    stream.Seek(0);
    return stream;
}

std::vector<std::string> ReadAll(const std::string& bytes, int encoding, int flags,
                                 const char* separators, String* comments = nullptr) {
    Streng stream = StreamOver(bytes);
    std::vector<std::string> records;
    String record;
    while (ReadRecord(stream, record, encoding, flags, separators, comments)) {
        records.push_back(Bytes(record));
        // A reader stuck at one place is stopped after 21 records, which fails the comparison
        // instead of hanging the test.
        if (records.size() > 20) break;  // a reader that stops advancing
    }
    return records;
}

}  // namespace

// An empty line gives no field at all, while a lone comma gives two empty ones. With kCsvBackslash
// the line a\,b,c splits into "a,b" and "c"; without the flag it gives "a\", "b" and "c". A quote
// that never closes is kept as text, and separators behind it do not split.
TEST(CsvSplit, FieldsOfOneLine) {
    using Fields = std::vector<std::string>;
    struct Row {
        std::string line;
        // Every character in it separates, so ;| splits at either one and leaves commas alone.
        // Null and an empty string both stand for a comma.
        const char* separators;
        int flags;
        Fields expected;
    } rows[] = {
        {"a, \"b,c\" ,d", ",", 0, {"a", "b,c", "d"}},
        {"a,b,", ",", 0, {"a", "b", ""}},
        {"x\\ny,z", ",", kCsvBackslash, {"x\ny", "z"}},
        {"x\\ny", ",", 0, {"x\\ny"}},
        {"\"a\"\"b\",c", ",", 0, {"a\"b", "c"}},
        {"  a  ,\t b \r", ",", 0, {"a", "b"}},
        {"  a , b", ",", kCsvKeepBlanks, {"  a ", " b"}},
        {"a;b|c,d", ";|", 0, {"a", "b", "c,d"}},
        {"a,b", nullptr, 0, {"a", "b"}},
        {"a,b", "", 0, {"a", "b"}},
        {"a\\,b,c", ",", kCsvBackslash, {"a,b", "c"}},
        {"a\\,b,c", ",", 0, {"a\\", "b", "c"}},
        {"\"a\\\"b,c\",d", ",", kCsvBackslash, {"a\"b,c", "d"}},
        {"\"a\\\\\",d", ",", kCsvBackslash, {"a\\", "d"}},  // an escaped backslash does not escape the quote
        {"\\\\n", ",", kCsvBackslash, {"\\n"}},
        {"a\\", ",", kCsvBackslash, {"a"}},
        {"\"unclosed,rest", ",", 0, {"\"unclosed,rest"}},
        {"\"a\" ,b", ",", 0, {"a", "b"}},
        {"\"\"", ",", 0, {""}},
        {"\"", ",", 0, {"\""}},
        {",", ",", 0, {"", ""}},
        {"a, ", ",", 0, {"a", ""}},
        {"", ",", 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(Split(row.line, row.separators, row.flags), row.expected);
    }
}

TEST(CsvSplit, Utf16AndUtf8Lines) {
    for (int encoding : {kCsvUtf16LE, kCsvUtf16BE}) {
        SCOPED_TRACE(encoding);
        List<String> fields;
        // The units are in the machine's order for both encodings, so the splitter must hand them
        // on unswapped; putting bytes in order is the reader's work.
        SplitFields(TextW(L"a;\"b;\x20AC\" ; c\xE9"), fields, ";", encoding, 0);
        ASSERT_EQ(fields.Count(), 3);
        EXPECT_EQ(Wide(*fields.First()), L"a");
        Position p;
        fields.Begin(p);
        EXPECT_EQ(Wide(*fields.Next(p)), L"b;\x20AC");
        EXPECT_EQ(Wide(*fields.Last()), L"c\xE9");
    }
    List<String> fields;
    SplitFields(Text("caf\xC3\xA9,\"x,\xE2\x82\xAC\""), fields, ",", kCsvUtf8, 0);
    ASSERT_EQ(fields.Count(), 2);
    EXPECT_EQ(Wide(*fields.First()), L"caf\xE9");
    EXPECT_EQ(Wide(*fields.Last()), L"x,\x20AC");
}

// Four quotes in a row leave one: the outer pair goes and the doubled inner pair becomes a single
// quote. With kCsvKeepBlanks the leading blanks stay, so the quotes behind them do not enclose the
// field and stay too. An unknown escape such as \q keeps its letter, and a lone backslash at the
// end is dropped.
TEST(CsvUnquote, OneFieldInPlace) {
    struct Row {
        std::string field;
        int flags;
        std::string expected;
    } rows[] = {
        {"  \"a\"\"b\"  ", 0, "a\"b"},
        {"\r\n\t x \t", 0, "x"},
        {"\"", 0, "\""},
        {"\"\"\"\"", 0, "\""},
        {"  \"a\"  ", kCsvKeepBlanks, "  \"a\"  "},
        {"a\\rb\\nc\\qd", kCsvBackslash, "a\rb\nc" "qd"},
        {"\\\\n\\", kCsvBackslash, "\\n"},
        {"a\\rb", 0, "a\\rb"},
        {"", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        String narrow = Text(row.field);
        UnquoteField(narrow, row.flags);
        EXPECT_EQ(Bytes(narrow), row.expected);
        // Widening char by char is exact only because the rows are pure ASCII.
        String wide = TextW(std::wstring(row.field.begin(), row.field.end()));
        UnquoteFieldW(wide, row.flags);
        EXPECT_EQ(Wide(wide), std::wstring(row.expected.begin(), row.expected.end()));
    }
}

// Quotes appear around a field that holds a quote, a line break, a comma, semicolon, bar or tab,
// that starts with ' or # or has a blank at either end. A backslash alone needs no quotes, but
// kCsvBackslash doubles it so that the reader gets one back.
TEST(CsvWrite, FieldsQuotedWhereTheReaderNeedsIt) {
    struct Row {
        std::string field;
        int flags;
        // Null keeps line breaks as they are. Otherwise each break is replaced, and \r\n or \n\r
        // counts as one, so the row with the slashes has four breaks between its five letters.
        const wchar_t* lineBreak;
        std::string expected;
    } rows[] = {
        {"abc", 0, nullptr, "abc"},
        {"a\"b", 0, nullptr, "\"a\"\"b\""},
        {"'x", 0, nullptr, "\"'x\""},
        {"#x", 0, nullptr, "\"#x\""},
        {" x", 0, nullptr, "\" x\""},
        {"x ", 0, nullptr, "\"x \""},
        {"a b", 0, nullptr, "a b"},
        {"a,b", 0, nullptr, "\"a,b\""},
        {"a;b", 0, nullptr, "\"a;b\""},
        {"a|b", 0, nullptr, "\"a|b\""},
        {"a\tb", 0, nullptr, "\"a\tb\""},
        {"a\\b", 0, nullptr, "a\\b"},
        {"a\\b", kCsvBackslash, nullptr, "a\\\\b"},
        {"abc", kCsvAlwaysQuote, nullptr, "\"abc\""},
        {"", kCsvAlwaysQuote, nullptr, "\"\""},
        {"", 0, nullptr, ""},
        {"a\r\nb\nc\n\rd\re", 0, L" / ", "\"a / b / c / d / e\""},
        {"a\r\nb", 0, nullptr, "\"a\r\nb\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        CountingStream out;
        EXPECT_TRUE(WriteField(out, Text(row.field), kCsvAnsi, row.flags, row.lineBreak));
        EXPECT_EQ(out.bytes_, row.expected);
    }

    for (int encoding : {kCsvUtf16LE, kCsvUtf16BE}) {
        SCOPED_TRACE(encoding);
        CountingStream out;
        EXPECT_TRUE(WriteField(out, TextW(L"\x20AC\"x\r\n"), encoding, 0, L"|"));
        EXPECT_EQ(out.bytes_, Utf16Bytes(L"\"\x20AC\"\"x|\"", encoding == kCsvUtf16BE));
    }
    CountingStream utf8;
    // The field passes through as bytes while the wide replacement is converted, so the unit E9
    // comes out as C3 A9.
    EXPECT_TRUE(WriteField(utf8, Text("a\nb"), kCsvUtf8, 0, L"\xE9"));
    EXPECT_EQ(utf8.bytes_, "\"a\xC3\xA9" "b\"") << "the replacement in UTF-8";

    CountingStream refusing(0);
    EXPECT_FALSE(WriteField(refusing, Text("abc"), kCsvAnsi, 0, nullptr)) << "a refused write";
}

TEST(CsvWrite, RecordsAndRecordLists) {
    CountingStream record;
    // The null pointer ends the argument list. An empty string is a field of its own and gives the
    // two commas in a row.
    EXPECT_TRUE(WriteRecord(record, kCsvAnsi, "a", "b,c", "", "d\"", static_cast<const char*>(nullptr)));
    EXPECT_EQ(record.bytes_, "a,\"b,c\",,\"d\"\"\"\r\n");

    CountingStream none;
    EXPECT_TRUE(WriteRecord(none, kCsvAnsi, static_cast<const char*>(nullptr)));
    EXPECT_EQ(none.bytes_, "\r\n");

    for (int encoding : {kCsvUtf16LE, kCsvUtf16BE}) {
        CountingStream wide;
        EXPECT_TRUE(WriteRecord(wide, encoding, L"x", L"y z;", static_cast<const wchar_t*>(nullptr)));
        EXPECT_EQ(wide.bytes_, Utf16Bytes(L"x,\"y z;\"\r\n", encoding == kCsvUtf16BE));
    }
    // Failing with accept 3 means that the call makes at least four writes: a, the comma, b and
    // the line break. Whichever one is refused, the answer has to be false.
    for (int accept = 0; accept < 4; ++accept) {
        SCOPED_TRACE(accept);
        CountingStream failing(accept);
        EXPECT_FALSE(WriteRecord(failing, kCsvAnsi, "a", "b", static_cast<const char*>(nullptr)));
    }

    struct Row {
        std::vector<std::string> fields;
        char separator;
        int flags;
        std::string expected;
    } rows[] = {
        {{}, ',', 0, ""},
        {{""}, ',', 0, "\"\"\r\n"},
        {{"", ""}, ',', 0, ",\r\n"},
        {{"a", "b\nc", "d"}, ';', 0, "a;\"b\r\nc\";d\r\n"},
        {{"a:b", "c"}, ':', 0, "\"a:b\":c\r\n"},  // the separator itself needs quotes
        {{"a", "b"}, '\t', kCsvAlwaysQuote, "\"a\"\t\"b\"\r\n"},
    };
    // One empty field is written as a pair of quotes, because a bare line break would be a blank
    // line, which the reader skips. Two empty fields need no quotes, since the comma already shows
    // them.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        List<String> fields;
        for (const std::string& f : row.fields) fields.AddTail(Text(f));
        CountingStream out;
        EXPECT_TRUE(WriteRecordList(out, kCsvAnsi, row.flags, fields, row.separator, L"\r\n"));
        EXPECT_EQ(out.bytes_, row.expected);
        // A record is gathered first and written in one go, whatever its number of fields. An
        // empty list writes nothing, not even a line break.
        EXPECT_EQ(out.writes_, row.fields.empty() ? 0 : 1) << "one write per record";
    }
    List<String> one;
    one.AddTail(Text("x"));
    CountingStream refusing(0);
    EXPECT_FALSE(WriteRecordList(refusing, kCsvAnsi, 0, one, ',', L"\r\n"));
}

// A record comes back raw, with its quotes, escapes and inner line breaks but without the break
// that ends it; unquoting is left to SplitFields. Blank lines in front of a record are skipped and
// yield no empty record.
TEST(CsvRead, RecordsOfAStream) {
    using Records = std::vector<std::string>;
    struct Row {
        std::string bytes;
        const char* separators;
        int flags;
        Records expected;
        const char* why;
    } rows[] = {
        {"a,\"b\r\nc\",d\r\nnext\r\n", ",", 0, {"a,\"b\r\nc\",d", "next"}, "a quoted line break"},
        {"a,\"b\r\nc\",d\r\nnext\r\n", nullptr, 0, {"a,\"b\r\nc\",d", "next"}, "without separators"},
        {"\r\n\n\r\nx\ny", ",", 0, {"x", "y"}, "blank lines before records"},
        {"", ",", 0, {}, "an empty stream"},
        {"\r\n\r\n", ",", 0, {}, "only line breaks"},
        {"\"a\"\"b\r\n\",c\n", ",", 0, {"\"a\"\"b\r\n\",c"}, "a doubled quote does not close"},
        {"\"a\" ,b\nc", ",", 0, {"\"a\" ,b", "c"}, "text after a closing quote"},
        {"x,\"y\"\nz", ",", 0, {"x,\"y\"", "z"}, "a closing quote before the break"},
        {"x,\"y\"", ",", 0, {"x,\"y\""}, "a closing quote at the end"},
        {"a,\"open\r\nrest", ",", 0, {"a,\"open\r\nrest"}, "an unclosed quote runs to the end"},
        {"a b\"c,d\ne", ",", 0, {"a b\"c,d", "e"}, "quotes count only at a field's start"},
        {"a b\"c,d\ne\"\nf", nullptr, 0, {"a b\"c,d\ne\"", "f"}, "without separators every quote counts"},
        {std::string("a,\0b\n", 5), ",", 0, {"a,", "b"}, "a zero byte at a field's start"},
        {"a\\\nb\nc", ",", kCsvBackslash, {"a\\\nb", "c"}, "a backslash takes the line break"},
        {"\\\"a,b\nc", ",", kCsvBackslash, {"\\\"a,b", "c"}, "an escaped quote opens nothing"},
        {"a\\\nb\nc", nullptr, kCsvBackslash, {"a\\\nb", "c"}, ""},
        {"#x,y\n", ",", 0, {"#x,y"}, "no comments without the flag"},
        {"a;b\n", ";", 0, {"a;b"}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(ReadAll(row.bytes, kCsvAnsi, row.flags, row.separators), row.expected);
    }
}

TEST(CsvRead, CommentLinesAndUtf16Streams) {
    String comments("old");
    EXPECT_EQ(ReadAll("# one\r\n#two\n\"#no\",x\r\n#three\n", kCsvAnsi, kCsvComments, ",", &comments),
              std::vector<std::string>({"\"#no\",x"}));
    // Comment lines are added to what the collector already holds, each after a \r\n and without
    // its own break. The quoted #no belongs to a record, which is why WriteField quotes a leading
    // #.
    EXPECT_EQ(Bytes(comments), "old\r\n# one\r\n#two\r\n#three");

    String fresh;
    ReadAll("#a\nb\n", kCsvAnsi, kCsvComments, ",", &fresh);
    EXPECT_EQ(Bytes(fresh), "#a") << "an empty collector takes the line as it is";
    EXPECT_EQ(ReadAll("#a\nb\n", kCsvAnsi, kCsvComments, ",", nullptr), std::vector<std::string>({"b"}));

    String utf8Comments;
    ReadAll("#caf\xC3\xA9\nx\n", kCsvUtf8, kCsvComments, ",", &utf8Comments);
    EXPECT_EQ(Wide(utf8Comments), L"#caf\xE9");

    for (int encoding : {kCsvUtf16LE, kCsvUtf16BE}) {
        SCOPED_TRACE(encoding);
        const bool big = encoding == kCsvUtf16BE;
        // The extra byte after z is half a unit; the reader has to stop there rather than build a
        // unit from it.
        Streng stream = StreamOver(Utf16Bytes(L"#c\r\n\x20AC,\"x\r\ny\"\r\nz", big) + "\x41");
        String record;
        String wideComments;
        ASSERT_TRUE(ReadRecord(stream, record, encoding, kCsvComments, ",", &wideComments));
        EXPECT_EQ(Wide(record), L"\x20AC,\"x\r\ny\"");
        EXPECT_EQ(Wide(wideComments), L"#c");
        ASSERT_TRUE(ReadRecord(stream, record, encoding, 0, ",", nullptr));
        EXPECT_EQ(Wide(record), L"z") << "a lone trailing byte is no unit";
        EXPECT_FALSE(ReadRecord(stream, record, encoding, 0, ",", nullptr));
        EXPECT_EQ(Wide(record), L"z") << "the target stays at the end";
    }
}

TEST(CsvRoundTrip, AwkwardFieldsComeBackAsWritten) {
    const std::vector<std::string> awkward = {
        "plain", "say \"hi\"", "a,b", "a;b", "a|b", "tab\there", "line1\r\nline2", " lead",
        "trail ", "#hash", "'apos", "C:\\dir\\", "\\n is not a break", "", "\"\"", " ", "x\r\n",
        "\t", "a\\\"b",
    };
    for (int flags : {0, int(kCsvBackslash), int(kCsvAlwaysQuote)}) {
        for (int encoding : {int(kCsvAnsi), int(kCsvUtf16LE), int(kCsvUtf16BE)}) {
            SCOPED_TRACE(std::to_string(flags) + " / " + std::to_string(encoding));
            const bool wide = IsUtf16Encoding(encoding);
            // The added unit 20AC gives every wide field a character that needs both bytes, so
            // swapped or dropped high bytes show.
            auto asString = [wide](const std::string& s) {
                return wide ? TextW(std::wstring(s.begin(), s.end()) + L"\x20AC") : Text(s);
            };
            // Every field alone, then all of them in one record, then the list again.
            Streng stream;
            // Holds 19 records of one field, then one with all 19 fields, then one that ends in an
            // empty field: 21 in all.
            std::vector<std::vector<std::string>> records;
            for (const std::string& f : awkward) records.push_back({f});
            records.push_back(awkward);
            records.push_back({"last", ""});
            for (const auto& fields : records) {
                List<String> list;
                for (const std::string& f : fields) list.AddTail(asString(f));
                // The replacement break equals the one inside the fields, so line1\r\nline2
                // survives; any other would change the text on its way out.
                ASSERT_TRUE(WriteRecordList(stream, encoding, flags, list, ',', L"\r\n"));
            }
            stream.Seek(0);
            for (const auto& fields : records) {
                String record;
                // Comments are switched on so that a #hash field written without quotes would be
                // skipped as a comment and fail here.
                ASSERT_TRUE(ReadRecord(stream, record, encoding, kCsvComments | flags, ",", nullptr));
                List<String> back;
                SplitFields(record, back, ",", encoding, flags);
                // Must be an ASSERT: the loop below dereferences got once per expected field and
                // would run into null if one were missing.
                ASSERT_EQ(back.Count(), static_cast<int>(fields.size())) << Bytes(record);
                Position p;
                const String* got = back.Begin(p);
                for (const std::string& f : fields) {
                    EXPECT_EQ(Bytes(*got), Bytes(asString(f))) << f;
                    got = back.Next(p);
                }
            }
            String after;
            EXPECT_FALSE(ReadRecord(stream, after, encoding, 0, ",", nullptr));
        }
    }
    // UTF-8 fields are written as bytes and split back into UTF-16.
    Streng stream;
    List<String> fields;
    fields.AddTail(Text("caf\xC3\xA9, \"\xE2\x82\xAC\""));
    fields.AddTail(Text(" x"));
    ASSERT_TRUE(WriteRecordList(stream, kCsvUtf8, 0, fields, ',', L"\r\n"));
    stream.Seek(0);
    String record;
    ASSERT_TRUE(ReadRecord(stream, record, kCsvUtf8, 0, ",", nullptr));
    List<String> back;
    SplitFields(record, back, ",", kCsvUtf8, 0);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(Wide(*back.First()), L"caf\xE9, \"\x20AC\"");
    EXPECT_EQ(Wide(*back.Last()), L" x");
}

TEST(OutputStreamPairs, BothTextsInOrder) {
    CountingStream narrow;
    EXPECT_TRUE(narrow.WritePair("ab", "cd"));
    EXPECT_TRUE(narrow.WritePair(nullptr, "e"));
    EXPECT_EQ(narrow.bytes_, "abcde");
    CountingStream wide;
    EXPECT_TRUE(wide.WritePairW(L"a", L"\x20AC"));
    // Wide pairs go out in little-endian order, with no byte order mark in front.
    EXPECT_EQ(wide.bytes_, Utf16Bytes(L"a\x20AC", false));
    // With one write accepted, the first text is already in the stream when the pair answers
    // false, so a caller cannot take false to mean that nothing was written.
    CountingStream second(1);
    EXPECT_FALSE(second.WritePair("ab", "cd")) << "the second write refused";
    CountingStream secondW(1);
    EXPECT_FALSE(secondW.WritePairW(L"ab", L"cd"));
}
