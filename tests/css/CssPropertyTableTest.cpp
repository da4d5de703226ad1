// The property table's shape, and the verdicts of its keyword and grammar-piece rows.
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "css/CssPropertyTable.h"
#include "tests/css/CssTesting.h"

namespace {

// Checks the property table from two sides: first its shape, meaning row count, order, names, flag
// words and which rows have a validator, then the verdicts given for sample values. RowCount walks
// to the row with a null name, which marks the end. Other shape tests index by the fixed split at
// row 421, where the prefixed names begin. The verdict tests go through Declaration, from property
// name and value to a yes or no. A row added, moved or dropped must be matched in the counts and
// lists kept here.
int RowCount() {
    int n = 0;
    while (CssPropertyTable[n].name) ++n;
    // The end row is not counted, so the result is also its index.
    return n;
}

// Compares the table with the lookup built on it: each row must be found under its own name, and
// the totals catch a row that lost its validator.
TEST(CssPropertyTableShape, RowsNamesAndValidators) {
    const int rows = RowCount();
    // This check is fatal because with another count the split at 421 below would no longer fit
    // and the loop would blame innocent rows. The 453 rows are 421 unprefixed and 32 prefixed
    // ones.
    ASSERT_EQ(rows, 453);
    // The end row must be empty in its other fields as well, not just in its name.
    EXPECT_EQ(CssPropertyTable[rows].flags, 0u);
    EXPECT_EQ(CssPropertyTable[rows].validator, nullptr);
    int withValidator = 0;
    std::set<std::string> names;
    for (int i = 0; i < rows; ++i) {
        const CssPropertyRow& row = CssPropertyTable[i];
        SCOPED_TRACE(row.name);
        // insert() reports false in its second member when the name is already present, so a
        // repeated property fails at its second row.
        EXPECT_TRUE(names.insert(row.name).second) << "twice";
        // The addresses are compared, not the names: the lookup must return this very row. If a
        // name stood in the table twice, at least one of the two rows would fail here.
        EXPECT_EQ(CssFindProperty(row.name), &row);
        if (row.validator) ++withValidator;
        // The first 421 rows are the unprefixed names.
        EXPECT_EQ(row.name[0] == '-', i >= 421);
    }
    // This total follows from two lists further down: 421 unprefixed rows less the 40 without a
    // grammar give 381, and six prefixed grid rows make it 387.
    EXPECT_EQ(withValidator, 387);
    EXPECT_EQ(CssFindProperty("Color"), nullptr);  // names are exact
    EXPECT_EQ(CssFindProperty("colour"), nullptr);
    // Null is a permitted argument and gives the same answer as an unknown name.
    EXPECT_EQ(CssFindProperty(nullptr), nullptr);
}

// The table is almost in byte order, but not quite. A binary search by strcmp over these rows
// could miss names near the exceptions, so the order must not be taken as fully sorted.
TEST(CssPropertyTableShape, UnprefixedRowsAscendExceptTheSwappedNeighbours) {
    // Where the table keeps its own order instead of the byte order.
    const std::set<std::string> outOfOrder = {"flex-positive", "grid-column-end", "grid-row-gap",
                                              "max-height"};
    // Each row is compared with its direct predecessor, so the loop starts at 1. It ends before
    // 421 because the prefixed rows follow an order of their own.
    for (int i = 1; i < 421; ++i) {
        const char* before = CssPropertyTable[i - 1].name;
        const char* name = CssPropertyTable[i].name;
        if (outOfOrder.count(name)) {
            // A listed name must stand behind a greater one, so sorting the table fails here until
            // the set is changed too.
            EXPECT_GT(std::strcmp(before, name), 0) << before << " / " << name;
        } else {
            // The comparison is strict, so two equal neighbours fail as well.
            EXPECT_LT(std::strcmp(before, name), 0) << before << " / " << name;
        }
    }
}

// These rows follow no sorting rule: "-ms-grid-rows" stands before "-ms-grid-row-align", though
// '-' sorts below 's'. The list below is therefore the only statement of their order, and it is
// compared position by position.
TEST(CssPropertyTableShape, PrefixedRowsInTheirFixedOrder) {
    const char* const prefixed[] = {
        "-ms-filter", "-ms-grid-column", "-ms-grid-columns", "-ms-grid-row", "-ms-grid-rows",
        "-ms-grid-row-align", "-ms-grid-column-align", "-ms-interpolation-mode",
        "-webkit-overflow-scrolling", "-webkit-margin-before", "-webkit-margin-after",
        "-webkit-margin-start", "-webkit-margin-end", "-webkit-line-clamp",
        "-webkit-text-stroke-color", "-webkit-text-stroke-width", "-webkit-text-fill-color",
        "-webkit-tap-highlight-color", "-webkit-font-smoothing", "-moz-osx-font-smoothing",
        "-webkit-touch-callout", "-moz-user-disabled", "-moz-user-focus", "-moz-user-input",
        "-moz-border-radius-topleft", "-moz-border-radius-topright",
        "-moz-border-radius-bottomleft", "-moz-border-radius-bottomright",
        "-webkit-top-left-radius", "-webkit-top-right-radius", "-webkit-bottom-left-radius",
        "-webkit-bottom-right-radius"};
    // The bound repeats the length of the list. A new prefixed row needs a new entry, a higher
    // bound here and a higher row total in the first shape test.
    for (int i = 0; i < 32; ++i) {
        // The index runs from 421 to 452, the last row before the end mark at 453.
        EXPECT_STREQ(CssPropertyTable[421 + i].name, prefixed[i]);
        // Of the prefixed rows only the six grid rows have a value grammar.
        const bool grid = std::strncmp(prefixed[i], "-ms-grid-", 9) == 0;
        // The 9 is the length of "-ms-grid-", so the comparison covers the prefix and not the rest
        // of the name. A validator on a row outside the grid group fails just as a missing one
        // inside it does.
        EXPECT_EQ(CssPropertyTable[421 + i].validator != nullptr, grid) << prefixed[i];
    }
}

// A row without a validator is still a known property: the lookup finds it, and only its value
// grammar is absent. The 40 names listed here are the complete set among the unprefixed rows.
TEST(CssPropertyTableShape, UnprefixedRowsWithoutAValueGrammar) {
    const std::set<std::string> without = {
        "align-tracks", "box-align", "box-direction", "box-flex", "box-lines",
        "box-ordinal-group", "box-orient", "box-pack", "flex-align", "flex-item-align",
        "flex-line-pack", "flex-negative", "flex-order", "flex-pack", "flex-preferred-size",
        "flex-positive", "font", "font-smooth", "font-variant-alternates", "image-orientation",
        "image-resolution", "initial-letter-align", "justify-tracks", "mask-border",
        "masonry-auto-flow", "math-style", "max-zoom", "min-zoom", "orientation",
        "overflow-style", "ruby-align", "ruby-position", "scroll-snap-points-x",
        "scroll-snap-points-y", "scroll-snap-type-x", "scroll-snap-type-y", "scrollbar-gutter",
        "text-anchor", "user-drag", "zoom"};
    for (int i = 0; i < 421; ++i) {
        const CssPropertyRow& row = CssPropertyTable[i];
        // In a set the count is 0 or 1, so this demands a null validator for each listed name and
        // a validator for each of the others. Giving one of these properties a grammar means
        // removing its name from the list and raising the total of 387.
        EXPECT_EQ(row.validator == nullptr, without.count(row.name) == 1) << row.name;
    }
    // The row that other validators lean on for the outline's style has one.
    EXPECT_NE(CssFindProperty("outline-style")->validator, nullptr);
}

// Flag words are compared as whole values, not bit by bit. A row with 0x81 counts under 0x81 alone
// and adds nothing to the 25 rows of 0x80. The counts show how many rows carry a word, and the
// samples tie each word to a named property, so that two rows cannot swap flags unnoticed if one
// of them is a sample.
TEST(CssPropertyTableShape, FlagWords) {
    // How many rows carry each flag word, and one row of each.
    const std::map<uint32_t, int> counts = {{0x1, 4},  {0x2, 9},  {0x8, 8},  {0x40, 23},
                                            {0x80, 25}, {0x81, 3}, {0x82, 7}, {0xC0, 2},
                                            {0xC1, 1},  {0x100, 1}, {0x200, 3}, {0x20, 131}};
    std::map<uint32_t, int> seen;
    for (int i = 0; CssPropertyTable[i].name; ++i) {
        // Rows with a zero word are skipped, since a key 0 in the result would make the maps
        // differ. A new key starts at 0 before it is incremented.
        if (CssPropertyTable[i].flags) ++seen[CssPropertyTable[i].flags];
    }
    // Map equality covers keys as well as counts, so a combination of flags not listed above fails
    // even if it occurs in a single row.
    EXPECT_EQ(seen, counts);
    // Each word from the counts has a sample here. The last sample, "color", stands for the rows
    // without flags, which the counts leave out.
    const struct {
        const char* name;
        uint32_t flags;
    } samples[] = {
        {"-moz-border-radius-topleft", 0x1}, {"-webkit-line-clamp", 0x2},
        {"-ms-interpolation-mode", 0x8},    {"word-wrap", 0x40},
        {"offset-position", 0x80},          {"-moz-user-focus", 0x81},
        {"-webkit-touch-callout", 0x82},    {"zoom", 0xC0},
        {"-moz-user-input", 0xC1},          {"overflow-style", 0x100},
        {"orientation", 0x200},             {"writing-mode", 0x20},
        {"border-inline-style", 0x20},      {"color", 0},
    };
    for (const auto& sample : samples) {
        EXPECT_EQ(CssFindProperty(sample.name)->flags, sample.flags) << sample.name;
    }
}

// A keyword row accepts exactly one keyword of its list, spelled as listed and filling the whole
// value. Both ends of that rule are tried: "normalx" starts with a keyword but goes on, and
// "alternate-reverse" must not be cut short after "alternate". White space is not trimmed either,
// so "normal " is refused.
TEST(CssKeywordRows, WholeCaseSensitiveMatches) {
    // The last column says what the row is there to show; the verdict expected is the third. The
    // first three rows belong together: "unset" is accepted for "all" and refused for "color", so
    // global keywords are not handled in a common place before the lists.
    const DeclarationRow rows[] = {
        {"all", "unset", true, "the one global keyword"},
        {"all", "inherit", false, "no other global keyword"},
        {"color", "unset", false, "unset only for all"},
        {"animation-direction", "alternate-reverse", true, "a longer keyword"},
        {"animation-direction", "Normal", false, "case-sensitive"},
        {"animation-direction", "normal reverse", false, "one keyword, whole"},
        {"animation-direction", "normalx", false, "a keyword plus a suffix"},
        {"animation-direction", "normal ", false, "trailing white space"},
        {"animation-direction", "", false, "empty"},
        {"appearance", "-apple-pay-button", true, "a prefixed keyword"},
        {"appearance", "media-mute-button", true, "a keyword listed twice"},
        {"pointer-events", "visibleStroke", true, "mixed case as written"},
        {"pointer-events", "visiblestroke", false, "only as written"},
        {"text-rendering", "optimizeLegibility", true, "mixed case as written"},
        {"position", "-webkit-sticky", true, "a prefixed keyword"},
        {"image-rendering", "-webkit-optimize-contrast", true, "a prefixed keyword"},
        {"border-top-style", "groove", true, "border style"},
        {"column-rule-style", "auto", false, "auto is no border style"},
        {"outline-style", "auto", true, "auto and the border styles"},
        {"outline-style", "dashed", true, "auto and the border styles"},
        {"outline-style", "wavy", false, "no border style"},
        {"break-before", "avoid-column", true, "keyword list"},
        {"flex-wrap", "wrap-reverse", true, "keyword list"},
        {"font-stretch", "semi-expanded", true, "keyword list"},
        {"overflow-x", "clip", true, "keyword list"},
        {"word-wrap", "anywhere", true, "keyword list"},
        {"overscroll-behavior-y", "contain", true, "keyword list"},
        {"transform-box", "view-box", true, "keyword list"},
        {"writing-mode", "sideways-lr", true, "keyword list"},
        {"white-space", "break-spaces", true, "keyword list"},
        {"user-select", "contain", true, "keyword list"},
        {"text-transform", "full-size-kana", true, "keyword list"},
        {"speak-as", "literal-punctuation", true, "keyword list"},
        {"visibility", "collapse", true, "keyword list"},
        {"visibility", "none", false, "not in the list"},
        {"hanging-punctuation", "first last", false, "one keyword only"},
    };
    RUN_DECLARATIONS(rows);
}

// Guards against a row wired to the wrong list, a mistake that a test with good values alone could
// overlook where lists overlap. For instance "color-burn" is refused for background-blend-mode and
// accepted for mix-blend-mode, so exchanging those two validators fails in both rows.
TEST(CssKeywordRows, EachRowTakesItsOwnList) {
    // A keyword of the row's list, and one that a neighbouring list has and this one lacks.
    const struct {
        const char* property;
        // Proves that the row has a working list; without it, a validator that refused everything
        // would satisfy the other half.
        const char* accepted;
        // Some entries are two words, such as "paused running", and test that a single keyword is
        // taken. Others differ from a keyword in one detail, such as "geometricprecision" in its
        // case or "no-wrap" in its hyphen.
        const char* refused;
    } rows[] = {
        {"animation-fill-mode", "backwards", "reverse"},
        {"animation-play-state", "running", "paused running"},
        {"font-optical-sizing", "none", "normal"},
        {"forced-color-adjust", "auto", "exact"},
        {"overflow-anchor", "none", "hidden"},
        {"backface-visibility", "hidden", "collapse"},
        {"background-attachment", "local", "static"},
        {"background-blend-mode", "luminosity", "color-burn"},
        {"mix-blend-mode", "color-burn", "colour-burn"},
        {"background-clip", "content-box", "margin-box"},
        {"background-origin", "padding-box", "fill-box"},
        {"border-collapse", "collapse", "separated"},
        {"border-image-repeat", "round", "space"},
        {"border-left-style", "outset", "wavy"},
        {"box-decoration-break", "slice", "clip"},
        {"box-sizing", "border-box", "padding-box"},
        {"break-after", "verso", "avoid-page avoid"},
        {"break-inside", "avoid-region", "left"},
        {"caption-side", "bottom", "left"},
        {"clear", "both", "all"},
        {"print-color-adjust", "economy", "auto"},
        {"column-fill", "balance", "balance-all"},
        {"column-span", "all", "auto"},
        {"content-visibility", "auto", "collapse"},
        {"flex-direction", "column-reverse", "reverse"},
        {"flex-wrap", "nowrap", "no-wrap"},
        {"float", "right", "both"},
        {"font-kerning", "normal", "always"},
        {"font-stretch", "ultra-expanded", "wider"},
        {"font-style", "oblique", "bold"},
        {"font-variant", "small-caps", "all-small-caps"},
        {"font-variant-caps", "titling-caps", "small-caps normal"},
        {"font-variant-position", "super", "baseline"},
        {"hanging-punctuation", "force-end", "end"},
        {"hyphens", "manual", "all"},
        {"isolation", "isolate", "none"},
        {"image-rendering", "high-quality", "optimizeSpeed"},
        {"line-break", "anywhere", "break-all"},
        {"list-style-position", "outside", "inherit"},
        {"object-fit", "scale-down", "stretch"},
        {"overflow-y", "clip", "overlay"},
        {"overflow-wrap", "break-word", "break-all"},
        {"overscroll-behavior-inline", "contain", "hidden"},
        {"page-break-before", "always", "verso"},
        {"page-break-inside", "avoid", "avoid-page"},
        {"pointer-events", "visiblePainted", "bounding-box"},
        {"position", "-o-sticky", "-khtml-sticky"},
        {"resize", "vertical", "block"},
        {"scroll-behavior", "smooth", "instant"},
        {"scroll-snap-stop", "always", "never"},
        {"speak", "never", "none"},
        {"speak-as", "no-punctuation", "spell"},
        {"stroke-linecap", "square", "butt round"},
        {"table-layout", "fixed", "static"},
        {"text-align", "justify", "start"},
        {"text-align-last", "start", "match-parent"},
        {"text-decoration-line", "line-through", "blink"},
        {"text-decoration-skip-ink", "all", "objects"},
        {"text-decoration-style", "wavy", "groove"},
        {"text-justify", "inter-character", "distribute"},
        {"text-orientation", "use-glyph-orientation", "sideways-left"},
        {"text-rendering", "geometricPrecision", "geometricprecision"},
        {"transform-style", "preserve-3d", "preserve"},
        {"unicode-bidi", "plaintext", "bidi"},
        {"user-select", "all", "element"},
        {"word-break", "keep-all", "anywhere"},
        {"color-adjust", "exact", "economy exact"},
    };
    for (const auto& row : rows) {
        // The trace names the property, since the messages below carry only the value.
        SCOPED_TRACE(row.property);
        // Both checks are non-fatal, so a wrong row reports each half separately and the remaining
        // rows still run.
        EXPECT_TRUE(Declaration(row.property, row.accepted)) << row.accepted;
        EXPECT_FALSE(Declaration(row.property, row.refused)) << row.refused;
    }
}

// Most of these values begin with something the row accepts and then go one step too far, so they
// show where a grammar ends rather than whether it starts. "1px 2px 3px 4px 5px" for inset, for
// example, is valid up to its fourth length. The few accepted values stand beside a refusal and
// mark the near side of the same limit.
TEST(CssGrammarRows, RefusalsAtEachRowsBoundary) {
    // Read neighbouring rows as pairs where the property repeats: transform-origin takes "10px
    // 20px 30px" but not "10px 20px 30%", which pins the refusal on the percentage in third place
    // and not on the number of parts.
    const DeclarationRow rows[] = {
        {"align-self", "auto auto", false, "whole"},
        {"place-self", "auto legacy", false, "justify-self takes no legacy"},
        {"border-end-end-radius", "1px 2px 3px", false, "at most two"},
        {"border-image-outset", "1 2", false, "one value"},
        {"border-image-slice", "fill 30%", false, "fill alone or a number"},
        {"border-image-width", "auto 1", false, "one value"},
        {"bottom", "auto 1px", false, "one value"},
        {"column-count", "auto 3", false, "one value"},
        {"column-gap", "normal 1px", false, "one value"},
        {"column-width", "10em", true, "length"},
        {"empty-cells", "visible", false, "show or hide"},
        {"flex-basis", "content 1px", false, "one value"},
        {"font-size-adjust", "none 1", false, "one value"},
        {"font-variant-east-asian", "jis78 jis2000", false, "words of the list"},
        {"font-variant-ligatures", "none common-ligatures", false, "none alone"},
        {"grid-auto-columns", "100px,200px", false, "white space between sizes"},
        {"grid-template-columns", "100px / 200px", false, "one track list"},
        {"initial-letter", "normal 2", false, "normal alone"},
        {"inset", "1px 2px 3px 4px 5px", false, "at most four"},
        {"letter-spacing", "normal 1px", false, "one value"},
        {"line-height", "normal 1", false, "one value"},
        {"mask-border-outset", "1 2 3 4 5", false, "at most four"},
        {"mask-border-source", "none url(a.png)", false, "one image"},
        {"mask-border-width", "auto auto auto auto auto", false, "at most four"},
        {"mask-clip", "margin", false, "box keyword"},
        {"mask-composite", "add subtract", false, "a comma between items"},
        {"mask-image", "none none", false, "none alone"},
        {"mask-origin", "no-clip", false, "box keyword"},
        {"mask-position", "left,", false, "an item after the comma"},
        {"mask-repeat", "repeat-x repeat-y", false, "repeat-x stands alone"},
        {"mask-size", "cover cover", false, "cover stands alone"},
        {"max-height", "max-content", false, "none or a length"},
        {"min-height", "10px", true, "length"},
        {"min-height", "auto", false, "a length only"},
        {"offset-anchor", "auto auto", false, "one value"},
        {"offset-position", "left top", true, "position"},
        {"offset-position", "left top 10px 20px 30px", false, "a position ends the value"},
        {"offset-distance", "auto", false, "a length"},
        {"offset-path", "ray(45deg)", false, "a ray needs its size"},
        {"offset-rotate", "auto reverse", false, "one keyword"},
        {"outline-color", "invert red", false, "one value"},
        {"scroll-padding", "auto auto auto auto auto", false, "at most four"},
        {"shape-image-threshold", "0.5 0.5", false, "one value"},
        {"stroke-width", "thin", false, "a number or length"},
        {"text-decoration-thickness", "auto 1px", false, "one value"},
        {"text-size-adjust", "50", false, "a percentage"},
        {"transform-origin", "10px 20px 30%", false, "no percentage in depth"},
        {"transform-origin", "10px 20px 30px", true, "position and depth"},
        {"vertical-align", "center", false, "middle, not center"},
    };
    RUN_DECLARATIONS(rows);
}

// Covers values made by joining grammars. In the place-* rows the first part is read by the align
// rule and the rest by the justify rule, and the two differ: "center space-between" passes for
// place-content, while "center baseline" fails because the second rule has no baseline.
TEST(CssGrammarRows, AlignmentTimeAndColours) {
    // Sign and unit rules depend on the property and not on the type alone: a time may be negative
    // for transition-delay but not for animation-duration, and "200" without a unit is refused.
    const DeclarationRow rows[] = {
        {"align-content", "space-between", true, "distribution"},
        {"align-content", "first baseline", true, "baseline position"},
        {"align-content", "center x", false, "whole"},
        {"align-items", "safe flex-end", true, "overflow position"},
        {"align-items", "space-between", false, "no distribution here"},
        {"align-self", "auto", true, "self alignment"},
        {"-ms-grid-row-align", "self-start", true, "self alignment"},
        {"place-content", "center", true, "one value"},
        {"place-content", "center space-between", true, "then justify-content"},
        {"place-content", "center  left", true, "then justify-content"},
        {"place-content", "center baseline", false, "justify-content takes no baseline"},
        {"place-items", "start left legacy x", false, "justify-items ends the value"},
        {"place-items", "stretch legacy", true, "then justify-items"},
        {"place-self", "auto first baseline", true, "then justify-self"},
        {"rotate", "45deg", true, "angle"},
        {"rotate", "45", false, "no bare number"},
        {"animation-iteration-count", "infinite", true, "keyword"},
        {"animation-iteration-count", "3", true, "integer"},
        {"animation-iteration-count", "-1", false, "non-negative"},
        {"animation-iteration-count", "1.5", false, "integer only"},
        {"animation-name", "slide-in", true, "custom identifier"},
        {"animation-name", "none", true, "keyword"},
        {"animation-name", "slide in", false, "one name"},
        {"animation-duration", "1.5s", true, "time"},
        {"animation-duration", "-1s", false, "no sign"},
        {"transition-delay", "-200ms", true, "sign allowed"},
        {"transition-delay", "200", false, "needs a unit"},
        {"color", "rgb(1, 2, 3)", true, "colour"},
        {"color", "rgb(1,2,3)junk", false, "whole"},
        {"text-emphasis-color", "#123", true, "colour"},
        {"caret-color", "auto", true, "keyword"},
        {"caret-color", "autox", false, "whole"},
        {"outline-color", "invert", true, "keyword"},
        {"background-image", "none", true, "keyword"},
        {"background-image", "linear-gradient(red, blue)", true, "image"},
        {"list-style-image", "url(a.png) url(b.png)", false, "one image"},
        {"border-color", "red green blue black", true, "four colours"},
        {"border-color", "red green blue black white", false, "five colours"},
        {"border-color", "redgreen", false, "separated"},
        {"stroke", "url(#grad)", true, "url"},
        {"stroke", "currentcolor", true, "colour"},
        {"stroke", "none", false, "no keyword"},
        {"scrollbar-color", "red blue", true, "two colours"},
        {"scrollbar-color", "red blue green", false, "at most two"},
        {"fill", "context-stroke", true, "paint"},
        {"fill", "url(#p) red", true, "paint with fallback"},
        {"fill", "red blue", false, "one paint"},
    };
    RUN_DECLARATIONS(rows);
}

// Box properties share a pattern of one to four items, but each row sets its own item: margin
// takes "auto" and padding does not, scroll-padding takes percentages and scroll-margin does not.
// The rows test the item and the upper count separately, so a failure tells which of the two
// moved.
TEST(CssGrammarRows, LengthsAndBoxes) {
    // How strictly items are separated also varies. "10px20px" is accepted for gap, where the
    // second length may follow at once, but "1px2px" is refused for padding, which wants white
    // space. A shared helper for both would change one of these verdicts.
    const DeclarationRow rows[] = {
        {"background-position-x", "10px", true, "length"},
        {"background-position-x", "-5%", true, "percentage"},
        {"background-position-x", "right", true, "keyword"},
        {"background-position-x", "calc(1px)", false, "calc() does not open like a number"},
        {"background-position-y", "10px top", false, "one value"},
        {"border-radius", "10px 5px / 20px", true, "radius list"},
        {"border-radius", "10px 5px 1px 2px 3px", false, "at most four"},
        {"border-width", "thin 2px", true, "keyword and length"},
        {"border-width", "thinx", false, "separated"},
        {"border-width", "1px 2px 3px 4px 5px", false, "at most four"},
        {"border-top-width", "medium", true, "keyword"},
        {"border-top-width", "thin thin", false, "one value"},
        {"border-image-outset", "1.5", true, "number"},
        {"border-image-slice", "fill", true, "keyword"},
        {"border-image-slice", "30%", true, "percentage"},
        {"border-image-width", "auto", true, "keyword"},
        {"column-count", "3", true, "number"},
        {"column-gap", "normal", true, "keyword"},
        {"column-width", "50%", false, "no percentage"},
        {"letter-spacing", "-0.5px", true, "length"},
        {"line-height", "1.5", true, "number"},
        {"line-height", "120%", true, "percentage"},
        {"font-size", "x-large", true, "keyword"},
        {"font-size", "12pt", true, "length"},
        {"font-size", "large x", false, "whole"},
        {"font-size-adjust", "0.5", true, "number"},
        {"font-weight", "700", true, "number"},
        {"font-weight", "bolder", true, "keyword"},
        {"font-weight", "bold 700", false, "one value"},
        {"font-language-override", "\"ENG\"", true, "string"},
        {"font-language-override", "\"ENG\" junk", false, "the string ends the value"},
        {"font-variation-settings", "\"wght\" 400", true, "string and number"},
        {"font-variation-settings", "\"wght\"", false, "number required"},
        {"max-height", "none", true, "keyword"},
        {"max-width", "fit-content(1px)", true, "fit-content()"},
        {"max-width", "fit-content(1px) junk", false, "fit-content() ends the value"},
        {"max-width", "fit-content", true, "keyword"},
        {"min-width", "min-content", true, "keyword"},
        {"min-inline-size", "fit-content(10%) x", false, "fit-content() ends the value"},
        {"min-width", "none", false, "no none for minimums"},
        {"width", "max-content", true, "size keyword"},
        {"width", "calc(100% - 2em)", true, "calc()"},
        {"width", "auto auto", false, "one value"},
        {"flex-basis", "content", true, "keyword"},
        {"top", "auto", true, "keyword"},
        {"margin-inline-start", "auto", true, "keyword, the row after the one lacking a comma"},
        {"scroll-padding-block-end", "10px", true, "the row after the one lacking a comma"},
        {"padding-top", "auto", false, "no auto for padding"},
        {"text-decoration-thickness", "from-font", true, "keyword"},
        {"outline-offset", "2px", true, "length only"},
        {"perspective", "10%", false, "no percentage"},
        {"border-spacing", "1px 2px", true, "two lengths"},
        {"border-spacing", "1px 2px 3px", false, "at most two"},
        {"gap", "10px 20px", true, "two lengths"},
        {"gap", "10px20px", true, "the second length may follow at once"},
        {"gap", "10px", true, "one length"},
        {"margin-inline", "auto 10px", true, "auto and a length"},
        {"inset-block", "autox", false, "whole"},
        {"padding", "1px 2px 3px 4px", true, "four lengths"},
        {"padding", "1px 2px 3px 4px 5px", false, "five lengths"},
        {"padding", "1px2px", false, "separated by white space"},
        {"padding", "", false, "empty"},
        {"margin", "auto -5px", true, "auto and a length"},
        {"inset", "0 auto 0 auto", true, "four items"},
        {"scroll-margin", "1px 2px", true, "lengths"},
        {"scroll-margin", "10%", false, "no percentage"},
        {"scroll-padding", "auto 5%", true, "items"},
    };
    RUN_DECLARATIONS(rows);
}

// Works through lists, counted repeats and slash-separated parts. Commas separate the items of the
// mask lists, while the grid shorthands separate their lines by a slash and require a line after
// each slash: "1 / 3" passes and "1 /" fails.
TEST(CssGrammarRows, NumbersMasksGridAndTexts) {
    // Trailing white space is tolerated by some of these rows, unlike in the keyword rows: "disc "
    // and "open " pass. For quotes the strings must come in pairs, so two and four are accepted,
    // one and three refused.
    const DeclarationRow rows[] = {
        {"mask-border-outset", "1 2px auto", true, "items"},
        {"mask-border-width", "10% auto", true, "items"},
        {"mask-border-slice", "30% fill", true, "number and fill"},
        {"mask-border-slice", "fill", false, "number first"},
        {"mask-border-repeat", "round space", true, "two keywords"},
        {"mask-border-repeat", "round space x", false, "whole"},
        {"mask-clip", "border-box, no-clip", true, "list"},
        {"mask-composite", "exclude", true, "list"},
        {"mask-border-source", "none", true, "keyword"},
        {"mask-image", "url(m.png)", true, "image"},
        {"mask-mode", "match-source", true, "keyword"},
        {"mask-mode", "alpha, luminance", false, "one mode"},
        {"mask-origin", "content-box, fill-box", true, "list"},
        {"mask-position", "left top, 10px 20px", true, "list"},
        {"mask-repeat", "space round", true, "two keywords"},
        {"mask-size", "contain, 10px", true, "list"},
        {"mask-type", "luminance", true, "keyword"},
        {"mask-border-mode", "match-source", false, "alpha or luminance"},
        {"opacity", "0.5", true, "number"},
        {"order", "-1", true, "number"},
        {"flex-grow", "1e3", false, "no exponent"},
        {"shape-image-threshold", "50%", true, "percentage"},
        {"stroke-width", "2", true, "number"},
        {"orphans", "2", true, "integer"},
        {"orphans", "0", true, "integer"},
        {"orphans", "-1", false, "no minus"},
        {"widows", "2.5", false, "integer"},
        {"z-index", "auto", true, "keyword"},
        {"z-index", "10", true, "integer"},
        {"z-index", "-1", true, "sign allowed"},
        {"z-index", "+1", false, "no plus"},
        {"initial-letter", "3 2", true, "size and sink"},
        {"initial-letter", "normal", true, "keyword"},
        {"aspect-ratio", "16 / 9", true, "ratio"},
        {"aspect-ratio", "16 /9", true, "ratio"},
        {"aspect-ratio", "16/9", false, "white space before the slash"},
        {"aspect-ratio", "1.5", true, "one number"},
        {"scale", "1 2 3", true, "three numbers"},
        {"scale", "1 2 3 4", false, "at most three"},
        {"object-position", "right 10px bottom 5px", true, "position"},
        {"object-position", "10px left", false, "the position stops before left"},
        {"perspective-origin", "center", true, "position"},
        {"transform-origin", "left top 10px", true, "position and depth"},
        {"offset-anchor", "auto", true, "keyword"},
        {"offset-distance", "50%", true, "length"},
        {"offset-path", "ray(45deg closest-side)", true, "ray"},
        {"offset-path", "circle(5px) border-box", true, "shape and box"},
        {"offset-path", "url(#p)", true, "url"},
        {"offset-rotate", "reverse 45deg", true, "keyword and angle"},
        {"offset-rotate", "45deg auto", true, "angle and keyword"},
        {"grid-row-start", "span 2", true, "grid line"},
        {"grid-row-start", "span", false, "span alone"},
        {"-ms-grid-row", "2", true, "grid line"},
        {"grid-column", "1 / 3", true, "two lines"},
        {"grid-column", "span 2 / auto", true, "two lines"},
        {"grid-column", "1 /", false, "second line required"},
        {"grid-area", "1 / 2 / 3 / 4", true, "four lines"},
        {"grid-area", "1 / 2 / 3 / 4 / 5", false, "at most four"},
        {"grid-auto-rows", "100px minmax(10px, auto)", true, "track sizes"},
        {"grid-auto-columns", "1fr fit-content(10px)", true, "track sizes"},
        {"grid-template-columns", "repeat(auto-fill, minmax(100px, 1fr))", true, "track list"},
        {"grid-template-rows", "subgrid", true, "subgrid"},
        {"-ms-grid-columns", "[a] 1fr", true, "track list"},
        {"grid-template-areas", "\"a b\" \"c d\"", true, "strings"},
        {"grid-template-areas", "a b", false, "strings only"},
        {"list-style-type", "disc", true, "custom identifier"},
        {"list-style-type", "\"-\"", true, "string"},
        {"list-style-type", "disc ", true, "white space before the end"},
        {"list-style-type", "disc x", false, "one type"},
        {"text-size-adjust", "80%", true, "percentage"},
        {"vertical-align", "text-top", true, "keyword"},
        {"vertical-align", "-2px", true, "length"},
        {"text-emphasis-style", "filled circle", true, "mark"},
        {"text-emphasis-style", "filled filled", false, "one fill word"},
        {"text-emphasis-style", "open ", true, "white space after the mark"},
        {"text-overflow", "ellipsis", true, "keyword"},
        {"text-overflow", "\"..\" \"..\"", true, "two strings"},
        {"text-overflow", "\"..\" \"..\" \"..\"", false, "at most two"},
        {"quotes", "\"a\" \"b\"", true, "two strings"},
        {"quotes", "\"a\" \"b\" \"c\" \"d\"", true, "four strings"},
        {"quotes", "\"a\"", false, "one string"},
        {"quotes", "\"a\" \"b\" \"c\"", false, "three strings"},
        {"quotes", "auto", true, "keyword"},
        {"tab-size", "4", true, "number"},
    };
    // A verdict changed on purpose may also have to change in the table of outside verdicts, which
    // repeats some of these values, among them "16/9" for aspect-ratio and "-1" for orphans.
    RUN_DECLARATIONS(rows);
}

}  // namespace
