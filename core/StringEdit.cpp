// String edits by content: removing characters, taking out lines, fields and quoted runs,
// splitting at one place, cursor helpers, line ends, case and byte order.
#include <cstring>

#include "core/CharClass.h"
#include "core/Search.h"
#include "core/String.h"
#include "core/detail/TextUnits.h"

using namespace text_detail;

namespace {

// Bytes after the last whole unit (an odd byte of UTF-16 content), kept by rebuilding edits.
template <class C>
int OddTail(const String& s) {
    return s.Length() % static_cast<int>(sizeof(C));
}

// Keeps the units whose mark is 0, in order; the odd tail byte stays.
template <class C>
void Compact(String& s, const char* removed) {
    C* text = Units<C>::Buffer(s);
    const int length = Units<C>::Count(s);
    const int odd = OddTail<C>(s);
    // kept never passes p, so the text closes up inside its own buffer without overwriting a unit
    // still to be read.
    int kept = 0;
    for (int p = 0; p < length; ++p)
        if (!removed[p]) text[kept++] = text[p];
    // The tail byte moves before SetLength, while its old place is still inside the content. With
    // 7 bytes of UTF-16 and one of the three units removed, byte 6 goes to byte 4 and the new
    // length is 5.
    char* tail = reinterpret_cast<char*>(text + kept);
    if (odd) tail[0] = reinterpret_cast<char*>(text + length)[0];
    s.SetLength(kept * static_cast<int>(sizeof(C)) + odd);
}

// With noCase both sides go through Lower one unit at a time; the set ends at its first zero unit.
template <class C>
bool InSetFolded(const C* set, C c, bool noCase) {
    if (!noCase) return InSet(set, c);
    const int wanted = Units<C>::Lower(c);
    for (; *set; ++set)
        if (Units<C>::Lower(*set) == wanted) return true;
    return false;
}

// Marks first and compacts once at the end, so text and set stay unchanged during the scan even if
// set points into s. With "," as the set, "a,b,c" gets the marks 0 1 0 1 0, becomes "abc" and
// returns 2.
template <class C>
int RemoveCharsUnits(String& s, const C* set, int start, unsigned flags) {
    if (!set) return 0;
    const C* text = Units<C>::Data(s);
    const int length = Units<C>::Count(s);
    if (length == 0) return 0;
    const bool backward = (flags & String::kRemoveBackward) != 0;
    const int step = backward ? -1 : 1;
    // A backward scan starts no later than the last unit, a forward one no earlier than the first.
    // A start beyond the other end fails the loop condition at once, so nothing is removed.
    int p = backward ? (start < length - 1 ? start : length - 1) : (start < 0 ? 0 : start);
    String marks;  // one byte per unit: 1 = removed
    char* removed = nullptr;
    int count = 0;
    for (; p >= 0 && p < length; p += step) {
        const C c = text[p];
        if (c == '"' && (flags & kSearchSkipQuoted)) {
            // Over the quoted run, both quotes included (to the end without a second quote).
            for (p += step; p >= 0 && p < length && text[p] != '"'; p += step) {
            }
            // The loop's own step then leaves the second quote. A skipped run does not end a
            // leading run.
            continue;
        }
        const bool member = InSetFolded(set, c, (flags & kSearchNoCase) != 0);
        // A unit goes when membership differs from the flag: members normally, non-members with
        // kRemoveNotInSet.
        if (member != ((flags & String::kRemoveNotInSet) != 0)) {
            if (!removed) {
                removed = marks.SetLength(length);
                std::memset(removed, 0, length);
            }
            removed[p] = 1;
            ++count;
            if (flags & String::kRemoveOne) break;
        } else if (flags & String::kRemoveLeadingRun) {
            break;
        }
    }
    if (count) Compact<C>(s, removed);
    return count;
}

// A zero unit ends a line as a break does and is removed with it. "ab\r\ncd" gives end 2 and a
// two-unit break, so "ab" is returned and "cd" remains.
template <class C>
String PopLineUnits(String& s, bool withBreak) {
    const C* text = Units<C>::Data(s);
    const int length = Units<C>::Count(s);
    int end = 0;
    while (end < length && text[end] && !IsBreak(text[end])) ++end;
    String line;
    if (end == length) {  // no line break: everything moves out
        line.TakeFrom(s);
        return line;
    }
    int breakLength = 1;
    // Two break units form one break only when they differ: CR LF is one, LF LF is two with an
    // empty line between them.
    if (text[end] && end + 1 < length && IsBreak(text[end + 1]) && text[end + 1] != text[end])
        breakLength = 2;
    // The copy comes before Replace, which changes the buffer that text points into.
    line = Units<C>::Make(text, withBreak ? end + breakLength : end);
    Units<C>::Replace(s, 0, end + breakLength, nullptr, 0);
    return line;
}

// Copies the content in runs and turns each doubled quote into one. For "a""b"c at position 0 the
// first run copies a and one quote, the second copies b; the six units up to the closing quote are
// then cut out and c remains.
template <class C>
String ExtractQuotedUnits(String& s, C quote, int position) {
    const C* text = Units<C>::Data(s);
    const int length = Units<C>::Count(s);
    String inner;
    if (position < 0 || position >= length || text[position] != quote) return inner;
    int run = position + 1;  // start of the text not yet copied
    int p = run;
    for (; p < length; ++p) {
        if (text[p] != quote) continue;
        const bool doubled = p + 1 < length && text[p + 1] == quote;
        inner.AppendBytes(text + run, (p - run + (doubled ? 1 : 0)) * static_cast<int>(sizeof(C)));
        if (!doubled) break;
        // p steps onto the second quote of the pair and the loop steps past it; the next run
        // starts right behind the pair.
        run = ++p + 1;
    }
    // Without a closing quote the rest of the text belongs to the quoted part.
    if (p >= length) inner.AppendBytes(text + run, (length - run) * static_cast<int>(sizeof(C)));
    const int end = p < length ? p + 1 : length;
    Units<C>::Replace(s, position, end - position, nullptr, 0);
    return inner;
}

// Fills before and after around the separator at p (m units long); false for p < 0.
template <class C>
bool SplitAround(const String& s, int p, int m, String& before, String& after) {
    const int length = Units<C>::Count(s);
    if (p < 0 || p >= length || m <= 0) return false;
    const C* text = Units<C>::Data(s);
    // Both parts are complete before either output is assigned, since before or after may be the
    // String being split.
    String head = Units<C>::Make(text, p);
    String tail = Units<C>::Make(text + p + m, length - p - m);
    before.MoveFrom(head);
    after.MoveFrom(tail);
    return true;
}

// Moves position past the units that pass test and returns their number. A position that is
// negative or not before the end stays as it is and gives 0.
template <class C, class Test>
int SkipRun(const String& s, int& position, Test test) {
    const C* text = Units<C>::Data(s);
    const int length = Units<C>::Count(s);
    if (position < 0) return 0;
    const int from = position;
    while (position < length && test(text[position])) ++position;
    return position - from;
}

// Counts first, then writes. "a\nb\r\nc" has one lone LF, so changed and added are both 1 and 6
// units become 7. Text already in CR LF form is left alone and gives 0.
template <class C>
int ToCrLfUnits(String& s) {
    const C* text = Units<C>::Data(s);
    const int length = Units<C>::Count(s);
    int changed = 0, added = 0;
    for (int i = 0; i < length; ++i) {
        const C c = text[i];
        if (!IsBreak(c)) continue;
        const bool pair = i + 1 < length && IsBreak(text[i + 1]) && text[i + 1] != c;
        if (pair) {
            if (c == '\n') ++changed;  // LF CR becomes CR LF in place
            ++i;
        } else {
            ++changed;
            ++added;
        }
    }
    if (!changed) return 0;
    // One exactly sized buffer: every byte moves once.
    const int odd = OddTail<C>(s);
    String out;
    C* to = reinterpret_cast<C*>(out.SetLength((length + added) * static_cast<int>(sizeof(C)) + odd));
    for (int i = 0; i < length; ++i) {
        const C c = text[i];
        if (!IsBreak(c)) {
            *to++ = c;
            continue;
        }
        *to++ = '\r';
        *to++ = '\n';
        // This pair test must match the one in the counting pass, or the units written would not
        // fit the size computed from added.
        if (i + 1 < length && IsBreak(text[i + 1]) && text[i + 1] != c) ++i;
    }
    if (odd) reinterpret_cast<char*>(to)[0] = reinterpret_cast<const char*>(text + length)[0];
    s.MoveFrom(out);
    return changed;
}

// Takes anything other than 0-9 and a-f as A-F, so the caller must test IsHexDigit first.
int HexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

}  // namespace

