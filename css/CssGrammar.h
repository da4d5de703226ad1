// The value grammar's pieces. Each reads the value's Streng at its position and answers whether
// its piece stands there; on true the position stands after the piece. Every piece puts the
// position back when it fails, so a caller may try the next alternative from the same place.
// Keywords are matched case-sensitively unless a piece says otherwise. A piece examines the end
// of the value only when its name ends in Whole (or its comment says so).
#pragma once
#include <cstdint>

#include "core/PtrVector.h"
#include "core/String.h"
#include "core/Streng.h"

// Flags of the numeric pieces.
enum : int {
    kCssUnitFr = 0x1,         // CssLengthUnit and the lengths built on it: "fr" is a unit too
    kCssTimeSigned = 0x1,     // CssTime: a leading sign is allowed
    kCssIntegerNoMinus = 0x2, // CssInteger: no leading '-'
    kCssAngleBare = 0x4,      // CssAngle: a number without a unit is an angle
};

typedef bool (*CssPiece)(Streng& s, int flags);

// Numbers, units and calc().
bool CssNumber(Streng& s);  // optional sign, digits, optional '.' and digits; no exponent
bool CssNumberWhole(Streng& s);
bool CssInteger(Streng& s, int flags);
bool CssNumberOptPercent(Streng& s);
bool CssNumberOptPercentWhole(Streng& s);
bool CssNumberPercentThenWhite(Streng& s);
bool CssNumberThenSeparator(Streng& s);  // followed by white space (skipped) or the end
bool CssPercentage(Streng& s);
bool CssPercentageWhole(Streng& s);
bool CssLengthUnit(Streng& s, int flags);
bool CssLengthOnly(Streng& s, int flags = 0);  // no percentages
bool CssLengthOnlyWhole(Streng& s);
bool CssNumberUnit(Streng& s, int flags = 0);  // the unit optional
bool CssNumberUnitWhole(Streng& s);
bool CssNumberPercentUnit(Streng& s, int flags = 0);
bool CssNumberPercentUnitWhole(Streng& s);
bool CssLength(Streng& s, int flags = 0);  // a length or a percentage
bool CssLengthWhole(Streng& s);
bool CssAngle(Streng& s, int flags = 0);
bool CssTime(Streng& s, int flags = 0);  // the unit must end the value
bool CssResolution(Streng& s);
// "calc(" with operands that are each the inner piece, joined by + - * /. A bare number may
// stand as a factor or divisor, but one operand at least must be the inner piece.
bool CssCalc(CssPiece inner, Streng& s, int flags);

// Texts and names.
bool CssString(Streng& s);  // '...' or "..." without escapes
bool CssEscape(Streng& s);  // a backslash and a byte that is not white space; does not move
bool CssIsNameStart(int c);
bool CssIsNameChar(int c);
bool CssIdentifier(Streng& s);
bool CssCustomIdent(Streng& s);
bool CssCustomIdentWhole(Streng& s);
bool CssPropertyNameToken(Streng& s);

// Functions.
bool CssUrl(Streng& s);
bool CssUrlBody(Streng& s);  // the position after "url("
bool CssUrlBodyWhole(Streng& s);
bool CssAttr(Streng& s);
bool CssCounterFunction(Streng& s);
bool CssCounterStyle(Streng& s);
bool CssSymbols(Streng& s);
bool CssSkipBalanced(Streng& s);  // through the ')' that closes the function

// Colours.
bool CssColor(Streng& s);
bool CssColorAt(Streng& s);
bool CssTransparentOrColor(Streng& s);

// Positions and images.
bool CssPosition(Streng& s);
bool CssTransformOrigin(Streng& s);
bool CssImage(Streng& s);
bool CssImageAt(Streng& s);  // and then the end
bool CssImageFunction(Streng& s);
bool CssImageFunctionArgs(Streng& s);
bool CssElementFunction(Streng& s);
bool CssIdReference(Streng& s);
bool CssGradient(Streng& s);
// The arguments of a function, the position after its '(': one trimmed element per top-level
// argument. False when the value ends before the closing ')'.
bool CssSplitArgs(Streng& s, PtrVector<Streng>& list);
bool CssColorStopList(PtrVector<Streng>& list);

// Shapes, radii and sizes.
bool CssBasicShape(Streng& s);
bool CssBasicShapeAt(Streng& s);
bool CssRadialExtent(Streng& s);
bool CssRay(Streng& s);
bool CssBoxKeyword(Streng& s);
bool CssRadiusList(Streng& s);
bool CssBackgroundSizeLayer(Streng& s);

// Offsets, alignment and sizing.
bool CssOffsetAnchor(Streng& s);
bool CssOffsetDistance(Streng& s);
bool CssOffsetPath(Streng& s);
bool CssOffsetRotate(Streng& s);
bool CssContentDistribution(Streng& s);
bool CssItemAlignment(Streng& s);
bool CssSelfAlignment(Streng& s);
bool CssFitContent(Streng& s);
bool CssSizingKeyword(Streng& s, int flags);
bool CssTrackBreadth(Streng& s, int flags);
bool CssSizeValue(Streng& s);
bool CssSizeValueWhole(Streng& s);

// Grid.
bool CssLineNames(Streng& s);
bool CssMinMax(CssPiece first, CssPiece second, Streng& s, int flags);
bool CssTrackListEntry(Streng& s);
bool CssTrackSize(Streng& s);
bool CssTrackRepeat(Streng& s);
bool CssTrackRepeatFixed(Streng& s);
bool CssAutoRepeat(Streng& s);
bool CssNameRepeat(Streng& s);
bool CssLineNamesRepeat(Streng& s);
bool CssAutoTrackList(Streng& s);
bool CssExplicitTrackList(Streng& s);
bool CssGridTemplateTracks(Streng& s);
bool CssGridLine(Streng& s);

// Mask lists.
bool CssMaskClip(Streng& s);
bool CssMaskComposite(Streng& s);
bool CssMaskImage(Streng& s);
bool CssMaskMode(Streng& s);
bool CssMaskOrigin(Streng& s);
bool CssMaskPosition(Streng& s);
bool CssMaskRepeat(Streng& s);
bool CssMaskSize(Streng& s);
bool CssMaskType(Streng& s);

// Paint, marks and lists.
bool CssPaint(Streng& s);
bool CssEmphasisStyle(Streng& s);
bool CssListStyleType(Streng& s);
bool CssLeader(Streng& s);
