// The matching and scanning operations of the memory stream, on which small parsers are built:
// each either consumes what it recognised or leaves the position for the next alternative.
#include <cstdarg>
#include <cstring>

#include "core/CharClass.h"
#include "core/Number.h"
#include "core/SearchFlags.h"
#include "core/Streng.h"

namespace {

// Takes an int so that callers can pass the byte as unsigned char; a plain char above 0x7F could
// arrive negative.
bool IsIdentifierChar(int c) { return c == '_' || IsAsciiAlnum(c); }

int TextLength(const char* text) { return static_cast<int>(std::strlen(text)); }

}  // namespace

bool Streng::MatchChar(char ch) {
    if (AtEnd() || data_.Chars()[position_] != ch) return false;
    ++position_;
    return true;
}

bool Streng::MatchLastChar(char ch) {
    if (!MatchChar(ch)) return false;
    if (AtEnd()) return true;
    // MatchChar moved by exactly one, so one step back restores the position.
    --position_;
    return false;
}

bool Streng::MatchBytes(const char* text, int n, ByteCompare compare) {
    // An empty text does not match, so a loop that repeats a match advances each time it succeeds.
    // The size test keeps compare from reading past the data.
    if (!text || !compare || n <= 0 || !IsValidPosition() || Size() - position_ < n) return false;
    if (compare(data_.Chars() + position_, text, n) != 0) return false;
    position_ += n;
    return true;
}

bool Streng::MatchLiteral(const char* text) {
    return text && MatchBytes(text, TextLength(text), CompareBytes);
}

bool Streng::MatchLiteralNoCase(const char* text) {
    return text && MatchBytes(text, TextLength(text), CompareBytesNoCase);
}

bool Streng::MatchWhole(const char* text) {
    const int start = position_;
    if (!MatchLiteral(text)) return false;
    if (AtEnd()) return true;
    position_ = start;
    return false;
}

bool Streng::MatchKeyword(const char* text) {
    const int start = position_;
    if (!MatchLiteral(text)) return false;
    // Looks only at what follows: "int" matches in "int x" but not in "integer". What stands
    // before the position is not checked.
    if (AtEnd() || !IsIdentifierChar(static_cast<unsigned char>(data_.Chars()[position_]))) return true;
    position_ = start;
    return false;
}

bool Streng::MatchTextN(const char* text, int n) {
    if (!text || n <= 0) return false;
    const int start = Tell();
    String scratch;
    // Read comes first, and a short one skips the comparison. Either failure may have moved the
    // position, hence the Seek back.
    if (Read(scratch.SetLength(n), n) && std::memcmp(scratch.Chars(), text, n) == 0) return true;
    Seek(start);
    return false;
}

bool Streng::MatchText(const char* text) { return text && MatchTextN(text, TextLength(text)); }

bool Streng::MatchTextThenWhite(const char* text) {
    const int start = Tell();
    if (!MatchText(text)) return false;
    // SkipWhite consumes the white space as part of the match, so "to" on "to  x" leaves the
    // position at 'x', while on "tom" it is restored.
    if (AtEnd() || SkipWhite() > 0) return true;
    Seek(start);
    return false;
}

namespace {

// Tries each text of the list with one matcher of the stream.
template <class Match>
bool MatchAny(va_list texts, const char* first, Match match) {
    // The list is advanced only after a text has failed, and a null first text ends the search
    // without touching it. Callers must end the list with a null pointer, not a plain 0, which is
    // passed as an int.
    for (const char* text = first; text; text = va_arg(texts, const char*)) {
        if (match(text)) return true;
    }
    return false;
}

}  // namespace

// The order of the texts matters, since the first match wins: with "<" before "<=", the input "<="
// yields "<" and leaves "=". Put longer texts first.
bool Streng::MatchAnyLiteral(const char* first, ...) {
    va_list texts;
    va_start(texts, first);
    const bool found = MatchAny(texts, first, [this](const char* t) { return MatchLiteral(t); });
    va_end(texts);
    return found;
}

