// The validators whose values follow sequence rules of their own: timing functions, background
// layers, shadows, display, filters, flex, fonts, grid templates, justification, list styles,
// offsets, scroll snapping, emphasis, touch action, transforms and will-change.
#include "css/CssGrammar.h"
#include "css/detail/CssScan.h"
#include "css/detail/CssValidators.h"

using namespace css_detail;

namespace css_validators {

namespace {

// Reads one list entry at the current position and leaves the scanner behind it. Lambdas without
// captures convert to this type, which is how the validators below pass their entry rules to
// CommaList.
typedef bool (*Item)(Streng& s);

// Optional white space, the byte, optional white space.
bool Punct(Streng& s, char c) {
    s.SkipWhite();
    if (!s.MatchChar(c)) return false;
    s.SkipWhite();
    return true;
}

// One of the words (each followed by white space, which is skipped, or the end).
bool Word(Streng& s, const char* const* words) {
    for (; *words; ++words) {
        if (s.MatchTextThenWhite(*words)) return true;
    }
    return false;
}

// Items joined by ',' (white space around it) up to the end; at least one.
bool CommaList(Streng& s, Item item) {
    Restore r(s);
    for (;;) {
        s.SkipWhite();
        // After a comma the loop comes back here, so a value that ends in a comma is refused as
        // soon as the entry rule finds nothing to read.
        if (!item(s)) return false;
        s.SkipWhite();
        if (s.AtEnd()) return r.Keep();
        if (!s.MatchChar(',')) return false;
    }
}

// One or more words of the list up to the end; a word may repeat.
bool WordsToEnd(Streng& s, const char* const* words) {
    Restore r(s);
    int n = 0;
    while (!s.AtEnd()) {
        if (!Word(s, words)) return false;
        ++n;
    }
    // An empty value skips the loop with n at 0 and is refused.
    return n > 0 && r.Keep();
}

// A keyword (prefix), then either the end or white space and one of the others, whole.
template <class First, class Second>
bool ThenOptional(Streng& s, First first, Second second) {
    Restore r(s);
    if (!first(s)) return false;
    if (s.AtEnd()) return r.Keep();
    // `first` only has to match a prefix, but `second` must check the end of the value itself,
    // because nothing is tested after it. White space with nothing behind it is refused: "contain
    // " gets as far as `second`, which finds no word.
    return s.SkipWhite() > 0 && second(s) && r.Keep();
}

const char* const kTimingKeywords[] = {"linear",     "ease",     "ease-in", "ease-out",
                                       "ease-in-out", "step-start", "step-end", nullptr};

bool NumberIn01(Streng& s) {
    double value;
    // The sign is allowed while reading, so that "-0.5" is read as a number and then refused by
    // the range.
    return s.ReadDouble(value, 0) && value >= 0 && value <= 1;
}

}  // namespace

// ---- timing functions

bool ValidateAnimationTimingFunction(Streng& s) {
    if (WholeKeyword(s, kTimingKeywords)) return true;
    Restore r(s);
    // Once the function name has matched, a failure is final and no other form is tried. The step
    // count is compulsory and the comma with "start" or "end" is optional, so "steps(4)" and
    // "steps(4, end)" both pass.
    if (s.MatchLiteral("steps(")) {
        s.SkipWhite();
        if (!CssInteger(s, kCssIntegerNoMinus)) return false;
        s.SkipWhite();
        if (s.MatchChar(',')) {
            s.SkipWhite();
            if (!s.MatchAnyLiteral("start", "end", nullptr)) return false;
            s.SkipWhite();
        }
        return s.MatchChar(')') && s.AtEnd() && r.Keep();
    }
    if (!s.MatchLiteral("cubic-bezier(")) return false;
    s.SkipWhite();
    for (int i = 0; i < 4; ++i) {
        // A comma is needed before the second, third and fourth number, but not before the first.
        if (i > 0 && !Punct(s, ',')) return false;
        if (!CssNumber(s)) return false;
    }
    s.SkipWhite();
    return s.MatchChar(')') && s.AtEnd() && r.Keep();
}

bool ValidateTransitionTimingFunction(Streng& s) {
    if (WholeKeyword(s, kTimingKeywords)) return true;
    Restore r(s);
    if (s.MatchLiteral("cubic-bezier(")) {
        s.SkipWhite();
        // The first and third numbers are the time coordinates of the two control points, which
        // must stay within 0 and 1 so that the curve has one value for each moment. The other two
        // may overshoot, as in "cubic-bezier(0.5, -0.5, 0.5, 1.5)".
        if (!NumberIn01(s) || !Punct(s, ',') || !CssNumber(s) || !Punct(s, ',') ||
            !NumberIn01(s) || !Punct(s, ',') || !CssNumber(s))
            return false;
        s.SkipWhite();
        return s.MatchChar(')') && s.AtEnd() && r.Keep();
    }
    if (!s.MatchLiteral("steps(")) return false;
    s.SkipWhite();
    if (!CssInteger(s, kCssIntegerNoMinus)) return false;
    s.SkipWhite();
    if (s.MatchChar(',')) {
        s.SkipWhite();
        if (!s.MatchAnyLiteral("jump-start", "jump-end", "jump-none", "jump-both", "start", "end",
                               nullptr))
            return false;
        s.SkipWhite();
    }
    return s.MatchChar(')') && s.AtEnd() && r.Keep();
}

// ---- backgrounds

bool ValidateBackgroundPosition(Streng& s) {
    // Splits the raw text by index instead of moving the scanner, so a refusal leaves the scanner
    // where it was without a Restore. "left 10px, center" gives the pieces "left" and "10px", then
    // the comma sets the count back to 0, and "center" is the first piece of the next layer.
    const String& data = s.Data();
    int i = s.Tell();
    int inLayer = 0;
    while (i < data.Length()) {
        while (i < data.Length() && IsWhiteByte(static_cast<unsigned char>(data.Chars()[i]))) ++i;
        if (i >= data.Length()) break;
        const int start = i;
        while (i < data.Length() && data.Chars()[i] != ',' &&
               !IsWhiteByte(static_cast<unsigned char>(data.Chars()[i])))
            ++i;
        const bool closes = i < data.Length() && data.Chars()[i] == ',';
        String text(data.Chars() + start, i - start);
        // Stepping over the comma is what moves the loop on when a piece is empty; without it the
        // same comma would be found again for ever.
        if (closes) ++i;
        // A piece is empty when white space stands before a comma, as in "left , right". It must
        // not count towards the limit of two for a layer.
        if (!text.IsEmpty()) {
            if (++inLayer > 2) return false;
            // A scanner of its own makes AtEnd mean the end of this piece, so "10pxx" cannot pass
            // on its first four characters.
            Streng piece;
            piece.SetData(text);
            if (IsNumberStart(Peek(piece))) {
                // A bare 0 needs no unit, as in every other length.
                double value = 0;
                if (!piece.ReadDouble(value, 0)) return false;
                const bool unit = piece.MatchChar('%') || CssLengthUnit(piece, 0);
                // "0" passes without a unit because its value is 0, and "10px" passes because the
                // unit was found; "10" has neither and is refused.
                if (!piece.AtEnd() || (!unit && value != 0)) return false;
            } else if (!piece.MatchAnyWhole("left", "right", "top", "bottom", "center", nullptr)) {
                return false;
            }
        }
        if (closes) inLayer = 0;
    }
    // The scanner has not moved so far, so it is set to the end here to show the value as fully
    // read.
    s.Seek(data.Length());
    return true;
}

bool ValidateBackgroundRepeat(Streng& s) {
    return CommaList(s, [](Streng& v) {
        // The longer words must be tried first: "repeat" would match the start of "repeat-x" and
        // leave "-x" behind, which CommaList then refuses.
        if (v.MatchAnyLiteral("repeat-x", "repeat-y", nullptr)) return true;
        if (!v.MatchAnyLiteral("repeat", "space", "round", "no-repeat", nullptr)) return false;
        // The second word is optional. Try gives the white space back when none follows, and its
        // result is ignored on purpose.
        Try(v, [&] {
            return v.SkipWhite() > 0 &&
                   v.MatchAnyLiteral("repeat", "space", "round", "no-repeat", nullptr);
        });
        return true;
    });
}

bool ValidateBackgroundSize(Streng& s) { return CommaList(s, CssBackgroundSizeLayer); }

// ---- shadows and clipping

bool ValidateBoxShadow(Streng& s) {
    if (s.MatchWhole("none")) return true;
    return CommaList(s, [](Streng& v) {
        // Each flag lets its part occur once, in any order. A repeated or unknown part ends the
        // loop with its text still unread, and CommaList then refuses the value because it finds
        // neither a comma nor the end.
        bool inset = false, color = false, lengths = false;
        for (;;) {
            v.SkipWhite();
            if (!inset && v.MatchLiteral("inset")) {
                inset = true;
            } else if (!color && CssColorAt(v)) {
                color = true;
            } else if (!lengths && CssLengthOnly(v)) {
                // Two to four lengths must stand together: two offsets, then blur and spread. In
                // "2px 3px red" n reaches 2, the third try meets "red" and gives the white space
                // back, and the outer loop goes on to read the colour.
                int n = 1;
                while (n < 4 && Try(v, [&] { return v.SkipWhite() > 0 && CssLengthOnly(v); })) ++n;
                if (n < 2) return false;
                lengths = true;
            } else {
                // Colour and inset are optional but the lengths are not, so "inset red" is
                // refused.
                return lengths;
            }
        }
    });
}

bool ValidateClip(Streng& s) {
    if (s.MatchWhole("auto")) return true;
    Restore r(s);
    if (!s.MatchLiteral("rect(")) return false;
    s.SkipWhite();
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && !Punct(s, ',')) return false;
        if (!CssLengthOnly(s)) return false;
    }
    s.SkipWhite();
    // The closing bracket has to be the last character of the value, hence the match of the whole
    // rest.
    return s.MatchWhole(")") && r.Keep();
}

