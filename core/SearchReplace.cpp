// Search-and-replace: in place for replacements of the search text's length, two passes for
// other lengths, and the '*' strategy that assembles the new content in one buffer; and the
// simple replacements built on it.
#include <cstring>

#include "core/Memory.h"
#include "core/ScalarVector.h"
#include "core/Search.h"
#include "core/String.h"
#include "core/detail/SearchUnits.h"

using namespace text_detail;

namespace {

using IntList = ScalarVector<int>;

// Runs one search-and-replace on a String of char or wchar_t content: Run reads the options and
// hands over to InPlace, TwoPasses or Wildcard. Positions and lengths are kept in units of C and
// turned into bytes where memory is moved or a String's length is set. The String and the options
// are held by reference and must outlive the object.
template <class C>
class Replacer {
public:
    Replacer(String& s, ReplaceOptions& o) : s_(s), o_(o) {}

    int Run() {
        const bool firstOnly = (o_.flags & kSearchFirstOnly) != 0;
        // With kSearchFirstOnly the result is a position, and 0 is a real one, so "nothing
        // replaced" has to be -1; otherwise the result is a count.
        const int none = firstOnly ? -1 : 0;
        // The later steps take a search result as the start of a match, so this flag must go
        // first; the caller's options lose it too.
        o_.flags &= ~kSearchReturnEnd;
        flags_ = static_cast<unsigned>(o_.flags);
        needle_ = Units<C>::Data(o_.searchText);
        needleLength_ = Units<C>::Count(o_.searchText);
        replacementLength_ = Units<C>::Count(o_.replacement);
        const bool star = (flags_ & kSearchStar) != 0;
        if (o_.maximum <= 0 || needleLength_ == 0 || (star && (flags_ & kSearchBackward)))
            return none;
        // One replacement at most with kSearchFirstOnly.
        maximum_ = firstOnly ? 1 : o_.maximum;
        if (star) return Wildcard(firstOnly);
        // A set matches one character however long it is: the set "abc" with replacement "x"
        // compares 1 with 1 and goes to InPlace, while the plain text "abc" with "x" goes to
        // TwoPasses.
        matchLength_ = (flags_ & kSearchCharSet) ? 1 : needleLength_;
        return replacementLength_ == matchLength_ ? InPlace(firstOnly) : TwoPasses(firstOnly);
    }

private:
    const C* Text() const { return Units<C>::Data(s_); }
    int Count() const { return Units<C>::Count(s_); }

    int Next(int from) const {
        // Data and count are read again for each search, since InPlace or the callback may have
        // changed the String in between.
        return FindUnits(Text(), Count(), needle_, needleLength_, from, flags_);
    }
    // After a match at 4 of length 2, a forward search goes on at 6. A backward one passes 4, as
    // its matches must end at or before the start. Either way matches do not overlap.
    int After(int p) const { return (flags_ & kSearchBackward) ? p : p + matchLength_; }

    // The text that replaces the match at p (read before anything is written there).
    const C* ReplacementFor(int p) {
        if (!(flags_ & kSearchQuestionMark)) return Units<C>::Data(o_.replacement);
        ApplyQuestionMarksUnits(o_.currentReplacement, Units<C>::Data(o_.replacement), needle_,
                                Text() + p, replacementLength_);
        return Units<C>::Data(o_.currentReplacement);
    }

    // Prepares the replacement for the callback and asks it; true when the match is declined.
    bool Declined(int p, int length) {
        // currentReplacement is there for the callback to read. InPlace and TwoPasses write what
        // ReplacementFor returns, so a change the callback makes to it is not used by them.
        if (o_.confirm || (flags_ & kSearchQuestionMark)) {
            if (flags_ & kSearchQuestionMark)
                ReplacementFor(p);
            else
                o_.currentReplacement = o_.replacement;
        }
        // Set before the callback is asked, so it can read the position; a declined match leaves
        // its position here as well.
        o_.lastPosition = p;
        // Read anew for each match, so the callback can set skipAll to end the questions. The
        // search still runs through the remaining matches and declines them.
        if (o_.skipAll) return true;
        return o_.confirm && o_.confirm(s_, o_, p, length);
    }

