// Offsets, alignment and sizing, the grid track and line grammar, the mask lists, paint,
// emphasis marks, list-style types and leader().
#include "css/CssGrammar.h"
#include "css/detail/CssScan.h"

using namespace css_detail;

// ---- offsets

bool CssOffsetAnchor(Streng& s) { return s.MatchLiteral("auto") || CssPosition(s); }

bool CssOffsetDistance(Streng& s) { return CssLength(s); }

bool CssOffsetPath(Streng& s) {
    if (s.MatchLiteral("none") || CssRay(s)) return true;
    // CssUrlBody starts after "url(" and on failure leaves the position there, so the four
    // characters of "url(" are stepped back by hand to keep the rule that a failed piece does not
    // move.
    if (s.MatchLiteral("url(")) {
        if (CssUrlBody(s)) return true;
        s.Seek(s.Tell() - 4);
        return false;
    }
    // Shape and box may come in either order and the second of them is optional, so its result is
    // ignored. The white space is skipped even when nothing follows it, so on true the position
    // may stand past trailing white space.
    if (CssBasicShapeAt(s)) {
        s.SkipWhite();
        CssBoxKeyword(s);
        return true;
    }
    if (CssBoxKeyword(s)) {
        s.SkipWhite();
        CssBasicShapeAt(s);
        return true;
    }
    return false;
}

bool CssOffsetRotate(Streng& s) {
    if (s.MatchAnyLiteral("auto", "reverse", nullptr)) {
        // The angle counts only when white space sets it off from the keyword, and its absence is
        // no failure: "auto 45deg" is read whole, while "auto x" answers true with the position at
        // the "x". The branch below reads the same pair the other way round.
        if (s.SkipWhite() > 0) CssAngle(s);
        return true;
    }
    if (!CssAngle(s)) return false;
    if (s.SkipWhite() > 0) s.MatchAnyLiteral("auto", "reverse", nullptr);
    return true;
}

// ---- alignment

bool CssContentDistribution(Streng& s) {
    if (s.MatchAnyLiteral("normal", "space-between", "space-around", "space-evenly", "stretch",
                          "baseline", nullptr))
        return true;
    Restore r(s);
    // After "first" or "last" nothing but "baseline" may stand. "first center" fails here, and
    // Restore takes the position back to before "first".
    if (s.MatchAnyThenWhite("first", "last", nullptr)) return s.MatchLiteral("baseline") && r.Keep();
    s.MatchAnyThenWhite("unsafe", "safe", nullptr);
    return s.MatchAnyLiteral("center", "start", "end", "flex-start", "flex-end", nullptr) && r.Keep();
}

bool CssItemAlignment(Streng& s) {
    if (s.MatchAnyLiteral("normal", "stretch", nullptr)) return true;
    Restore r(s);
    // Remembered because the prefix decides what may follow: "baseline" goes with or without it,
    // but once it has been read the alignment words below are closed, so "last center" is false.
    const bool position = s.MatchAnyThenWhite("first", "last", nullptr);
    if (s.MatchLiteral("baseline")) return r.Keep();
    if (position) return false;
    // The prefix is optional, so the result is dropped. "safe baseline" still fails, because
    // "baseline" was tried before the prefix and is not in the list below.
    s.MatchAnyThenWhite("unsafe", "safe", nullptr);
    return s.MatchAnyLiteral("center", "start", "end", "self-start", "self-end", "flex-start",
                             "flex-end", nullptr) &&
           r.Keep();
}

bool CssSelfAlignment(Streng& s) { return s.MatchLiteral("auto") || CssItemAlignment(s); }

// ---- sizing

bool CssFitContent(Streng& s) {
    Restore r(s);
    if (!s.MatchLiteral("fit-content(")) return false;
    s.SkipWhite();
    if (!CssLength(s)) return false;
    s.SkipWhite();
    return s.MatchChar(')') && r.Keep();
}

bool CssSizingKeyword(Streng& s, int flags) {
    return s.MatchAnyLiteral("auto", "max-content", "min-content", nullptr) || CssLength(s, flags);
}

// Adds the "fr" unit whatever the caller passes, while CssSizingKeyword takes it only from flags.
// With flags 0 in CssMinMax, "minmax(100px, 1fr)" therefore fits a track size and "minmax(1fr,
// 100px)" does not.
bool CssTrackBreadth(Streng& s, int flags) {
    return s.MatchAnyLiteral("auto", "max-content", "min-content", nullptr) ||
           CssLength(s, flags | kCssUnitFr);
}

