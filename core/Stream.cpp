/*
 * Builds text readers, peeks, line reading and text writers on a few virtual operations: Read and
 * ReadSome for input, Tell and Seek for the position, Write for output. A source that cannot seek
 * takes terminated text unit by unit, while a seekable one reads ahead and then moves back to
 * where the text ended. ReadLineUnits, MatchWord and SniffBom note Tell() before reading and
 * return to it with Seek, because a failed Read may leave the position anywhere. The
 * length-prefixed readers decode their prefix first and share ReadBody for the rest.
 */
#include "core/Stream.h"

#include <cstdarg>
#include <cstring>
#include <cwchar>

#include "core/String.h"
#include "core/Streng.h"

namespace {

uint16_t LoadU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t LoadU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Sizes the String to n (0 clears it) and fills it with one Read. A short body clears it.
bool ReadBody(InputStream& in, String& text, int n, bool soft) {
    // A prefix of 0 is a valid empty text, so this answers true without reading.
    if (n <= 0) {
        text.Clear();
        return true;
    }
    // A soft request gets null back when memory is short and turns it into false. ReadStringLen32
    // needs this because its prefix can ask for almost 2 GB.
    char* body = soft ? text.TrySetLength(n) : text.SetLength(n);
    if (!body) return false;
    if (in.Read(body, n)) return true;
    text.Clear();
    return false;
}

// Reads one unit at a time into a scratch stream until a zero unit or a failed read.
template <int kUnit>
bool ReadTerminatedPlain(InputStream& in, String& text, int initialCapacity) {
    unsigned char unit[kUnit];
    // The first unit is read outside the loop to tell an exhausted source (false) from a text that
    // merely lacks its terminator (true, with what arrived).
    if (!in.Read(unit, kUnit)) {
        text.Clear();
        return false;
    }
    Streng scratch;
    scratch.Data().EnsureCapacity(initialCapacity);
    do {
        bool zero = true;
        // A unit ends the text only when all its bytes are zero. With two-byte units 41 00 is a
        // character and 00 00 the end.
        for (int i = 0; i < kUnit; ++i) zero = zero && unit[i] == 0;
        if (zero) break;
        scratch.Write(unit, kUnit);
    } while (in.Read(unit, kUnit));
    text.MoveFrom(scratch.Data());
    return true;
}

// Reads blocks and steps back to just past the terminator.
template <int kUnit>
bool ReadTerminatedSeekable(Stream& in, String& text) {
    // The block is a whole number of units, so a two-byte terminator is not split between two full
    // blocks.
    constexpr int kBlock = 512 * kUnit;
    unsigned char block[kBlock];
    String collected;
    bool first = true;
    for (;;) {
        int got = in.ReadSome(block, kBlock);
        if (got <= 0) {
            if (first) return false;
            break;
        }
        first = false;
        int end = -1;
        for (int i = 0; i + kUnit <= got; i += kUnit) {
            // For one-byte units the test stops before block[i + 1], which would lie past the
            // block at its last byte.
            if (block[i] == 0 && (kUnit == 1 || block[i + 1] == 0)) {
                end = i;
                break;
            }
        }
        if (end >= 0) {
            collected.AppendBytes(block, end);
            // Gives back what was read beyond the terminator. With one-byte units, got 512 and end
            // 10, it skips by -501, which leaves the position 11 bytes after the block's start.
            in.Skip(-(got - end - kUnit));
            break;
        }
        collected.AppendBytes(block, got);
        // A short block is taken as the end of the data. If the data ends exactly with a full
        // block, the next ReadSome returns 0 and the loop ends there, with first already false.
        if (got < kBlock) break;
    }
    text.MoveFrom(collected);
    return true;
}

// Counts a line of units (1 or 2 bytes) by reading ahead, then reads it in one piece.
// cr, lf are the units as they compare after loading little-endian.
template <int kUnit>
bool ReadLineUnits(Stream& in, String& line, int maxUnits, uint16_t cr, uint16_t lf) {
    if (maxUnits <= 0) {
        line.Clear();
        return false;
    }
    // A failed read may move the stream (a memory stream goes to its end), so the line is
    // read again from where it started rather than by stepping back over the count.
    const int start = in.Tell();
    int count = 0;
    unsigned char unit[2] = {0, 0};
    auto matches = [&](uint16_t u) {
        return kUnit == 1 ? in.MatchByte(static_cast<uint8_t>(u)) : in.MatchWord(u);
    };
    // The count includes the break or zero unit, so these become part of the line. For "ab\r\ncd"
    // it reaches 3 at the CR and 4 with the LF, and the next line starts at 'c'.
    while (in.Read(unit, kUnit)) {
        const uint16_t u = kUnit == 1 ? unit[0] : LoadU16(unit);
        ++count;
        if (u == 0) break;
        if (u == lf || u == cr) {
            // Only the opposite character completes a pair, so LF LF stays two lines, the second
            // of them empty but for its break.
            if (matches(u == lf ? cr : lf)) ++count;
            break;
        }
        // Tested after the break, so a pair is not split by the limit: with maxUnits 4, "abc\r\n"
        // gives 5 units. "abcd\n" gives "abcd", and its LF comes back as the next line.
        if (count >= maxUnits) break;
    }
    if (count == 0) {
        // A single odd byte before the end fails a two-byte read and may be swallowed by it, so
        // the position is put back.
        if (start >= 0) in.Seek(start);
        line.Clear();
        return false;
    }
    const int bytes = count * kUnit;
    char* p = line.SetLength(bytes);
    if (start >= 0) in.Seek(start);
    else in.Skip(-bytes);
    // This second read also leaves the stream just past the line, where the next call must start.
    return in.Read(p, bytes);
}

}  // namespace

