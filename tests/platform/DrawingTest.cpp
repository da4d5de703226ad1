/*
 * Checks the gradient, rectangle, text and font helpers by drawing on a test canvas and reading
 * single pixels back, or by asking GDI about the fonts they made. Where a system call has to fail
 * or be counted, a test copies the system's table of GDI calls, replaces some entries and puts the
 * copy in force with a ScopedGdiCalls that lives as long as the test body. The counters are
 * globals because the replaced functions must keep the system's signatures, and each is set to
 * zero before the calls it measures. The font tests need the DejaVu faces installed.
 */
#include "platform/Drawing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "core/Process.h"
#include "platform/Fonts.h"
#include "platform/GdiCalls.h"
#include "tests/platform/Canvas.h"

namespace {
int g_fills = 0;
// Counts and then paints for real, so the pixels can be checked as well. It forwards to the
// system's table, as the one in force holds this very function and would call it again without
// end.
int WINAPI CountingFillRect(HDC dc, const RECT* r, HBRUSH brush) {
    ++g_fills;
    return SystemGdiCalls().fillRect(dc, r, brush);
}
// Behaves like a system without GradientFill, which makes FillGradient paint its own bands.
BOOL WINAPI MissingGradientFill(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}
}  // namespace

TEST(GradientTest, BandsStepFromTheTopColourToTheBottomColourWithoutGradientFill) {
    GdiCalls calls = SystemGdiCalls();
    calls.gradientFill = MissingGradientFill;
    calls.fillRect = CountingFillRect;
    ScopedGdiCalls scope(calls);

    // 100 pixels: bands of 1 pixel, one step of the colours per band.
    Canvas canvas(4, 1000, Color::FromRgb(1, 2, 3));
    g_fills = 0;
    // The edges are inclusive, so rows 0 to 99 are 100 rows with 99 steps between them. The
    // colours are chosen to move by whole numbers in each row, red by 1, green by 2 and blue by
    // -1: row 50 must be exactly (50, 100, 150).
    ASSERT_TRUE(FillGradient(canvas.Dc(), Rect(1, 0, 2, 99), Color::FromRgb(0, 0, 200), Color::FromRgb(99, 198, 101)));
    EXPECT_EQ(100, g_fills);
    for (int y = 0; y < 100; ++y) EXPECT_EQ(Color::FromRgb(y, 2 * y, 200 - y), canvas.At(1, y)) << y;
    EXPECT_EQ(Color::FromRgb(1, 2, 3), canvas.At(0, 50)) << "nothing outside the rectangle";
    EXPECT_EQ(Color::FromRgb(1, 2, 3), canvas.At(3, 50));
    EXPECT_EQ(Color::FromRgb(1, 2, 3), canvas.At(1, 100));

    // 1000 pixels: bands of 3, the last one shorter, the first with the top colour and the last
    // with the bottom colour.
    g_fills = 0;
    ASSERT_TRUE(FillGradient(canvas.Dc(), Rect(0, 0, 3, 999), Color::FromRgb(0, 0, 0), Color::FromRgb(255, 0, 0)));
    // 333 bands of three rows cover rows 0 to 998, and row 999 makes band 334.
    EXPECT_EQ(334, g_fills);
    EXPECT_EQ(Color(0), canvas.At(0, 0));
    EXPECT_EQ(Color(0), canvas.At(0, 2));
    EXPECT_EQ(canvas.At(0, 3), canvas.At(0, 5)) << "rows of a band share their colour";
    EXPECT_EQ(Color::FromRgb(255, 0, 0), canvas.At(0, 999));
    EXPECT_NE(canvas.At(0, 998), canvas.At(0, 999)) << "the last band is the one row left";
    int previous = -1;
    for (int y = 0; y < 1000; ++y) {
        // Red rises by less than one level per band, 255 over 333 steps, so neighbouring bands may
        // be equal, but rounding must never make a later row darker.
        int red = canvas.At(2, y).Red();
        EXPECT_GE(red, previous);
        previous = red;
    }

    // Falling gradients step downwards.
    ASSERT_TRUE(FillGradient(canvas.Dc(), Rect(0, 0, 0, 9), Color::FromRgb(9, 9, 9), Color::FromRgb(0, 0, 0)));
    // Ten rows take nine steps of minus one, so black is reached exactly in row 9. This covers a
    // negative difference between the colours.
    EXPECT_EQ(Color::FromRgb(9, 9, 9), canvas.At(0, 0));
    EXPECT_EQ(Color::FromRgb(0, 0, 0), canvas.At(0, 9));

    EXPECT_FALSE(FillGradient(nullptr, Rect(0, 0, 1, 1), Color(0), Color(0)));
    // With inclusive edges a bottom of 4 under a top of 5 is an empty rectangle and is refused,
    // whereas equal edges would still be one pixel.
    EXPECT_FALSE(FillGradient(canvas.Dc(), Rect(0, 5, 1, 4), Color(0), Color(0)));
}