bool ValidateClipPath(Streng& s) {
    if (s.MatchWhole("none")) return true;
    Restore r(s);
    if (s.MatchLiteral("url(")) return CssUrlBodyWhole(s) && r.Keep();
    // A box keyword may be the whole value or stand before a shape. This line tests the first
    // case.
    if (CssBoxKeyword(s) && s.AtEnd()) return r.Keep();
    // The box keyword has been consumed by the test above, so the scanner goes back before box and
    // shape are read together.
    s.Seek(r.Start());
    if (CssBoxKeyword(s)) s.SkipWhite();
    return CssBasicShapeAt(s) && s.AtEnd() && r.Keep();
}

// ---- columns, contain, content and counters

bool ValidateColumns(Streng& s) {
    Restore r(s);
    // Width and count may come in either order. "100px 3" finds the width here and the count next;
    // "3 100px" fails here, reads the count, and takes the width in the last attempt. That attempt
    // is skipped when a width came first, so a second one stays unread and fails the end test.
    const bool width = CssLengthOnly(s);
    s.SkipWhite();
    if (CssNumber(s)) s.SkipWhite();
    if (!width && CssLengthOnly(s)) s.SkipWhite();
    return s.AtEnd() && r.Keep();
}

bool ValidateContain(Streng& s) {
    // These three words must stand alone. They are not in the list below, so they cannot be
    // combined with it.
    if (s.MatchAnyWhole("strict", "content", "none", nullptr)) return true;
    static const char* const kWords[] = {"size", "layout", "style", "paint", nullptr};
    return WordsToEnd(s, kWords);
}