bool CssSizeValue(Streng& s) {
    // The function form must be tried before the bare words. Otherwise "fit-content" would match
    // the start of "fit-content(10px)", the '(' would fail the white space test, and the value
    // would be refused.
    if (CssFitContent(s)) return true;
    Restore r(s);
    // A keyword must be followed by white space or the end, and that white space is consumed. A
    // length is returned with the position directly behind it.
    if (s.MatchAnyLiteral("auto", "max-content", "min-content", "fit-content",
                          "-webkit-max-content", "-moz-max-content", nullptr))
        return (s.SkipWhite() > 0 || s.AtEnd()) && r.Keep();
    return CssLength(s) && r.Keep();
}

bool CssSizeValueWhole(Streng& s) {
    // Needed although CssSizeValue restores on its own failure: it may succeed and the end test
    // then fail, and the position must go back in that case too.
    Restore r(s);
    return CssSizeValue(s) && s.AtEnd() && r.Keep();
}

// ---- grid

bool CssLineNames(Streng& s) {
    Restore r(s);
    if (!s.MatchChar('[')) return false;
    for (;;) {
        s.SkipWhite();
        // Testing for ']' before each name lets "[]" pass as an empty list and allows white space
        // before the bracket. A value that ends before ']' fails at the next name.
        if (s.MatchChar(']')) return r.Keep();
        if (!CssCustomIdent(s)) return false;
    }
}

// Both pieces get the same flags, so a difference between the two sides has to come from the
// pieces themselves, as with CssTrackBreadth.
bool CssMinMax(CssPiece first, CssPiece second, Streng& s, int flags) {
    Restore r(s);
    if (!s.MatchLiteral("minmax(")) return false;
    s.SkipWhite();
    if (!first(s, flags)) return false;
    s.SkipWhite();
    if (!s.MatchChar(',')) return false;
    s.SkipWhite();
    if (!second(s, flags)) return false;
    s.SkipWhite();
    return s.MatchChar(')') && r.Keep();
}

namespace {

bool LengthPiece(Streng& s, int flags) { return CssLength(s, flags); }

}  // namespace

// One side of minmax() at least must be a length or percentage: "minmax(auto, 50px)" fails the
// first form, is put back and passes the second, while "minmax(auto, 1fr)" and a lone "1fr" are
// left to CssTrackSize.
bool CssTrackListEntry(Streng& s) {
    return CssLength(s) || CssMinMax(LengthPiece, CssTrackBreadth, s, 0) ||
           CssMinMax(CssSizingKeyword, LengthPiece, s, 0);
}

bool CssTrackSize(Streng& s) {
    return CssTrackBreadth(s, 0) || CssFitContent(s) ||
           CssMinMax(CssSizingKeyword, CssTrackBreadth, s, 0);
}

namespace {

// The passes of a repeat(): optional line names, then an entry; names after the last entry.
bool RepeatBody(Streng& s, bool (*entry)(Streng&)) {
    int entries = 0;
    for (;;) {
        // Marks the start of this pass only. A failure in a later pass goes back to here, not to
        // the start of the body, so callers hold their own Restore.
        const int before = s.Tell();
        s.SkipWhite();
        if (CssLineNames(s)) s.SkipWhite();
        if (!entry(s)) {
            // No entry is fine only after at least one other, and then ')' must stand here. For
            // "[a] 10px [b])" the first pass reads "[a] 10px", the second reads "[b]", finds no
            // entry and closes on ')'. "[a])" alone is false.
            if (entries == 0 || !s.MatchChar(')')) {
                s.Seek(before);
                return false;
            }
            return true;
        }
        ++entries;
        s.SkipWhite();
    }
}

bool RepeatCount(Streng& s, bool (*entry)(Streng&)) {
    Restore r(s);
    if (!s.MatchLiteral("repeat(")) return false;
    s.SkipWhite();
    if (!CssInteger(s, kCssIntegerNoMinus)) return false;
    s.SkipWhite();
    return s.MatchChar(',') && RepeatBody(s, entry) && r.Keep();
}

bool EntryOrRepeat(Streng& s) { return CssTrackListEntry(s) || CssTrackRepeat(s); }

bool SizeOrRepeat(Streng& s) { return CssTrackSize(s) || CssTrackRepeatFixed(s); }

}  // namespace

// The entry piece knows no "repeat(", so repeats cannot be nested.
bool CssTrackRepeat(Streng& s) { return RepeatCount(s, CssTrackListEntry); }

// Entries here are track sizes, so "repeat(2, 1fr)" passes. CssTrackRepeat refuses it, since its
// entries need a length or percentage.
bool CssTrackRepeatFixed(Streng& s) { return RepeatCount(s, CssTrackSize); }