// No call is replaced here, so the system's own GradientFill does the work. Over 100 rows green
// climbs about two levels a row, and the bounds leave room for the system's rounding at both ends.
// Rows 0 and 101 and column 2 lie just outside and would show an edge that is off by one.
TEST(GradientTest, GradientFillFromMsimg32FillsTheInclusiveRectangle) {
    Canvas canvas(3, 102, Color::FromRgb(7, 7, 7));
    ASSERT_TRUE(FillGradient(canvas.Dc(), Rect(1, 1, 1, 100), Color::FromRgb(0, 0, 0), Color::FromRgb(0, 200, 0)));
    EXPECT_LE(canvas.At(1, 1).Green(), 2);
    EXPECT_GE(canvas.At(1, 100).Green(), 196);
    EXPECT_EQ(Color::FromRgb(7, 7, 7), canvas.At(1, 0));
    EXPECT_EQ(Color::FromRgb(7, 7, 7), canvas.At(1, 101));
    EXPECT_EQ(Color::FromRgb(7, 7, 7), canvas.At(2, 50));
}

TEST(DcHelperTest, FillAndFrameUseInclusiveEdges) {
    Canvas canvas(12, 12, Color(0));
    // Three pixels wide and one row high, as both edges count. The FillRect of Windows leaves out
    // the right and bottom edges, so the helper has to add one to each.
    ASSERT_TRUE(FillRectColor(canvas.Dc(), Rect(2, 3, 4, 3), Color::FromRgb(255, 0, 0)));
    EXPECT_EQ(Color::FromRgb(255, 0, 0), canvas.At(2, 3));
    EXPECT_EQ(Color::FromRgb(255, 0, 0), canvas.At(4, 3));
    EXPECT_EQ(Color(0), canvas.At(5, 3));
    EXPECT_EQ(Color(0), canvas.At(2, 4));
    EXPECT_FALSE(FillRectColor(canvas.Dc(), Rect(4, 0, 3, 0), Color(0)));
    EXPECT_FALSE(FillRectColor(nullptr, Rect(0, 0, 1, 1), Color(0)));

    // A 3-pixel pen framed inside 0..11: its stroke covers the rectangle's outer 3 pixels.
    canvas.Fill(Color(0));
    HPEN pen = ::CreatePen(PS_SOLID, 3, RGB(0, 255, 0));
    // A wide pen is centred on its path, so the path must run inside the rectangle: along column 1
    // the stroke covers columns 0 to 2, and along column 10 it covers 9 to 11.
    ASSERT_TRUE(FrameRectInset(canvas.Dc(), Rect(0, 0, 11, 11), pen, 3));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Color::FromRgb(0, 255, 0), canvas.At(i, 6));
        EXPECT_EQ(Color::FromRgb(0, 255, 0), canvas.At(11 - i, 6));
        EXPECT_EQ(Color::FromRgb(0, 255, 0), canvas.At(6, i));
        EXPECT_EQ(Color::FromRgb(0, 255, 0), canvas.At(6, 11 - i));
    }
    EXPECT_EQ(Color(0), canvas.At(3, 6)) << "the frame is hollow";
    EXPECT_EQ(Color(0), canvas.At(6, 6));
    ::DeleteObject(pen);

    // Without a device context the helpers report failure through their return value: a null
    // object here, false on the next line.
    EXPECT_EQ(nullptr, SelectGdiObject(nullptr, ::GetStockObject(BLACK_PEN)));
    EXPECT_FALSE(SetDcTransparent(nullptr, true));
    EXPECT_TRUE(SetDcTransparent(canvas.Dc(), true));
    EXPECT_EQ(TRANSPARENT, ::GetBkMode(canvas.Dc()));
    EXPECT_TRUE(SetStretchMode(canvas.Dc(), false));
    EXPECT_EQ(HALFTONE, ::GetStretchBltMode(canvas.Dc()));
    // Without a device context there is no font to measure, and the helper answers with a fixed
    // 20.
    EXPECT_EQ(20, GetTextHeight(nullptr));
    EXPECT_FALSE(TextOutLimited(canvas.Dc(), 0, 0, L"x", 0));
}