bool Streng::MatchAnyLiteralNoCase(const char* first, ...) {
    va_list texts;
    va_start(texts, first);
    const bool found = MatchAny(texts, first, [this](const char* t) { return MatchLiteralNoCase(t); });
    va_end(texts);
    return found;
}

bool Streng::MatchAnyWhole(const char* first, ...) {
    va_list texts;
    va_start(texts, first);
    const bool found = MatchAny(texts, first, [this](const char* t) { return MatchWhole(t); });
    va_end(texts);
    return found;
}

// A shorter text listed first does no harm here: on "int", "in" is refused because 't' follows,
// and "int" is tried next.
bool Streng::MatchAnyKeyword(const char* first, ...) {
    va_list texts;
    va_start(texts, first);
    const bool found = MatchAny(texts, first, [this](const char* t) { return MatchKeyword(t); });
    va_end(texts);
    return found;
}

bool Streng::MatchAnyThenWhite(const char* first, ...) {
    va_list texts;
    va_start(texts, first);
    const bool found = MatchAny(texts, first, [this](const char* t) {
        const int start = position_;
        if (!MatchLiteral(t)) return false;
        // Here the end of the data is as good as white space; anything else undoes the literal so
        // that the next text starts from the same place.
        if (AtEnd() || SkipWhite() > 0) return true;
        position_ = start;
        return false;
    });
    va_end(texts);
    return found;
}

char Streng::ReadDigit() {
    if (AtEnd()) return 0;
    const char c = data_.Chars()[position_];
    if (!IsDigit(c)) return 0;
    ++position_;
    // The character '0' is not zero as a value, so loops that run while ReadDigit() answers
    // non-zero go on over it.
    return c;
}

bool Streng::ReadHexDigits(String* out) {
    const int start = position_;
    while (!AtEnd() && IsHexDigit(data_.Chars()[position_])) ++position_;
    // No movement means no digit, and out is then left as it was.
    if (position_ == start) return false;
    if (out) out->AppendBytes(data_.Chars() + start, position_ - start);
    return true;
}

bool Streng::ReadIntText(String& text, bool allowMinus) {
    const int start = position_;
    const int oldLength = text.Length();
    // The minus is taken before any digit is known to follow. For "-x" both the position and the
    // appended '-' are undone below.
    if (allowMinus && MatchChar('-')) text.AppendChar('-');
    bool digits = false;
    while (const char digit = ReadDigit()) {
        text.AppendChar(digit);
        digits = true;
    }
    if (digits) return true;
    position_ = start;
    // Cuts only what this call added; text the caller had collected before stays.
    text.RemoveLast(text.Length() - oldLength);
    return false;
}

bool Streng::ReadInt(int& value, bool allowMinus) {
    String scratch;
    if (!ReadIntText(scratch, allowMinus)) return false;
    value = ParseIntStr(scratch.Chars(), 0);
    return true;
}

bool Streng::ReadWholeInt(int& value, bool allowMinus) {
    const int start = position_;
    // Read into a local so that value is unchanged when something follows the number, as in "12a".
    int read = 0;
    if (!ReadInt(read, allowMinus)) return false;
    if (!AtEnd()) {
        position_ = start;
        return false;
    }
    value = read;
    return true;
}

bool Streng::ReadNumberText(String& text, int flags) {
    const int start = position_;
    const int oldLength = text.Length();
    if (!(flags & kNumberNoSign)) {
        if (MatchChar('-')) {
            text.AppendChar('-');
        } else if (MatchChar('+')) {
            text.AppendChar('+');
        }
    }
    // Set by digits on either side of the point, so "5." and ".5" are both numbers, while "." or
    // "-." alone fails and is undone.
    bool success = false;
    for (;;) {
        uint8_t c;
        if (!PeekByte(c) || c == 0) break;
        if (!IsDigit(c) && !(c == ',' && (flags & kNumberThousands))) break;
        // Accepted commas are kept in the text, so whoever converts it must allow for them.
        text.AppendChar(static_cast<char>(c));
        ++position_;
        success = true;
    }
    if (!AtEnd() && MatchChar('.')) {
        text.AppendChar('.');
        while (const char digit = ReadDigit()) {
            text.AppendChar(digit);
            success = true;
        }
    }
    if (success) return true;
    position_ = start;
    text.RemoveLast(text.Length() - oldLength);
    return false;
}

