/*
 * Runs tables of byte strings through the readers and writers of Stream, InputStream, OutputStream
 * and Streng, then compares the result, the text and often the position. Open turns a row's bytes
 * into one of three sources that treat a short read differently: a Streng in memory, a
 * FileLikeStream that stays put and a OneWaySource that cannot seek. Tests that need Seek or Tell
 * take their stream from OpenSeekable instead. The allocation tests swap the system reallocation
 * through ScopedRealloc, whose replacement functions may reach the previous one through a single
 * static pointer, so two such scopes must not overlap.
 */
#include "core/Stream.h"

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Memory.h"
#include "core/Streng.h"
#include "core/String.h"

namespace {

// The length is passed along, so zero bytes inside the String survive into the comparison instead
// of ending it.
std::string Bytes(const String& s) { return std::string(s.Chars(), s.Length()); }

// The counterpart of Bytes: the explicit size keeps embedded zeros, which many length prefixes and
// UTF-16 rows contain.
String Text(const std::string& bytes) { return String(bytes.data(), static_cast<int>(bytes.size())); }

// Seekable like a file: a short read fails without moving, and AtEnd never answers true.
class FileLikeStream : public Stream {
public:
    explicit FileLikeStream(std::string bytes) : data_(std::move(bytes)) {}
    bool Read(void* buffer, int n) override {
        // A count of zero succeeds before the buffer is looked at, so a null buffer is accepted
        // here.
        if (n == 0) return true;
        // The whole request is checked before anything is copied, which is what keeps pos_
        // unchanged on failure. With 10 bytes, pos_ 5 and n 6, 11 exceeds 10 and the read is
        // refused.
        if (n < 0 || !buffer || pos_ + n > Size()) return false;
        std::memcpy(buffer, data_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    int ReadSome(void* buffer, int n) override {
        // The smaller of the request and what is left. A negative n also ends up here as a count
        // below zero, and the next line turns it into 0.
        const int count = n < Size() - pos_ ? n : Size() - pos_;
        if (count <= 0) return 0;
        std::memcpy(buffer, data_.data() + pos_, count);
        pos_ += count;
        return count;
    }
    // Goes through Seek, so a step before the start or past the end is refused and the position
    // stays.
    bool Skip(int n) override { return Seek(pos_ + n); }
    bool AtEnd() override { return false; }
    bool AtEndW() override { return false; }
    int Tell() override { return pos_; }
    bool Seek(int p) override {
        // Size() itself is accepted: the position just past the last byte can be reached, though
        // IsValidPosition then answers false.
        if (p < 0 || p > Size()) return false;
        pos_ = p;
        return true;
    }
    // The offset is added to the size, so steps back from the end are negative: -1 on three bytes
    // gives position 2.
    bool SeekFromEnd(int n) override { return Seek(Size() + n); }
    bool IsValidPosition() override { return pos_ < Size(); }

private:
    // Returned as a signed int so that sums and differences with pos_ can go below zero and be
    // compared properly.
    int Size() const { return static_cast<int>(data_.size()); }
    std::string data_;
    int pos_ = 0;
};

// Cannot seek, like a socket: a short read takes what is left and fails.
class OneWaySource : public InputStream {
public:
    explicit OneWaySource(std::string bytes) : data_(std::move(bytes)) {}
    bool Read(void* buffer, int n) override {
        if (n == 0) return true;
        // Must come before the casts below, where a negative count would become a huge unsigned
        // one.
        if (n < 0) return false;
        // Cannot wrap around: take is capped at left, so pos_ never passes the size.
        const size_t left = data_.size() - pos_;
        // Asked for 10 bytes with 4 left, it copies 4, moves to the end and returns false. The
        // bytes are gone for the next read, unlike with FileLikeStream.
        const size_t take = static_cast<size_t>(n) < left ? n : left;
        std::memcpy(buffer, data_.data() + pos_, take);
        pos_ += take;
        return take == static_cast<size_t>(n);
    }

private:
    std::string data_;
    size_t pos_ = 0;
};

enum class Source { kMemory, kFileLike, kOneWay };
const Source kAllSources[] = {Source::kMemory, Source::kFileLike, Source::kOneWay};
// The one-way source is left out because it is only an InputStream, and OpenSeekable casts to
// Stream.
const Source kSeekableSources[] = {Source::kMemory, Source::kFileLike};
const char* Name(Source s) {
    return s == Source::kMemory ? "memory" : s == Source::kFileLike ? "file-like" : "one-way";
}

// The caller owns the stream. The file-like and one-way sources hold their own copy of the bytes,
// so a temporary string may be passed.
std::unique_ptr<InputStream> Open(Source kind, const std::string& bytes) {
    switch (kind) {
        case Source::kMemory: {
            auto s = std::make_unique<Streng>();
            // SetData leaves its argument without a buffer, as SeekAndShortRead checks, so the
            // bytes go into a local String that is given up here.
            String data = Text(bytes);
            s->SetData(data);
            return s;
        }
        case Source::kFileLike: return std::make_unique<FileLikeStream>(bytes);
        default: return std::make_unique<OneWaySource>(bytes);
    }
}

// Accepts only the kinds in kSeekableSources. The static_cast is unchecked, so kOneWay would give
// a pointer to an object that is no Stream.
std::unique_ptr<Stream> OpenSeekable(Source kind, const std::string& bytes) {
    std::unique_ptr<InputStream> in = Open(kind, bytes);
    // release hands ownership straight to the new unique_ptr, so the stream has one owner
    // throughout.
    return std::unique_ptr<Stream>(static_cast<Stream*>(in.release()));
}

// The three prefix forms, as the data writer produces them.
enum class Form { k8, k16, k32 };
// Writes n in the form asked for without checking that it fits: 256 as k16 gives FF 00 01, and 2
// as k32 gives FF FF 02 00 00 00. Callers must choose a form that can carry the length.
std::string CompactPrefix(uint32_t n, Form form) {
    auto le = [](uint32_t v, int bytes) {
        std::string s;
        // Lowest byte first: each turn shifts one byte further and the cast keeps only the low
        // eight bits, so 0x1FE in two bytes becomes FE 01.
        for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
        return s;
    };
    if (form == Form::k8) return std::string(1, static_cast<char>(n));
    if (form == Form::k16) return "\xFF" + le(n, 2);
    return "\xFF\xFF" + le(n, 4);
}

// What a read is expected to leave: kText means true and the row's text, kUnchanged means false
// with the String as it was, kCleared means false with the String empty.
enum class Outcome { kText, kUnchanged, kCleared };

// Where the data ends decides the outcome. A prefix that is cut off or out of range leaves the
// String alone, while a body that runs out clears it, since by then the String has been taken into
// use.
TEST(CompactString, PrefixFormsAndRefusalsOverEverySource) {
    struct Row {
        const char* what;
        std::string bytes;
        Outcome outcome;
        std::string text;
    };
    // 256 is 0x100, so its 16-bit prefix is FF 00 01. Reading the two bytes in the wrong order
    // would give 1 instead.
    const std::string b256(256, 'q');
    // Literals with zero bytes need an explicit count, or they would end at the first zero. The
    // pieces \x0A and abcd are split because a hex escape would otherwise swallow the letters
    // after it. In the row past the limit, 01 00 00 40 is 0x40000001.
    const Row rows[] = {
        {"one-byte length", "\x05hello", Outcome::kText, "hello"},
        {"one-byte zero", std::string(1, '\0'), Outcome::kText, ""},
        {"254, the largest one-byte form", CompactPrefix(254, Form::k8) + std::string(254, 'z'), Outcome::kText,
         std::string(254, 'z')},
        {"16-bit form, low byte first", std::string("\xFF\x00\x01", 3) + b256, Outcome::kText, b256},
        {"16-bit form carrying a small value", CompactPrefix(3, Form::k16) + "abc", Outcome::kText, "abc"},
        {"32-bit form of zero", std::string("\xFF\xFF\0\0\0\0", 6), Outcome::kText, ""},
        {"32-bit form carrying a small value", CompactPrefix(2, Form::k32) + "xy", Outcome::kText, "xy"},
        {"one past the limit", std::string("\xFF\xFF\x01\x00\x00\x40", 6), Outcome::kUnchanged, ""},
        {"negative as signed", std::string("\xFF\xFF\xFF\xFF\xFF\xFF", 6), Outcome::kUnchanged, ""},
        {"ends after FF", "\xFF", Outcome::kUnchanged, ""},
        {"ends inside the 16-bit form", "\xFF\x05", Outcome::kUnchanged, ""},
        {"ends inside the 32-bit form", std::string("\xFF\xFF\x05\x00", 4), Outcome::kUnchanged, ""},
        {"empty source", "", Outcome::kUnchanged, ""},
        {"body short", "\x0A" "abcd", Outcome::kCleared, ""},
        {"16-bit body short", std::string("\xFF\x00\x01", 3) + "abc", Outcome::kCleared, ""},
    };
    for (Source source : kAllSources) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(Name(source)) + ": " + row.what);
            auto in = Open(source, row.bytes);
            // A known starting text is what tells an untouched String from a cleared one after a
            // failed read.
            String text("before");
            const bool ok = in->ReadCompactString(text);
            EXPECT_EQ(row.outcome == Outcome::kText, ok);
            // Rows with kCleared have an empty text column, so this same comparison also checks
            // that the String was emptied.
            EXPECT_EQ(row.outcome == Outcome::kUnchanged ? "before" : row.text, Bytes(text));
        }
    }
}