// ---- removing characters ----

int String::RemoveChar(char c, int start, int count) {
    if (start < 0) start = 0;
    if (start >= length_ || count <= 0) return 0;
    // count is the number of bytes examined, not of removals, and is compared with what is left so
    // that start + count cannot overflow. For 'X' with start 0 and count 3, "aXbXc" becomes
    // "abXc".
    const int end = count >= length_ - start ? length_ : start + count;
    char* text = buffer_;
    int kept = start, removed = 0;
    for (int p = start; p < end; ++p) {
        if (text[p] == c)
            ++removed;
        else
            text[kept++] = text[p];
    }
    if (!removed) return 0;
    std::memmove(text + kept, text + end, length_ - end);
    SetLength(length_ - removed);
    return removed;
}

int String::RemoveChars(const char* set, int start, unsigned flags) {
    return RemoveCharsUnits(*this, set, start, flags);
}

int String::RemoveCharsW(const wchar_t* set, int start, unsigned flags) {
    return RemoveCharsUnits(*this, set, start, flags);
}

// The search resumes where the last match was cut out, so a match formed across that place is not
// found: removing "ab" from "aabb" leaves "ab" and returns 1.
int String::RemoveAllW(const wchar_t* text, int maximum, bool caseSensitive) {
    String needle;  // the text may lie inside this String
    needle.AssignW(text, Measure(text, INT_MAX));
    const int m = needle.LengthW();
    if (m == 0) return 0;
    int removed = 0;
    for (int p = 0; removed < maximum; ++removed) {
        p = FindTextW(needle.CharsW(), p, caseSensitive ? 0 : kSearchNoCase, m);
        if (p < 0) break;
        ReplaceW(p, m, nullptr, 0);
    }
    return removed;
}

