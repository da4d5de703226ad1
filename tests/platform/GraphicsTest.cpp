/*
 * Pins down the arithmetic behind drawing: colour parsing and blending, rounding, rectangles with
 * inclusive edges, spreading a total over steps, and the ownership rules of GDI and icon holders.
 * Most tests are tables whose rows run under SCOPED_TRACE, so a failure names its row. Only the
 * handle test creates system objects, and it asks the system afterwards which of them still exist.
 */
#include "platform/Graphics.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ColorTest, ParsesHexDigitsShortAndRightAlignedForms) {
    struct Row {
        const char* text;
        bool ok;
        int red, green, blue;
    } rows[] = {
        {"F80", true, 255, 136, 0},        // three digits: the short form
        {"#F80", false, 0, 0, 0},          // Parse does not skip the hash
        {"FF", true, 0, 0, 255},           // right-aligned: 0000FF
        {"12345", true, 0x01, 0x23, 0x45}, // 012345
        {"abcdef", true, 0xAB, 0xCD, 0xEF},
        {"1234567", true, 0x12, 0x34, 0x56},  // at most six digits are read
        {"12g456", true, 0, 0, 0x12},      // the scan stops at the first other character
        {"", false, 0, 0, 0},
        {"xyz", false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The colour starts with a value that no row expects, so a Parse that reports success
        // without storing anything is caught.
        Color c(0x123456);
        EXPECT_EQ(row.ok, c.Parse(row.text));
        if (row.ok) {
            EXPECT_EQ(row.red, c.Red());
            EXPECT_EQ(row.green, c.Green());
            EXPECT_EQ(row.blue, c.Blue());
        } else {
            EXPECT_EQ(Color::kNone, c.value) << "a failed parse leaves no colour";
        }
    }
    Color c;
    // ParseHash takes the text with or without the hash, unlike Parse above. A hash alone leaves
    // no digits to read and fails.
    EXPECT_TRUE(c.ParseHash("#F80"));
    EXPECT_EQ(Color::FromRgb(255, 136, 0), c);
    EXPECT_TRUE(c.ParseHash("0000FF"));
    EXPECT_EQ(255, c.Blue());
    EXPECT_FALSE(c.ParseHash("#"));
}

TEST(ColorTest, FormatsBlendsAndConverts) {
    EXPECT_STREQ("FF8800", Color::FromRgb(255, 136, 0).Format().Chars());
    EXPECT_STREQ("00000A", Color::FromRgb(0, 0, 10).Format().Chars());
    Color round;
    // Format gives "010203" here. Reading it back shows that both directions put red first in the
    // text, although red is the low byte of the value.
    ASSERT_TRUE(round.Parse(Color::FromRgb(1, 2, 3).Format().Chars()));
    EXPECT_EQ(Color::FromRgb(1, 2, 3), round);

    // 300 and 256 come down to 255 and -5 comes up to 0; without clamping, an oversized channel
    // would spill into its neighbour.
    EXPECT_EQ(Color::FromRgb(255, 0, 255), Color::FromRgb(300, -5, 256)) << "channels are clamped";
    EXPECT_EQ(0x0000FFu, Color::FromRgb(255, 0, 0).value) << "red is the low byte";

    // 127.5 rounds away from zero.
    EXPECT_EQ(Color::FromRgb(128, 128, 128), Color::Blend(Color(0), Color(0xFFFFFF), 0.5));
    // 255 + round(-127.5) = 255 - 128 = 127, so swapping the two colours at weight 0.5 does not
    // give the 128 of the check before.
    EXPECT_EQ(Color::FromRgb(127, 127, 127), Color::Blend(Color(0xFFFFFF), Color(0), 0.5))
        << "a negative product rounds away from zero too";
    // A weight above 1 goes past the second colour: 100 + 100 x 3 = 400, which is then clamped to
    // 255.
    EXPECT_EQ(Color::FromRgb(255, 0, 0), Color::Blend(Color::FromRgb(100, 0, 0), Color::FromRgb(200, 0, 0), 3.0));

    // Five bits per channel: red in bits 10 to 14, green in 5 to 9, blue in 0 to 4. A full channel
    // of 31 must reach exactly 255.
    struct Row {
        uint16_t value;
        int red, green, blue;
    } rows[] = {
        {0x7FFF, 255, 255, 255},
        {0x7C00, 255, 0, 0},
        {0x03E0, 0, 255, 0},
        {0x001F, 0, 0, 255},
        {0x0421, 8, 8, 8},  // 1 x 255 / 31, truncated
        {0x8000, 0, 0, 0},  // the top bit is not a channel
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(Color::FromRgb(row.red, row.green, row.blue), Color::From555(row.value));
    }
}

