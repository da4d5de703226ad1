/*
 * Draws rectangles, text lines and gradients on a device context, and reports failure by a false
 * answer instead of an error. FillRectColor and FillGradient reach GDI through the table that
 * g_calls points to, which a ScopedGdiCalls exchanges for its lifetime; the other helpers call GDI
 * directly. Two entries of the system table load msimg32 on their first call, and when no gradient
 * comes of it FillGradient paints bands with FillRectColor. DrawTextLines and MeasureTextW share
 * ForEachLine, so drawing and measuring split a text in the same way.
 */
#include "platform/Drawing.h"

#include "platform/DynamicLibrary.h"
#include "platform/GdiCalls.h"

namespace {
// msimg32 is loaded once per process, from the system folder, and bound once.
struct Msimg32 {
    DynamicLibrary library{DynamicLibrary::kFromSystemFolder};
    decltype(GdiCalls::gradientFill) gradientFill = nullptr;
    decltype(GdiCalls::alphaBlend) alphaBlend = nullptr;
    bool tried = false;
};

Msimg32& Msimg() {
    static Msimg32 m;
    if (!m.tried) {
        // Set before the load, so a failed load is not tried again and both slots stay null for
        // the rest of the process.
        m.tried = true;
        if (m.library.Load("msimg32.dll", DynamicLibrary::kFromSystemFolder)) {
            m.library.GetProc("GradientFill", &m.gradientFill);
            m.library.GetProc("AlphaBlend", &m.alphaBlend);
        }
    }
    return m;
}

// Takes the place of the real export in the system table, so msimg32 is loaded at the first
// gradient and not at program start. A missing function gives FALSE, which FillGradient answers
// with its bands.
BOOL WINAPI BoundGradientFill(HDC dc, PTRIVERTEX vertices, ULONG n, PVOID mesh, ULONG meshCount, ULONG mode) {
    auto fn = Msimg().gradientFill;
    if (!fn) {
        ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    return fn(dc, vertices, n, mesh, meshCount, mode);
}

BOOL WINAPI BoundAlphaBlend(HDC dest, int x, int y, int w, int h, HDC source, int xs, int ys, int ws, int hs,
                            BLENDFUNCTION blend) {
    auto fn = Msimg().alphaBlend;
    if (!fn) {
        ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    return fn(dest, x, y, w, h, source, xs, ys, ws, hs, blend);
}

const GdiCalls kSystemCalls = {
    ::StretchDIBits, ::FillRect, ::EnumFontFamiliesExA, BoundGradientFill, BoundAlphaBlend,
};
// Process-wide and exchanged without a lock, so a scope that replaces it affects the drawing of
// other threads too.
const GdiCalls* g_calls = &kSystemCalls;

// INT_MAX asks for the whole text and needs a terminating zero. Any other count is taken as given,
// negative ones as 0, so the text may then lack a terminator.
int TextLength(const wchar_t* text, int count) {
    if (!text) return 0;
    if (count != INT_MAX) return count < 0 ? 0 : count;
    return int(wcslen(text));
}

// Walks the lines of a text: [start, end) of each, without its break.
template <class Visit>
void ForEachLine(const wchar_t* text, int length, Visit visit) {
    int start = 0;
    // The <= lets an empty text through once: with length 0 the visitor gets (0, 0), one empty
    // line.
    while (start <= length) {
        int end = start;
        while (end < length && text[end] != L'\r' && text[end] != L'\n') ++end;
        visit(start, end);
        if (end >= length) break;
        int next = end + 1;
        // Two different break characters in a row count as one break, two equal ones as two: a CR
        // LF b gives the lines a and b, while a LF LF b gives a, an empty line and b.
        if (next < length && text[next] != text[end] && (text[next] == L'\r' || text[next] == L'\n')) ++next;
        start = next;
        if (start == length) break;  // a final break ends the text without an empty line
    }
}
}  // namespace

const GdiCalls& TheGdiCalls() { return *g_calls; }
const GdiCalls& SystemGdiCalls() { return kSystemCalls; }

// The table is held by address and must outlive the scope. Nested scopes must end in reverse
// order, since each puts back what was current when it began.
ScopedGdiCalls::ScopedGdiCalls(const GdiCalls& calls) : previous_(g_calls) { g_calls = &calls; }
ScopedGdiCalls::~ScopedGdiCalls() { g_calls = previous_; }

HGDIOBJ SelectGdiObject(HDC dc, HGDIOBJ object) { return dc && object ? ::SelectObject(dc, object) : nullptr; }

bool SetStretchMode(HDC dc, bool colorOnColor) {
    if (!dc) return false;
    if (colorOnColor) return ::SetStretchBltMode(dc, COLORONCOLOR) != 0;
    // HALFTONE needs the brush origin set again after the mode; only the mode call decides the
    // answer.
    bool ok = ::SetStretchBltMode(dc, HALFTONE) != 0;
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    return ok;
}

bool SetDcBackColor(HDC dc, Color colour) { return dc && ::SetBkColor(dc, colour.Ref()) != CLR_INVALID; }

bool SetDcTextColor(HDC dc, Color colour) { return dc && ::SetTextColor(dc, colour.Ref()) != CLR_INVALID; }

bool SetDcTransparent(HDC dc, bool transparent) {
    return dc && ::SetBkMode(dc, transparent ? TRANSPARENT : OPAQUE) != 0;
}

bool FillRectColor(HDC dc, const Rect& rect, Color colour) {
    if (!dc || !rect.IsValid()) return false;
    HBRUSH brush = ::CreateSolidBrush(colour.Ref());
    if (!brush) return false;
    RECT r = rect.ToRECT();
    bool ok = TheGdiCalls().fillRect(dc, &r, brush) != 0;
    ::DeleteObject(brush);
    return ok;
}

bool FrameRectHollow(HDC dc, const Rect& rect) {
    if (!dc || !rect.IsValid()) return false;
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
    // Rectangle leaves out the right and bottom edges it is given, so 1 is added to keep the last
    // column and row in the frame: right 9 is passed as 10.
    bool ok = ::Rectangle(dc, rect.left, rect.top, rect.right + 1, rect.bottom + 1) != FALSE;
    ::SelectObject(dc, old);
    return ok;
}

bool FrameRectPen(HDC dc, const Rect& rect, HPEN pen) {
    if (!dc || !pen || !rect.IsValid()) return false;
    // The pen is selected only for the call and stays the caller's, who may delete it afterwards.
    HGDIOBJ old = ::SelectObject(dc, pen);
    bool ok = FrameRectHollow(dc, rect);
    ::SelectObject(dc, old);
    return ok;
}

bool FrameRectInset(HDC dc, const Rect& rect, HPEN pen, int penWidth) {
    if (penWidth < 1) penWidth = 1;
    // A wide pen is centred on its line, so the line moves inwards by about half the width. Width
    // 3 moves every side by 1; width 4 moves left and top by 2, right and bottom by 1.
    Rect inner(rect.left + (penWidth >> 1), rect.top + (penWidth >> 1), rect.right - ((penWidth - 1) >> 1),
               rect.bottom - ((penWidth - 1) >> 1));
    return FrameRectPen(dc, inner, pen);
}

bool DrawTextClipped(HDC dc, const Rect& rect, const wchar_t* text, int length) {
    if (!dc || !text || !rect.IsValid()) return false;
    RECT r = rect.ToRECT();
    return ::ExtTextOutW(dc, rect.left, rect.top, ETO_CLIPPED, &r, text, UINT(TextLength(text, length)), nullptr) !=
           FALSE;
}

bool TextOutLimited(HDC dc, int x, int y, const wchar_t* text, int length) {
    if (!dc || !text || length <= 0) return false;
    return ::TextOutW(dc, x, y, text, length > 8192 ? 8192 : length) != FALSE;
}

bool DrawTextLines(HDC dc, int x, int y, int width, int lineHeight, const wchar_t* text, int count, int alignment) {
    if (!dc || !text) return false;
    int length = TextLength(text, count);
    bool ok = true;
    // The visitor holds y by reference, so each line moves the next one down, empty lines
    // included. A line that fails to draw turns the answer false but does not stop the rest.
    ForEachLine(text, length, [&](int start, int end) {
        ::SetTextJustification(dc, 0, 0);
        // Measured after the justification is reset, because extra space left on the DC would
        // count in the width and shift centred and right-aligned lines.
        SIZE extent = {0, 0};
        if (!::GetTextExtentPoint32W(dc, text + start, end - start, &extent)) extent.cx = 0;
        int offset = alignment == 1 ? (width - extent.cx) >> 1 : alignment == 2 ? width - extent.cx : 0;
        if (end > start && !TextOutLimited(dc, x + offset, y, text + start, end - start)) ok = false;
        y += lineHeight;
    });
    return ok;
}

SizeXY MeasureTextW(HDC dc, const wchar_t* text, int count, unsigned flags) {
    SizeXY size;
    if (!dc || !text) return size;
    int length = TextLength(text, count);
    if (!(flags & kMeasureLines)) {
        SIZE extent = {0, 0};
        if (::GetTextExtentPoint32W(dc, text, length, &extent)) size = SizeXY(extent.cx, extent.cy);
        return size;
    }
    ForEachLine(text, length, [&](int start, int end) {
        SIZE extent = {0, 0};
        // A line that cannot be measured adds neither width nor height; the other lines still
        // count.
        if (!::GetTextExtentPoint32W(dc, text + start, end - start, &extent)) return;
        if (extent.cx > size.x) size.x = extent.cx;
        // An empty line is as high as any other.
        size.y += extent.cy > 0 ? extent.cy : GetTextHeight(dc);
    });
    return size;
}

int GetTextHeight(HDC dc) {
    TEXTMETRICA metrics;
    if (!dc || !::GetTextMetricsA(dc, &metrics)) return 20;
    return metrics.tmHeight;
}

bool FillGradient(HDC dc, const Rect& rect, Color top, Color bottom) {
    if (!dc || !rect.IsValid()) return false;
    TRIVERTEX vertices[2] = {};
    vertices[0].x = rect.left;
    vertices[0].y = rect.top;
    // Vertex colours have 16 bits for a channel, so the 8-bit value goes into the high byte: 0xFF
    // becomes 0xFF00.
    vertices[0].Red = COLOR16(top.Red() << 8);
    vertices[0].Green = COLOR16(top.Green() << 8);
    vertices[0].Blue = COLOR16(top.Blue() << 8);
    // The gradient rectangle excludes its right and bottom edges, hence the 1 added to the
    // inclusive bounds.
    vertices[1].x = rect.right + 1;
    vertices[1].y = rect.bottom + 1;
    vertices[1].Red = COLOR16(bottom.Red() << 8);
    vertices[1].Green = COLOR16(bottom.Green() << 8);
    vertices[1].Blue = COLOR16(bottom.Blue() << 8);
    GRADIENT_RECT mesh = {0, 1};
    if (TheGdiCalls().gradientFill(dc, vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_V)) return true;

    int height = rect.Height();
    // Taller areas get thicker bands, which limits the number of fills. Height 500 gives bands of
    // 2 rows, 250 in all; from 672 rows on a band has 3.
    int band = height / 224;
    band = band < 1 ? 1 : band > 3 ? 3 : band;
    int bands = CeilDiv(height, band);
    // The first band has the top colour and the last the bottom colour: bands - 1 steps.
    DdaStepper red(bottom.Red() - top.Red(), bands - 1), green(bottom.Green() - top.Green(), bands - 1),
        blue(bottom.Blue() - top.Blue(), bands - 1);
    int r = top.Red(), g = top.Green(), b = top.Blue();
    bool ok = true;
    for (int k = 0; k < bands; ++k) {
        if (k > 0) {
            r += red.Next();
            g += green.Next();
            b += blue.Next();
        }
        int y = rect.top + k * band;
        // The last band ends at the rectangle's bottom, since the height need not be a multiple of
        // the band: 449 rows in bands of 2 leave one row for band 225.
        int last = k == bands - 1 ? rect.bottom : y + band - 1;
        if (!FillRectColor(dc, Rect(rect.left, y, rect.right, last), Color::FromRgb(r, g, b))) ok = false;
    }
    return ok;
}