// ---- taking out ----

char String::PopFirstByte() {
    // 0 is returned for an empty String and also for a zero byte taken out; only the length tells
    // them apart.
    if (length_ == 0) return 0;
    const char c = buffer_[0];
    Replace(0, 1, nullptr, 0);
    return c;
}

wchar_t String::PopFirstCharW() {
    if (LengthW() == 0) return 0;
    const wchar_t c = CharsW()[0];
    Replace(0, 2, nullptr, 0);
    return c;
}

String String::PopLine() { return PopLineUnits<char>(*this, false); }
String String::PopLineW() { return PopLineUnits<wchar_t>(*this, false); }
String String::PopLineWithBreak() { return PopLineUnits<char>(*this, true); }

// Drops the separator: "a,b" returns "a" and leaves "b". Without a separator the whole text is the
// field. "a," leaves an empty String, just as a last field does.
String String::PopFieldW(wchar_t separator) {
    const int p = FindW(separator);
    String field;
    if (p < 0) {
        field.TakeFrom(*this);
        return field;
    }
    field = MidW(0, p);
    DeleteW(0, p + 1);
    return field;
}

String String::ExtractFromChar(char c) {
    const int p = Find(c);
    // INT_MAX means to the end, since SubstringTo reduces it to what is left. The match itself
    // moves out too.
    return p < 0 ? String() : Extract(p, INT_MAX);
}

String String::ExtractFrom(const char* text, unsigned flags) {
    const int p = FindText(text, 0, flags);
    return p < 0 ? String() : Extract(p, INT_MAX);
}

String String::ExtractQuoted(char quote, int position) {
    return ExtractQuotedUnits(*this, quote, position);
}

String String::ExtractQuotedW(wchar_t quote, int position) {
    return ExtractQuotedUnits(*this, quote, position);
}

String String::TakeQuotedW(int index) { return ExtractQuotedUnits(*this, L'"', index); }

// ---- splitting at one place ----

bool String::SplitAt(const char* separator, String& before, String& after) const {
    return SplitAround<char>(*this, FindText(separator), Measure(separator, INT_MAX), before, after);
}

// Drops the byte at position, whatever it is: position 2 splits "ab-cd" into "ab" and "cd".
bool String::SplitAtPos(int position, String& before, String& after) const {
    return SplitAround<char>(*this, position, 1, before, after);
}

bool String::SplitAtLast(char c, String& before, String& after) const {
    return SplitAround<char>(*this, FindLast(c), 1, before, after);
}

// ---- cursor helpers ----

int String::SkipChar(int& position, char c) const {
    return SkipRun<char>(*this, position, [c](char x) { return x == c; });
}

int String::SkipCharW(int& position, wchar_t c) const {
    return SkipRun<wchar_t>(*this, position, [c](wchar_t x) { return x == c; });
}

int String::SkipWhiteAt(int& position) const {
    return SkipRun<char>(*this, position, [](char x) { return IsWhite(x); });
}

// ---- whole-text changes ----

int String::ToCrLf() { return ToCrLfUnits<char>(*this); }
int String::ToCrLfW() { return ToCrLfUnits<wchar_t>(*this); }
int String::MakeLower() { return ToLowerAsciiInPlace(buffer_, length_); }
int String::MakeUpper() { return ToUpperAsciiInPlace(buffer_, length_); }
int String::MakeLowerW() { return ToLowerInPlaceW(BufferW(), LengthW()); }
int String::MakeUpperW() { return ToUpperInPlaceW(BufferW(), StrNLenW(BufferW(), LengthW())); }

// Swaps whole units only, so an odd last byte stays as it is; a second call restores the text.
void String::SwapByteOrderW() {
    for (int i = 0, n = LengthW(); i < n; ++i) Swap16InPlace(buffer_ + 2 * i);
}

// The removal comes before the checks and stays in effect when they fail. -1 means an odd number
// of units, -2 a unit that is no hex digit. "4A 6F" with a space in the set becomes "4A6F", then
// the two bytes 4A and 6F.
int String::DecodeHexW(const wchar_t* removeSet) {
    RemoveCharsW(removeSet);
    const int n = LengthW();
    if (n % 2) return -1;
    const wchar_t* text = CharsW();
    for (int i = 0; i < n; ++i)
        if (!IsHexDigit(text[i])) return -2;
    if (n == 0) return 0;
    String bytes;
    char* out = bytes.SetLength(n / 2);
    for (int i = 0; i < n / 2; ++i)
        out[i] = static_cast<char>(HexValue(text[2 * i]) * 16 + HexValue(text[2 * i + 1]));
    MoveFrom(bytes);
    return n / 2;
}
