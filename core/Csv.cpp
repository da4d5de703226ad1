/*
 * Reads, splits, unquotes and writes separated-value records in four encodings, working on code
 * units: bytes for 8-bit text and UTF-8, 16-bit units for the UTF-16 forms. Reading takes two
 * steps. ReadRecord finds where a record ends and keeps its quotes and escapes, then SplitFields
 * cuts it at the separators and unquotes each piece, so both need the same encoding, flags and
 * separators. Writing goes through EncodeField, which decides on quotes, doubles what the reader
 * will halve, and collects the stream's bytes in an EncodedText. Big-endian units are swapped in
 * UnitReader and EncodedText alone, so the code between them sees machine order.
 */
#include "core/Csv.h"

#include <climits>
#include <cstdarg>
#include <cwchar>

#include "core/CharClass.h"
#include "core/CodePage.h"

namespace {

bool IsBreak(int c) { return c == '\r' || c == '\n'; }

// A separator set as code units: bytes for 8-bit text, UTF-16 for the UTF-16 forms.
class SeparatorSet {
public:
    SeparatorSet(const char* separators, bool wide, bool defaultComma) {
        // Without defaultComma a missing set stays empty, and ReadRecord takes the empty set as
        // the sign to collect by quotes alone.
        if ((!separators || !*separators) && defaultComma) separators = ",";
        if (!separators) return;
        if (wide) {
            String units;
            // Field text is compared as UTF-16 here, so the separators must be converted too; a
            // byte above 127 need not have the same value as its UTF-16 unit.
            CodePageToString(separators, INT_MAX, units, kAnsiCodePage);
            for (int i = 0; i < units.LengthW(); ++i) Add(units.CharsW()[i]);
        } else {
            for (const char* p = separators; *p; ++p) Add(static_cast<unsigned char>(*p));
        }
    }
    bool Empty() const { return count_ == 0; }
    bool Has(int c) const {
        for (int i = 0; i < count_; ++i) {
            if (units_[i] == c) return true;
        }
        return false;
    }

private:
    void Add(int c) {
        // Units past the 32nd are ignored, so such characters do not separate.
        if (count_ < kMax) units_[count_++] = c;
    }
    static constexpr int kMax = 32;
    int units_[kMax] = {};
    int count_ = 0;
};

// The code units of a text: bytes or UTF-16 units.
struct Units {
    // Borrowed pointers: the String behind them must outlive this view and stay unchanged while it
    // is in use. At most one of the two is set, and wide decides how units are read.
    const char* bytes = nullptr;
    const wchar_t* wide = nullptr;
    // Counted in units, not bytes, so a UTF-16 text of 10 bytes has n = 5.
    int n = 0;