namespace {
struct Ink {
    // The start values mean no ink: any dark column is smaller than INT_MAX and greater than -1. A
    // right edge that is still -1 marks an empty strip.
    int left = INT_MAX, right = -1;
};
// The columns that hold dark pixels in the rows [top, bottom).
Ink InkIn(const Canvas& c, int top, int bottom) {
    Ink ink;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.At(x, y).Red() < 128) {
                if (x < ink.left) ink.left = x;
                if (x > ink.right) ink.right = x;
            }
    return ink;
}
}  // namespace

TEST(TextLinesTest, SplitsAtEveryBreakKindAndAlignsEachLine) {
    Canvas canvas(300, 200, Color(0xFFFFFF));
    // Without antialiasing a glyph has no grey edge pixels, so the ink columns can be compared
    // exactly between alignments.
    HFONT font = MakeFont("DejaVu Sans", 16, 0, DEFAULT_CHARSET, -1, 0, 0, NONANTIALIASED_QUALITY, 0, 0, 0);
    ASSERT_NE(nullptr, font);
    HGDIOBJ old = SelectGdiObject(canvas.Dc(), font);
    SetDcTransparent(canvas.Dc(), true);
    SetDcTextColor(canvas.Dc(), Color(0));
    // CR LF and LF CR each count as one break, while LF LF is two and leaves an empty line between
    // them. The last CR ends the fifth line without starting a sixth.
    const wchar_t* text = L"WWWWWWWW\r\nW\n\nWWWW\n\rWW\r";
    const int lineHeight = 30, x = 40, width = 200;
    SIZE extents[5];
    const wchar_t* lines[5] = {L"WWWWWWWW", L"W", L"", L"WWWW", L"WW"};
    // GDI's own widths serve as the reference, so the font must already be selected. The empty
    // line measures 0 wide.
    for (int i = 0; i < 5; ++i) ::GetTextExtentPoint32W(canvas.Dc(), lines[i], int(wcslen(lines[i])), &extents[i]);

    // Left-aligned lines start at x; the other alignments shift each line's ink by exactly the
    // alignment's offset.
    Ink left[5];
    // Alignment 0 has to come first, because it records the ink positions the other two are
    // compared with.
    for (int alignment = 0; alignment < 3; ++alignment) {
        SCOPED_TRACE(alignment);
        canvas.Fill(Color(0xFFFFFF));
        ASSERT_TRUE(DrawTextLines(canvas.Dc(), x, 10, width, lineHeight, text, INT_MAX, alignment));
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            Ink ink = InkIn(canvas, 10 + i * lineHeight, 10 + (i + 1) * lineHeight);
            if (extents[i].cx == 0) {
                EXPECT_EQ(-1, ink.right) << "an empty line between LF LF draws nothing";
                continue;
            }
            if (alignment == 0) {
                left[i] = ink;
                // A glyph may begin slightly beside its origin, hence the tolerance of two pixels.
                EXPECT_NEAR(x, ink.left, 2);
                EXPECT_LE(ink.right, x + extents[i].cx - 1);
                continue;
            }
            int offset = alignment == 1 ? (width - extents[i].cx) >> 1 : width - extents[i].cx;
            EXPECT_EQ(left[i].left + offset, ink.left);
            EXPECT_EQ(left[i].right + offset, ink.right);
        }
        EXPECT_EQ(-1, InkIn(canvas, 10 + 5 * lineHeight, 200).right) << "a final break starts no line";
    }

    // A count draws a prefix only.
    canvas.Fill(Color(0xFFFFFF));
    // The count of 3 ends inside the first line, so the result must match a direct TextOutW of
    // three letters.
    ASSERT_TRUE(DrawTextLines(canvas.Dc(), x, 10, 300, lineHeight, text, 3, 0));
    Ink prefix = InkIn(canvas, 0, 200);
    canvas.Fill(Color(0xFFFFFF));
    ::TextOutW(canvas.Dc(), x, 10, L"WWW", 3);
    Ink three = InkIn(canvas, 0, 200);
    EXPECT_EQ(three.left, prefix.left);
    EXPECT_EQ(three.right, prefix.right);

    // A count of INT_MAX stands for the text up to its terminator. The height comes from the
    // font's own line height, not from the 30 used for drawing.
    SizeXY all = MeasureTextW(canvas.Dc(), text, INT_MAX, kMeasureLines);
    EXPECT_EQ(extents[0].cx, all.x) << "the widest line";
    EXPECT_EQ(5 * extents[0].cy, all.y) << "five lines, the empty one included";
    SizeXY one = MeasureTextW(canvas.Dc(), L"WW", INT_MAX, 0);
    EXPECT_EQ(extents[4].cx, one.x);
    EXPECT_EQ(extents[4].cy, GetTextHeight(canvas.Dc()));

    ::SelectObject(canvas.Dc(), old);
    ::DeleteObject(font);
}

