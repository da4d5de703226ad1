// Byte sources and sinks: InputStream (read), Stream (seekable read), OutputStream (write).
//
// Implementations provide the virtual operations; the readers and writers below them are
// plain members built only on those operations, so they work on any implementation.
// Results are bool (or a count / value, 0 or -1 for none); nothing raises an error except
// the out-of-memory path of a growing String.
#pragma once
#include <cstdint>

class String;

class InputStream {
public:
    virtual ~InputStream() = default;

    // Exactly n bytes; n == 0 is true, n < 0 false.
    virtual bool Read(void* buffer, int n) = 0;
    // Up to n bytes; the count that arrived. This form is all or nothing.
    virtual int ReadSome(void* buffer, int n);
    // A zero-terminated 8-bit text (the zero is consumed, not stored). This form reads one
    // byte at a time, for sources that cannot seek back.
    virtual bool ReadCString(String& text);
    // A zero-terminated UTF-16 text, one 16-bit unit at a time.
    virtual bool ReadWString(String& text);

    // Length-prefixed texts. A bad prefix leaves the String unchanged; a short body clears it.
    bool ReadCompactString(String& text);  // 0..254 | FF b1 b2 (b1 != FF) | FF FF u32
    bool ReadStringLen8(String& text);
    bool ReadStringLen16(String& text);    // u16 little-endian
    bool ReadStringLen32(String& text);    // i32 little-endian; no memory is false, not fatal
    // n bytes appended; on failure the String is cut back to its old length.
    bool ReadAppend(String& text, int n);
    bool ReadUInt16BE(uint16_t& value);

    // The compact length form refuses lengths above this (as unsigned).
    static constexpr uint32_t kMaxCompactLength = 0x40000000;
};

class Stream : public InputStream {
public:
    // Block-wise text readers: a block is read, and the stream steps back to just past the
    // terminator. Without a terminator the text runs to the end of the data. False, with the
    // String as it was, only when nothing at all could be read.
    bool ReadCString(String& text) override;
    bool ReadWString(String& text) override;

    // Peeks and look-backs. These forms read and step back with Skip.
    virtual bool PeekByte(uint8_t& out);
    virtual bool PeekWord(uint16_t& out);          // little-endian
    virtual uint8_t PeekByteValue();               // 0 at the end
    virtual uint16_t PeekWordValue();              // 0 when fewer than 2 bytes remain
    virtual uint8_t PrevByte();                    // the byte before the position, or 0
    virtual uint16_t PrevWord();                   // the unit ending at the position, or 0
    virtual bool Skip(int n);                      // relative move; this form seeks to Tell() + n
    virtual bool AtEnd() = 0;                      // no byte left
    virtual bool AtEndW() = 0;                     // fewer than 2 bytes left
    virtual int Tell() = 0;                        // -1 on failure
    virtual bool Seek(int position) = 0;           // absolute
    virtual bool SeekFromEnd(int n) = 0;           // n <= 0 for a position inside
    virtual bool IsValidPosition() = 0;            // a byte stands at the position

    // n bytes replace the String's content. On a short read the String is cleared and the
    // stream moves back to where it started. No memory is false, not fatal.
    bool ReadToString(String& text, int n);
    // n bytes at an absolute offset; the position is restored either way.
    bool ReadBytesAt(void* buffer, int n, int offset);
    // One line with its break (CR LF, LF CR, CR, LF) or its zero byte, at most maxBytes
    // (plus the second byte of a break pair). False with the String cleared at the end.
    bool ReadLine(String& line, int maxBytes);
    bool ReadLineW(String& line, int maxChars);
    // Big-endian UTF-16 in, little-endian out.
    bool ReadLineUtf16BE(String& line, int maxChars);
    // Consumes the next byte (unit) when it equals the one given; otherwise steps back.
    bool MatchByte(uint8_t ch);
    bool MatchWord(uint16_t unit);
};

class OutputStream {
public:
    virtual ~OutputStream() = default;

    // n bytes at the position; n == 0 is true, n < 0 or a null buffer false.
    virtual bool Write(const void* buffer, int n) = 0;

    // Each writer answers the result of its last Write and stops at the first failure.
    bool WriteString(const String& text);               // no terminator
    bool WriteLine(const String& text);                 // then "\r\n"
    bool WriteCStr(const char* text);                   // null writes nothing, true
    bool WriteW(const wchar_t* text);                   // 2 bytes a unit; null is true
    bool Printf(const char* format, ...);
    bool WriteHex32(uint32_t value);                    // 8 uppercase digits
    bool WriteConcat(const char* first, ...);           // texts ended by a null pointer
    bool WriteConcatW(const wchar_t* first, ...);
    bool WritePair(const char* a, const char* b);  // defined with the text codecs
    bool WritePairW(const wchar_t* a, const wchar_t* b);
};

// Byte-order mark at the position of a seekable stream. The mark is consumed; without one
// the position is left where it was.
enum : int { kBomNone = 1, kBomUtf16LE = 2, kBomUtf16BE = 3, kBomUtf8 = 4 };
int SniffBom(Stream& stream);