bool ValidateContent(Streng& s) {
    if (s.MatchAnyWhole("normal", "none", nullptr)) return true;
    Restore r(s);
    for (;;) {
        s.SkipWhite();
        if (s.AtEnd()) return r.Keep();
        // The keyword must be followed by white space or the end. If it is not, Try goes back to
        // its start, so the next matchers see the text from the beginning.
        const bool quote = Try(s, [&] {
            return s.MatchAnyLiteral("open-quote", "close-quote", "no-open-quote", "no-close-quote",
                                     nullptr) &&
                   (s.SkipWhite() > 0 || s.AtEnd());
        });
        // The matchers are tried one after another at the same position, which relies on a failed
        // one leaving the scanner where it was.
        if (quote || CssString(s) || CssImage(s) || CssCounterFunction(s) || CssLeader(s) ||
            CssAttr(s))
            continue;
        // The alternative text after '/'.
        if (!s.MatchChar('/')) return false;
        s.SkipWhite();
        // Exactly one string may follow the '/', and it must end the value.
        return CssString(s) && s.AtEnd() && r.Keep();
    }
}

bool ValidateCounterIncrement(Streng& s) {
    Restore r(s);
    int names = 0;
    while (!s.AtEnd()) {
        // Each round reads a name and an optional number. In "a 2 b" the first round takes "a 2 "
        // and the second takes "b", which has no number.
        if (!CssCustomIdent(s)) return false;
        ++names;
        if (s.SkipWhite() == 0 && !s.AtEnd()) return false;
        // A number that touches the next text, as in "a 2b", is refused; white space or the end
        // has to follow it.
        if (CssNumber(s) && s.SkipWhite() == 0 && !s.AtEnd()) return false;
    }
    return names > 0 && r.Keep();
}

bool ValidateCursor(Streng& s) {
    Restore r(s);
    for (;;) {
        s.SkipWhite();
        if (!CssImage(s)) break;
        s.SkipWhite();
        // The hot spot is two numbers or none. With just one, Try gives it back and the comma test
        // below fails on it.
        Try(s, [&] { return CssNumber(s) && s.SkipWhite() > 0 && CssNumber(s); });
        s.SkipWhite();
        if (!s.MatchChar(',')) return s.AtEnd() && r.Keep();
    }
    // Reached when no image stands at the current position, either at the start or after the comma
    // of an earlier image. The keyword must then fill the rest of the value.
    return s.MatchAnyWhole("alias", "all-scroll", "auto", "cell", "context-menu", "col-resize",
                           "copy", "crosshair", "default", "e-resize", "ew-resize", "grab",
                           "grabbing", "help", "move", "n-resize", "ne-resize", "nesw-resize",
                           "ns-resize", "nw-resize", "nwse-resize", "no-drop", "none",
                           "not-allowed", "pointer", "progress", "row-resize", "s-resize",
                           "se-resize", "sw-resize", "text", "vertical-text", "w-resize", "wait",
                           "zoom-in", "zoom-out", nullptr) &&
           r.Keep();
}

// The leading keyword decides; what follows it is not examined.
bool ValidateDirection(Streng& s) { return s.MatchAnyLiteral("ltr", "rtl", nullptr); }
bool ValidateEmptyCells(Streng& s) { return s.MatchAnyLiteral("show", "hide", nullptr); }
bool ValidateScrollbarWidth(Streng& s) { return s.MatchAnyLiteral("auto", "thin", "none", nullptr); }

// ---- display

bool ValidateDisplay(Streng& s) {
    if (s.MatchAnyWhole("-webkit-box", "-webkit-flex", "-ms-flexbox", "-webkit-inline-box",
                        "-webkit-inline-flex", "-ms-inline-flexbox", nullptr))
        return true;
    // The outer word comes first here, followed by an optional inner one. "block" alone also
    // passes this way: no inner word is found, and the scanner is already at the end.
    if (Try(s, [&] {
            if (!s.MatchAnyThenWhite("block", "inline", "run-in", nullptr)) return false;
            if (Try(s, [&] {
                    return s.MatchAnyThenWhite("table", "flex", "grid", "ruby", nullptr) &&
                           s.AtEnd();
                }))
                return true;
            // "list-item" may stand before or after the flow word, but only once; the flag stops
            // the second attempt. So "block list-item flow" and "block flow list-item" both pass.
            const bool listItem = s.MatchTextThenWhite("list-item");
            s.MatchAnyThenWhite("flow", "flow-root", nullptr);
            if (!listItem) s.MatchTextThenWhite("list-item");
            return s.AtEnd();
        }))
        return true;
    // The same pair with the inner word first, as in "flex block". The outer word is optional, so
    // "flex" or "grid" alone is accepted here too.
    if (Try(s, [&] {
            if (!s.MatchAnyThenWhite("flow", "flow-root", "table", "flex", "grid", "ruby", nullptr))
                return false;
            s.MatchAnyLiteral("block", "inline", "run-in", nullptr);
            return s.AtEnd();
        }))
        return true;
    // These names take no second word. "list-item" alone is needed here, because the first form
    // above requires an outer word before it.
    return s.MatchAnyWhole("list-item", "table-row-group", "table-header-group",
                           "table-footer-group", "table-row", "table-cell", "table-column-group",
                           "table-column", "table-caption", "ruby-base", "ruby-text",
                           "ruby-base-container", "ruby-text-container", "contents", "none",
                           "inline-block", "inline-list-item", "inline-table", "inline-flex",
                           "inline-grid", nullptr);
}