TEST(FontTest, MakeFontTranslatesStyleBitsAndTheDefaultWeight) {
    struct Row {
        unsigned style;
        // A weight of -1 leaves the choice to the bold bit, 700 with it and 400 without. Any other
        // value is passed on, even 0, which GDI takes as its default weight.
        int weight;
        LONG expectedWeight;
        bool italic, underline, strike;
    } rows[] = {
        {0, -1, 400, false, false, false},
        {kFontBold, -1, 700, false, false, false},
        {kFontBold, 300, 300, false, false, false},  // a given weight wins
        {kFontItalic | kFontUnderline, 0, 0, true, true, false},
        {kFontStrikeOut, -1, 400, false, false, true},
        {0x8, -1, 400, false, false, false},  // 8 is no style bit
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        HFONT font = MakeFont("DejaVu Sans", -17, row.style, ANSI_CHARSET, row.weight, 0, 0, ANTIALIASED_QUALITY,
                              FIXED_PITCH, 0, OUT_TT_PRECIS);
        ASSERT_NE(nullptr, font);
        LOGFONTA lf;
        ASSERT_EQ(int(sizeof lf), ::GetObjectA(font, sizeof lf, &lf));
        // A negative height asks GDI for the character height rather than the cell height, so the
        // sign must not be lost.
        EXPECT_EQ(-17, lf.lfHeight);
        EXPECT_EQ(0, lf.lfWidth);
        EXPECT_EQ(row.expectedWeight, lf.lfWeight);
        EXPECT_EQ(row.italic, lf.lfItalic != 0);
        EXPECT_EQ(row.underline, lf.lfUnderline != 0);
        EXPECT_EQ(row.strike, lf.lfStrikeOut != 0);
        EXPECT_EQ(ANTIALIASED_QUALITY, lf.lfQuality);
        EXPECT_EQ(FIXED_PITCH, lf.lfPitchAndFamily);
        EXPECT_EQ(OUT_TT_PRECIS, lf.lfOutPrecision);
        EXPECT_STREQ("DejaVu Sans", lf.lfFaceName);
        ::DeleteObject(font);
    }
}

namespace {
int g_enumerations = 0;
int WINAPI CountingEnum(HDC dc, LPLOGFONTA font, FONTENUMPROCA callback, LPARAM p, DWORD flags) {
    ++g_enumerations;
    return SystemGdiCalls().enumFontFamiliesExA(dc, font, callback, p, flags);
}
}  // namespace