    static Units Of(const String& text, bool isWide) {
        Units units;
        if (isWide) {
            units.wide = text.CharsW();
            units.n = text.LengthW();
        } else {
            units.bytes = text.Chars();
            units.n = text.Length();
        }
        return units;
    }
    int operator[](int i) const {
        // The cast to unsigned char keeps bytes above 127 positive (0xE9 is 233, not -23), which
        // matches the values held by SeparatorSet and returned by UnitReader.
        return wide ? static_cast<int>(wide[i]) : static_cast<unsigned char>(bytes[i]);
    }
    String Slice(int start, int end) const {
        // The String constructor takes a length in bytes, hence the doubling for UTF-16.
        return wide ? String(wide + start, (end - start) * 2) : String(bytes + start, end - start);
    }
};

void AppendUnit(String& out, int c, bool wide) {
    if (wide) {
        out.AppendCharW(static_cast<wchar_t>(c));
    } else {
        out.AppendChar(static_cast<char>(c));
    }
}

// Trims first, then strips the enclosing quotes, then resolves doubled quotes and escapes in one
// pass. Blanks inside the quotes therefore survive: a field of blank, quote, blank, x, quote
// becomes blank, x.
void UnquoteUnits(String& field, int flags, bool wide) {
    const Units in = Units::Of(field, wide);
    int start = 0;
    int end = in.n;
    if (!(flags & kCsvKeepBlanks)) {
        while (start < end && IsSpace(in[start])) ++start;
        while (end > start && IsSpace(in[end - 1])) --end;
    }
    // The length test keeps a lone quote from being taken as both the opening and the closing one,
    // which would put start beyond end.
    if (end - start >= 2 && in[start] == '"' && in[end - 1] == '"') {
        ++start;
        --end;
    }
    // Built apart from the field because the view still points into it; the field is replaced only
    // after the loop.
    String out;
    // Capacity is in bytes. The result never has more units than the input, since each step
    // consumes at least as many as it appends.
    out.EnsureCapacity(wide ? (end - start) * 2 : end - start);
    for (int i = start; i < end;) {
        const int c = in[i];
        if ((flags & kCsvBackslash) && c == '\\') {
            // The escaped character is taken as it is, so "\\n" stays a backslash and an n.
            if (i + 1 < end) {
                const int next = in[i + 1];
                AppendUnit(out, next == 'n' ? '\n' : (next == 'r' ? '\r' : next), wide);
            }
            // Also steps over a backslash that is the last unit, which is dropped because nothing
            // follows it.
            i += 2;
            continue;
        }
        AppendUnit(out, c, wide);
        // Pairs collapse whether or not the field was enclosed in quotes: a""b gives a"b. Of three
        // quotes in a row the first two give one and the third gives another.
        i += (c == '"' && i + 1 < end && in[i + 1] == '"') ? 2 : 1;
    }
    field.MoveFrom(out);
}

// Writes units in the stream's encoding into a buffer.
class EncodedText {
public:
    explicit EncodedText(int encoding)
        : wide_(IsUtf16Encoding(encoding)), swap_(encoding == kCsvUtf16BE) {}
    void Put(int c) {
        if (wide_) {
            // The buffer holds the bytes as the stream wants them, so in the big-endian form its
            // text is not readable as a machine-order string.
            out_.AppendCharW(static_cast<wchar_t>(swap_ ? Swap16(static_cast<uint16_t>(c)) : c));
        } else {
            out_.AppendChar(static_cast<char>(c));
        }
    }
    void PutUnits(const Units& units) {
        for (int i = 0; i < units.n; ++i) Put(units[i]);
    }
    String& Text() { return out_; }

private:
    bool wide_;
    bool swap_;
    String out_;
};

// Judges the field as it was given, before line breaks are replaced. A field with a break is thus
// quoted even when the replacement is a plain blank.
bool NeedsQuotes(const Units& field, int flags, int separator) {
    if (flags & kCsvAlwaysQuote) return true;
    // An empty field needs no quotes between separators, and returning here also protects the
    // first and last unit lookups below.
    if (field.n == 0) return false;
    for (int i = 0; i < field.n; ++i) {
        const int c = field[i];
        if (c == ',' || c == '"' || c == '\t' || c == '\r' || c == '\n' || c == ';' || c == '|') return true;
        // A record written with another separator splits on it when read back.
        if (separator && c == separator) return true;
    }
    // Blanks at the ends are trimmed on reading unless they stand within quotes, and a leading '#'
    // could make the record look like a comment line.
    const int first = field[0];
    return first == ' ' || first == '\'' || first == '#' || field[field.n - 1] == ' ';
}

// The line-break replacement in the units of the encoding (8-bit: UTF-8 or the ANSI code page).
String ReplacementUnits(const wchar_t* lineBreak, int encoding) {
    String units;
    if (!lineBreak) return units;
    if (IsUtf16Encoding(encoding)) {
        units.AssignW(lineBreak);
    } else {
        StringToCodePage(lineBreak, INT_MAX, units, encoding == kCsvUtf8 ? kUtf8CodePage : kAnsiCodePage);
    }
    return units;
}

void EncodeField(EncodedText& out, const String& field, int encoding, int flags,
                 const String* replacement, int separator) {
    const bool wide = IsUtf16Encoding(encoding);
    const Units in = Units::Of(field, wide);
    const bool quoted = NeedsQuotes(in, flags, separator);
    if (quoted) out.Put('"');
    for (int i = 0; i < in.n; ++i) {
        const int c = in[i];
        if (replacement && IsBreak(c)) {
            // Only two different break characters form a pair. CR LF CR LF gives two replacements,
            // and so does LF LF.
            if (i + 1 < in.n && IsBreak(in[i + 1]) && in[i + 1] != c) ++i;  // CR LF or LF CR
            out.PutUnits(Units::Of(*replacement, wide));
            continue;
        }
        out.Put(c);
        // A quote in the field has already made NeedsQuotes answer true, so a"b is written as
        // "a""b". Backslashes are doubled in unquoted fields as well, because UnquoteUnits
        // resolves them there too.
        if (c == '"' || (c == '\\' && (flags & kCsvBackslash))) out.Put(c);
    }
    if (quoted) out.Put('"');
}

// Reads code units from a stream: bytes, or 16-bit units swapped from big-endian.
class UnitReader {
public:
    UnitReader(Stream& stream, int encoding)
        : stream_(stream), wide_(IsUtf16Encoding(encoding)), swap_(encoding == kCsvUtf16BE) {}
    // Leaves the unit in the stream, so callers can look at a break, quote or separator before
    // deciding whether it belongs to them.
    bool Peek(int& c) {
        if (wide_) {
            uint16_t unit;
            if (!stream_.PeekWord(unit)) return false;
            c = swap_ ? Swap16(unit) : unit;
            return true;
        }
        uint8_t byte;
        if (!stream_.PeekByte(byte)) return false;
        c = byte;
        return true;
    }
    void Skip() { stream_.Skip(wide_ ? 2 : 1); }
    bool Next(int& c) {
        if (!Peek(c)) return false;
        Skip();
        return true;
    }
    // Past a CR or LF just read, and past the other one of the pair when it follows.
    void SkipPairOf(int c) {
        int next;
        // Two equal breaks are two line ends, so the second one is left in the stream.
        if (Peek(next) && IsBreak(next) && next != c) Skip();
    }
    bool Wide() const { return wide_; }

private:
    Stream& stream_;
    bool wide_;
    bool swap_;
};

// Stops in front of the line break, which ReadRecord's loop then passes over. The leading '#' was
// only peeked at, so it is part of the collected line.
void ReadCommentLine(UnitReader& in, String& line) {
    int c;
    while (in.Peek(c) && !IsBreak(c)) {
        AppendUnit(line, c, in.Wide());
        in.Skip();
    }
}

// Tracks quotes by toggling, wherever in the line they stand. A doubled quote toggles twice and
// changes nothing, so it needs no case of its own. With an unclosed quote the record runs to the
// end of the stream.
void CollectWhole(UnitReader& in, String& record, int flags) {
    bool quoted = false;
    int c;
    while (in.Next(c)) {
        if (!quoted && IsBreak(c)) {
            in.SkipPairOf(c);
            return;
        }
        AppendUnit(record, c, in.Wide());
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && (flags & kCsvBackslash) && in.Next(c)) {
            AppendUnit(record, c, in.Wide());
        }
    }
}