// ---- filters

namespace {

// The argument of a filter function, then optional white space and ')'.
bool FilterFunction(Streng& s) {
    if (s.MatchLiteral("blur(")) {
        if (!CssLengthOnly(s)) return false;
    } else if (s.MatchAnyLiteral("brightness(", "contrast(", "grayscale(", "invert(", "opacity(",
                                 "saturate(", "sepia(", nullptr)) {
        if (!CssNumberOptPercent(s)) return false;
    } else if (s.MatchLiteral("drop-shadow(")) {
        // The two offsets are compulsory, with white space between them. Blur and colour follow in
        // this order, and each Try returns its white space when its part is absent.
        if (!CssLengthOnly(s) || s.SkipWhite() == 0 || !CssLengthOnly(s)) return false;
        Try(s, [&] { return s.SkipWhite() > 0 && CssLengthOnly(s); });
        Try(s, [&] { return s.SkipWhite() > 0 && CssColorAt(s); });
    } else if (s.MatchLiteral("hue-rotate(")) {
        if (!CssAngle(s)) return false;
    } else if (s.MatchLiteral("url(")) {
        // Returns at once, without the bracket test at the end of the method, so CssUrlBody has to
        // take the ')' itself.
        return CssUrlBody(s);
    } else if (s.MatchLiteral("alpha(")) {
        // The old Internet Explorer form, such as "alpha(opacity=50)". No white space is skipped
        // inside it, and it checks its own bracket.
        int value;
        return s.MatchLiteralNoCase("opacity") && s.MatchChar('=') && s.ReadInt(value, true) &&
               value <= 100 && s.MatchChar(')');
    } else {
        return false;
    }
    s.SkipWhite();
    return s.MatchChar(')');
}

}  // namespace

bool ValidateFilter(Streng& s) {
    if (s.MatchWhole("none")) return true;
    Restore r(s);
    for (;;) {
        s.SkipWhite();
        if (s.AtEnd()) return r.Keep();
        // Functions follow each other without commas, as in "blur(2px) sepia(1)", and the value
        // must be made up of them to its end.
        if (!Try(s, [&] { return FilterFunction(s); })) return false;
    }
}

// ---- flex

bool ValidateFlex(Streng& s) {
    if (s.MatchAnyWhole("auto", "none", "fill", "content", "max-content", "min-content",
                        "fit-content", nullptr) ||
        CssNumberPercentUnitWhole(s))
        return true;
    Restore r(s);
    // Reached only when the value is not a single part, so white space must follow the first
    // number.
    if (!CssNumberPercentUnit(s) || s.SkipWhite() == 0) return false;
    // The second number counts only when white space or the end follows it. In "1 10px" CssNumber
    // reads 10 but "px" comes next, so Try gives the 10 back and the whole "10px" is read as the
    // size below.
    Try(s, [&] { return CssNumber(s) && (s.SkipWhite() > 0 || s.AtEnd()); });
    return (s.AtEnd() || CssSizeValueWhole(s)) && r.Keep();
}

bool ValidateFlexFlow(Streng& s) {
    auto item = [](Streng& v) {
        // Longer words stand before their own beginnings: with "row" first, "row-reverse" would
        // match only three letters, and ThenOptional would refuse the rest.
        return v.MatchAnyLiteral("row-reverse", "row", "column-reverse", "column", "wrap-reverse",
                                 "wrap", "nowrap", nullptr);
    };
    return ThenOptional(s, item, [&](Streng& v) { return item(v) && v.AtEnd(); });
}

// ---- fonts

bool ValidateFontFamily(Streng& s) {
    Restore r(s);
    const String& data = s.Data();
    for (;;) {
        s.SkipWhite();
        if (CssString(s)) {
            s.SkipWhite();
            if (s.AtEnd()) return r.Keep();
            if (!s.MatchChar(',')) return false;
            continue;
        }
        const int start = s.Tell();
        // An unquoted name runs to the next comma, or to the end of the value if there is none.
        const int comma = data.Find(',', start);
        const int end = comma >= 0 ? comma : data.Length();
        // This also refuses a trailing comma: after it the scanner stands at the end, so start and
        // end are equal.
        if (end == start) return false;  // an empty family name
        for (int i = start; i < end; ++i) {
            // Without the cast, bytes from 0x80 up would be negative where char is signed.
            const int c = static_cast<unsigned char>(data.Chars()[i]);
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                               IsDigitByte(c) || c == '-' || c == ' ';
            // Names closed by a comma may hold letters, digits, '-' and blanks only. The last name
            // follows another test: any byte passes except white space.
            if (comma >= 0 ? !plain : IsWhiteByte(c)) return false;
        }
        if (comma < 0) {
            s.Seek(end);
            return r.Keep();
        }
        s.Seek(comma + 1);
    }
}