bool CssAutoRepeat(Streng& s) {
    Restore r(s);
    if (!s.MatchLiteral("repeat(")) return false;
    s.SkipWhite();
    if (!s.MatchAnyLiteral("auto-fill", "auto-fit", nullptr)) return false;
    s.SkipWhite();
    return s.MatchChar(',') && RepeatBody(s, CssTrackListEntry) && r.Keep();
}

bool CssNameRepeat(Streng& s) {
    Restore r(s);
    if (!s.MatchLiteral("repeat(")) return false;
    s.SkipWhite();
    int count = 0;
    // ReadInt alone would let a zero count through, hence the separate test: "repeat(0, [a])" is
    // false.
    if (!s.MatchLiteral("auto-fill") && !(s.ReadInt(count, true) && count >= 1)) return false;
    s.SkipWhite();
    if (!s.MatchChar(',')) return false;
    s.SkipWhite();
    if (!CssLineNames(s)) return false;
    for (;;) {
        s.SkipWhite();
        if (s.MatchChar(')')) return r.Keep();
        if (!CssLineNames(s)) return false;
    }
}

bool CssLineNamesRepeat(Streng& s) {
    int items = 0;
    while (CssLineNames(s) || CssNameRepeat(s)) {
        ++items;
        s.SkipWhite();
    }
    // Zero items means that neither piece matched, and as both restore themselves the position has
    // not moved and needs no Restore here.
    return items > 0;
}

bool CssAutoTrackList(Streng& s) {
    Restore r(s);
    if (CssLineNames(s)) s.SkipWhite();
    while (EntryOrRepeat(s)) s.SkipWhite();
    if (CssLineNames(s)) s.SkipWhite();
    // The entry loop above stops at "repeat(auto-fill", because CssTrackRepeat wants an integer
    // there and puts the position back. Without an auto-repeat the whole list fails, which leaves
    // the value to CssExplicitTrackList.
    if (!CssAutoRepeat(s)) return false;
    for (;;) {
        const bool entry = Try(s, [&] {
            s.SkipWhite();
            if (CssLineNames(s)) s.SkipWhite();
            if (!EntryOrRepeat(s)) return false;
            s.SkipWhite();
            return true;
        });
        // A second auto-repeat also ends the loop, since EntryOrRepeat accepts only counted
        // repeats. The answer is then true with the position before it.
        if (!entry) return r.Keep();
    }
}

bool CssExplicitTrackList(Streng& s) {
    Restore r(s);
    int passes = 0;
    for (;;) {
        // Try gives back line names that no track follows, so that they can be read after the
        // loop. In "1fr [end]" the second pass reads "[end]", finds no size and returns to the
        // '['.
        const bool pass = Try(s, [&] {
            if (CssLineNames(s)) s.SkipWhite();
            if (!SizeOrRepeat(s)) return false;
            s.SkipWhite();
            return true;
        });
        if (!pass) break;
        ++passes;
    }
    if (passes == 0) return false;
    if (CssLineNames(s)) s.SkipWhite();
    return r.Keep();
}

bool CssGridTemplateTracks(Streng& s) {
    if (s.MatchAnyLiteral("none", "masonry", nullptr)) return true;
    // The order matters: for "10px repeat(auto-fill, 5px)" the explicit list would answer true
    // after "10px" and leave the rest unread.
    if (CssAutoTrackList(s) || CssExplicitTrackList(s)) return true;
    if (!s.MatchLiteral("subgrid")) return false;
    s.SkipWhite();
    if (CssLineNamesRepeat(s)) s.SkipWhite();
    return true;
}

bool CssGridLine(Streng& s) {
    if (s.MatchLiteral("auto")) return true;
    Restore r(s);
    bool leadingSpan = false;
    if (s.MatchLiteral("span")) {
        if (s.AtEnd()) return false;
        if (s.SkipWhite() > 0) {
            leadingSpan = true;
        } else {
            // No white space after "span" means a longer name such as "spanner", so the position
            // returns to its first letter and the word is read as an identifier.
            s.Seek(r.Start());
        }
    }
    bool second = false;
    if (CssCustomIdent(s)) {
        if (s.SkipWhite() == 0) return r.Keep();
        second = CssNumber(s);
    } else if (CssNumber(s)) {
        if (s.SkipWhite() == 0) return r.Keep();
        second = CssCustomIdent(s);
    } else {
        return false;
    }
    // A closing "span" is looked for only when none led. Without a second item the white space
    // before it is already skipped; with one it must be present here, as in "foo 2 span".
    if (!leadingSpan && (!second || s.SkipWhite() > 0)) {
        if (s.MatchLiteral("span")) s.SkipWhite();
    }
    return r.Keep();
}

// ---- mask lists