TEST(RoundingTest, HalvesGoAwayFromZero) {
    // 2.5 to 3 tells this rule from rounding halves to even, and -1.5 to -2 tells it from adding
    // 0.5 and taking the floor, which would give -1.
    struct Row {
        double value;
        int expected;
    } rows[] = {{0.5, 1}, {-0.5, -1}, {1.49, 1}, {-1.5, -2}, {2.5, 3}, {0.0, 0}, {-0.49, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(row.expected, RoundToInt(row.value));
        EXPECT_EQ(row.expected, RoundToIntF(float(row.value)));
    }
    EXPECT_EQ(3, CeilDiv(7, 3));
    EXPECT_EQ(2, CeilDiv(6, 3));
    // -7 / 3 is -2.33, and rounding up moves towards zero for negative values.
    EXPECT_EQ(-2, CeilDiv(-7, 3));
    // A zero divisor answers 0 instead of faulting.
    EXPECT_EQ(0, CeilDiv(5, 0));
    EXPECT_EQ(12, RoundUpToMultiple(9, 4));
    EXPECT_EQ(8, RoundUpToMultiple(8, 4));
}

TEST(RectTest, InclusiveEdgesAndTheUnavailableValue) {
    // Right and bottom are the last pixels inside, so the width is 19 - 10 + 1 = 10, and equal top
    // and bottom still make one row.
    Rect r(10, 20, 19, 20);
    EXPECT_EQ(10, r.Width());
    EXPECT_EQ(1, r.Height());
    EXPECT_TRUE(r.IsValid());
    // A Windows RECT ends one past the last pixel, so the conversion adds one to right and bottom
    // and FromRECT takes it off again.
    RECT w = r.ToRECT();
    EXPECT_EQ(20, w.right);
    EXPECT_EQ(21, w.bottom);
    EXPECT_EQ(r, Rect::FromRECT(w));

    // A default rectangle is marked by INT32_MIN in its edges. All zeros cannot serve as the mark,
    // because that is a real rectangle of one pixel.
    Rect none;
    EXPECT_FALSE(none.IsAvailable());
    EXPECT_EQ(INT32_MIN, none.left);
    EXPECT_EQ(INT32_MIN, none.bottom);
    EXPECT_TRUE(Rect(0, 0, 0, 0).IsAvailable());
    EXPECT_FALSE(Rect(5, 0, 4, 0).IsValid());
}

TEST(RectTest, MovesKeepTheSize) {
    Rect r(0, 0, 9, 4);
    r.MoveBy(SizeXY(5, 7));
    EXPECT_EQ(Rect(5, 7, 14, 11), r);
    r.MoveBackBy(SizeXY(5, 7));
    EXPECT_EQ(Rect(0, 0, 9, 4), r);
    // The given edge becomes the last pixel and the other follows: left = 99 - 9 = 90. Each move
    // starts from the result of the one before.
    r.MoveRightTo(99);
    EXPECT_EQ(Rect(90, 0, 99, 4), r);
    r.MoveBottomTo(50);
    EXPECT_EQ(Rect(90, 46, 99, 50), r);
    r.MoveLeftTo(0);
    r.MoveTopTo(0);
    EXPECT_EQ(Rect(0, 0, 9, 4), r);
}

TEST(RectTest, DeflatingCollapsesCrossingEdgesToTheirMidpoint) {
    // In the first row the edges become 10 and 5; they have crossed, so both take (10 + 5) >> 1 =
    // 7. In the last row they become -6 and -9, and -15 >> 1 is -8, where a division would give
    // -7.
    struct Row {
        Rect start;
        int dx, dy;
        Rect expected;
    } rows[] = {
        {Rect(0, 0, 15, 15), 10, 0, Rect(7, 0, 7, 15)},      // the edge case: 0..15 by 10 gives 7..7
        {Rect(0, 0, 15, 15), 3, 2, Rect(3, 2, 12, 13)},
        {Rect(0, 0, 9, 9), -2, -1, Rect(-2, -1, 11, 10)},    // negative amounts grow
        {Rect(0, 0, 8, 8), 4, 5, Rect(4, 4, 4, 4)},          // touching stays; crossing collapses
        {Rect(-10, -10, -5, -5), 4, 4, Rect(-8, -8, -8, -8)},  // arithmetic shift below zero
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.dx << "," << row.dy);
        Rect r = row.start;
        r.Deflate(row.dx, row.dy);
        EXPECT_EQ(row.expected, r);
        EXPECT_TRUE(r.IsValid());
    }
}

