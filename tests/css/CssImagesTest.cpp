// Positions, images, gradients, shapes, radii, sizes, alignment, grid, masks, paint and marks.
#include <string>

#include "core/PtrVector.h"
#include "css/CssGrammar.h"
#include "tests/css/CssTesting.h"

namespace {

// The piece, and then the end of the value.
template <class F>
PieceCall WholeOf(F piece) {
    // Pieces may succeed on a prefix, so this adds the demand that nothing is left. The piece is
    // captured by value, so the returned call can outlive the argument.
    return [piece](Streng& s) {
        const int start = s.Tell();
        if (piece(s) && s.AtEnd()) return true;
        // A piece that matched but left text has moved the stream; going back gives the position 0
        // that the refused rows expect.
        s.Seek(start);
        return false;
    };
}

// A row gives the text, whether the piece takes it and the offset where the stream then stands; a
// refusal leaves it at 0. "10px left" ends at 5 and not 4 because the blank after the first
// component is consumed before the second is found not to fit.
TEST(CssPositionPiece, OneToFourComponentsAndItsStopPoint) {
    const PieceRow rows[] = {
        {"left", true, 4},
        {"left 10px", true, 9},
        {"left 10px top 5px", true, 17},
        {"top left", true, 8},
        {"center top", true, 10},
        {"10px 20px", true, 9},
        {"10px top", true, 8},
        {"10px left", true, 5},  // stops before the keyword of the wrong axis
        {"0 0", true, 3},
        {"red", false, 0},
        {"", false, 0},
    };
    RUN_PIECE_ROWS(CssPosition, rows);
}

// A gradient counts as an image, and a percentage in a cross-fade may stand before or after its
// image. A missing closing parenthesis refuses the whole function, whatever was valid inside it.
TEST(CssImagePieces, UrlImageSetElementCrossFadeAndImage) {
    const PieceRow rows[] = {
        {"url(a.png)", true, 10},
        {"image-set(\"a.png\" 1x, \"b.png\" 2x)", true, 33},
        {"image-set(image(url(a.png)) 1x)", true, 31},
        {"image-set(\"a.png\" type(\"image/png\") 1x)", true, 39},
        {"image-set(\"a.png\")", false, 0},  // an item needs a descriptor
        {"image-set(\"a.png\" 1x", false, 0},
        {"element(#main)", true, 14},
        {"-moz-element( #main )", true, 21},
        {"element(main)", false, 0},
        {"cross-fade(url(a.png) 50%, url(b.png))", true, 38},
        {"cross-fade(50% url(a.png), red)", true, 31},
        {"cross-fade(url(a.png))", false, 0},
        {"image(ltr url(a.png), red)", true, 26},
        {"image(red)", true, 10},
        {"image(\"a.png\")", true, 14},
        {"image(ltrurl(a.png))", false, 0},  // the direction needs white space after it
        {"linear-gradient(red, blue)", true, 26},
        {"picture(a.png)", false, 0},
    };
    RUN_PIECE_ROWS(CssImage, rows);
    // This entry point wants the image to be the whole value: with " x" behind it the url is
    // refused, though its first 10 characters are valid.
    const PieceRow at[] = {{"url(a.png)", true, 10}, {"url(a.png) x", false, 0}};
    RUN_PIECE_ROWS(CssImageAt, at);
}

// Eight levels must be taken and a huge number must be turned down without using up the stack.
TEST(CssImagePieces, NestedImagesAreBounded) {
    std::string shallow, deep;
    for (int i = 0; i < 8; ++i) shallow += "cross-fade(";
    shallow += "url(a.png)";
    // Closes the levels from the inside out, giving each its second argument, since a cross-fade
    // of one image is refused.
    for (int i = 0; i < 8; ++i) shallow += ", red)";
    Streng ok = ValueStream(shallow);
    EXPECT_TRUE(CssImageAt(ok));
    // 60000 openings of 11 characters make 660000 characters, none of them closed. The answer is
    // false at any limit; the point is that the call returns at all, with the stream back at its
    // start.
    for (int i = 0; i < 60000; ++i) deep += "cross-fade(";
    Streng hostile = ValueStream(deep);
    EXPECT_FALSE(CssImage(hostile));
    EXPECT_EQ(hostile.Tell(), 0);
}

TEST(CssGradientPiece, LinearRadialAndPrefixedForms) {
    // The direction's spelling depends on the prefix: "to right" belongs to the plain form and a
    // bare "left" to the prefixed one, and each is refused in the other. A plain 0 passes as an
    // angle without a unit. Among the radial rows "circle at center" passes but "circle at left"
    // doesn't, and "ellipse" takes two sizes where "circle 10em" is refused.
    const PieceRow rows[] = {
        {"linear-gradient(to right, red, blue)", true, 36},
        {"linear-gradient(45deg, red 0%, blue 100%)", true, 41},
        {"linear-gradient(0, red, blue)", true, 29},
        {"linear-gradient(red, rgba(0,0,0,0.5) 10px 20px)", true, 47},
        {"repeating-linear-gradient(transparent, blue 10px)", true, 49},
        {"-webkit-linear-gradient(left, red, blue)", true, 40},
        {"radial-gradient(circle at center, red, blue)", true, 44},
        {"radial-gradient(10px 20px, red, blue)", true, 37},  // the numbers are a stop
        {"radial-gradient(ellipse 50% 10px, red, blue)", true, 44},
        {"-webkit-gradient(linear, left top, left bottom, from(red), to(blue))", true, 68},
        {"-webkit-gradient(radial, center, 1px, center, 5px, from(red), "
         "color-stop(50%, blue), to(red))",
         true, 93},
        {"linear-gradient(to right, red)", false, 0},  // one stop
        {"linear-gradient(45foo, red, blue)", false, 0},
        {"linear-gradient(left, red, blue)", false, 0},  // the prefixed spelling
        {"-moz-linear-gradient(to left, red, blue)", false, 0},
        {"linear-gradient(red blue, green)", false, 0},  // two colours in one stop
        {"radial-gradient(circle at left, red, blue)", false, 0},
        {"radial-gradient(circle 10em, red, blue)", false, 0},
        {"linear-gradient(red, blue", false, 0},
        {"-webkit-gradient(linear, left top, left bottom, from(red), to(blue)) x", false, 0},
        {"conic-gradient(red, blue)", false, 0},
    };
    RUN_PIECE_ROWS(CssGradient, rows);
}

// The stream starts just behind an opening parenthesis. The comma inside "b(c, d)" is one level
// down and doesn't split, and blanks around an argument are dropped. The ')' at offset 15 closes
// the list, so the stream stands at 16, before " rest".
TEST(CssGradientPiece, ArgumentsSplitAtTopLevelCommas) {
    Streng s = ValueStream(" a , b(c, d) ,e) rest");
    PtrVector<Streng> args;
    ASSERT_TRUE(CssSplitArgs(s, args));
    // Must stop the test when it fails, because the lines below index the three arguments.
    ASSERT_EQ(args.Count(), 3);
    EXPECT_EQ(std::string(args.At(0)->Data().Chars()), "a");
    EXPECT_EQ(std::string(args.At(1)->Data().Chars()), "b(c, d)");
    EXPECT_EQ(std::string(args.At(2)->Data().Chars()), "e");
    EXPECT_EQ(s.Tell(), 16);
    // The one ')' here closes "b(", so the list itself stays open: refused, and the stream goes
    // back.
    Streng open = ValueStream("a, b(c)");
    EXPECT_FALSE(CssSplitArgs(open, args));
    EXPECT_EQ(open.Tell(), 0);
}

TEST(CssShapePieces, BasicShapesRaysAndRadii) {
    // Counts matter here: a polygon needs three vertices, an ellipse both radii, and an inset
    // takes at most four offsets. A circle may be empty, but "at" without a radius before it is
    // refused. The fill rule is followed by a comma in path() and by none in polygon().
    const PieceRow shapes[] = {
        {"circle()", true, 8},
        {"circle(50% at 0 0)", true, 18},
        {"circle(closest-side)", true, 20},
        {"ellipse(closest-side farthest-side)", true, 35},
        {"inset(10px 20px round 5px)", true, 26},
        {"inset(1px 2px 3px 4px)", true, 22},
        {"polygon(0 0, 100% 0, 50% 100%)", true, 30},
        {"polygon(evenodd 0 0, 1px 0, 0 1px)", true, 34},
        {"polygon(0 0, 1px 0, 0 1px,)", true, 27},  // a ',' after the last vertex
        {"path(evenodd, \"M0 0 L1 1\")", true, 26},
        {"path(\"M0 0\")", true, 12},
        {"polygon(0 0, 100% 0)", false, 0},
        {"polygon(evenodd, 0 0, 1px 0, 0 1px)", false, 0},
        {"path(evenodd \"M0\")", false, 0},
        {"circle(at 50% 50%)", false, 0},
        {"ellipse(10px)", false, 0},
        {"inset(1px 2px 3px 4px 5px)", false, 0},
        {"square(1px)", false, 0},
    };
    RUN_PIECE_ROWS(CssBasicShape, shapes);
    const PieceRow extents[] = {{"farthest-corner", true, 15}, {"1px 2px", true, 7},
                                {"far", false, 0}};
    RUN_PIECE_ROWS(CssRadialExtent, extents);
    // Angle and size come in either order, but the size can't be left out and "contain" may not be
    // repeated.
    const PieceRow rays[] = {{"ray(45deg closest-side contain)", true, 31},
                             {"ray(closest-side 45deg)", true, 23},
                             {"ray(45deg)", false, 0},
                             {"ray(45deg 1px contain contain)", false, 0}};
    RUN_PIECE_ROWS(CssRay, rays);
    // Up to four values on a side, and a slash needs values on both. With five values the piece
    // still succeeds and stops at 16, four times "1px " with its blank, leaving the fifth to the
    // caller.
    const PieceRow radii[] = {
        {"10px 5px / 20px", true, 15},
        {"1px 2px 3px 4px / 5px", true, 21},
        {"1px/2px 3px", true, 11},
        {"1px 2px 3px 4px 5px", true, 16},  // the list ends after the fourth
        {"1px /", false, 0},
        {"/ 1px", false, 0},
    };
    RUN_PIECE_ROWS(CssRadiusList, radii);
    const PieceRow sizes[] = {{"cover", true, 5}, {"auto 10px", true, 9}, {"10px auto", true, 9},
                              {"50%", true, 3},   {"big", false, 0}};
    RUN_PIECE_ROWS(CssBackgroundSizeLayer, sizes);
}

TEST(CssAlignmentPieces, DistributionItemsAndSizes) {
    // "safe" needs a position after it, and "first" or "last" goes with "baseline" alone, so "last
    // center" is refused.
    const PieceRow content[] = {{"first baseline", true, 14}, {"safe center", true, 11},
                                {"space-evenly", true, 12},  {"last center", false, 0},
                                {"safe", false, 0}};
    RUN_PIECE_ROWS(CssContentDistribution, content);
    // The same modifiers apply, but "left" is no item alignment.
    const PieceRow items[] = {{"baseline", true, 8},      {"last baseline", true, 13},
                              {"unsafe self-end", true, 15}, {"first center", false, 0},
                              {"left", false, 0}};
    RUN_PIECE_ROWS(CssItemAlignment, items);
    // A keyword must end where the word ends, so "max-contentx" is refused instead of stopping
    // after 11 characters. A blank after "auto" is consumed, hence 5.
    const PieceRow sizes[] = {{"fit-content(100px)", true, 18}, {"max-content", true, 11},
                              {"50%", true, 3},                 {"auto ", true, 5},
                              {"max-contentx", false, 0},       {"fit-content(auto)", false, 0}};
    RUN_PIECE_ROWS(CssSizeValue, sizes);
}

TEST(CssGridPieces, LinesAndTrackLists) {
    // The number, the name and "span" are taken in several orders, but "span" alone says nothing
    // and is refused. "spanner" is an ordinary name: the keyword must not match the front of a
    // longer word.
    const PieceRow lines[] = {{"auto", true, 4},       {"span 2", true, 6},
                              {"foo 2 span", true, 10}, {"spanner", true, 7},
                              {"2 foo", true, 5},       {"span foo 2", true, 10},
                              {"span", false, 0},       {"#1", false, 0}};
    RUN_PIECE_ROWS(CssGridLine, lines);
    // Wrapped so that a track list with a valid beginning and a bad rest counts as refused, not as
    // a shorter match.
    auto tracks = WholeOf(CssGridTemplateTracks);
    // An automatic repeat refuses a bare 1fr but takes minmax(100px, 1fr), whose minimum is a
    // fixed length. A repeat holding nothing but line names passes after "subgrid" and is refused
    // elsewhere.
    const PieceRow templates[] = {
        {"none", true, 4},
        {"[a] 100px [b] 1fr", true, 17},
        {"repeat(3, 1fr)", true, 14},
        {"repeat(auto-fill, minmax(100px, 1fr))", true, 37},
        {"[x] repeat(auto-fit, [a] 10px [b]) 20px", true, 39},
        {"subgrid [a] [b]", true, 15},
        {"subgrid repeat(2, [a b])", true, 24},
        {"minmax(min-content, 1fr) fit-content(10px)", true, 42},
        {"repeat(-1, 1fr)", false, 0},
        {"repeat(3, [a])", false, 0},  // a repeat needs a track
        {"repeat(auto-fill, 1fr)", false, 0},  // no flexible track in an automatic repeat
        {"[a b", false, 0},
    };
    RUN_PIECE_ROWS(tracks, templates);
}

TEST(CssMaskPieces, ListsNeedAnItemAfterEveryComma) {
    // A comma with nothing after it spoils the whole list: "repeat-x," goes back to 0 and doesn't
    // stop at 8, before the comma.
    const PieceRow repeat[] = {{"repeat-x, space round", true, 21}, {"no-repeat", true, 9},
                               {"repeat-x,", false, 0},            {"tile", false, 0}};
    RUN_PIECE_ROWS(CssMaskRepeat, repeat);
    const PieceRow composite[] = {{"add, subtract", true, 13}, {"add,", false, 0}};
    RUN_PIECE_ROWS(CssMaskComposite, composite);
    const PieceRow clip[] = {{"no-clip, border-box", true, 19}, {"box", false, 0}};
    RUN_PIECE_ROWS(CssMaskClip, clip);
    // "10px20px" is read to its end as two sizes, so no white space is needed between them.
    const PieceRow size[] = {{"cover, 10px auto", true, 16}, {"10px20px", true, 8}};
    RUN_PIECE_ROWS(CssMaskSize, size);
    // "none" must stand alone: with more text after it the value is refused, not cut at 4.
    const PieceRow image[] = {{"none", true, 4}, {"none x", false, 0}, {"url(m.svg)", true, 10}};
    RUN_PIECE_ROWS(CssMaskImage, image);
}

TEST(CssPaintPieces, PaintMarksListTypesAndLeaders) {
    // A url may carry a fallback, "none" or a colour. The javascript: row is refused as a whole;
    // its valid fallback doesn't rescue it. "none " ends at 5 because the blank goes with the
    // word.
    const PieceRow paint[] = {{"context-fill", true, 12},     {"none ", true, 5},
                              {"url(paint.svg) none", true, 19}, {"url(p.svg) red", true, 14},
                              {"red", true, 3},              {"nonex", false, 0},
                              {"url(javascript:x) red", false, 0}};
    RUN_PIECE_ROWS(CssPaint, paint);
    // Fill and shape come in either order, once each. The second "filled" is left unread, so the
    // piece succeeds at 7, after the first word and its blank.
    const PieceRow marks[] = {{"filled dot", true, 10}, {"open", true, 4},
                              {"sesame filled", true, 13}, {"\"x\"", true, 3},
                              {"dotx", false, 0},       {"filled filled", true, 7}};
    RUN_PIECE_ROWS(CssEmphasisStyle, marks);
    // A string, a symbols() function or a name will do; "1x" is refused because a name can't begin
    // with a digit.
    const PieceRow types[] = {{"symbols(cyclic \"*\")", true, 19}, {"\"-\"", true, 3},
                              {"lower-roman", true, 11},         {"1x", false, 0}};
    RUN_PIECE_ROWS(CssListStyleType, types);
    // A blank before the closing parenthesis is allowed and counted, which makes 13.
    const PieceRow leaders[] = {{"leader(dotted)", true, 14}, {"leader(\". \" )", true, 13},
                                {"leader(dashed)", false, 0}};
    RUN_PIECE_ROWS(CssLeader, leaders);
}

}  // namespace