void CollectFields(UnitReader& in, String& record, int flags, const SeparatorSet& separators) {
    const bool wide = in.Wide();
    // True until a field's first unit that is neither a blank nor a separator; a quote opens
    // quoted text only while this holds.
    bool fieldStart = true;
    int c;
    while (in.Next(c)) {
        if (fieldStart) {
            if (IsBreak(c)) {
                in.SkipPairOf(c);
                return;
            }
            // A zero unit at the start of a field ends the record and is consumed without being
            // stored. Later in a field it is kept like any other unit.
            if (c == 0) return;
            AppendUnit(record, c, wide);
            // Blanks leave the state as it is, so in a, "b,c" the quote after the blank still
            // opens quoted text.
            if (separators.Has(c) || c == ' ') continue;
            fieldStart = false;
            if (c == '\\' && (flags & kCsvBackslash)) {
                // An escaped quote at the start of a field is plain content and opens nothing.
                if (in.Next(c)) AppendUnit(record, c, wide);
                continue;
            }
            if (c == '"') {
                // Quoted: up to a quote that is not doubled.
                while (in.Next(c)) {
                    AppendUnit(record, c, wide);
                    if (c == '\\' && (flags & kCsvBackslash)) {
                        if (in.Next(c)) AppendUnit(record, c, wide);
                        continue;
                    }
                    if (c != '"') continue;
                    int next;
                    // Both quotes of a pair go into the record, since undoubling is left to
                    // UnquoteUnits.
                    if (in.Peek(next) && next == '"') {
                        AppendUnit(record, next, wide);
                        in.Skip();
                        continue;
                    }
                    break;
                }
                int next;
                // Reached after the closing quote or at the end of the stream; in the latter case
                // the record is what has been collected.
                if (!in.Peek(next)) return;
                if (IsBreak(next)) {
                    in.Skip();
                    in.SkipPairOf(next);
                    return;
                }
                if (separators.Has(next)) {
                    AppendUnit(record, next, wide);
                    in.Skip();
                    fieldStart = true;
                }
                // Anything else after the closing quote continues the field unquoted.
            }
            continue;
        }
        if (IsBreak(c)) {
            in.SkipPairOf(c);
            return;
        }
        // Quotes in the middle of an unquoted field get no special treatment, so a line break
        // after one still ends the record.
        AppendUnit(record, c, wide);
        if (separators.Has(c)) {
            fieldStart = true;
        } else if (c == '\\' && (flags & kCsvBackslash) && in.Next(c)) {
            AppendUnit(record, c, wide);
        }
    }
}

}  // namespace