// The forms overlap for small lengths, so 0 and 254 appear in more than one. 255 cannot use the
// 16-bit form: its bytes would be FF FF 00, and the two leading FF bytes announce the 32-bit form.
TEST(CompactString, EveryFormRoundTripsWhereItCanCarryTheLength) {
    struct Row {
        uint32_t length;
        Form form;
    };
    // 255, 0x1FF and 0xFFFF have 0xFF as low byte: only the 32-bit form can carry them.
    const Row rows[] = {
        {0, Form::k8},       {1, Form::k8},       {254, Form::k8},     {0, Form::k16},     {254, Form::k16},
        {256, Form::k16},    {0x1FE, Form::k16},  {0xFF00, Form::k16}, {0xFFFE, Form::k16}, {255, Form::k32},
        {0x1FF, Form::k32},  {0xFFFF, Form::k32}, {65536, Form::k32},  {100000, Form::k32}, {0, Form::k32},
    };
    for (Source source : kAllSources) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(Name(source)) + " length " + std::to_string(row.length));
            std::string body(row.length, '\0');
            // Steps of 7 run through all 256 byte values before repeating, so a shifted or dropped
            // byte shows up. Zero is among them, for example at index 73, where 73 * 7 + 1 is 512.
            for (uint32_t i = 0; i < row.length; ++i) body[i] = static_cast<char>(i * 7 + 1);
            // A second text right after shows that the first consumed exactly its own bytes.
            auto in = Open(source, CompactPrefix(row.length, row.form) + body + CompactPrefix(2, Form::k8) + "ok");
            String text("before");
            ASSERT_TRUE(in->ReadCompactString(text));
            EXPECT_EQ(body, Bytes(text));
            ASSERT_TRUE(in->ReadCompactString(text));
            EXPECT_EQ("ok", Bytes(text));
        }
    }
}