bool Streng::ReadDouble(double& value, int flags) {
    String scratch;
    if (!ReadNumberText(scratch, flags)) return false;
    // The separators are still in the scratch text, so the parser has to be told to accept them.
    value = ParseDoubleStr(scratch.Chars(), flags & kNumberThousands ? kParseThousands : 0);
    return true;
}

bool Streng::ReadIdentifier(String& text) {
    // Cleared before the first test, so a failed call also discards the caller's old text.
    text.Clear();
    if (AtEnd()) return false;
    const char first = data_.Chars()[position_];
    // Digits are refused only as the first character: "a1+b" gives "a1", and "1a" gives nothing.
    if (!IsAsciiAlpha(first) && first != '_') return false;
    const int start = position_;
    while (!AtEnd() && IsIdentifierChar(static_cast<unsigned char>(data_.Chars()[position_]))) ++position_;
    text.AssignBytesExact(data_.Chars() + start, position_ - start);
    return true;
}

bool Streng::ReadDelimited(char open, char close, String& text, int flags) {
    text.Clear();
    if (!MatchChar(open)) return false;
    const bool bare = (flags & kDelimitedBare) != 0;
    if (!bare) text.AppendChar(open);
    // Kept for a missing closing character. The position then stays after the opening one, while a
    // missing opening character leaves it unmoved, so a caller can tell the two failures apart.
    const int afterOpen = position_;
    while (!AtEnd()) {
        const char c = data_.Chars()[position_++];
        // Opening characters inside are ordinary text and do not nest: "(a(b)c)" ends at the first
        // ')' and gives "(a(b)".
        if (c != close) {
            text.AppendChar(c);
            continue;
        }
        // The pair must be tested before the character is taken as the end. With single quotes,
        // 'it''s' yields it's between the delimiters; the last quote has no partner and closes the
        // text.
        if ((flags & kDelimitedDoubledClose) && !AtEnd() && data_.Chars()[position_] == close) {
            text.AppendChar(close);
            ++position_;
            continue;
        }
        if (!bare) text.AppendChar(close);
        return true;
    }
    position_ = afterOpen;
    text.Clear();
    return false;
}

bool Streng::ReadQuoted(char quote, String& text, int flags) {
    return ReadDelimited(quote, quote, text, flags);
}

bool Streng::ReadUntil(char ch, String* out, unsigned findFlags) {
    if (AtEnd()) return false;
    // Only the search's own flags go to Find; "not found" must stay -1.
    const int at = data_.Find(ch, position_, findFlags & ~(kUntilIncludeChar | String::kFindLengthIfAbsent));
    // An absent character gives -1, which is below any valid position; out and the position are
    // then left alone.
    if (at < position_) return false;
    if (out) {
        // For "ab;c" read from 0 up to ';', at is 2. The text is "ab", or "ab;" with
        // kUntilIncludeChar, and the position becomes 3 in both cases.
        const int end = (findFlags & kUntilIncludeChar) ? at + 1 : at;
        out->AssignBytesExact(data_.Chars() + position_, end - position_);
    }
    position_ = at + 1;
    return true;
}

int Streng::SkipWhite() {
    int skipped = 0;
    uint8_t c;
    // Goes through the virtual PeekByte and Skip, so a derived stream that overrides them is
    // respected; SkipWhiteDirect works on the data itself.
    while (PeekByte(c) && IsSpace(c)) {
        Skip(1);
        ++skipped;
    }
    return skipped;
}

bool Streng::SkipWhiteDirect() {
    // The result tells whether any data was left at the start, not whether white space was found.
    if (AtEnd()) return false;
    const char* data = data_.Chars();
    while (position_ < Size() && IsSpace(data[position_])) ++position_;
    return true;
}

int Streng::SkipWhiteOrEnd() {
    const int skipped = SkipWhite();
    // The 1 is not a byte count: it lets a caller treat the end like a separator, with 0 meaning
    // that neither was there.
    return skipped == 0 && AtEnd() ? 1 : skipped;
}
