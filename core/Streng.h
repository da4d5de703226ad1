// The in-memory stream: a Stream and an OutputStream over a String it owns.
//
// The position stays within 0..size. Writes overwrite from the position and lengthen the
// data when they pass its end; growth leaves 4096 bytes of spare room.
#pragma once
#include "core/Stream.h"
#include "core/String.h"

class Streng : public Stream, public OutputStream {
public:
    Streng() = default;
    Streng(const Streng& other);  // the data, and the position the source's Tell() gives
    Streng& operator=(const Streng& other);
    ~Streng() override = default;

    // InputStream
    bool Read(void* buffer, int n) override;  // short: the rest of the buffer zeroed, at the end
    int ReadSome(void* buffer, int n) override;

    // Stream (the value peeks and PrevWord use these through the generic forms)
    bool PeekByte(uint8_t& out) override;
    bool PeekWord(uint16_t& out) override;
    uint8_t PrevByte() override;
    bool Skip(int n) override;
    bool AtEnd() override;
    bool AtEndW() override;
    int Tell() override;
    bool Seek(int position) override;
    bool SeekFromEnd(int n) override;
    bool IsValidPosition() override;

    // OutputStream
    bool Write(const void* buffer, int n) override;

    // The data. Size() is its length in bytes.
    String& Data() { return data_; }
    const String& Data() const { return data_; }
    int Size() const { return data_.Length(); }

    void SetData(String& data);  // takes the buffer over (the caller's String is emptied)
    void Truncate();             // drops everything from the position on
    void Clear();                // position 0, data freed
    // Reserves n bytes at the position, advances past them and returns where they start.
    char* WriteSpace(int n);
    // Two zero-terminated texts, without their terminators, in one reservation.
    void WriteTwo(const char* a, const char* b);
    // Every remaining byte appended to the String; the count appended.
    int AppendRest(String& text);

    // Matching and scanning at the position (StrengMatch.cpp). Each consumes what it
    // recognised; a false result leaves the position where it was unless noted. Identifier
    // characters are ASCII letters, digits and '_'; white space is tab, LF, CR and space.
    // The Any forms take texts ended by a null pointer and stop at the first that matches.
    typedef int (*ByteCompare)(const void* a, const void* b, int n);  // 0 when equal
    enum : int {
        kNumberNoSign = 0x4,          // ReadNumberText: no leading '-' or '+'
        kNumberThousands = 0x20,      // ReadNumberText: ',' among the integer digits
        kUntilIncludeChar = 0x10000,  // ReadUntil: the text read ends with the char
        kDelimitedDoubledClose = 0x20000,  // ReadDelimited: a doubled closing char is one char
        kDelimitedBare = 0x40000,          // ReadDelimited: without the delimiters
    };
    bool MatchChar(char ch);
    bool MatchLastChar(char ch);  // and then at the end
    bool MatchBytes(const char* text, int n, ByteCompare compare);
    bool MatchLiteral(const char* text);
    bool MatchLiteralNoCase(const char* text);  // ASCII case ignored
    bool MatchWhole(const char* text);          // the literal is the whole rest
    bool MatchKeyword(const char* text);        // no identifier character follows
    // Reads the bytes through the stream operations and compares them; on failure the stream
    // seeks back.
    bool MatchText(const char* text);
    bool MatchTextN(const char* text, int n);
    bool MatchTextThenWhite(const char* text);  // then the end, or white space (skipped)
    bool MatchAnyLiteral(const char* first, ...);
    bool MatchAnyLiteralNoCase(const char* first, ...);
    bool MatchAnyWhole(const char* first, ...);
    bool MatchAnyKeyword(const char* first, ...);
    bool MatchAnyThenWhite(const char* first, ...);

    char ReadDigit();  // the digit, or 0
    bool ReadHexDigits(String* out);  // at least one; appended to out when given
    // The texts are appended; on failure the String is cut back to its old length.
    bool ReadIntText(String& text, bool allowMinus);
    bool ReadInt(int& value, bool allowMinus);
    bool ReadWholeInt(int& value, bool allowMinus);  // and then at the end
    // Optional sign, integer digits, optional '.' and fraction digits; no exponent.
    bool ReadNumberText(String& text, int flags);
    bool ReadDouble(double& value, int flags);
    bool ReadIdentifier(String& text);  // a letter or '_' first; text cleared in any case
    // From the opening char to the closing one. When no closing char follows, the position
    // stays just past the opening char and the String is empty.
    bool ReadDelimited(char open, char close, String& text, int flags);
    bool ReadQuoted(char quote, String& text, int flags);
    // Up to the next ch at or after the position (String::Find with findFlags, such as
    // kSearchSkipQuoted), which is passed over; out receives the text before it.
    bool ReadUntil(char ch, String* out, unsigned findFlags);
    int SkipWhite();          // how many bytes were skipped
    bool SkipWhiteDirect();   // false when already at the end
    int SkipWhiteOrEnd();     // SkipWhite, but at least 1 when at the end afterwards

private:
    static constexpr int kGrowthSlack = 4096;

    int32_t position_ = 0;
    String data_;
};