// Swaps the system reallocation for the scope of a test; a failed raising allocation then
// throws instead of ending the process.
class ScopedRealloc {
public:
    // Members are set in declaration order: the reallocation is swapped first, then the new
    // handler is removed. Each call's return value is the previous setting, kept for the
    // destructor.
    explicit ScopedRealloc(SystemRealloc fn) : previous_(SetSystemRealloc(fn)), handler_(SetNewHandler(nullptr)) {
        g_previous = previous_;
    }
    // Puts both settings back even when a fatal assertion leaves the test early, so later tests
    // run with the usual allocation.
    ~ScopedRealloc() {
        SetSystemRealloc(previous_);
        SetNewHandler(handler_);
    }
    // Static because the replacements are plain functions without an object to ask; they forward
    // to the previous reallocation through it.
    static SystemRealloc g_previous;

private:
    SystemRealloc previous_;
    NewHandler handler_;
};
SystemRealloc ScopedRealloc::g_previous = nullptr;

// Refuses (and records) requests of a gigabyte or more; passes the others on.
size_t g_largestRefused = 0;
void* RefusingHugeRealloc(void* block, size_t size) {
    // The threshold equals the largest length the compact form accepts. A text of that length is
    // refused, while small requests, such as those for the test's own Strings, still succeed.
    if (size < 0x40000000) return ScopedRealloc::g_previous(block, size);
    if (size > g_largestRefused) g_largestRefused = size;
    return nullptr;
}

// Tells two refusals apart by whether memory was asked for. A length of 0x40000000 gets as far as
// the allocation, and 0x40000001 is turned down by the length check alone.
TEST(CompactString, TheLimitItselfIsAcceptedAndOneMoreIsRefusedBeforeSizing) {
    ScopedRealloc refuse(RefusingHugeRealloc);
    for (Source source : kAllSources) {
        SCOPED_TRACE(Name(source));
        // Reset before each half, so a refusal recorded earlier cannot satisfy or spoil the checks
        // that follow.
        g_largestRefused = 0;
        auto atLimit = Open(source, CompactPrefix(0x40000000, Form::k32) + "short");
        String text("before");
        EXPECT_THROW(atLimit->ReadCompactString(text), std::bad_alloc);  // it goes on to size the text
        EXPECT_GE(g_largestRefused, 0x40000000u);

        g_largestRefused = 0;
        auto beyond = Open(source, CompactPrefix(0x40000001, Form::k32) + "short");
        EXPECT_FALSE(beyond->ReadCompactString(text));
        // Zero means that no huge request reached the allocator, so the length was rejected first.
        EXPECT_EQ(0u, g_largestRefused);
        // The same String went through the throwing read above, so this also shows that the failed
        // allocation did not disturb it.
        EXPECT_EQ("before", Bytes(text));
    }
}

TEST(LengthPrefixedReaders, LengthFormsAndFailures) {
    using Reader = bool (InputStream::*)(String&);
    struct Row {
        const char* what;
        // A member pointer lets one table drive all three readers, which share a signature.
        Reader read;
        std::string bytes;
        Outcome outcome;
        std::string text;
    };
    // Unlike in the compact form, FF is an ordinary length of 255 in the 8-bit reader. Four FF
    // bytes in the 32-bit reader are negative as a signed length and are refused before the String
    // is touched.
    const Row rows[] = {
        {"8: text", &InputStream::ReadStringLen8, "\x03" "abcd", Outcome::kText, "abc"},
        {"8: zero", &InputStream::ReadStringLen8, std::string(1, '\0'), Outcome::kText, ""},
        {"8: 255 is a length", &InputStream::ReadStringLen8, "\xFF" + std::string(255, 'm'), Outcome::kText,
         std::string(255, 'm')},
        {"8: no length", &InputStream::ReadStringLen8, "", Outcome::kUnchanged, ""},
        {"8: short body", &InputStream::ReadStringLen8, "\x03" "ab", Outcome::kCleared, ""},
        {"16: little-endian", &InputStream::ReadStringLen16, std::string("\x02\x00xyz", 5), Outcome::kText, "xy"},
        {"16: half a length", &InputStream::ReadStringLen16, "\x02", Outcome::kUnchanged, ""},
        {"16: short body", &InputStream::ReadStringLen16, std::string("\x00\x01", 2) + "ab", Outcome::kCleared, ""},
        {"32: text", &InputStream::ReadStringLen32, std::string("\x04\0\0\0" "abcd", 8), Outcome::kText, "abcd"},
        {"32: zero", &InputStream::ReadStringLen32, std::string("\0\0\0\0", 4), Outcome::kText, ""},
        {"32: negative", &InputStream::ReadStringLen32, "\xFF\xFF\xFF\xFF" "abcd", Outcome::kUnchanged, ""},
        {"32: short body", &InputStream::ReadStringLen32, std::string("\x05\0\0\0" "ab", 6), Outcome::kCleared, ""},
    };
    for (Source source : kAllSources) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(Name(source)) + ": " + row.what);
            auto in = Open(source, row.bytes);
            String text("before");
            // The outer parentheses are needed because a call binds tighter than the .* operator.
            EXPECT_EQ(row.outcome == Outcome::kText, ((*in).*row.read)(text));
            EXPECT_EQ(row.outcome == Outcome::kUnchanged ? "before" : row.text, Bytes(text));
        }
    }
}