    // With equal lengths no text after a match moves, so each match is overwritten at once and the
    // search goes on in the changed text. The returned count includes the matches passed over, but
    // not the declined ones.
    int InPlace(bool firstOnly) {
        int passed = 0, replaced = 0;
        for (int from = o_.start;;) {
            const int p = Next(from);
            if (p < 0) break;
            // Moved on before the tests below, so that their continue cannot find the same match
            // again.
            from = After(p);
            if (passed < o_.skipCount) {
                ++passed;
                continue;
            }
            if (Declined(p, matchLength_)) continue;
            std::memcpy(Units<C>::Buffer(s_) + p, ReplacementFor(p), matchLength_ * sizeof(C));
            if (firstOnly) return p;
            if (++replaced >= maximum_) break;
        }
        return firstOnly ? -1 : passed + replaced;
    }

    // The first pass only collects positions, which therefore all refer to the old text. The
    // second rewrites the text in one go instead of moving the tail once per match.
    int TwoPasses(bool firstOnly) {
        IntList positions;
        int passed = 0;
        // Only accepted matches enter the list, so declined and passed-over ones do not use up the
        // maximum.
        for (int from = o_.start; positions.Count() < maximum_;) {
            const int p = Next(from);
            if (p < 0) break;
            from = After(p);
            if (passed < o_.skipCount) {
                ++passed;
                continue;
            }
            if (!Declined(p, matchLength_)) positions.AddTail(p);
        }
        const int count = positions.Count();
        if (count == 0) return firstOnly ? -1 : passed;
        // A backward search finds the last match first, but Shrink and Grow need ascending
        // positions.
        if (flags_ & kSearchBackward) positions.Reverse();
        if (replacementLength_ < matchLength_)
            Shrink(positions);
        else
            Grow(positions);
        return firstOnly ? *positions.At(0) : passed + count;
    }

    // One forward pass: each replacement written, the text between matches moved down.
    void Shrink(const IntList& positions) {
        const int size = static_cast<int>(sizeof(C));
        const int bytes = s_.Length();
        C* text = Units<C>::Buffer(s_);
        // write never passes read, so the match at p is still intact when ReplacementFor reads it.
        // Replacing "XX" by "Y" in "aXXbXXc": the positions are 1 and 4, Y goes to 1, b to 2, Y to
        // 3 and the tail c to 4, for a length of 5.
        int read = *positions.At(0), write = read;
        for (int k = 0; k < positions.Count(); ++k) {
            const int p = *positions.At(k);
            std::memmove(text + write, text + read, (p - read) * size);
            write += p - read;
            const C* replacement = ReplacementFor(p);
            std::memmove(text + write, replacement, replacementLength_ * size);
            write += replacementLength_;
            read = p + matchLength_;
        }
        // The tail, with an odd last byte of UTF-16 content.
        const int tail = bytes - read * size;
        std::memmove(text + write, text + read, tail);
        s_.SetLength(write * size + tail);
    }

    // Lengthened once, then the matches from the last to the first: each stretch of text moves
    // up to its final place and the replacement is written before it.
    void Grow(const IntList& positions) {
        const int size = static_cast<int>(sizeof(C));
        const int count = positions.Count();
        const int difference = replacementLength_ - matchLength_;
        const int bytes = s_.Length();
        s_.SetLength(bytes + count * difference * size);
        // Both pointers are taken after SetLength, so they refer to the lengthened buffer.
        C* text = Units<C>::Buffer(s_);
        char* raw = s_.Buffer();
        int readEnd = bytes;  // in bytes: the first stretch takes an odd last byte along
        // Going from last to first keeps text not yet moved from being overwritten. Replacing "X"
        // by "YY" in "aXbXc" lengthens it from 5 to 7: c moves from 4 to 6, YY goes to 4, b moves
        // from 2 to 3, YY goes to 1, giving "aYYbYYc".
        for (int k = count - 1; k >= 0; --k) {
            const int p = *positions.At(k);
            const int stretch = (p + matchLength_) * size;
            // The text behind match k has k + 1 replacements before it and moves up by k + 1
            // differences; the replacement itself moves by k.
            std::memmove(raw + stretch + (k + 1) * difference * size, raw + stretch, readEnd - stretch);
            const C* replacement = ReplacementFor(p);
            std::memmove(text + p + k * difference, replacement, replacementLength_ * size);
            readEnd = p * size;
        }
    }