TEST(RectTest, AlignsAgainstATargetByCode) {
    const Rect target(100, 200, 199, 299);  // 100 x 100
    // Bits 1 and 2 steer the horizontal axis, 8 and 16 the vertical one; both bits of a pair
    // centre, none leaves that axis alone. Centring the width of 20 in 100 leaves 80 free, so left
    // = 100 + 40 = 140.
    struct Row {
        int code;
        Rect expected;
    } rows[] = {
        {0, Rect(0, 0, 19, 9)},              // nothing moves
        {1, Rect(100, 0, 119, 9)},           // left edges
        {2, Rect(180, 0, 199, 9)},           // right edges
        {3, Rect(140, 0, 159, 9)},           // centred horizontally
        {8, Rect(0, 200, 19, 209)},          // top
        {16, Rect(0, 290, 19, 299)},         // bottom
        {24, Rect(0, 245, 19, 254)},         // centred vertically
        {3 | 24, Rect(140, 245, 159, 254)},  // both
        {2 | 16 | 0x40, Rect(180, 290, 199, 299)},  // other bits do not matter
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        Rect r(0, 0, 19, 9);
        r.Align(target, row.code);
        EXPECT_EQ(row.expected, r);
    }
    Rect wide(0, 0, 200, 0);  // 201 wide on 100: the offset -101 halves to -51 (arithmetic shift)
    wide.Align(target, 3);
    // 100 - 51 = 49; dividing -101 by 2 would drop the fraction and give 50.
    EXPECT_EQ(49, wide.left);
}

TEST(RectTest, ClipOverlapCentreScaleAndAspect) {
    Rect a(0, 0, 9, 9);
    // Columns and rows 5 to 9 are shared, 5 x 5 pixels.
    EXPECT_EQ(25, a.OverlapArea(Rect(5, 5, 20, 20)));
    EXPECT_EQ(1, a.OverlapArea(Rect(9, 9, 9, 9))) << "a shared corner pixel counts";
    EXPECT_EQ(0, a.OverlapArea(Rect(10, 0, 20, 9)));
    // Clip stores the intersection in the rectangle itself and answers whether anything is left of
    // it.
    EXPECT_TRUE(a.Clip(Rect(5, -5, 20, 3)));
    EXPECT_EQ(Rect(5, 0, 9, 3), a);
    EXPECT_FALSE(a.Clip(Rect(50, 50, 60, 60)));

    Rect c(0, 0, 99, 49);
    c.CentreSize(SizeXY(10, 10));
    EXPECT_EQ(Rect(45, 20, 54, 29), c);
    Rect s(0, 0, 99, 99);
    // Scaling works around the centre: 100 pixels become 50, with 25 taken off each side.
    s.Scale(0.5);
    EXPECT_EQ(Rect(25, 25, 74, 74), s);

    Rect f(0, 0, 199, 99);  // 200 x 100 fitted to 1:1
    // Fitting only shrinks the side that is too long and keeps the rectangle centred: 200 becomes
    // 100 and starts at 50.
    f.FitAspect(1, 1);
    EXPECT_EQ(Rect(50, 0, 149, 99), f);
    Rect g(0, 0, 99, 199);  // 100 x 200 fitted to 2:1
    g.FitAspect(2, 1);
    EXPECT_EQ(Rect(0, 75, 99, 124), g);

    EXPECT_EQ(Rect(40, 40, 59, 59), Rect(0, 0, 99, 99).PlaceSize(SizeXY(20, 20), 3 | 24));

    SizeXY size(30, 12);
    size.MakeSquare();
    EXPECT_EQ(SizeXY(12, 12), size);
    size.Scale(1.25);  // 15
    EXPECT_EQ(SizeXY(15, 15), size);
}