bool ValidateFontFeatureSettings(Streng& s) {
    if (s.MatchWhole("normal")) return true;
    return CommaList(s, [](Streng& v) {
        const int c = Peek(v);
        String tag;
        // The first byte picks the quote, so the tag must close with the same one. A tag has
        // exactly four characters, as in "liga".
        if ((c != '"' && c != '\'') ||
            !v.ReadQuoted(static_cast<char>(c), tag, Streng::kDelimitedBare) || tag.Length() != 4)
            return false;
        v.SkipWhite();
        // The setting after the tag may be a word, a number or nothing, so the result of CssNumber
        // is ignored. Anything else stays unread and fails in CommaList.
        if (!v.MatchAnyLiteral("on", "off", nullptr)) CssNumber(v);
        return true;
    });
}

bool ValidateFontSynthesis(Streng& s) {
    static const char* const kWords[] = {"weight", "style", "small-caps", nullptr};
    // "none" is tested apart from the list, so it is accepted alone but not next to other words.
    return s.MatchWhole("none") || WordsToEnd(s, kWords);
}

bool ValidateFontVariantEastAsian(Streng& s) {
    static const char* const kWords[] = {"ruby",       "jis78",       "jis83",
                                         "jis90",      "jis04",       "simplified",
                                         "traditional", "full-width", "proportional-width",
                                         nullptr};
    return s.MatchWhole("normal") || WordsToEnd(s, kWords);
}

bool ValidateFontVariantLigatures(Streng& s) {
    static const char* const kWords[] = {"common-ligatures",        "no-common-ligatures",
                                         "discretionary-ligatures", "no-discretionary-ligatures",
                                         "historical-ligatures",    "no-historical-ligatures",
                                         "contextual",              "no-contextual",
                                         nullptr};
    return s.MatchAnyWhole("normal", "none", nullptr) || WordsToEnd(s, kWords);
}

bool ValidateFontVariantNumeric(Streng& s) {
    static const char* const kWords[] = {"ordinal",          "slashed-zero",       "lining-nums",
                                         "oldstyle-nums",    "proportional-nums",  "tabular-nums",
                                         "diagonal-fractions", "stacked-fractions", nullptr};
    return s.MatchWhole("normal") || WordsToEnd(s, kWords);
}

bool ValidateTextDecorationSkip(Streng& s) {
    static const char* const kWords[] = {"objects", "edges",          "box-decoration",
                                         "spaces",  "leading-spaces", "trailing-spaces",
                                         nullptr};
    return s.MatchWhole("none") || WordsToEnd(s, kWords);
}

// ---- grid

bool ValidateGridAutoFlow(Streng& s) {
    auto axis = [](Streng& v) { return v.MatchAnyLiteral("row", "column", nullptr); };
    // "dense" may stand on either side of the axis or alone. The first attempt gives the position
    // back when it fails, so the second one starts again from the beginning of the value.
    return ThenOptional(s, axis, [](Streng& v) { return v.MatchWhole("dense"); }) ||
           ThenOptional(s, [](Streng& v) { return v.MatchLiteral("dense"); },
                        [](Streng& v) { return v.MatchAnyWhole("row", "column", nullptr); });
}

bool ValidateGridTemplate(Streng& s) {
    if (s.MatchWhole("none")) return true;
    // The form with rows, '/' and columns is tried first; on failure Try goes back, and the value
    // is read again as a series of strings.
    if (Try(s, [&] {
            return CssGridTemplateTracks(s) && Punct(s, '/') && ValidateGridColumns(s);
        }))
        return true;
    Restore r(s);
    int rows = 0;
    // Each round reads one row: optional line names, the compulsory string, an optional size and
    // more optional names. The last round finds no string, and Try gives back what it skipped,
    // leaving the scanner at '/' or at the end.
    while (Try(s, [&] {
        s.SkipWhite();
        if (CssLineNames(s)) s.SkipWhite();
        if (!CssString(s)) return false;
        s.SkipWhite();
        if (CssTrackSize(s)) s.SkipWhite();
        if (CssLineNames(s)) s.SkipWhite();
        return true;
    }))
        ++rows;
    // Without this test a value with no row strings could go on to the '/' part.
    if (rows == 0) return false;
    if (s.MatchChar('/')) {
        s.SkipWhite();
        if (!CssExplicitTrackList(s)) return false;
    }
    return s.AtEnd() && r.Keep();
}

// ---- justification

bool ValidateJustifyContent(Streng& s) {
    if (s.MatchAnyWhole("normal", "space-between", "space-around", "space-evenly", "stretch",
                        nullptr))
        return true;
    Restore r(s);
    // The prefix is optional and applies only to the positions below; the words tested above have
    // already been handled and cannot take it.
    if (s.MatchAnyLiteral("unsafe", "safe", nullptr)) s.SkipWhite();
    return s.MatchAnyWhole("flex-start", "flex-end", "center", "start", "end", "left", "right",
                           nullptr) &&
           r.Keep();
}