bool IsUtf16Encoding(int encoding) { return encoding == kCsvUtf16LE || encoding == kCsvUtf16BE; }

void UnquoteField(String& field, int flags) { UnquoteUnits(field, flags, false); }

void UnquoteFieldW(String& field, int flags) { UnquoteUnits(field, flags, true); }

// Each pass finds one field's end, then unquotes that slice. In a, "b,c" ,d the second field
// starts at 3, its quoted part ends at 8 and the separator is at 9; the slice from 3 to 9 is
// trimmed and unquoted to b,c.
void SplitFields(const String& line, Collection<String>& fields, const char* separators,
                 int encoding, int flags) {
    const bool wide = IsUtf16Encoding(encoding);
    const SeparatorSet set(separators, wide, true);
    const Units text = Units::Of(line, wide);
    const int n = text.n;
    if (n == 0) return;
    const bool backslash = (flags & kCsvBackslash) != 0;
    for (int pos = 0;;) {
        // Blanks must be passed before the test for a quote. With kCsvKeepBlanks a blank in front
        // of the quote hides it, and separators inside the quotes then split the text.
        if (!(flags & kCsvKeepBlanks)) {
            while (pos < n && text[pos] == ' ') ++pos;
        }
        const int start = pos;
        if (pos < n && text[pos] == '"') {
            for (++pos; pos < n;) {
                const int c = text[pos];
                if (backslash && c == '\\') {
                    pos += 2;
                } else if (c == '"' && pos + 1 < n && text[pos + 1] == '"') {
                    pos += 2;
                } else {
                    // Steps past the unit first, so after a closing quote the search for the
                    // separator begins behind it.
                    ++pos;
                    if (c == '"') break;
                }
            }
        }
        while (pos < n && !set.Has(text[pos])) pos += (backslash && text[pos] == '\\') ? 2 : 1;
        // An escape at the very end advances by two and can overshoot by one, which would make the
        // slice reach past the text.
        if (pos > n) pos = n;

        String field = text.Slice(start, pos);
        UnquoteUnits(field, flags, wide);
        // Converted last, because quotes, escapes and separators were matched as bytes.
        if (encoding == kCsvUtf8) CodePageStringToWideInPlace(field, kUtf8CodePage);
        fields.AddTail(field);
        if (pos >= n) return;
        ++pos;  // past the separator; at the end of the line that leaves an empty last field
    }
}

// Loops until it has a record or the stream ends, passing blank lines and comment lines. The
// target is replaced only when a record was read and keeps its old content when the result is
// false.
bool ReadRecord(Stream& stream, String& target, int encoding, int flags, const char* separators,
                String* comments) {
    UnitReader in(stream, encoding);
    const SeparatorSet set(separators, in.Wide(), false);
    for (;;) {
        int c;
        while (in.Peek(c) && IsBreak(c)) in.Skip();
        if (!in.Peek(c)) return false;

        if ((flags & kCsvComments) && c == '#') {
            String line;
            ReadCommentLine(in, line);
            if (comments) {
                if (encoding == kCsvUtf8) CodePageStringToWideInPlace(line, kUtf8CodePage);
                // The collector receives UTF-16 for UTF-8 and both UTF-16 encodings, and 8-bit
                // text otherwise, so one collector should not be shared between the two groups.
                if (encoding == kCsvUtf8 || in.Wide()) {
                    comments->AppendOnNewLineW(line.CharsW());
                } else {
                    comments->AppendOnNewLine(line.Chars());
                }
            }
            continue;
        }

        String record;
        record.EnsureCapacity(1024);
        if (set.Empty()) {
            CollectWhole(in, record, flags);
        } else {
            CollectFields(in, record, flags, set);
        }
        target.MoveFrom(record);
        return true;
    }
}

