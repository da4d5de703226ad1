// Colours: the colour piece's forms and limits, the colour names table and its lookup.
#include <cstring>
#include <set>
#include <string>

#include "css/CssColor.h"
#include "css/CssGrammar.h"
#include "tests/css/CssTesting.h"

namespace {

TEST(CssColorPiece, FormsAndLimits) {
    const PieceRow rows[] = {
        {"#abc", true, 4},
        {"#aabbcc", true, 7},
        {"#aabbccdd", true, 9},
        {"#abcdefg", true, 7},  // the hex run ends before 'g'
        {"#abcd", false, 0},    // four digits are no colour here
        {"#", false, 0},
        {"rgb(255, 0, 0)", true, 14},
        {"rgb( 1 , 2 , 3 )", true, 16},
        {"rgb(100%,0%,50.5%)", true, 18},
        {"rgb(256,0,0)", false, 0},
        {"rgb(101%,0,0)", false, 0},
        {"rgb(-1,0,0)", false, 0},
        {"rgb(255 0 0)", false, 0},  // commas are required
        {"rgb(1,2)", false, 0},
        {"rgba(0,0,0,0.5)", true, 15},
        {"rgba(0,0,0,2)", false, 0},
        {"rgba(0,0,0,50%)", false, 0},
        {"hsl(100, 50%, 50%)", true, 18},
        {"hsl(300, 50%, 50%)", false, 0},  // hue capped like a channel
        {"hsla(10, 20%, 30%, 1)", true, 21},
        {"hwb(90 10% 10%)", true, 15},
        {"hwb(90deg 10% 10% / 0.5)", true, 24},
        {"hwb(90 10 10%)", false, 0},
        {"RED", true, 3},
        {"rebeccapurple", true, 13},
        {"CurrentColor", true, 12},
        {"TRANSPARENT", true, 11},
        {"-webkit-focus-ring-color", true, 24},
        {"red;x", true, 3},  // the end is the caller's business
        {"notacolor", false, 0},
        {"RGB(1,2,3)", false, 0},
        {"", false, 0},
    };
    RUN_PIECE_ROWS(CssColor, rows);
    const PieceRow transparent[] = {{"transparent", true, 11}, {"blue", true, 4},
                                    {"Transparent", true, 11}, {"x", false, 0}};
    RUN_PIECE_ROWS(CssTransparentOrColor, transparent);
}

TEST(CssColorNames, TableHoldsTheNamesInMapOrder) {
    int rows = 0;
    while (CssColorNames[rows].name) ++rows;
    EXPECT_EQ(rows, 165);
    EXPECT_EQ(CssColorNames[rows].color, 0xFFFFFFFFu);
    // The first 17 rows come again among the later ones, which are in ascending order.
    std::set<std::string> later;
    for (int i = 17; i < rows; ++i) {
        later.insert(CssColorNames[i].name);
        if (i > 17) {
            EXPECT_LT(std::strcmp(CssColorNames[i - 1].name, CssColorNames[i].name), 0) << i;
        }
    }
    EXPECT_EQ(later.size(), 148u);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(later.count(CssColorNames[i].name), 1u) << CssColorNames[i].name;
}

TEST(CssColorNames, LookupGivesTheStandardValues) {
    struct Known {
        const char* name;
        uint32_t colorref;  // 0x00BBGGRR
    };
    // Values as style sheets define them; where the X11 list differs (gray, green, maroon,
    // purple) these are the ones that count. "silver" takes its later row.
    const Known known[] = {
        {"silver", 0xC0C0C0},        {"rebeccapurple", 0x993366}, {"red", 0x0000FF},
        {"RED", 0x0000FF},           {"Navy", 0x800000},          {"gray", 0x808080},
        {"grey", 0x808080},          {"green", 0x008000},         {"maroon", 0x000080},
        {"purple", 0x800080},        {"aliceblue", 0xFFF8F0},     {"darkslategrey", 0x4F4F2F},
        {"lightgoldenrodyellow", 0xD2FAFA}, {"yellowgreen", 0x32CD9A}, {"crimson", 0x3C14DC},
        {"indigo", 0x82004B},        {"olive", 0x008080},         {"teal", 0x808000},
    };
    for (const Known& k : known) {
        SCOPED_TRACE(k.name);
        Color color;
        ASSERT_TRUE(ColorNameLookup(String(k.name), color));
        EXPECT_EQ(color.value, k.colorref);
    }
    Color untouched(0x123456);
    EXPECT_FALSE(ColorNameLookup(String("grey1"), untouched));
    EXPECT_FALSE(ColorNameLookup(String(""), untouched));
    EXPECT_FALSE(ColorNameLookup(String("transparent"), untouched));
    EXPECT_EQ(untouched.value, 0x123456u);
}

}  // namespace
