// Device-context helpers: selecting, colours and modes, filling and framing inclusive
// rectangles, text output and measurement over lines, and vertical gradients. Each answers
// false (or does nothing) for a null DC and never raises an error.
#pragma once
#include <climits>

#include "platform/Graphics.h"
#include "platform/Win.h"

HGDIOBJ SelectGdiObject(HDC dc, HGDIOBJ object);  // the previous object; null for a null DC
// COLORONCOLOR with the flag; otherwise HALFTONE with the brush origin at 0, 0.
bool SetStretchMode(HDC dc, bool colorOnColor);
bool SetDcBackColor(HDC dc, Color colour);
bool SetDcTextColor(HDC dc, Color colour);
bool SetDcTransparent(HDC dc, bool transparent);  // TRANSPARENT, else OPAQUE

// A temporary solid brush over the rectangle; false for an invalid rectangle.
bool FillRectColor(HDC dc, const Rect& rect, Color colour);
// Rectangle with a hollow brush and the selected pen (FrameRectPen: with the given pen).
bool FrameRectHollow(HDC dc, const Rect& rect);
bool FrameRectPen(HDC dc, const Rect& rect, HPEN pen);
// A frame of the pen's width drawn inside the rectangle: moved in by w >> 1 at left and top and
// by (w - 1) >> 1 at right and bottom (w at least 1).
bool FrameRectInset(HDC dc, const Rect& rect, HPEN pen, int penWidth);

// ExtTextOutW at the rectangle's top-left, clipped to it; INT_MAX = the whole text.
bool DrawTextClipped(HDC dc, const Rect& rect, const wchar_t* text, int length = INT_MAX);
// TextOutW of at most 8192 characters; a length of 0 or less answers false.
bool TextOutLimited(HDC dc, int x, int y, const wchar_t* text, int length);
// Lines split at CR, LF, CR LF or LF CR (the breaks not drawn), each placed within the width by
// the alignment (0 left, 1 centred, 2 right); y advances by the line height. INT_MAX = all.
bool DrawTextLines(HDC dc, int x, int y, int width, int lineHeight, const wchar_t* text, int count, int alignment);
enum : unsigned { kMeasureLines = 0x1 };
// One line's extent; with kMeasureLines the widest line and the sum of the line heights.
SizeXY MeasureTextW(HDC dc, const wchar_t* text, int count, unsigned flags);
int GetTextHeight(HDC dc);  // 20 when the metrics cannot be read

// A vertical gradient from the top colour to the bottom colour: GradientFill when msimg32 has
// it, else bands of 1 to 3 pixels whose colours step evenly from the top colour (first band) to
// the bottom colour (last band).
bool FillGradient(HDC dc, const Rect& rect, Color top, Color bottom);