// ---- InputStream: plain forms ----

int InputStream::ReadSome(void* buffer, int n) { return n > 0 && Read(buffer, n) ? n : 0; }

bool InputStream::ReadCString(String& text) { return ReadTerminatedPlain<1>(*this, text, 256); }

bool InputStream::ReadWString(String& text) { return ReadTerminatedPlain<2>(*this, text, 512); }

// ---- InputStream: length-prefixed and fixed readers ----

bool InputStream::ReadCompactString(String& text) {
    unsigned char b[4];
    uint32_t length;
    if (!Read(b, 1)) return false;
    // One byte below FF is the length itself: 05 means 5. FF 2C 01 means 0x012C, or 300, and FF FF
    // announces four more bytes. A length whose low byte is FF, such as 511, needs the long form,
    // since its second byte would read as the marker.
    if (b[0] != 0xFF) {
        length = b[0];
    } else {
        if (!Read(b, 1)) return false;
        if (b[0] != 0xFF) {
            // Saved because the next Read overwrites b[0].
            const unsigned char low = b[0];
            if (!Read(b, 1)) return false;
            length = low | (static_cast<uint32_t>(b[0]) << 8);
        } else {
            if (!Read(b, 4)) return false;
            length = LoadU32(b);
        }
    }
    // Compared while still unsigned. After the cast 0xFFFFFFFF would be -1, which ReadBody takes
    // for an empty text and answers with true.
    if (length > kMaxCompactLength) return false;
    return ReadBody(*this, text, static_cast<int>(length), false);
}

bool InputStream::ReadStringLen8(String& text) {
    unsigned char b;
    if (!Read(&b, 1)) return false;
    return ReadBody(*this, text, b, false);
}

bool InputStream::ReadStringLen16(String& text) {
    unsigned char b[2];
    if (!Read(b, 2)) return false;
    return ReadBody(*this, text, LoadU16(b), false);
}

bool InputStream::ReadStringLen32(String& text) {
    unsigned char b[4];
    if (!Read(b, 4)) return false;
    const int32_t length = static_cast<int32_t>(LoadU32(b));
    // Refused here because ReadBody treats a negative length as an empty text and succeeds.
    if (length < 0) return false;
    return ReadBody(*this, text, length, true);
}