TEST(DdaStepperTest, StepsAddUpToTheTotalAndDifferByOneAtMost) {
    struct Row {
        int total, steps;
    } rows[] = {{10, 4}, {-10, 4}, {0, 3}, {7, 7}, {3, 7}, {1000, 333}, {-1, 2}, {INT_MAX, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.total << "/" << row.steps);
        DdaStepper dda(row.total, row.steps);
        // For 10 over 4 the quotient is 2 with 2 left over, so two steps are 3 and two are 2.
        int q = std::abs(row.total / row.steps);
        int64_t sum = 0;
        for (int i = 0; i < row.steps; ++i) {
            int step = dda.Next();
            int magnitude = std::abs(step);
            EXPECT_TRUE(magnitude == q || magnitude == q + 1) << step;
            // A step may be zero when there are more steps than units, as with 3 over 7, but it
            // must not run against the total.
            if (step != 0) {
                EXPECT_EQ(row.total < 0, step < 0);
            }
            sum += step;
        }
        EXPECT_EQ(row.total, sum);
    }
    DdaStepper none(10, 0);
    EXPECT_EQ(0, none.Next()) << "no steps: nothing to spread";
}

TEST(HandleTest, OwnedObjectsAreDeletedAndBorrowedOnesKept) {
    HBRUSH owned = ::CreateSolidBrush(RGB(1, 2, 3));
    HBRUSH borrowed = ::CreateSolidBrush(RGB(4, 5, 6));
    {
        GdiObjectHandle a(owned, true);
        GdiObjectHandle b(borrowed, false);
        // Releasing a borrowed brush only forgets it; the GetObjectType checks below show that it
        // still exists.
        b.Release();
        EXPECT_TRUE(b.IsEmpty());
        EXPECT_TRUE(b.IsOwned()) << "a released GDI holder owns what it gets next";
    }
    EXPECT_EQ(0u, ::GetObjectType(owned)) << "the owned brush was deleted";
    EXPECT_EQ(DWORD(OBJ_BRUSH), ::GetObjectType(borrowed));
    EXPECT_TRUE(DeleteGdiObject(borrowed));
    EXPECT_FALSE(DeleteGdiObject(nullptr));

    HICON icon = ::CreateIcon(nullptr, 1, 1, 1, 1, (const BYTE*)"\xFF", (const BYTE*)"\x00");
    ASSERT_NE(nullptr, icon);
    {
        IconHandle h(icon, false);
        h.Release();
        // Unlike the GDI holder above, an icon holder keeps its borrowed state after Release.
        EXPECT_FALSE(h.IsOwned());
    }
    ICONINFO info;
    // GetIconInfo creates two bitmaps for the caller, which have to be deleted here.
    EXPECT_TRUE(::GetIconInfo(icon, &info)) << "a borrowed icon survives its holder";
    ::DeleteObject(info.hbmMask);
    ::DeleteObject(info.hbmColor);
    { IconHandle h(icon, true); }
    EXPECT_FALSE(::GetIconInfo(icon, &info));
}