    int Wildcard(bool firstOnly) {
        WildcardA_Occurrence pieces;  // the replacement, cut at its own '*'
        CompileUnits(Units<C>::Data(o_.replacement), replacementLength_, pieces);
        IntList spans;  // start, end and length of each replacement text, in order
        String texts;   // the replacement texts one after the other
        int passed = 0, replaced = 0;
        WildcardA_Occurrence found;
        // The loop writes nothing to the String, so the positions in found and spans stay valid
        // until Assemble. A callback must leave the text unchanged for the same reason.
        for (int from = o_.start; replaced < maximum_;) {
            const int p = WildcardSearchUnits(Text(), Count(), needle_, needleLength_, from, flags_, &found);
            if (p < 0) break;
            const int end = EndOf<C>(found);
            from = end;
            if (passed < o_.skipCount) {
                ++passed;
                continue;
            }
            o_.currentReplacement = Build(pieces, found);
            o_.lastPosition = p;
            if (o_.skipAll || (o_.confirm && o_.confirm(s_, o_, p, end - p))) continue;
            spans.AddTail(p);
            spans.AddTail(end);
            // Counted after the callback has returned, so a currentReplacement it changed, even in
            // length, is what gets inserted.
            spans.AddTail(Units<C>::Count(o_.currentReplacement));
            texts.Append(o_.currentReplacement);
            ++replaced;
        }
        if (replaced == 0) return firstOnly ? -1 : 0;
        Assemble(spans, texts);
        return firstOnly ? *spans.At(0) : replaced;
    }

    // The replacement's first piece, then for each '*' what the pattern's '*' covered followed
    // by the next piece. A '*' beyond the pattern's own stars covers nothing.
    String Build(const WildcardA_Occurrence& pieces, const WildcardA_Occurrence& match) {
        String built;
        for (int j = 0; j < pieces.Count(); ++j) {
            // Pattern "a*c" on "abbc" puts the portions at 0 and 3. The covered text starts at 0 +
            // 1 and has 3 - 1 = 2 characters, so the replacement "[*]" builds "[bb]".
            if (j > 0 && j < match.Count()) {
                const WildcardA_Portion& before = match.Portion(j - 1);
                const int coveredStart = before.position + Units<C>::Count(before.text);
                built.AppendBytes(Text() + coveredStart, (match.Portion(j).position - coveredStart) * sizeof(C));
            }
            const String& piece = pieces.Portion(j).text;
            // The '?' of piece j are filled from portion j of the match. A piece beyond the last
            // portion has no counterpart and is appended as it stands.
            if ((flags_ & kSearchQuestionMark) && j < match.Count()) {
                String marked;
                const WildcardA_Portion& source = match.Portion(j);
                ApplyQuestionMarksUnits(marked, Units<C>::Data(piece), Units<C>::Data(source.text),
                                        Text() + source.position, Units<C>::Count(piece));
                built.Append(marked);
            } else {
                built.Append(piece);
            }
        }
        return built;
    }