bool ValidateJustifyItems(Streng& s) {
    if (s.MatchAnyWhole("normal", "stretch", "baseline", nullptr)) return true;
    // "baseline" alone was accepted above; here it needs "first" or "last" in front, separated by
    // white space.
    if (Try(s, [&] {
            return s.MatchAnyThenWhite("first", "last", nullptr) && s.MatchWhole("baseline");
        }))
        return true;
    if (ThenOptional(s, [](Streng& v) { return v.MatchLiteral("legacy"); },
                     [](Streng& v) { return v.MatchAnyWhole("left", "right", "center", nullptr); }))
        return true;
    // The reverse order, as in "left legacy". The second word is optional, so a lone "left",
    // "right" or "center" is accepted here as well.
    if (ThenOptional(s,
                     [](Streng& v) { return v.MatchAnyLiteral("left", "right", "center", nullptr); },
                     [](Streng& v) { return v.MatchWhole("legacy"); }))
        return true;
    Restore r(s);
    if (s.MatchAnyLiteral("unsafe", "safe", nullptr)) s.SkipWhite();
    return s.MatchAnyWhole("center", "start", "end", "self-start", "self-end", "flex-start",
                           "flex-end", "left", "right", nullptr) &&
           r.Keep();
}

bool ValidateJustifySelf(Streng& s) {
    // Unlike ValidateJustifyItems, this accepts "auto" and has no "legacy" form.
    if (s.MatchAnyWhole("auto", "normal", "stretch", "baseline", nullptr)) return true;
    if (Try(s, [&] {
            return s.MatchAnyLiteral("first", "last", nullptr) && s.SkipWhite() > 0 &&
                   s.MatchWhole("baseline");
        }))
        return true;
    Restore r(s);
    if (s.MatchAnyLiteral("safe", "unsafe", nullptr)) s.SkipWhite();
    return s.MatchAnyWhole("left", "right", "center", "start", "end", "self-start", "self-end",
                           "flex-start", "flex-end", nullptr) &&
           r.Keep();
}

// ---- lists

bool ValidateListStyle(Streng& s) {
    // Each entry is one literal, the two that hold '/' or ',' included.
    static const char* const kTypes[] = {
        "none", "disc", "circle", "square", "decimal", "decimal-leading-zero", "lower-roman",
        "upper-roman", "lower-greek", "lower-alpha", "lower-latin", "upper-alpha", "upper-latin",
        "arabic-indic", "-moz-arabic-indic", "armenian", "bengali", "-moz-bengali",
        "cambodian/khmer", "cjk-earthly-branch", "-moz-cjk-earthly-branch", "cjk-decimal",
        "cjk-heavenly-stem", "-moz-cjk-heavenly-stem", "cjk-ideographic", "devanagari",
        "-moz-devanagari", "ethiopic-numeric", "georgian", "gujarati", "-moz-gujarati", "gurmukhi",
        "-moz-gurmukhi", "hebrew", "hiragana", "hiragana-iroha", "japanese-formal",
        "japanese-informal", "kannada", "-moz-kannada", "katakana", "katakana-iroha",
        "korean-hangul-formal", "korean-hanja-formal", "korean-hanja-informal", "lao, -moz-lao",
        "lower-armenian", "malayalam", "-moz-malayalam", "mongolian", "myanmar", "-moz-myanmar",
        "oriya", "-moz-oriya", "persian", "-moz-persian", "simp-chinese-formal",
        "simp-chinese-informal", "tamil", "-moz-tamil", "telugu", "-moz-telugu", "thai",
        "-moz-thai", "tibetan", "trad-chinese-formal", "trad-chinese-informal", "upper-armenian",
        "disclosure-open", "disclosure-closed", nullptr};
    static const char* const kPositions[] = {"inside", "outside", nullptr};
    Restore r(s);
    // Type and position are both optional, so the results are ignored, but the order is fixed:
    // type, position, image. "square inside" is read up to its end by these two calls.
    Word(s, kTypes);
    Word(s, kPositions);
    // In "none none" the first word was taken as the type, and the second is matched here in the
    // place of the image.
    if (s.AtEnd() || s.MatchWhole("none")) return r.Keep();
    return CssUrl(s) && s.AtEnd() && r.Keep();
}

// ---- offset and overscroll

bool ValidateOffset(Streng& s) {
    Restore r(s);
    // The anchor before the path is optional, but a value needs at least one of the two: the
    // branch below refuses it when both are missing.
    const bool anchor = CssOffsetAnchor(s);
    if (anchor) s.SkipWhite();
    if (CssOffsetPath(s)) {
        if (s.SkipWhite() > 0) {
            // Distance and rotation are both optional and may come in either order. Whichever is
            // found first decides which one may still follow, so neither can occur twice.
            if (CssOffsetDistance(s)) {
                if (s.SkipWhite() > 0) CssOffsetRotate(s);
            } else if (CssOffsetRotate(s)) {
                if (s.SkipWhite() > 0) CssOffsetDistance(s);
            }
        }
    } else if (!anchor) {
        return false;
    }
    s.SkipWhite();
    if (s.MatchChar('/')) {
        s.SkipWhite();
        // After '/' a second anchor is compulsory.
        if (!CssOffsetAnchor(s)) return false;
    }
    return s.AtEnd() && r.Keep();
}