void* FailingRealloc(void*, size_t) { return nullptr; }

// The data is complete, 10 00 00 00 for sixteen and then sixteen bytes, so only the sizing of the
// String can fail. These readers must report that as false, where ReadCompactString throws.
TEST(LengthPrefixedReaders, SoftSizingReportsNoMemoryAsFalse) {
    Streng in;
    String data = Text(std::string("\x10\0\0\0", 4) + std::string(16, 'a'));
    in.SetData(data);
    String text;
    // Opened after the stream has its data, so that setting up is not hit by the failing
    // reallocation.
    ScopedRealloc fail(FailingRealloc);
    EXPECT_FALSE(in.ReadStringLen32(text));
    // Back to the first body byte, wherever the failed read left the stream.
    ASSERT_TRUE(in.Seek(4));
    EXPECT_FALSE(in.ReadToString(text, 8));
    // ReadToString must return to its starting position when it cannot get memory, just as it does
    // for a short read.
    EXPECT_EQ(4, in.Tell());
    EXPECT_EQ("", Bytes(text));
}

TEST(FixedReaders, AppendBigEndianToStringAndAtOffset) {
    for (Source source : kAllSources) {
        SCOPED_TRACE(Name(source));
        // Split into two literals because c is a hex digit and would be taken into the escape. The
        // first byte is the high one, giving 0x1234.
        auto in = Open(source, "\x12\x34" "cdef");
        uint16_t value = 0;
        ASSERT_TRUE(in->ReadUInt16BE(value));
        EXPECT_EQ(0x1234, value);
        String text("ab");
        // An append of zero bytes succeeds and changes nothing, while ReadToString further down
        // refuses a count of zero.
        EXPECT_TRUE(in->ReadAppend(text, 0));
        EXPECT_TRUE(in->ReadAppend(text, 2));
        EXPECT_EQ("abcd", Bytes(text));
        EXPECT_FALSE(in->ReadAppend(text, 3));  // two bytes left
        EXPECT_EQ("abcd", Bytes(text));
        // A new source with half a value. The failed read must leave the 0x1234 read earlier in
        // place.
        auto one = Open(source, "\x01");
        EXPECT_FALSE(one->ReadUInt16BE(value));
        EXPECT_EQ(0x1234, value);
    }
    for (Source source : kSeekableSources) {
        SCOPED_TRACE(Name(source));
        auto in = OpenSeekable(source, "0123456789");
        ASSERT_TRUE(in->Seek(2));
        String text("old");
        // Refused without moving: the next read still starts at 2 and yields 234.
        EXPECT_FALSE(in->ReadToString(text, 0));
        EXPECT_TRUE(in->ReadToString(text, 3));
        EXPECT_EQ("234", Bytes(text));
        EXPECT_FALSE(in->ReadToString(text, 6));  // five left: cleared, back where it started
        EXPECT_EQ("", Bytes(text));
        EXPECT_EQ(5, in->Tell());

        char at[4] = {};
        // Reads at offset 7 and then returns to 5, where the earlier reads had left the stream.
        EXPECT_TRUE(in->ReadBytesAt(at, 3, 7));
        EXPECT_EQ("789", std::string(at, 3));
        EXPECT_EQ(5, in->Tell());
        EXPECT_FALSE(in->ReadBytesAt(at, 3, 8));  // runs past the end
        EXPECT_EQ(5, in->Tell());
        EXPECT_FALSE(in->ReadBytesAt(at, 1, 11));  // cannot be reached
        EXPECT_FALSE(in->ReadBytesAt(at, -1, 0));
        // With nothing to read, neither the null buffer nor the unreachable offset 99 matters.
        EXPECT_TRUE(in->ReadBytesAt(nullptr, 0, 99));
        EXPECT_EQ(5, in->Tell());
    }
}

// The texts a stream yields with one terminated-text reader until it reports false.
std::vector<std::string> ReadAllTexts(InputStream& in, bool wide) {
    std::vector<std::string> texts;
    // Shows whether a failing first read leaves the String alone or clears it.
    String text("sentinel");
    // Stops after ten reads, so a reader that never reports false fails the comparison instead of
    // hanging the test.
    for (int guard = 0; guard < 10; ++guard) {
        if (!(wide ? in.ReadWString(text) : in.ReadCString(text))) {
            // The text left behind by the failing read becomes the last entry, marked so that it
            // cannot be mistaken for a text that was read.
            texts.push_back("false:" + Bytes(text));
            break;
        }
        texts.push_back(Bytes(text));
    }
    return texts;
}

// Low byte first: ab becomes 61 00 62 00. This holds only for ASCII input, since the high byte is
// fixed at zero.
std::string Utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

