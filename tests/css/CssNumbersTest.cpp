// Numbers, units, calc(), strings, identifiers and the small functions: each piece's answer and
// where it leaves the position.
#include <string>

#include "css/CssGrammar.h"
#include "tests/css/CssTesting.h"

namespace {

// Feeds short texts to single grammar pieces and checks both the answer and the position left
// behind. After a match the position stands just past the bytes taken; the refused rows expect it
// back at 0, so a caller can try another piece at the same place. Lambdas bind the flag arguments,
// so that each table runs against one fixed variant of a piece. Forms with "Whole" in their name
// also refuse a remainder, which the plain forms leave to the caller.
TEST(CssNumberPieces, NumbersStopWhereTheNumberEnds) {
    const PieceRow number[] = {
        {"12", true, 2},    {"-1.5", true, 4}, {"+3", true, 2}, {".5", true, 2},
        {"12.px", true, 3},  // "12." is a number, the unit follows
        {"1e3", true, 1},    // no exponent
        {"-", false, 0},    {"e", false, 0},  {"", false, 0},
    };
    RUN_PIECE_ROWS(CssNumber, number);
    // "1e3" fails here because the number ends after the 1 and "e3" is left over; even one
    // trailing space counts as a remainder.
    const PieceRow whole[] = {{"7", true, 1}, {"1e3", false, 0}, {"7 ", false, 0}};
    RUN_PIECE_ROWS(CssNumberWhole, whole);
    auto signedInt = [](Streng& s) { return CssInteger(s, 0); };
    auto unsignedInt = [](Streng& s) { return CssInteger(s, kCssIntegerNoMinus); };
    // An integer takes a minus but no plus, while CssNumber above accepts "+3".
    const PieceRow ints[] = {{"-7", true, 2}, {"42x", true, 2}, {"+1", false, 0}};
    RUN_PIECE_ROWS(signedInt, ints);
    const PieceRow noMinus[] = {{"7", true, 1}, {"-7", false, 0}};
    RUN_PIECE_ROWS(unsignedInt, noMinus);
    const PieceRow percent[] = {{"50%", true, 3}, {"50", false, 0}, {"%", false, 0}};
    RUN_PIECE_ROWS(CssPercentage, percent);
    // The separator is white space, which is taken along, or the end of the text: "3 x" stops at
    // 2, "3" at 1.
    const PieceRow separator[] = {{"3 x", true, 2}, {"3", true, 1}, {"3x", false, 0}};
    RUN_PIECE_ROWS(CssNumberThenSeparator, separator);
}

TEST(CssNumberPieces, LengthsTakeTheirUnitsCaseSensitively) {
    auto length = [](Streng& s) { return CssLength(s); };
    const PieceRow rows[] = {
        {"10px", true, 4}, {"50%", true, 3}, {"0", true, 1}, {"-2.5em", true, 6},
        {"2rem", true, 4},   // not "em" after a stray 'r'
        {"3vmin", true, 5}, {"1Q", true, 2},
        {"10", false, 0},    // only 0 goes without a unit
        {"10PX", false, 0},  // units are case-sensitive
        {"1fr", false, 0},   // "fr" only where the flag allows it
        {"px", false, 0},
    };
    RUN_PIECE_ROWS(length, rows);
    auto withFr = [](Streng& s) { return CssLength(s, kCssUnitFr); };
    const PieceRow fr[] = {{"1fr", true, 3}};
    RUN_PIECE_ROWS(withFr, fr);
    auto lengthOnly = [](Streng& s) { return CssLengthOnly(s); };
    // "0%" passes only as a bare zero: one byte is taken and the '%' stays for the caller to
    // notice.
    const PieceRow only[] = {{"5px", true, 3}, {"50%", false, 0}, {"0%", true, 1}};
    RUN_PIECE_ROWS(lengthOnly, only);
    auto numberUnit = [](Streng& s) { return CssNumberUnit(s); };
    // Without percentages, "50%" still matches as the number 50 and stops at 2, before the '%'.
    // The percent variant below takes the sign too and stops at 3.
    const PieceRow unit[] = {{"1.5", true, 3}, {"2em", true, 3}, {"50%", true, 2}};
    RUN_PIECE_ROWS(numberUnit, unit);
    auto numberPercentUnit = [](Streng& s) { return CssNumberPercentUnit(s); };
    const PieceRow percentUnit[] = {{"1.5", true, 3}, {"50%", true, 3}, {"x", false, 0}};
    RUN_PIECE_ROWS(numberPercentUnit, percentUnit);
}

TEST(CssNumberPieces, AnglesTimesAndResolutions) {
    auto angle = [](Streng& s) { return CssAngle(s); };
    // Zero goes without a unit; 30 does so only under the bare flag tested below.
    const PieceRow angles[] = {{"45deg", true, 5},    {"0", true, 1},      {"-1.5turn", true, 8},
                               {"2grad", true, 5},    {"1rad", true, 4},   {"30", false, 0},
                               {"30DEG", false, 0}};
    RUN_PIECE_ROWS(angle, angles);
    auto bareAngle = [](Streng& s) { return CssAngle(s, kCssAngleBare); };
    const PieceRow bare[] = {{"30", true, 2}};
    RUN_PIECE_ROWS(bareAngle, bare);
    auto time = [](Streng& s) { return CssTime(s); };
    const PieceRow times[] = {{"2s", true, 2},   {"150ms", true, 5}, {"0", true, 1},
                              {"-1s", false, 0},  // no sign without the flag
                              {"2sx", false, 0},  // the unit must end the value
                              {"2", false, 0}};
    RUN_PIECE_ROWS(time, times);
    auto signedTime = [](Streng& s) { return CssTime(s, kCssTimeSigned); };
    // The flag admits both signs, not just the minus.
    const PieceRow signedTimes[] = {{"-1s", true, 3}, {"+2ms", true, 4}};
    RUN_PIECE_ROWS(signedTime, signedTimes);
    const PieceRow resolution[] = {{"2x", true, 2}, {"96dpi", true, 5}, {"1dppx", true, 5},
                                   {"-1x", false, 0}, {"2", false, 0}};
    RUN_PIECE_ROWS(CssResolution, resolution);
}

// The operands follow the piece that meets the calc(), here a length. Plain numbers may scale a
// length but cannot replace one: "calc(100% / 3)" has its length in 100%, whereas "calc(2 * 3)"
// has none and is refused although its arithmetic is well formed.
TEST(CssNumberPieces, CalcTakesOperandsOfTheCallingPiece) {
    auto length = [](Streng& s) { return CssLength(s); };
    const PieceRow rows[] = {
        {"calc(100% - 10px)", true, 17},
        {"calc( 1px + 2em )", true, 17},
        {"calc(calc(1px + 2px) * 2)", true, 25},  // nesting
        {"calc(100% / 3)", true, 14},             // a plain divisor
        {"calc(2 * 10px)", true, 14},             // a plain factor before '*'
        {"calc(10px * 10px)", true, 17},
        {"calc(10px +)", false, 0},
        {"calc(3)", false, 0},        // no length at all
        {"calc(2 * 3)", false, 0},    // factors alone are no length
        {"calc(3 / 10px)", false, 0},  // a plain number cannot be divided by a length
        {"calc(3 + 10px)", false, 0},  // nor added to one
        {"calc((1px))", false, 0},    // only calc() nests
        {"calc(1px", false, 0},
    };
    RUN_PIECE_ROWS(length, rows);
}

// Unbounded recursion would end the whole test process instead of failing one expectation, so
// reaching the end of this test is part of the result.
TEST(CssNumberPieces, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    // A depth of n gives 6n + 3 bytes: 99 for the accepted 16, 600003 for the refused 100000.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "calc(";
        text += "1px";
        for (int i = 0; i < depth; ++i) text += ")";
        return text;
    };
    Streng shallow = ValueStream(nested(16));
    EXPECT_TRUE(CssLengthWhole(shallow));
    Streng deep = ValueStream(nested(100000));
    // Apart from its depth this text is valid, so the refusal can only come from a nesting limit.
    EXPECT_FALSE(CssLengthWhole(deep));
    std::string unclosed;
    // With nothing but openings there is no operand or closing bracket to stop at, so the depth
    // has to be bounded on the way down.
    for (int i = 0; i < 50000; ++i) unclosed += "calc(";
    Streng open = ValueStream(unclosed);
    EXPECT_FALSE(CssLengthWhole(open));
}