TEST(FontTest, InstalledFacesAreAskedOnceInAnyLetterCase) {
    GdiCalls calls = SystemGdiCalls();
    calls.enumFontFamiliesExA = CountingEnum;
    ScopedGdiCalls scope(calls);
    struct Row {
        const char* face;
        bool installed;
        // A repeated face must leave the count as it was, and that holds for missing faces too.
        // Windows keeps at most 31 characters of a face name. Both long names share the first 31,
        // which end after the word thirty, so the second is answered from the cache.
        int enumerations;  // the running count after the call
    } rows[] = {
        {"DejaVu Serif", true, 1},
        {"dejavu SERIF", true, 1},  // from the cache
        {"NoSuchFaceAtAll", false, 2},
        {"NOSUCHFACEATALL", false, 2},
        {"   ", false, 2},  // blank: not asked
        {"", false, 2},
        {"A face name of more than thirty-one letters", false, 3},
        {"A face name of more than thirty-one characters", false, 3},  // the same first 31
    };
    g_enumerations = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.face);
        EXPECT_EQ(row.installed, FontInstalled(row.face));
        EXPECT_EQ(row.enumerations, g_enumerations);
    }
    EXPECT_FALSE(FontInstalled(nullptr));

    // The list is split at commas, spaces around a name are dropped, and the first installed face
    // wins. DejaVu Sans comes later and is not taken.
    EXPECT_STREQ("DejaVu Sans Mono", PickInstalledFontFromText(" NoSuchFaceAtAll ,  DejaVu Sans Mono , DejaVu Sans").Chars());
    EXPECT_STREQ("Arial", PickInstalledFontFromText("NoSuchFaceAtAll, Nor This One").Chars())
        << "no face installed, nor the dialog font: the last resort";
    EXPECT_STREQ("Arial", PickInstalledFontFromText("").Chars());
}

TEST(FontTest, TheCacheSharesFontsAndTheReleaseDropsOnlyIdleOnes) {
    FontCache cache;
    FontDescriptor a;
    a.face = String("DejaVu Sans");
    a.height = 12;
    FontDescriptor b = a;
    b.height = 14;
    FontDescriptor aUpper = a;
    aUpper.face = String("DEJAVU SANS");
    // This font is acquired twice, here and through the upper-case description, so it takes two
    // releases before it is idle.
    HFONT fa = cache.Acquire(a);
    ASSERT_NE(nullptr, fa);
    EXPECT_EQ(fa, cache.Acquire(aUpper)) << "one font per description";
    HFONT fb = cache.Acquire(b);
    EXPECT_NE(fa, fb);
    EXPECT_EQ(2, cache.Count());

    EXPECT_TRUE(cache.Release(fa));
    EXPECT_TRUE(cache.Release(fa));
    // The stock font did not come from this cache, so it must be turned away rather than counted.
    EXPECT_FALSE(cache.Release(reinterpret_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    // Read after the releases, so at now + 10001 the font has been idle for more than the limit of
    // 10000, however long the calls above took.
    uint32_t now = TickCount();
    EXPECT_FALSE(cache.PurgeIdle(now, 10000)) << "released just now: not idle yet";
    EXPECT_TRUE(cache.PurgeIdle(now + 10001, 10000));
    EXPECT_EQ(1, cache.Count()) << "the font still in use stays";
    // A type of 0 means that the handle is no longer valid: the purge deleted the GDI font and did
    // not merely forget it.
    EXPECT_EQ(0u, ::GetObjectType(fa));
    EXPECT_EQ(DWORD(OBJ_FONT), ::GetObjectType(fb));
    // The second font was never released, so no amount of time makes it idle.
    EXPECT_FALSE(cache.PurgeIdle(now + 20000, 10000));

    EXPECT_FALSE(PurgeIdleFonts()) << "the library's own cache is empty";
    // Starts as true so that the check fails if the worker never writes its answer. The lambda
    // refers to this local, so the join must come before the value is read and before the test
    // returns.
    bool onWorker = true;
    std::thread worker([&] { onWorker = PurgeIdleFonts(); });
    worker.join();
    EXPECT_FALSE(onWorker);
}