// A text that ends with the data instead of a terminator still counts as read. In abc, zero, def
// the second read returns def, and only the third reports false.
TEST(TerminatedTexts, EightBitAndUtf16OverEverySource) {
    struct Row {
        const char* what;
        bool wide;
        std::string bytes;
        std::vector<std::string> texts;  // the last entry is the failing read and what it left
    };
    // The lengths lie around 512: 511 letters and a zero fill one block of that size, 512 push the
    // zero to the start of the next, and 1500 need three.
    const std::string a511(511, 'a'), a512(512, 'a'), a1500(1500, 'a');
    const std::string z = std::string(1, '\0'), zz = std::string(2, '\0');
    const Row rows[] = {
        {"two texts", false, "abc" + z + "def", {"abc", "def", "false:def"}},
        {"empty text", false, z + "x" + z, {"", "x", "false:x"}},
        {"zero at the end of a block", false, a511 + z + "b", {a511, "b", "false:b"}},
        {"zero opening the second block", false, a512 + z + "b", {a512, "b", "false:b"}},
        {"text over three blocks", false, a1500 + z + "tail", {a1500, "tail", "false:tail"}},
        {"a full block, then nothing", false, a512, {a512, "false:" + a512}},
        {"nothing", false, "", {"false:sentinel"}},
        {"utf-16 two texts", true, Utf16("ab") + zz + Utf16("c"), {Utf16("ab"), Utf16("c"), "false:" + Utf16("c")}},
        // 41 00 | 00 42 | 00 00: the zero bytes across two units are no terminator.
        {"utf-16 zeros across units", true, std::string("\x41\0\0\x42\0\0", 6) + Utf16("x"),
         {std::string("\x41\0\0\x42", 4), Utf16("x"), "false:" + Utf16("x")}},
        {"utf-16 text over two blocks", true, Utf16(a1500) + zz + Utf16("e"), {Utf16(a1500), Utf16("e"),
         "false:" + Utf16("e")}},
    };
    for (Source source : kAllSources) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(Name(source)) + ": " + row.what);
            auto in = Open(source, row.bytes);
            // A copy, because the row is shared by all sources and the last entry differs for the
            // one-way one.
            std::vector<std::string> expected = row.texts;
            // Without seeking an exhausted source clears the String.
            if (source == Source::kOneWay) expected.back() = "false:";
            EXPECT_EQ(expected, ReadAllTexts(*in, row.wide));
        }
    }
}

// Position 4 is three letters plus the zero. The second text has no terminator, so the stream
// stops at its end, 7. For the wide text, two units and a two-byte terminator make 6.
TEST(TerminatedTexts, SeekableFormsStopJustPastTheTerminator) {
    for (Source source : kSeekableSources) {
        SCOPED_TRACE(Name(source));
        auto in = OpenSeekable(source, "abc" + std::string(1, '\0') + "def");
        String text;
        ASSERT_TRUE(in->ReadCString(text));
        EXPECT_EQ(4, in->Tell());
        ASSERT_TRUE(in->ReadCString(text));
        EXPECT_EQ(7, in->Tell());
        auto w = OpenSeekable(source, Utf16("xy") + std::string(2, '\0') + Utf16("z"));
        ASSERT_TRUE(w->ReadWString(text));
        EXPECT_EQ(6, w->Tell());
    }
}

TEST(LineReaders, BreaksPairsLimitsAndEnd) {
    using Reader = bool (Stream::*)(String&, int);
    enum Kind { k8, kW, kBE };
    struct Row {
        const char* what;
        Kind kind;
        std::string bytes;  // 8-bit rows as they are; W and BE rows widened from these bytes
        // Counted in characters of the line, not bytes: with a limit of 2 the UTF-16 row reads bc,
        // which takes four bytes.
        int max;
        std::vector<std::string> lines;  // in 8-bit form; the last read fails with the String cleared
    };
    const std::string z(1, '\0');
    // A break pair is kept whole even when it crosses the limit: with 2, a and CR use it up, yet
    // the LF comes along and the line has three characters. Only two different break characters
    // pair up, so CR CR gives two lines. A limit of 0 fails at once.
    const Row rows[] = {
        {"CR LF then end", k8, "ab\r\ncd", 100, {"ab\r\n", "cd"}},
        {"LF CR is one break", k8, "a\n\rb", 100, {"a\n\r", "b"}},
        {"CR CR is two breaks", k8, "\r\rx", 100, {"\r", "\r", "x"}},
        {"a zero ends a line", k8, "a" + z + "b", 100, {"a" + z, "b"}},
        {"limit", k8, "abcd", 2, {"ab", "cd"}},
        {"the pair's second byte passes the limit", k8, "a\r\nb", 2, {"a\r\n", "b"}},
        {"no limit at all", k8, "abc", 0, {}},
        {"empty", k8, "", 5, {}},
        {"utf-16 CR LF", kW, "ab\r\ncd", 100, {"ab\r\n", "cd"}},
        {"utf-16 LF CR and limit", kW, "a\n\rbcd", 2, {"a\n\r", "bc", "d"}},
        {"utf-16 zero", kW, "a" + z + "b", 100, {"a" + z, "b"}},
        {"big-endian CR LF", kBE, "ab\r\nc", 100, {"ab\r\n", "c"}},
        {"big-endian LF CR", kBE, "x\n\r", 100, {"x\n\r"}},
    };
    for (Source source : kSeekableSources) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(Name(source)) + ": " + row.what);
            std::string bytes;
            // Widens each byte to the row's kind, so a becomes 61 00 for kW and 00 61 for kBE.
            for (char c : row.bytes) {
                if (row.kind == k8) bytes += c;
                else if (row.kind == kW) bytes += std::string{c, '\0'};
                else bytes += std::string{'\0', c};
            }
            const Reader read = row.kind == k8 ? &Stream::ReadLine
                                : row.kind == kW ? &Stream::ReadLineW
                                                 : &Stream::ReadLineUtf16BE;
            auto in = OpenSeekable(source, bytes);
            std::vector<std::string> lines;
            // Must be gone at the end: even when the first call fails, the String is expected to
            // be empty.
            String line("sentinel");
            for (int guard = 0; guard < 10 && ((*in).*read)(line, row.max); ++guard) {
                std::string got = Bytes(line);
                if (row.kind != k8) {  // back to 8-bit form; little-endian units expected
                    std::string narrow;
                    for (size_t i = 0; i + 1 < got.size(); i += 2) {
                        // Holds for the big-endian rows too: ReadLineUtf16BE is expected to hand
                        // out its units with the low byte first.
                        EXPECT_EQ('\0', got[i + 1]);
                        narrow += got[i];
                    }
                    got = narrow;
                }
                lines.push_back(got);
            }
            EXPECT_EQ(row.lines, lines);
            EXPECT_EQ("", Bytes(line));
        }
    }
}