bool ValidateOverscrollBehavior(Streng& s) {
    return ThenOptional(
        s, [](Streng& v) { return v.MatchAnyLiteral("contain", "none", "auto", nullptr); },
        [](Streng& v) { return v.MatchAnyWhole("contain", "none", "auto", nullptr); });
}

// ---- paint order and scroll snapping

bool ValidatePaintOrder(Streng& s) {
    if (s.MatchWhole("normal")) return true;
    Restore r(s);
    bool fill = false, stroke = false, markers = false;
    while (!s.AtEnd()) {
        // Each word is accepted once, in any order, and words may be left out: "stroke fill"
        // passes, while in "fill fill" the second word matches no open branch.
        if (!fill && s.MatchTextThenWhite("fill")) {
            fill = true;
        } else if (!stroke && s.MatchTextThenWhite("stroke")) {
            stroke = true;
        } else if (!markers && s.MatchTextThenWhite("markers")) {
            markers = true;
        } else {
            return false;
        }
    }
    return r.Keep();
}

bool ValidateScrollSnapAlign(Streng& s) {
    static const char* const kWords[] = {"none", "start", "end", "center", nullptr};
    Restore r(s);
    if (!Word(s, kWords)) return false;
    // The second word is optional. If something else stands here, it stays unread and the end test
    // refuses it.
    Word(s, kWords);
    return s.AtEnd() && r.Keep();
}

bool ValidateScrollSnapType(Streng& s) {
    // "none" is handled apart because it takes no strictness word. For the others the axis comes
    // first, so "mandatory" alone is refused.
    if (s.MatchWhole("none")) return true;
    return ThenOptional(
        s, [](Streng& v) { return v.MatchAnyLiteral("x", "y", "block", "inline", "both", nullptr); },
        [](Streng& v) { return v.MatchAnyWhole("mandatory", "proximity", nullptr); });
}

// ---- shapes and strokes

bool ValidateShapeOutside(Streng& s) {
    if (s.MatchWhole("none") || CssImageAt(s)) return true;
    Restore r(s);
    bool box = false, shape = false;
    for (;;) {
        // Box and shape may come in either order, each at most once, with white space between
        // them.
        if (!box && s.MatchAnyLiteral("margin-box", "border-box", "padding-box", "content-box",
                                      nullptr)) {
            box = true;
        } else if (!shape && CssBasicShapeAt(s)) {
            shape = true;
        } else {
            return false;
        }
        if (s.AtEnd()) return r.Keep();
        if (s.SkipWhite() == 0) return false;
    }
}

bool ValidateStrokeDasharray(Streng& s) {
    if (s.MatchWhole("none")) return true;
    Restore r(s);
    for (;;) {
        if (!CssNumberPercentUnit(s)) return false;
        // The count is kept because either a comma or white space alone separates the entries. In
        // "5, 3 2" the first gap has a comma and the second only white space; where both are
        // missing the value is refused.
        const int white = s.SkipWhite();
        if (s.AtEnd()) return r.Keep();
        if (s.MatchChar(',')) {
            s.SkipWhite();
        } else if (white == 0) {
            return false;
        }
    }
}

bool ValidateTextCombineUpright(Streng& s) {
    if (s.MatchAnyWhole("none", "all", nullptr) || s.MatchWhole("digits")) return true;
    Restore r(s);
    // With a count, as in "digits 2", the number must be the rest of the value.
    return s.MatchTextThenWhite("digits") && CssNumberWhole(s) && r.Keep();
}

// ---- text emphasis, shadows and underline

bool ValidateTextEmphasis(Streng& s) {
    Restore r(s);
    bool color = false, style = false;
    for (;;) {
        if (!color && CssColorAt(s)) {
            color = true;
            // A colour must be followed by white space or the end. Otherwise the loop stops, and
            // the end test below refuses the unread text.
            if (s.SkipWhite() == 0 && !s.AtEnd()) break;
        } else if (!style && CssEmphasisStyle(s)) {
            style = true;  // the mark takes the white space after it
        } else {
            break;
        }
    }
    return (color || style) && s.AtEnd() && r.Keep();
}

bool ValidateTextEmphasisPosition(Streng& s) {
    Restore r(s);
    // Both words are compulsory, in either order. "over" alone passes this test, because the end
    // may follow it, but then finds no side word and is refused.
    if (s.MatchAnyThenWhite("over", "under", nullptr))
        return s.MatchAnyWhole("left", "right", nullptr) && r.Keep();
    if (s.MatchAnyThenWhite("left", "right", nullptr))
        return s.MatchAnyWhole("over", "under", nullptr) && r.Keep();
    return false;
}

bool ValidateTextShadow(Streng& s) {
    if (s.MatchWhole("none")) return true;
    return CommaList(s, [](Streng& v) {
        // The colour may come before or after the lengths. The flag remembers the first case, so
        // that a second colour stays unread and is refused by CommaList.
        const bool color = CssColorAt(v);
        if (color) v.SkipWhite();
        if (!CssLengthOnly(v) || v.SkipWhite() == 0 || !CssLengthOnly(v)) return false;
        if (Try(v, [&] { return v.SkipWhite() > 0; })) {
            // The blur length is optional. In "1px 2px red" this call finds no length and the
            // colour is read next; in "1px 2px 3px red" it takes "3px" first.
            CssLengthOnly(v);
            if (!color) {
                v.SkipWhite();
                CssColorAt(v);
            }
        }
        return true;
    });
}