bool WriteField(OutputStream& stream, const String& field, int encoding, int flags,
                const wchar_t* lineBreak) {
    const String replacement = ReplacementUnits(lineBreak, encoding);
    EncodedText out(encoding);
    // A null lineBreak leaves breaks as they are, while an empty one removes them, so the
    // difference is passed on as a null pointer. Separator 0 means that only the fixed characters
    // call for quotes.
    EncodeField(out, field, encoding, flags, lineBreak ? &replacement : nullptr, 0);
    // An empty unquoted field succeeds without touching the stream.
    if (out.Text().IsEmpty()) return true;
    return stream.Write(out.Text().Chars(), out.Text().Length());
}

// The argument type is chosen by the encoding alone, so the caller must match it, and the closing
// null pointer is what stops the loop. For UTF-8 the texts must already be UTF-8. The pieces are
// written separately, so a failure can leave part of a record in the stream.
bool WriteRecord(OutputStream& stream, int encoding, ...) {
    const bool wide = IsUtf16Encoding(encoding);
    va_list texts;
    va_start(texts, encoding);
    bool ok = true;
    for (bool first = true; ok; first = false) {
        String field;
        if (wide) {
            const wchar_t* text = va_arg(texts, const wchar_t*);
            if (!text) break;
            field.AssignW(text);
        } else {
            const char* text = va_arg(texts, const char*);
            if (!text) break;
            field.AssignCStr(text);
        }
        // Written only once another text is known to follow, so no comma trails the last field: a,
        // an empty text and b give a,,b.
        if (!first) {
            EncodedText comma(encoding);
            comma.Put(',');
            ok = stream.Write(comma.Text().Chars(), comma.Text().Length());
        }
        if (ok) ok = WriteField(stream, field, encoding, 0, nullptr);
    }
    // Both the null pointer and a failed write leave through the loop's end, so va_end is reached
    // in either case.
    va_end(texts);
    if (!ok) return false;
    EncodedText end(encoding);
    end.Put('\r');
    end.Put('\n');
    return stream.Write(end.Text().Chars(), end.Text().Length());
}

bool WriteRecordList(OutputStream& stream, int encoding, int flags, const Collection<String>& fields,
                     char separator, const wchar_t* lineEnd) {
    Position position;
    const String* field = fields.Begin(position);
    if (!field) return true;
    const bool wide = IsUtf16Encoding(encoding);
    const String end = ReplacementUnits(lineEnd, encoding);
    // Made unsigned so that it compares equal to the units NeedsQuotes sees.
    const int separatorUnit = static_cast<unsigned char>(separator);
    EncodedText out(encoding);
    out.Text().EnsureCapacity(4000);
    // SplitFields turns the two quotes back into one empty field. With more fields the separators
    // already keep the line from being blank.
    if (field->IsEmpty() && !fields.PeekNext(position)) {
        out.Put('"');
        out.Put('"');
    } else {
        for (bool first = true; field; field = fields.Next(position), first = false) {
            if (!first) out.Put(separatorUnit);
            // The replacement is passed even when lineEnd is null; it is then empty, and breaks
            // inside fields vanish.
            EncodeField(out, *field, encoding, flags, &end, separatorUnit);
        }
    }
    out.PutUnits(Units::Of(end, wide));
    return stream.Write(out.Text().Chars(), out.Text().Length());
}

// The second text is not attempted when the first one fails.
bool OutputStream::WritePair(const char* a, const char* b) { return WriteCStr(a) && WriteCStr(b); }

bool OutputStream::WritePairW(const wchar_t* a, const wchar_t* b) { return WriteW(a) && WriteW(b); }