// Five bytes hold two UTF-16 units and one byte over. The reader returns the two units, stops at 4
// and leaves the last byte for a byte-wise read.
TEST(LineReaders, AnOddTrailingByteIsNotSwallowed) {
    struct Row {
        const char* what;
        std::string bytes;
    };
    const Row rows[] = {
        {"after a CR there is no LF unit to pair with", std::string("a\0\r\0b", 5)},
        {"the line runs into the odd byte", std::string("a\0c\0b", 5)},
    };
    for (Source source : kSeekableSources) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(Name(source)) + ": " + row.what);
            auto in = OpenSeekable(source, row.bytes);
            String line;
            ASSERT_TRUE(in->ReadLineW(line, 10));
            EXPECT_EQ(row.bytes.substr(0, 4), Bytes(line));
            EXPECT_EQ(4, in->Tell());
            // One byte is not a unit, so this call fails, and it must put the position back if it
            // has tried to read.
            EXPECT_FALSE(in->ReadLineW(line, 10));
            EXPECT_EQ(4, in->Tell());
            EXPECT_FALSE(in->MatchWord('b'));
            EXPECT_EQ(4, in->Tell());
            // MatchWord needed two bytes and failed. The single b is still there, which shows that
            // none of the failed calls consumed it.
            EXPECT_TRUE(in->MatchByte('b'));
        }
    }
}

TEST(ByteOrderMark, MarksAreConsumedAndEverythingElseIsLeft) {
    struct Row {
        std::string bytes;
        int mark;
        int position;
    };
    // Includes beginnings of marks: EF BB followed by A looks like UTF-8 for two bytes and must
    // then be left unread, position 0.
    const Row rows[] = {
        {"\xFF\xFE" "A", kBomUtf16LE, 2},
        {"\xFE\xFF", kBomUtf16BE, 2},
        {"\xEF\xBB\xBF" "A", kBomUtf8, 3},
        {"\xEF\xBB" "A", kBomNone, 0},
        {"\xEF\xBB", kBomNone, 0},
        {"\xFE" "A", kBomNone, 0},
        {"A", kBomNone, 0},  // the only byte of the stream stays readable
        {"", kBomNone, 0},
    };
    for (Source source : kSeekableSources) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(Name(source)) + " " + std::to_string(row.bytes.size()) + " bytes");
            // The bytes start at 3, so that a version that rewinds to the start of the stream, not
            // to where it began, is caught.
            auto in = OpenSeekable(source, "pre" + row.bytes);
            ASSERT_TRUE(in->Seek(3));
            EXPECT_EQ(row.mark, SniffBom(*in));
            EXPECT_EQ(3 + row.position, in->Tell());
            String rest;
            // Reads exactly what should remain. When the mark was the whole input the count is
            // zero, which succeeds as well.
            EXPECT_TRUE(in->ReadAppend(rest, static_cast<int>(row.bytes.size()) - row.position));
            EXPECT_EQ(row.bytes.substr(row.position), Bytes(rest));
        }
    }
}

TEST(PeeksAndLookBacks, GenericFormsAgreeWithTheMemoryStreamEverywhere) {
    // The last byte has its high bit set, so an accidental sign extension would show as a wrong
    // value.
    const std::string bytes("\x01\x02\x83", 3);
    Streng memory;
    String data = Text(bytes);
    memory.SetData(data);
    FileLikeStream file(bytes);
    // Runs up to and including the end, which covers peeks with no bytes, one byte and two bytes
    // ahead, and the same for looking back.
    for (int p = 0; p <= 3; ++p) {
        SCOPED_TRACE(p);
        ASSERT_TRUE(memory.Seek(p));
        ASSERT_TRUE(file.Seek(p));
        // Both sides start from the same filler, so the comparison also notices if only one of
        // them writes its output on a failed peek.
        uint8_t mb = 0xEE, fb = 0xEE;
        uint16_t mw = 0xEEEE, fw = 0xEEEE;
        EXPECT_EQ(memory.PeekByte(mb), file.PeekByte(fb));
        EXPECT_EQ(mb, fb);
        EXPECT_EQ(memory.PeekWord(mw), file.PeekWord(fw));
        EXPECT_EQ(mw, fw);
        EXPECT_EQ(memory.PeekByteValue(), file.PeekByteValue());
        EXPECT_EQ(memory.PeekWordValue(), file.PeekWordValue());
        EXPECT_EQ(memory.PrevByte(), file.PrevByte());
        EXPECT_EQ(memory.PrevWord(), file.PrevWord());
        EXPECT_EQ(p, memory.Tell());
        EXPECT_EQ(p, file.Tell());
    }
    // Spot values: a peek at the last byte, a unit that ends at the position.
    ASSERT_TRUE(memory.Seek(2));
    // At position 2 only 83 is ahead, too little for a word, so PeekWordValue gives 0. Behind it
    // lie 01 02, which read low byte first as 0x0201.
    EXPECT_EQ(0x83, memory.PeekByteValue());
    EXPECT_EQ(0x0201, memory.PrevWord());
    EXPECT_EQ(0, memory.PeekWordValue());
}