bool ValidateTextUnderlinePosition(Streng& s) {
    if (s.MatchAnyWhole("auto", "from-font", nullptr)) return true;
    Restore r(s);
    if (s.MatchTextThenWhite("under")) {
        // The second word may be missing in both branches, so "under" and "left" are each accepted
        // alone.
        s.MatchAnyLiteral("left", "right", nullptr);
    } else if (s.MatchAnyThenWhite("left", "right", nullptr)) {
        s.MatchTextThenWhite("under");
    } else {
        return false;
    }
    s.SkipWhite();
    return s.AtEnd() && r.Keep();
}

// ---- touch action

bool ValidateTouchAction(Streng& s) {
    if (s.MatchAnyWhole("auto", "none", "manipulation", nullptr)) return true;
    Restore r(s);
    // One flag for each direction: "pan-x pan-y" passes, but "pan-left pan-right" does not, since
    // both words use the horizontal flag.
    bool horizontal = false, vertical = false, pinch = false;
    while (!s.AtEnd()) {
        if (!horizontal && s.MatchAnyThenWhite("pan-left", "pan-right", "pan-x", nullptr)) {
            horizontal = true;
        } else if (!vertical && s.MatchAnyThenWhite("pan-up", "pan-down", "pan-y", nullptr)) {
            vertical = true;
        } else if (!pinch && s.MatchTextThenWhite("pinch-zoom")) {
            pinch = true;
        } else {
            return false;
        }
    }
    // An empty value skips the loop with no flag set and is refused here.
    return (horizontal || vertical || pinch) && r.Keep();
}

// ---- transform

namespace {

// A transform function and its arguments: 'N' number, 'L' length, 'O' length without
// percentages, 'A' angle; the first `required` are needed, the rest optional.
struct TransformFunction {
    const char* name;
    const char* arguments;
    int required;
};

// The bracket is part of each name, so "scale(" cannot match "scaleX(" and the rows may stand in
// any order. The number of letters is the most arguments a function takes: "translate(" has "LL"
// with 1 required, so it takes one or two.
const TransformFunction kTransformFunctions[] = {
    {"matrix(", "NNNNNN", 6},       {"matrix3d(", "NNNNNNNNNNNNNNNN", 16},
    {"translate(", "LL", 1},        {"translateX(", "L", 1},
    {"translateY(", "L", 1},        {"translateZ(", "O", 1},
    {"scale(", "NN", 1},            {"scaleX(", "N", 1},
    {"scaleY(", "N", 1},            {"scaleZ(", "N", 1},
    {"scale3d(", "NNN", 3},         {"rotate(", "A", 1},
    {"skewX(", "A", 1},             {"skewY(", "A", 1},
    {"rotateX(", "A", 1},           {"rotateY(", "A", 1},
    {"rotateZ(", "A", 1},           {"skew(", "AA", 1},
    {"translate3d(", "LLO", 3},     {"rotate3d(", "NNNA", 4},
    {"perspective(", "O", 1},
};

bool TransformArgument(Streng& s, char kind) {
    switch (kind) {
        case 'N': return CssNumber(s);
        case 'L': return CssLength(s);
        case 'O': return CssLengthOnly(s);
        // Any letter without a case of its own is read as an angle, so a new kind in the table
        // needs a case here.
        default: return CssAngle(s);
    }
}

bool Transform(Streng& s) {
    for (const TransformFunction& f : kTransformFunctions) {
        if (!s.MatchLiteral(f.name)) continue;
        s.SkipWhite();
        // Counts the arguments read. In "translate(10px)" n is 1 when no comma follows, which
        // meets the 1 required; "rotate3d(1, 0, 0)" stops at 3 of 4 and is refused.
        int n = 0;
        for (const char* kind = f.arguments; *kind; ++kind, ++n) {
            // A missing comma ends the arguments, and Try gives back the white space that Punct
            // skipped. After a comma, however, the next argument must be there.
            if (n > 0 && !Try(s, [&] { return Punct(s, ','); })) break;
            if (!TransformArgument(s, *kind)) return false;
        }
        if (n < f.required) return false;
        s.SkipWhite();
        // Surplus arguments fail here, because the loop stops at the end of the letters and a
        // comma stands where ')' is expected. The first name that matches decides, and no later
        // row is tried.
        return s.MatchChar(')');
    }
    return false;
}

}  // namespace

bool ValidateTransform(Streng& s) {
    if (s.MatchWhole("none")) return true;
    Restore r(s);
    for (;;) {
        s.SkipWhite();
        if (s.AtEnd()) return r.Keep();
        // As with filters, the functions stand one after another without commas, and one bad
        // function refuses the whole value.
        if (!Try(s, [&] { return Transform(s); })) return false;
    }
}

// ---- transition property and will-change

bool ValidateTransitionProperty(Streng& s) { return CommaList(s, CssPropertyNameToken); }

bool ValidateWillChange(Streng& s) {
    Restore r(s);
    for (;;) {
        s.SkipWhite();
        // These words are matched against the whole rest of the value, so they end it, also after
        // other names, as in "top, contents". With more text behind them they fall through to the
        // identifier test.
        if (s.MatchAnyWhole("auto", "scroll-position", "contents", nullptr)) return r.Keep();
        if (!CssIdentifier(s)) return false;
        s.SkipWhite();
        if (s.AtEnd()) return r.Keep();
        if (!s.MatchChar(',')) return false;
    }
}

}  // namespace css_validators