bool InputStream::ReadAppend(String& text, int n) {
    if (n <= 0) return true;
    const int old = text.Length();
    // The bytes are read straight into the grown tail, so a failed read can leave partial data
    // there. Setting the old length again drops it.
    char* tail = text.GrowBy(n);
    if (tail && Read(tail, n)) return true;
    text.SetLength(old);
    return false;
}

bool InputStream::ReadUInt16BE(uint16_t& value) {
    unsigned char b[2];
    if (!Read(b, 2)) return false;
    value = static_cast<uint16_t>((b[0] << 8) | b[1]);
    return true;
}

// ---- Stream: seekable forms ----

bool Stream::ReadCString(String& text) { return ReadTerminatedSeekable<1>(*this, text); }

bool Stream::ReadWString(String& text) { return ReadTerminatedSeekable<2>(*this, text); }

// Writes out only on success, which PeekByteValue and other callers can rely on.
bool Stream::PeekByte(uint8_t& out) {
    uint8_t b;
    if (!Read(&b, 1)) return false;
    Skip(-1);
    out = b;
    return true;
}

bool Stream::PeekWord(uint16_t& out) {
    unsigned char b[2];
    if (!Read(b, 2)) return false;
    Skip(-2);
    out = LoadU16(b);
    return true;
}

// A zero byte and the end of the data give the same answer; use PeekByte where the difference
// matters.
uint8_t Stream::PeekByteValue() {
    uint8_t b = 0;
    return PeekByte(b) ? b : 0;
}

uint16_t Stream::PeekWordValue() {
    uint16_t u = 0;
    return PeekWord(u) ? u : 0;
}

uint8_t Stream::PrevByte() {
    // Stepping back one and reading one brings the position to where it was, so there is nothing
    // to restore.
    if (Tell() <= 0 || !Skip(-1)) return 0;
    uint8_t b;
    return Read(&b, 1) ? b : 0;
}

uint16_t Stream::PrevWord() {
    // At position 1 the first test passes, but Skip refuses to go to -1, so the answer is still 0.
    if (Tell() <= 0 || !Skip(-2)) return 0;
    unsigned char b[2];
    return Read(b, 2) ? LoadU16(b) : 0;
}

bool Stream::Skip(int n) {
    const int at = Tell();
    if (at < 0) return false;
    // Summed in 64 bits, so a large n cannot overflow before the range check.
    const long long to = static_cast<long long>(at) + n;
    if (to < 0 || to > 0x7FFFFFFF) return false;
    return Seek(static_cast<int>(to));
}

bool Stream::ReadToString(String& text, int n) {
    if (n <= 0) return false;
    const int start = Tell();
    // Sized before anything is read, so a lack of memory leaves the stream where it was.
    char* p = text.TrySetLength(n);
    if (!p) return false;
    if (Read(p, n)) return true;
    text.Clear();
    if (start >= 0) Seek(start);
    return false;
}

bool Stream::ReadBytesAt(void* buffer, int n, int offset) {
    if (n == 0) return true;
    if (n < 0) return false;
    const int previous = Tell();
    if (previous < 0 || !Seek(offset)) return false;
    const bool ok = Read(buffer, n);
    // Needed after a failed read as well, since that can move the position too. The result of the
    // read is kept apart for this reason.
    Seek(previous);
    return ok;
}

bool Stream::ReadLine(String& line, int maxBytes) {
    return ReadLineUnits<1>(*this, line, maxBytes, '\r', '\n');
}

bool Stream::ReadLineW(String& line, int maxChars) {
    return ReadLineUnits<2>(*this, line, maxChars, 0x000D, 0x000A);
}