TEST(MemoryStream, SeekAndShortRead) {
    Streng s;
    String data("abc");
    s.SetData(data);
    // SetData takes the buffer over, leaving the source String without one.
    EXPECT_FALSE(data.HasBuffer());
    EXPECT_TRUE(s.Seek(3));
    EXPECT_TRUE(s.AtEnd());
    EXPECT_FALSE(s.IsValidPosition());
    EXPECT_FALSE(s.Seek(4));
    EXPECT_FALSE(s.Seek(-1));
    // Both refused seeks left the position at 3.
    EXPECT_EQ(3, s.Tell());
    EXPECT_TRUE(s.SeekFromEnd(-1));
    EXPECT_EQ(2, s.Tell());
    // One byte is left at position 2, which is no full two-byte unit, so the wide form already
    // reports the end.
    EXPECT_TRUE(s.AtEndW());
    EXPECT_FALSE(s.SeekFromEnd(1));
    // From 2 this would reach -1 and is refused, while -2 lands exactly on 0.
    EXPECT_FALSE(s.Skip(-3));
    EXPECT_TRUE(s.Skip(-2));
    EXPECT_EQ(0, s.Tell());

    ASSERT_TRUE(s.Seek(1));
    char buffer[5];
    // The filler shows which bytes the short read writes, including the ones it has no data for.
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_FALSE(s.Read(buffer, 5));
    // Here a short read delivers what there is, fills the rest of the buffer with zeros and moves
    // to the end, yet returns false. From position 1 that is b, c and three zeros.
    EXPECT_EQ(std::string("bc\0\0\0", 5), std::string(buffer, 5));
    EXPECT_EQ(3, s.Tell());
    EXPECT_TRUE(s.AtEnd());
    EXPECT_EQ('c', s.PrevByte());
    EXPECT_EQ(0, s.ReadSome(buffer, 2));
    EXPECT_FALSE(s.Read(nullptr, 1));
    EXPECT_FALSE(s.Read(buffer, -1));
    EXPECT_TRUE(s.Read(buffer, 0));

    ASSERT_TRUE(s.Seek(1));
    EXPECT_EQ(2, s.ReadSome(buffer, 9));
    EXPECT_EQ("bc", std::string(buffer, 2));
}

