// The validators built from grammar pieces: one piece or a short sequence of them per property.
#include "css/CssGrammar.h"
#include "css/detail/CssScan.h"
#include "css/detail/CssValidators.h"

using namespace css_detail;

namespace css_validators {

namespace {

// Pieces reach the helpers below through this plain function pointer. A lambda converts to it only
// while it captures nothing, as in ValidateBorderWidth; Whole is a template and takes either kind.
typedef bool (*Item)(Streng& s);

// The piece, and then the end of the value.
template <class F>
bool Whole(Streng& s, F piece) {
    // The destructor of r rewinds the stream on each path that doesn't reach Keep(). Pieces may
    // therefore stop halfway, and the caller can still try its next alternative from the same
    // position.
    Restore r(s);
    // Keep() returns true, so it can close the chain, and it has to stand last: placed earlier, it
    // would hold the position of a value that then fails the end test. No white space is skipped
    // before AtEnd(), so trailing blanks fail unless the piece consumes them itself.
    return piece(s) && s.AtEnd() && r.Keep();
}

bool Length(Streng& s) { return CssLength(s); }
bool LengthOnly(Streng& s) { return CssLengthOnly(s); }

// MatchLiteral says nothing about what follows the word. "autofoo" passes here and is refused by
// Separated or OneOrTwo, which look at what comes after the item.
bool AutoOrLength(Streng& s) { return s.MatchLiteral("auto") || CssLength(s); }

// min to max items up to the end, each followed by at least one white-space byte or the end.
bool Separated(Streng& s, int min, int max, Item item) {
    Restore r(s);
    int n = 0;
    // With "1px 2px", a min of 1 and a max of 4, the loop reads two items and ends with n at 2. An
    // empty value never enters the loop and fails on n >= min. Trailing white space is accepted,
    // because the end is tested again after the skip.
    while (!s.AtEnd()) {
        // The count is tested before the item is read, so with a max of 4 any text after the
        // fourth item and its white space refuses the value.
        if (n == max || !item(s)) return false;
        ++n;
        // Without this test two items that touch, such as "auto" directly followed by "10px",
        // would count as two separate ones.
        if (s.SkipWhite() == 0 && !s.AtEnd()) return false;
    }
    return n >= min && r.Keep();
}

// An item, then optionally (after white space) a second one, then the end.
bool OneOrTwo(Streng& s, Item item) {
    // Unlike Separated, this doesn't insist on white space between the two items. It skips what
    // there is, then accepts either the end or exactly one more item that reaches the end.
    Restore r(s);
    if (!item(s)) return false;
    s.SkipWhite();
    if (!s.AtEnd() && !item(s)) return false;
    return s.AtEnd() && r.Keep();
}

// A part, then either the end or white space and the rest as another property's value.
bool ThenValue(Streng& s, Item first, Item rest) {
    // Nothing tests for the end after rest, so the function passed as rest must do that itself.
    // This is why callers hand over a complete Validate function there and a bare piece as first.
    Restore r(s);
    if (!first(s)) return false;
    if (s.AtEnd()) return r.Keep();
    return s.SkipWhite() > 0 && rest(s) && r.Keep();
}

// Items separated by white space up to the end; at least one.
bool Spaced(Streng& s, Item item) {
    // There is no upper limit. A failing item only stops the loop; the AtEnd() test then tells a
    // finished list, possibly with trailing white space, from one that stopped at something
    // unreadable.
    Restore r(s);
    int n = 0;
    while (item(s)) {
        ++n;
        if (s.SkipWhite() == 0) break;
    }
    return n > 0 && s.AtEnd() && r.Keep();
}

}  // namespace

// ---- alignment

bool ValidateAlignContent(Streng& s) { return Whole(s, CssContentDistribution); }
bool ValidateAlignItems(Streng& s) { return Whole(s, CssItemAlignment); }
bool ValidateAlignSelf(Streng& s) { return Whole(s, CssSelfAlignment); }
bool ValidatePlaceContent(Streng& s) {
    // The first part is the align value. When a second part follows, the justify validator judges
    // it, so the shorthand accepts there what the long property accepts.
    return ThenValue(s, CssContentDistribution, ValidateJustifyContent);
}
bool ValidatePlaceItems(Streng& s) { return ThenValue(s, CssItemAlignment, ValidateJustifyItems); }
bool ValidatePlaceSelf(Streng& s) { return ThenValue(s, CssSelfAlignment, ValidateJustifySelf); }

// ---- animation and time

bool ValidateRotate(Streng& s) { return Whole(s, [](Streng& v) { return CssAngle(v); }); }

bool ValidateAnimationIterationCount(Streng& s) {
    // Only a place for ReadWholeInt to write to. Validators answer yes or no and drop the value
    // they read.
    int count;
    return s.MatchWhole("infinite") || s.ReadWholeInt(count, false);
}

bool ValidateAnimationName(Streng& s) { return s.MatchWhole("none") || CssCustomIdentWhole(s); }

bool ValidateAnimationDuration(Streng& s) { return Whole(s, [](Streng& v) { return CssTime(v); }); }

bool ValidateAnimationDelay(Streng& s) {
    // A delay may be negative, which starts an animation partway through, while a duration may
    // not. The flag is the only difference from ValidateAnimationDuration.
    return Whole(s, [](Streng& v) { return CssTime(v, kCssTimeSigned); });
}

// ---- colours and images

bool ValidateBackgroundColor(Streng& s) { return Whole(s, CssColor); }
// Chains like this one try the keyword first and rely on a failed MatchWhole leaving the position
// alone, since the alternative after || starts reading at once.
bool ValidateCaretColor(Streng& s) { return s.MatchWhole("auto") || Whole(s, CssColor); }
bool ValidateOutlineColor(Streng& s) { return s.MatchWhole("invert") || Whole(s, CssColor); }
bool ValidateBackgroundImage(Streng& s) { return s.MatchWhole("none") || CssImageAt(s); }
bool ValidateBorderColor(Streng& s) { return Separated(s, 1, 4, CssColorAt); }
// Whole rewinds after a failed url(), so the colour is read from the same first byte.
bool ValidateStroke(Streng& s) { return Whole(s, CssUrl) || ValidateBackgroundColor(s); }
bool ValidateScrollbarColor(Streng& s) { return s.MatchWhole("auto") || OneOrTwo(s, CssColor); }
bool ValidateFill(Streng& s) { return Whole(s, CssPaint); }

bool ValidateBackgroundPositionX(Streng& s) {
    // The first byte picks the branch and there is no falling back: "-5px" is judged as a length
    // only, "left" as a keyword only. At the end of the input Peek gives -1, which leads to the
    // keywords.
    if (IsNumberStart(Peek(s))) return CssLengthWhole(s);
    return s.MatchAnyWhole("left", "right", "top", "bottom", "center", nullptr);
}

// ---- borders

bool ValidateBorderImageOutset(Streng& s) { return CssNumberUnitWhole(s); }
bool ValidateBorderImageSlice(Streng& s) {
    return s.MatchWhole("fill") || CssNumberOptPercentWhole(s);
}
bool ValidateBorderImageWidth(Streng& s) {
    return s.MatchWhole("auto") || CssNumberPercentUnitWhole(s);
}
bool ValidateBorderRadius(Streng& s) { return Whole(s, CssRadiusList); }

bool ValidateBorderWidth(Streng& s) {
    return Separated(s, 1, 4, [](Streng& v) {
        // The words are matched as literals because more widths may follow. In "thin 2px medium"
        // each item stops after its own text and Separated checks the gaps, giving three items.
        return v.MatchAnyLiteral("thin", "medium", "thick", nullptr) || CssLength(v);
    });
}

bool ValidateBorderBottomWidth(Streng& s) {
    // One side takes a single width, so here the keyword has to be the whole value, unlike the
    // list in ValidateBorderWidth.
    return s.MatchAnyWhole("thin", "medium", "thick", nullptr) || CssLengthWhole(s);
}

bool ValidateBorderSpacing(Streng& s) { return OneOrTwo(s, LengthOnly); }
bool ValidateBorderEndEndRadius(Streng& s) { return OneOrTwo(s, Length); }

// ---- columns, fonts and text

bool ValidateColumnCount(Streng& s) { return s.MatchWhole("auto") || CssNumberWhole(s); }
bool ValidateColumnGap(Streng& s) { return s.MatchWhole("normal") || CssLengthWhole(s); }
bool ValidateColumnWidth(Streng& s) { return s.MatchWhole("auto") || CssLengthOnlyWhole(s); }
bool ValidateLetterSpacing(Streng& s) { return s.MatchWhole("normal") || CssLengthOnlyWhole(s); }
bool ValidateLineHeight(Streng& s) {
    return s.MatchWhole("normal") || CssNumberPercentUnitWhole(s);
}

bool ValidateFontSize(Streng& s) {
    // The order of the words doesn't matter, because each must match the whole value. With a
    // literal match "small" would take the front of "smaller" and leave "er" behind.
    return s.MatchAnyWhole("medium", "xx-small", "x-small", "small", "large", "x-large", "xx-large",
                           "smaller", "larger", nullptr) ||
           CssLengthWhole(s);
}

bool ValidateFontSizeAdjust(Streng& s) { return s.MatchWhole("none") || CssNumberWhole(s); }

bool ValidateFontWeight(Streng& s) {
    return CssNumberWhole(s) || s.MatchAnyWhole("normal", "bold", "bolder", "lighter", nullptr);
}

bool ValidateFontLanguageOverride(Streng& s) {
    // The string must be the whole value: text after it is no part of a language tag.
    return s.MatchWhole("normal") || Whole(s, CssString);
}

bool ValidateFontVariationSettings(Streng& s) {
    // Answered before r exists: a Restore that is destroyed without Keep() would rewind the
    // matched keyword.
    if (s.MatchWhole("normal")) return true;
    Restore r(s);
    // A quoted tag comes first, then a number that must end the value, as in "wght" 700 with the
    // quotes around the tag. If the number fails, r goes back to before the string.
    if (!CssString(s)) return false;
    s.SkipWhite();
    return CssNumberWhole(s) && r.Keep();
}

bool ValidateTextDecorationThickness(Streng& s) {
    return s.MatchAnyWhole("auto", "from-font", nullptr) || CssLengthWhole(s);
}

bool ValidateTextSizeAdjust(Streng& s) {
    return s.MatchAnyWhole("none", "auto", nullptr) || CssPercentageWhole(s);
}

bool ValidateVerticalAlign(Streng& s) {
    return s.MatchAnyWhole("baseline", "sub", "super", "text-top", "text-bottom", "middle", "top",
                           "bottom", nullptr) ||
           CssLengthWhole(s);
}

bool ValidateTextEmphasisStyle(Streng& s) { return Whole(s, CssEmphasisStyle); }

bool ValidateTextOverflow(Streng& s) {
    // The keywords stand alone, whereas strings may come as a pair, one for each end of the line.
    return s.MatchAnyWhole("clip", "ellipsis", nullptr) || OneOrTwo(s, CssString);
}

bool ValidateQuotes(Streng& s) {
    if (s.MatchAnyWhole("auto", "none", nullptr)) return true;
    Restore r(s);
    int strings = 0;
    // Quotes come as opening and closing pairs, so the count has to be even: two or four strings
    // pass, three fail. Zero is even too, hence the separate test for more than none.
    while (CssString(s)) {
        ++strings;
        // A string with no white space after it has to be the last one; anything behind it makes
        // AtEnd() fail.
        if (s.SkipWhite() == 0) break;
    }
    return strings > 0 && strings % 2 == 0 && s.AtEnd() && r.Keep();
}

bool ValidateListStyleType(Streng& s) {
    Restore r(s);
    if (!CssListStyleType(s)) return false;
    // This is Whole with one addition: white space left after the style is skipped before the end
    // test.
    s.SkipWhite();
    return s.AtEnd() && r.Keep();
}

// ---- sizes and boxes

bool ValidateMaxHeight(Streng& s) { return s.MatchWhole("none") || CssLengthWhole(s); }

bool ValidateMaxBlockSize(Streng& s) {
    // fit-content() must end the value like every other alternative here.
    return s.MatchAnyWhole("none", "max-content", "min-content", "fit-content", nullptr) ||
           Whole(s, CssFitContent) || CssLengthWhole(s);
}

bool ValidateMinBlockSize(Streng& s) {
    return s.MatchAnyWhole("auto", "max-content", "min-content", nullptr) ||
           Whole(s, CssFitContent) || CssLengthWhole(s);
}

bool ValidateBlockSize(Streng& s) { return CssSizeValueWhole(s); }
bool ValidateFlexBasis(Streng& s) { return s.MatchWhole("content") || CssSizeValueWhole(s); }
bool ValidateBottom(Streng& s) { return s.MatchWhole("auto") || CssLengthWhole(s); }
bool ValidateMinHeight(Streng& s) { return CssLengthWhole(s); }
bool ValidateLineHeightStep(Streng& s) { return CssLengthOnlyWhole(s); }
bool ValidateInsetBlock(Streng& s) { return OneOrTwo(s, AutoOrLength); }
bool ValidatePadding(Streng& s) { return Separated(s, 1, 4, Length); }
bool ValidateInset(Streng& s) { return Separated(s, 1, 4, AutoOrLength); }
bool ValidateScrollMargin(Streng& s) { return Separated(s, 1, 4, LengthOnly); }
bool ValidateScrollPadding(Streng& s) { return Separated(s, 1, 4, AutoOrLength); }

// ---- mask borders and masks

bool ValidateMaskBorderOutset(Streng& s) {
    // "auto" is again only a literal prefix here; Separated makes sure that white space or the end
    // follows it.
    return Separated(s, 1, 4,
                     [](Streng& v) { return v.MatchLiteral("auto") || CssNumberUnit(v); });
}

bool ValidateMaskBorderWidth(Streng& s) {
    return Separated(s, 1, 4,
                     [](Streng& v) { return v.MatchLiteral("auto") || CssNumberPercentUnit(v); });
}

bool ValidateMaskBorderSlice(Streng& s) {
    Restore r(s);
    if (!CssNumberPercentThenWhite(s)) return false;
    // The result is dropped on purpose because the word is optional. For "30% fill" the end is
    // reached after it, for "30% " it was reached before, and any other word is left standing and
    // fails AtEnd().
    s.MatchLiteral("fill");
    return s.AtEnd() && r.Keep();
}

bool ValidateMaskBorderRepeat(Streng& s) {
    Restore r(s);
    // The first keyword is matched as a literal because a second may follow. The second uses
    // MatchAnyWhole, which brings its own end test, so "round stretch" passes and a third word is
    // refused.
    if (!s.MatchAnyLiteral("repeat", "stretch", "round", "space", nullptr)) return false;
    if (s.AtEnd()) return r.Keep();
    return s.SkipWhite() > 0 && s.MatchAnyWhole("repeat", "stretch", "round", "space", nullptr) &&
           r.Keep();
}

bool ValidateMaskClip(Streng& s) { return Whole(s, CssMaskClip); }
bool ValidateMaskComposite(Streng& s) { return Whole(s, CssMaskComposite); }
bool ValidateMaskBorderSource(Streng& s) { return Whole(s, CssMaskImage); }
bool ValidateMaskImage(Streng& s) { return Whole(s, CssMaskImage); }
bool ValidateMaskMode(Streng& s) { return Whole(s, CssMaskMode); }
bool ValidateMaskOrigin(Streng& s) { return Whole(s, CssMaskOrigin); }
bool ValidateMaskPosition(Streng& s) { return Whole(s, CssMaskPosition); }
bool ValidateMaskRepeat(Streng& s) { return Whole(s, CssMaskRepeat); }
bool ValidateMaskSize(Streng& s) { return Whole(s, CssMaskSize); }
bool ValidateMaskBorderMode(Streng& s) { return Whole(s, CssMaskType); }

// ---- numbers

bool ValidateFlexGrow(Streng& s) { return CssNumberWhole(s); }
bool ValidateShapeImageThreshold(Streng& s) { return CssNumberOptPercentWhole(s); }
bool ValidateStrokeWidth(Streng& s) { return CssNumberPercentUnitWhole(s); }

bool ValidateOrphans(Streng& s) {
    return Whole(s, [](Streng& v) { return CssInteger(v, kCssIntegerNoMinus); });
}

bool ValidateZIndex(Streng& s) {
    // Passes 0 where ValidateOrphans passes kCssIntegerNoMinus, because a stacking level may be
    // negative and a line count may not.
    return s.MatchWhole("auto") || Whole(s, [](Streng& v) { return CssInteger(v, 0); });
}

bool ValidateInitialLetter(Streng& s) {
    if (s.MatchWhole("normal")) return true;
    Restore r(s);
    if (!CssNumber(s)) return false;
    s.SkipWhite();
    // The second number is optional, so its result is ignored. "3" is already at the end here, "3
    // 2" gets there by reading the 2, and "3 x" stays at the x and fails.
    CssInteger(s, 0);
    return s.AtEnd() && r.Keep();
}

bool ValidateAspectRatio(Streng& s) {
    // For "16 / 9" the plain number is refused because text follows the 16. The reading below then
    // starts over and takes 16, the white space, the slash and finally 9, which must end the
    // value.
    if (s.MatchWhole("auto") || CssNumberWhole(s)) return true;
    Restore r(s);
    if (!CssNumber(s) || s.SkipWhite() == 0 || !s.MatchChar('/')) return false;
    s.SkipWhite();
    return CssNumberWhole(s) && r.Keep();
}

bool ValidateScale(Streng& s) {
    if (s.MatchWhole("none")) return true;
    Restore r(s);
    int numbers = 0;
    // Up to three factors are read, one per axis. For "1 2 3 4" the loop stops with the 4 unread,
    // so AtEnd() fails and r rewinds the whole list.
    while (numbers < 3 && CssNumber(s)) {
        ++numbers;
        if (s.SkipWhite() == 0) break;
    }
    return numbers > 0 && s.AtEnd() && r.Keep();
}

// ---- positions and offsets

bool ValidateObjectPosition(Streng& s) { return Whole(s, CssPosition); }
bool ValidateTransformOrigin(Streng& s) { return Whole(s, CssTransformOrigin); }
bool ValidateOffsetAnchor(Streng& s) { return Whole(s, CssOffsetAnchor); }
bool ValidateOffsetPosition(Streng& s) { return Whole(s, CssOffsetAnchor); }
bool ValidateOffsetDistance(Streng& s) { return Whole(s, CssOffsetDistance); }
bool ValidateOffsetPath(Streng& s) { return Whole(s, CssOffsetPath); }
bool ValidateOffsetRotate(Streng& s) { return Whole(s, CssOffsetRotate); }

// ---- grid

bool ValidateGridColumnEnd(Streng& s) { return Whole(s, CssGridLine); }

bool ValidateGridColumn(Streng& s) {
    Restore r(s);
    if (!CssGridLine(s)) return false;
    s.SkipWhite();
    // The second line is optional, but a slash commits to it: "1 / 3" passes and "1 /" fails. A
    // failure there also gives back the first line.
    if (s.MatchChar('/')) {
        s.SkipWhite();
        if (!CssGridLine(s)) return false;
    }
    return s.AtEnd() && r.Keep();
}

bool ValidateGridArea(Streng& s) {
    Restore r(s);
    for (int lines = 1;; ++lines) {
        if (!CssGridLine(s)) return false;
        s.SkipWhite();
        // The count is tested before the slash, so after "1 / 2 / 3 / 4" a further slash isn't
        // consumed and fails the end test. As in ValidateGridColumn, each slash that is taken
        // requires another line.
        if (lines == 4 || !s.MatchChar('/')) break;
        s.SkipWhite();
    }
    return s.AtEnd() && r.Keep();
}

bool ValidateGridAutoColumns(Streng& s) { return Spaced(s, CssTrackSize); }
bool ValidateGridColumns(Streng& s) { return Whole(s, CssGridTemplateTracks); }

// Each string is one row of the grid, and Spaced puts no limit on their number.
bool ValidateGridTemplateAreas(Streng& s) { return s.MatchWhole("none") || Spaced(s, CssString); }

}  // namespace css_validators