bool Stream::ReadLineUtf16BE(String& line, int maxChars) {
    // The bytes 00 0D of a big-endian CR load as 0x0D00, hence the swapped constants. The zero
    // unit is the same in both orders. The text is swapped only once it is complete.
    if (!ReadLineUnits<2>(*this, line, maxChars, 0x0D00, 0x0A00)) return false;
    line.SwapByteOrderW();
    return true;
}

bool Stream::MatchByte(uint8_t ch) {
    uint8_t b;
    if (!Read(&b, 1)) return false;
    if (b == ch) return true;
    Skip(-1);
    return false;
}

bool Stream::MatchWord(uint16_t unit) {
    // One odd byte left: a failed read must not swallow it.
    const int at = Tell();
    unsigned char b[2];
    if (!Read(b, 2)) {
        if (at >= 0) Seek(at);
        return false;
    }
    if (LoadU16(b) == unit) return true;
    // Reached only after a full two-byte read, so stepping back by the count is exact here.
    Skip(-2);
    return false;
}

int SniffBom(Stream& stream) {
    // A failed read may have moved the stream (a memory stream goes to its end): come back
    // to where the text starts rather than stepping back by a count.
    const int start = stream.Tell();
    auto back = [&](int n) {
        if (start >= 0) stream.Seek(start);
        else stream.Skip(-n);
    };
    unsigned char b[3];
    // Two bytes come first, because asking for three would fail on a text that holds a UTF-16 mark
    // and nothing else.
    if (!stream.Read(b, 2)) {
        if (start >= 0) stream.Seek(start);
        return kBomNone;
    }
    if (b[0] == 0xFF && b[1] == 0xFE) return kBomUtf16LE;
    if (b[0] == 0xFE && b[1] == 0xFF) return kBomUtf16BE;
    if (b[0] == 0xEF && b[1] == 0xBB) {
        // EF BB may also be the start of ordinary data, so a missing or different third byte puts
        // both or all three bytes back.
        if (!stream.Read(b + 2, 1)) {
            back(2);
            return kBomNone;
        }
        if (b[2] == 0xBF) return kBomUtf8;
        back(3);
        return kBomNone;
    }
    back(2);
    return kBomNone;
}

// ---- OutputStream writers ----

bool OutputStream::WriteString(const String& text) { return Write(text.Chars(), text.Length()); }

bool OutputStream::WriteLine(const String& text) { return WriteString(text) && Write("\r\n", 2); }

bool OutputStream::WriteCStr(const char* text) {
    if (!text) return true;
    return Write(text, static_cast<int>(std::strlen(text)));
}

bool OutputStream::WriteW(const wchar_t* text) {
    if (!text) return true;
    return Write(text, static_cast<int>(std::wcslen(text) * sizeof(wchar_t)));
}

bool OutputStream::Printf(const char* format, ...) {
    String text;
    va_list args;
    va_start(args, format);
    // The whole text is formatted before the single Write, so the sink does not see it in pieces.
    text.AppendFormatV(format, args);
    va_end(args);
    return WriteString(text);
}

bool OutputStream::WriteHex32(uint32_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    char text[8];
    // Filled from the last digit backwards, which also supplies the leading zeros: 0x1A gives
    // "0000001A".
    for (int i = 7; i >= 0; --i, value >>= 4) text[i] = kDigits[value & 0xF];
    return Write(text, 8);
}

bool OutputStream::WriteConcat(const char* first, ...) {
    String text;
    text.AppendBytes(first, first ? static_cast<int>(std::strlen(first)) : 0);
    // A null first text already ends the list, so the further arguments must not be read. The
    // result is then an empty write, which succeeds.
    if (first) {
        va_list rest;
        va_start(rest, first);
        text.AppendConcatV(rest);
        va_end(rest);
    }
    return WriteString(text);
}

bool OutputStream::WriteConcatW(const wchar_t* first, ...) {
    String text;
    if (first) {
        text.AppendW(first);
        va_list rest;
        va_start(rest, first);
        text.AppendConcatVW(rest);
        va_end(rest);
    }
    return WriteString(text);
}