    // The new content in one buffer of exactly the new length, adopted by the String.
    void Assemble(const IntList& spans, const String& texts) {
        const int size = static_cast<int>(sizeof(C));
        // Summed in long long so that a result beyond the range of int is noticed below. A text of
        // 5 bytes with a span of 4 replaced by 2 gives 5 + (2 - 4) = 3.
        long long length = s_.Length();
        for (int i = 0; i < spans.Count(); i += 3)
            length += static_cast<long long>(*spans.At(i + 2) - (*spans.At(i + 1) - *spans.At(i))) * size;
        if (length <= 0) {
            s_.Clear();
            return;
        }
        if (length > INT_MAX - 2) AllocationFailed(static_cast<size_t>(length));
        char* block = static_cast<char*>(ReallocRetry(nullptr, static_cast<size_t>(length) + 2));
        const char* from = s_.Chars();
        const char* replacement = texts.Chars();
        char* out = block;
        int read = 0;  // bytes of the old content copied or replaced so far
        for (int i = 0; i < spans.Count(); i += 3) {
            // The spans ascend without overlapping, because '*' searches run forward only, so
            // start - read is not negative.
            const int start = *spans.At(i) * size, end = *spans.At(i + 1) * size;
            const int n = *spans.At(i + 2) * size;
            std::memcpy(out, from + read, start - read);
            out += start - read;
            std::memcpy(out, replacement, n);
            out += n;
            replacement += n;
            read = end;
        }
        std::memcpy(out, from + read, s_.Length() - read);
        s_.Adopt(block, static_cast<int>(length));
    }

    String& s_;
    ReplaceOptions& o_;
    unsigned flags_ = 0;
    // Points into the options' search text, and the lengths are taken once in Run, so a callback
    // must leave searchText and replacement unchanged.
    const C* needle_ = nullptr;
    int needleLength_ = 0;
    int matchLength_ = 0;
    int replacementLength_ = 0;
    int maximum_ = 0;
};

// confirm and skipAll keep their defaults, so the overloads built on this replace without asking.
ReplaceOptions Options(unsigned flags, int start, int maximum, int skipCount) {
    ReplaceOptions o;
    o.flags = static_cast<int32_t>(flags);
    o.start = start;
    o.maximum = maximum;
    o.skipCount = skipCount;
    return o;
}

}  // namespace

int String::SearchReplace(ReplaceOptions& options) { return Replacer<char>(*this, options).Run(); }

int String::SearchReplaceW(ReplaceOptions& options) { return Replacer<wchar_t>(*this, options).Run(); }

int String::SearchReplaceBytes(const void* search, int searchLength, const void* replacement,
                               int replacementLength, unsigned flags, int start, int maximum,
                               int skipCount) {
    ReplaceOptions o = Options(flags, start, maximum, skipCount);
    o.searchText.Assign(search, searchLength);
    o.replacement.Assign(replacement, replacementLength);
    return SearchReplace(o);
}

int String::SearchReplaceStr(const char* search, const char* replacement, unsigned flags, int start,
                             int maximum, int skipCount) {
    return SearchReplaceBytes(search, INT_MAX, replacement, INT_MAX, flags, start, maximum, skipCount);
}

int String::SearchReplaceStrString(const char* search, const String& replacement, unsigned flags,
                                   int start, int maximum, int skipCount) {
    ReplaceOptions o = Options(flags, start, maximum, skipCount);
    o.searchText.AssignCStr(search);
    o.replacement = replacement;
    return SearchReplace(o);
}

int String::SearchReplaceBytesW(const wchar_t* search, int searchLength, const wchar_t* replacement,
                                int replacementLength, unsigned flags, int start, int maximum,
                                int skipCount) {
    ReplaceOptions o = Options(flags, start, maximum, skipCount);
    o.searchText.AssignW(search, searchLength);
    o.replacement.AssignW(replacement, replacementLength);
    return SearchReplaceW(o);
}

int String::SearchReplaceStrW(const wchar_t* search, const wchar_t* replacement, unsigned flags,
                              int start, int maximum, int skipCount) {
    return SearchReplaceBytesW(search, INT_MAX, replacement, INT_MAX, flags, start, maximum, skipCount);
}