TEST(CssTextPieces, StringsAndIdentifiers) {
    const PieceRow strings[] = {{"\"a b\" c", true, 5}, {"'x'", true, 3}, {"'a\"b'", true, 5},
                                {"\"open", false, 0},  {"\"a'", false, 0}, {"a", false, 0}};
    RUN_PIECE_ROWS(CssString, strings);
    // The hex escapes in the UTF-8 row end where they do because 't' is no hex digit; a letter
    // from a to f there would be read as part of the escape.
    const PieceRow identifiers[] = {
        {"-foo", true, 4}, {"--x", true, 3},  {"_a1", true, 3},
        {"a.b", true, 1},                      // '.' is no name byte
        {"\\41 b", true, 3},                   // an escape starts it, the space ends it
        {"-\\31x", true, 5},                   // '-' and an escape
        {"\xC3\xA9t\xC3\xA9", true, 5},        // bytes above 127 are name bytes
        {"-1", false, 0},  {"1a", false, 0}, {"-", false, 0}, {"", false, 0},
    };
    RUN_PIECE_ROWS(CssIdentifier, identifiers);
    const PieceRow custom[] = {{"foo-bar.baz_1 x", true, 13}, {"a\\ b", true, 4},
                               {"a\\", true, 1},  // a last backslash is not taken
                               {"-x", true, 2},   {"1a", false, 0}};
    RUN_PIECE_ROWS(CssCustomIdent, custom);
    const PieceRow customWhole[] = {{"name", true, 4}, {"a\\", false, 0}, {"a b", false, 0}};
    RUN_PIECE_ROWS(CssCustomIdentWhole, customWhole);
    const PieceRow property[] = {{"border-top-2 x", true, 12}, {"-webkit-x", false, 0},
                                 {"2d", false, 0}};
    RUN_PIECE_ROWS(CssPropertyNameToken, property);
    Streng escape = ValueStream("\\x");
    EXPECT_TRUE(CssEscape(escape));
    // CssEscape only looks ahead: it answers true with the position still on the backslash, and
    // the caller has to move on.
    EXPECT_EQ(escape.Tell(), 0);
    Streng white = ValueStream("\\ ");
    EXPECT_FALSE(CssEscape(white));
}