TEST(MemoryStream, WritesOverwriteThenAppend) {
    struct Row {
        int position;
        std::string bytes;
        std::string data;
    };
    // Writing starts at the position and grows the data only by what sticks out: xyz at 1 replaces
    // b and c and then adds z, giving axyz.
    const Row rows[] = {
        {1, "xy", "axy"},
        {1, "xyz", "axyz"},
        {3, "de", "abcde"},
        {0, "", "abc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes);
        Streng s;
        String data("abc");
        s.SetData(data);
        ASSERT_TRUE(s.Seek(row.position));
        EXPECT_TRUE(s.Write(row.bytes.data(), static_cast<int>(row.bytes.size())));
        EXPECT_EQ(row.data, Bytes(s.Data()));
        EXPECT_EQ(row.position + static_cast<int>(row.bytes.size()), s.Tell());
    }
    Streng s;
    EXPECT_FALSE(s.Write("a", -1));
    EXPECT_FALSE(s.Write(nullptr, 1));
    EXPECT_EQ(0, s.Size());
}

// Every reallocation hands out a fresh block and poisons the old one, so a copy from the
// old place shows up instead of passing by luck.
void* MovingRealloc(void* block, size_t size) {
    // A size of zero still gets a block of one byte.
    void* fresh = std::malloc(size ? size : 1);
    if (block) {
        // _msize asks the C runtime heap, so the block must have come from there.
        const size_t old = _msize(block);
        // Copies the smaller of both sizes, which covers growing and shrinking.
        std::memcpy(fresh, block, old < size ? old : size);
        std::memset(block, 0xDD, old);
        std::free(block);
    }
    return fresh;
}

// The source of the write lies in the buffer that the write has to enlarge. If the stream kept
// using the old address after the move, the second half would be poison instead of the digits.
TEST(MemoryStream, WritingItsOwnDataWhileItGrows) {
    Streng s;
    String data("0123456789");
    // Drops spare room, so that the append below has to reallocate.
    data.ShrinkToFit();
    s.SetData(data);
    ASSERT_TRUE(s.SeekFromEnd(0));
    ScopedRealloc moving(MovingRealloc);
    // The pointer is taken before the call, so it refers to the block as it was before growing.
    EXPECT_TRUE(s.Write(s.Data().Chars(), 10));
    EXPECT_EQ("01234567890123456789", Bytes(s.Data()));
}

int g_reallocations = 0;
void* CountingRealloc(void* block, size_t size) {
    ++g_reallocations;
    return ScopedRealloc::g_previous(block, size);
}

TEST(MemoryStream, ManySmallWritesReallocateRarely) {
    Streng s;
    {
        // The inner block ends the counting before the checks run, and the previous reallocation
        // is back by then.
        ScopedRealloc count(CountingRealloc);
        g_reallocations = 0;
        for (int i = 0; i < 20000; ++i) s.Write("x", 1);
    }
    EXPECT_EQ(20000, s.Size());
    // Growing must happen in large steps. Doubling from 16 bytes would already take 12 blocks to
    // get past 20000.
    EXPECT_LE(g_reallocations, 5);
}

TEST(MemoryStream, CopiesReservationsAndTheRest) {
    Streng s;
    String data("hello world");
    s.SetData(data);
    // A position in the middle, so that copy and assignment can be seen to carry it along with the
    // data.
    ASSERT_TRUE(s.Seek(6));
    Streng copy(s);
    EXPECT_EQ(6, copy.Tell());
    EXPECT_EQ("hello world", Bytes(copy.Data()));
    Streng assigned;
    assigned = s;
    EXPECT_EQ(6, assigned.Tell());

    // Cuts the data at the position, leaving the six bytes before it.
    s.Truncate();
    EXPECT_EQ("hello ", Bytes(s.Data()));
    // WriteSpace moves past the reserved bytes and returns where they start; the caller fills them
    // in. The pointer is used at once, before another write can move the buffer.
    std::memcpy(s.WriteSpace(3), "abc", 3);
    // A null or empty part adds nothing. Together the writes make 6 + 3 + 2 + 1, the 12 checked
    // below.
    s.WriteTwo("de", nullptr);
    s.WriteTwo("", "f");
    EXPECT_EQ("hello abcdef", Bytes(s.Data()));
    EXPECT_EQ(12, s.Tell());
    ASSERT_TRUE(s.Seek(1));
    // Within existing data the reservation overwrites instead of inserting, so the length stays at
    // 12.
    std::memcpy(s.WriteSpace(2), "EL", 2);
    EXPECT_EQ(3, s.Tell());
    EXPECT_EQ("hELlo abcdef", Bytes(s.Data()));

    String rest(">");
    // Appends what lies from position 3 to the end, 12 - 3 = 9 bytes, keeps the text already there
    // and moves to the end.
    EXPECT_EQ(9, s.AppendRest(rest));
    EXPECT_EQ(">lo abcdef", Bytes(rest));
    EXPECT_TRUE(s.AtEnd());
    EXPECT_EQ("hello world", Bytes(copy.Data()));  // the copy is its own

    s.Clear();
    EXPECT_EQ(0, s.Tell());
    EXPECT_FALSE(s.Data().HasBuffer());
}

// A sink that accepts a number of writes and then fails.
class LimitedSink : public OutputStream {
public:
    explicit LimitedSink(int writes) : writes_(writes) {}
    bool Write(const void* buffer, int n) override {
        // The negative count is tested first, so it does not use up one of the allowed writes.
        if (n < 0 || writes_-- <= 0) return false;
        written.append(static_cast<const char*>(buffer), n);
        return true;
    }
    std::string written;

private:
    int writes_;
};

// Null texts succeed and write nothing. The wide writers put two bytes for each character, low
// byte first.
TEST(Writers, WhatEachWriterPuts) {
    Streng s;
    EXPECT_TRUE(s.WriteString(String("ab")));
    EXPECT_TRUE(s.WriteLine(String("cd")));
    EXPECT_TRUE(s.WriteCStr("ef"));
    EXPECT_TRUE(s.WriteCStr(nullptr));
    EXPECT_TRUE(s.WriteW(L"g"));
    EXPECT_TRUE(s.WriteW(nullptr));
    // %I64d is the Microsoft format for a 64-bit integer.
    EXPECT_TRUE(s.Printf("|%d-%s-%I64d|", -5, "t", 1234567890123LL));
    // Always eight digits in upper case, so the leading zero of 0A is kept.
    EXPECT_TRUE(s.WriteHex32(0x0A1B2C3D));
    EXPECT_TRUE(s.WriteHex32(0xFFFFFFFF));
    // The null pointer ends the list. The empty text in the middle does not, so ij is still
    // written.
    EXPECT_TRUE(s.WriteConcat("h", "", "ij", static_cast<const char*>(nullptr)));
    EXPECT_TRUE(s.WriteConcatW(L"k", L"l", static_cast<const wchar_t*>(nullptr)));
    EXPECT_TRUE(s.WriteConcat(static_cast<const char*>(nullptr)));
    // Both counted literals contain zero bytes from the wide texts: ten bytes up to the zero after
    // g, and four for k and l.
    EXPECT_EQ(std::string("abcd\r\nefg\0", 10) + "|-5-t-1234567890123|0A1B2C3DFFFFFFFFhij" + std::string("k\0l\0", 4),
              Bytes(s.Data()));
}

TEST(Writers, StopAtTheFirstFailedWrite) {
    LimitedSink none(0);
    EXPECT_FALSE(none.WriteLine(String("ab")));
    EXPECT_EQ("", none.written);
    // WriteLine puts the text and the line break in two writes. With one allowed, ab gets through
    // and the refused break makes the call fail.
    LimitedSink one(1);
    EXPECT_FALSE(one.WriteLine(String("ab")));
    EXPECT_EQ("ab", one.written);
    // One allowed write is enough, because the parts are joined before they reach the sink.
    LimitedSink concat(1);
    EXPECT_TRUE(concat.WriteConcat("a", "b", "c", static_cast<const char*>(nullptr)));  // one write
    EXPECT_EQ("abc", concat.written);
}

}  // namespace