int String::SearchReplaceStrStringW(const wchar_t* search, const String& replacement, unsigned flags,
                                    int start, int maximum, int skipCount) {
    ReplaceOptions o = Options(flags, start, maximum, skipCount);
    o.searchText.AssignW(search);
    o.replacement = replacement;
    return SearchReplaceW(o);
}

int String::SearchReplaceStringStringW(const String& search, const String& replacement,
                                       unsigned flags, int start, int maximum, int skipCount) {
    ReplaceOptions o = Options(flags, start, maximum, skipCount);
    o.searchText = search;
    o.replacement = replacement;
    return SearchReplaceW(o);
}

// ---- simple replacements ----

int String::ReplaceChar(char from, char to, bool caseSensitive) {
    int replaced = 0;
    // Without case both sides are upper-cased, but the new character is written as given: 'a' to
    // 'x' turns "Aba" into "xbx" and returns 2.
    const int wanted = caseSensitive ? from : ToUpperAscii(from);
    for (int i = 0; i < length_; ++i) {
        if ((caseSensitive ? buffer_[i] : ToUpperAscii(buffer_[i])) != wanted) continue;
        buffer_[i] = to;
        ++replaced;
    }
    return replaced;
}

int String::ReplaceCharW(wchar_t from, wchar_t to, bool caseSensitive) {
    int replaced = 0;
    const int wanted = caseSensitive ? from : ToUpperW(from);
    wchar_t* text = BufferW();
    for (int i = 0, n = LengthW(); i < n; ++i) {
        if ((caseSensitive ? text[i] : ToUpperW(text[i])) != wanted) continue;
        text[i] = to;
        ++replaced;
    }
    return replaced;
}

int String::ReplaceCharByStr(char c, const char* text, unsigned flags) {
    String insert(text ? text : "");  // the text may lie inside this String
    int replaced = 0;
    // The loop ends on a negative position, so kFindLengthIfAbsent is cleared in both calls.
    // Searching on behind the inserted text keeps it from being replaced again: 'a' by "aa" turns
    // "aba" into "aabaa" and stops after 2.
    for (int p = Find(c, 0, flags & ~kFindLengthIfAbsent); p >= 0;
         p = Find(c, p + insert.Length(), flags & ~kFindLengthIfAbsent)) {
        Replace(p, 1, insert.Chars(), insert.Length());
        ++replaced;
    }
    return replaced;
}

int String::ReplaceTextByChar(const char* text, char c, unsigned flags) {
    // c has no terminator, so it is passed with its length of 1. A search text of one byte is then
    // overwritten in place, and a longer one shrinks the String.
    return SearchReplaceBytes(text, Measure(text, INT_MAX), &c, 1, flags);
}

int String::ReplaceTextByCharW(const wchar_t* text, wchar_t c, unsigned flags) {
    const int m = Measure(text, INT_MAX);
    if (m == 0 || !HasBuffer()) return 0;
    String needle;
    needle.AssignW(text, m);
    int replaced = 0;
    // Each replacement shortens the text at once, so the next search starts at p + 1, just behind
    // the new character. With "aa" by 'a', "aabaa" becomes "abaa", the next match is at 2, and the
    // result is "aba".
    for (int p = FindTextW(needle.CharsW(), 0, flags, m); p >= 0;
         p = FindTextW(needle.CharsW(), p + 1, flags, m)) {
        ReplaceRangeByCharW(p, m, c);
        ++replaced;
    }
    return replaced;
}

bool String::ReplaceFirst(const char* text, const char* replacement) {
    // kSearchFirstOnly makes the result a position, so 0 means a replacement at the very start and
    // only -1 means none.
    return SearchReplaceStr(text, replacement, kSearchFirstOnly) >= 0;
}

bool String::ReplaceFirstW(const wchar_t* text, const wchar_t* replacement) {
    return SearchReplaceStrW(text, replacement, kSearchFirstOnly) >= 0;
}