TEST(CssFunctionPieces, AttrCountersSymbolsAndBalancedSkips) {
    const PieceRow attr[] = {
        {"attr(data-x)", true, 12},         {"attr(x string)", true, 14},
        {"attr(x px, 10px) y", true, 16},   {"attr(x, \"a)b\")", true, 14},
        {"attr(x", false, 0},               {"attr(1x)", false, 0},
    };
    RUN_PIECE_ROWS(CssAttr, attr);
    // The skip starts inside a bracket that is already open. In "a(b)c) d" the first ')' closes
    // the inner pair and the second ends the skip at 6; a ')' within quotes does not count, and an
    // unclosed string refuses the text.
    const PieceRow skip[] = {{"a(b)c) d", true, 6}, {"a \")\" b)", true, 8}, {"abc", false, 0},
                             {"(\")", false, 0}};
    RUN_PIECE_ROWS(CssSkipBalanced, skip);
    const PieceRow counters[] = {
        {"counter(item)", true, 13},
        {"counters(item, \".\")", true, 19},
        {"counters(item)", true, 14},
        {"counter(item, upper-roman)", true, 26},
        {"counter(item, symbols(cyclic \"*\"))", true, 34},
        {"counter()", false, 0},
        {"counter(item, )", false, 0},
    };
    RUN_PIECE_ROWS(CssCounterFunction, counters);
    // The type word has to come first, and the entries after it are strings or images, not
    // numbers.
    const PieceRow symbols[] = {{"symbols(cyclic \"a\" \"b\")", true, 23},
                                {"symbols(fixed url(a.png))", true, 25},
                                {"symbols(\"a\")", false, 0},
                                {"symbols(cyclic 3)", false, 0}};
    RUN_PIECE_ROWS(CssSymbols, symbols);
}

TEST(CssFunctionPieces, UrlBodiesGoThroughTheLinkCheck) {
    const PieceRow rows[] = {
        {"url(a.png)", true, 10},
        {"url( images/a.png )", true, 19},
        {"url('a.png')", true, 12},
        {"url(http://example.com/a.png) x", true, 29},
        {"url(data:image/png;base64,iVBORw0KGgo=)", true, 39},
        {"url()", false, 0},
        {"url( )", false, 0},
        {"url(javascript:x)", false, 0},
        {"url(a.png", false, 0},
        {"url('a.png'", false, 0},
        {"URL(a.png)", false, 0},
    };
    RUN_PIECE_ROWS(CssUrl, rows);
    // A zero byte would end the text the link check sees.
    Streng nul = ValueStream(std::string("url(a.png\0javascript:x)", 23));
    // The length 23 is passed explicitly because a string built from the bare literal would end at
    // the zero byte and lose the part under test.
    EXPECT_FALSE(CssUrl(nul));
    Streng body = ValueStream("a.png) x");
    // The body pieces start after "url(", and the whole form wants the closing bracket to be the
    // last byte.
    EXPECT_FALSE(CssUrlBodyWhole(body));
    Streng bodyWhole = ValueStream("a.png)");
    EXPECT_TRUE(CssUrlBodyWhole(bodyWhole));
}

}  // namespace
