// Splitting a String into a list of pieces at the characters of a separator set.
#include "core/Collection.h"
#include "core/String.h"
#include "core/detail/TextUnits.h"

using namespace text_detail;

namespace {

template <class C>
void Trim(String& piece) {
    if constexpr (sizeof(C) == 1)
        piece.Trim();
    else
        piece.TrimW();
}

// Enclosing quotes off, and with kSplitCollapseQuotes a doubled quote inside made one.
template <class C>
void Unquote(String& piece, unsigned flags) {
    const C* text = Units<C>::Data(piece);
    const int length = Units<C>::Count(piece);
    // The minimum of two keeps a lone quote from serving as both the opening and the closing one.
    if (length < 2 || text[0] != '"' || text[length - 1] != '"') return;
    // The last quote goes first, because removing the front one would shift its index.
    Units<C>::Replace(piece, length - 1, 1, nullptr, 0);
    Units<C>::Replace(piece, 0, 1, nullptr, 0);
    // Runs after the enclosing quotes are gone, so they cannot be mistaken for half of a doubled
    // one: "a""b" becomes a""b and then a"b.
    if (flags & String::kSplitCollapseQuotes) {
        if constexpr (sizeof(C) == 1)
            piece.SearchReplaceStr("\"\"", "\"");
        else
            piece.SearchReplaceStrW(L"\"\"", L"\"");
    }
    // SplitUnits has trimmed only outside the quotes; this removes the white space that stood just
    // inside them.
    if (flags & String::kSplitTrim) Trim<C>(piece);
}

// Where the piece from start ends: the separator's index and length (0 at the end).
template <class C>
int FindSeparator(const C* text, int length, int start, const C* set, unsigned flags, int& size) {
    bool quoted = false;
    for (int i = start; i < length; ++i) {
        const C c = text[i];
        // Tested before quotes and separators, so an escaped quote does not toggle the quoted
        // state. The backslash itself stays in the piece.
        if (c == '\\' && (flags & String::kSplitBackslashEscapes)) {
            ++i;  // the next character is neither separator nor quote
            continue;
        }
        if (c == '"' && (flags & String::kSplitSkipQuoted)) {
            quoted = !quoted;
            continue;
        }
        // Inside quotes zero units, line breaks and set members are all plain text; an unclosed
        // quote makes the rest one piece.
        if (quoted) continue;
        if (c == 0 && (flags & String::kSplitAtNul)) {
            size = 1;
            return i;
        }
        if (IsBreak(c) && (flags & String::kSplitAtLineBreak)) {
            // A pair of two different break characters is a single separator, so it yields no
            // empty piece in between.
            size = i + 1 < length && IsBreak(text[i + 1]) && text[i + 1] != c ? 2 : 1;
            return i;
        }
        if (InSet(set, c)) {
            // Both copies stay in the piece. With ; as separator, a;;b;c gives a;;b and c, while
            // in a;;;b the third one separates.
            if ((flags & String::kSplitDoubledStays) && i + 1 < length && text[i + 1] == c) {
                ++i;
                continue;
            }
            size = 1;
            return i;
        }
    }
    size = 0;
    return length;
}

// Appends to the list without clearing it and returns how many pieces were added. An empty string
// adds none, even with kSplitKeepEmpty.
template <class C>
int SplitUnits(const String& s, Collection<String>& list, const C* set, unsigned flags) {
    const C* text = Units<C>::Data(s);
    const int length = Units<C>::Count(s);
    const bool keepEmpty = (flags & String::kSplitKeepEmpty) != 0;
    int added = 0;
    for (int start = 0; start < length;) {
        int size = 0;
        const int end = FindSeparator(text, length, start, set, flags, size);
        String piece = Units<C>::Make(text + start, end - start + ((flags & String::kSplitKeepSeparator) ? size : 0));
        if (flags & String::kSplitTrim) Trim<C>(piece);
        if (flags & String::kSplitUnquote) Unquote<C>(piece, flags);
        // Emptiness is judged after trimming and unquoting, so a piece of only white space or only
        // two quotes can be dropped here.
        if (!piece.IsEmpty() || keepEmpty) {
            list.AddTail(piece);
            ++added;
        }
        // A size of 0 means the text ended without a separator, so this was the last piece.
        if (size == 0) break;
        start = end + size;
        // The loop would stop here and lose the empty piece after the last separator: "a;" with
        // kSplitKeepEmpty must give "a" and "", a count of 2.
        if (start == length && keepEmpty) {  // a separator at the very end
            list.AddTail(String());
            ++added;
        }
    }
    return added;
}

}  // namespace

int String::Split(Collection<String>& list, const char* separators, unsigned flags) const {
    return SplitUnits(*this, list, separators, flags);
}

int String::SplitW(Collection<String>& list, const wchar_t* separators, unsigned flags) const {
    return SplitUnits(*this, list, separators, flags);
}