namespace {

// Items joined by ','; an item must follow every ','.
bool MaskList(Streng& s, bool (*item)(Streng&)) {
    Restore r(s);
    for (;;) {
        // A bad item undoes the whole list, not just itself: "add, x" goes back to before "add".
        if (!item(s)) return false;
        s.SkipWhite();
        if (!s.MatchChar(',')) return r.Keep();
        s.SkipWhite();
    }
}

bool ClipItem(Streng& s) { return s.MatchLiteral("no-clip") || CssBoxKeyword(s); }

bool CompositeItem(Streng& s) {
    return s.MatchAnyLiteral("add", "subtract", "intersect", "exclude", nullptr);
}

bool RepeatItem(Streng& s) {
    if (s.MatchAnyLiteral("repeat-x", "repeat-y", nullptr)) return true;
    if (!s.MatchAnyKeyword("repeat", "space", "round", "no-repeat", nullptr)) return false;
    s.SkipWhite();
    s.MatchAnyKeyword("repeat", "space", "round", "no-repeat", nullptr);
    return true;
}

bool SizeItem(Streng& s) {
    if (s.MatchAnyLiteral("cover", "contain", nullptr)) return true;
    if (!s.MatchLiteral("auto") && !CssLength(s)) return false;
    s.SkipWhite();
    if (!s.MatchLiteral("auto")) CssLength(s);
    return true;
}

}  // namespace

bool CssMaskClip(Streng& s) { return MaskList(s, ClipItem); }

bool CssMaskComposite(Streng& s) { return MaskList(s, CompositeItem); }

bool CssMaskImage(Streng& s) { return s.MatchWhole("none") || CssImage(s); }

bool CssMaskMode(Streng& s) { return s.MatchAnyLiteral("alpha", "luminance", "match-source", nullptr); }

bool CssMaskOrigin(Streng& s) { return MaskList(s, CssBoxKeyword); }

bool CssMaskPosition(Streng& s) { return MaskList(s, CssPosition); }

bool CssMaskRepeat(Streng& s) { return MaskList(s, RepeatItem); }

bool CssMaskSize(Streng& s) { return MaskList(s, SizeItem); }

bool CssMaskType(Streng& s) { return s.MatchAnyLiteral("alpha", "luminance", nullptr); }

// ---- paint, marks and lists

bool CssPaint(Streng& s) {
    Restore r(s);
    if (s.MatchAnyLiteral("none", "context-fill", "context-stroke", nullptr))
        return s.SkipWhiteOrEnd() > 0 && r.Keep();
    if (s.MatchLiteral("url(")) {
        if (!CssUrlBody(s)) return false;
        s.SkipWhite();
        // The fallback after the url is optional, so neither result is tested, and "url(#a)" alone
        // is a complete paint.
        if (!s.MatchLiteral("none")) CssColorAt(s);
        return r.Keep();
    }
    return CssColorAt(s) && r.Keep();
}

namespace {

bool ShapeWord(Streng& s) {
    return s.MatchAnyLiteral("dot", "circle", "double-circle", "triangle", "sesame", nullptr);
}

bool FillWord(Streng& s) { return s.MatchAnyLiteral("filled", "open", nullptr); }

}  // namespace

bool CssEmphasisStyle(Streng& s) {
    Restore r(s);
    if (s.MatchLiteral("none") || CssString(s)) return s.SkipWhiteOrEnd() > 0 && r.Keep();
    // A shape word and an optional fill word, or the other way round; the white space after
    // the first word belongs to the mark only when the second word follows it.
    bool (*second)(Streng&) = FillWord;
    // Set inside the lambdas between the word and its white space, so it points directly behind
    // the first word.
    int afterFirst = -1;
    if (Try(s, [&] { return ShapeWord(s) && (afterFirst = s.Tell(), s.SkipWhiteOrEnd() > 0); })) {
        second = FillWord;
    } else if (Try(s, [&] { return FillWord(s) && (afterFirst = s.Tell(), s.SkipWhiteOrEnd() > 0); })) {
        second = ShapeWord;
    } else {
        return false;
    }
    // The check below wants white space or the end directly after the last word read. For "dot x"
    // the white space was already skipped, so without this step back the check would stand at the
    // "x" and fail.
    if (!second(s)) s.Seek(afterFirst);
    return s.SkipWhiteOrEnd() > 0 && r.Keep();
}

bool CssListStyleType(Streng& s) { return CssSymbols(s) || CssString(s) || CssCustomIdent(s); }

bool CssLeader(Streng& s) {
    // The argument may match and the ')' be absent; "leader(dotted" then returns to before
    // "leader(".
    Restore r(s);
    if (!s.MatchLiteral("leader(")) return false;
    if (!s.MatchAnyLiteral("dotted", "solid", "space", nullptr) && !CssString(s)) return false;
    s.SkipWhite();
    return s.MatchChar(')') && r.Keep();
}
