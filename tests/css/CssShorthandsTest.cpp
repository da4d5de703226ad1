// Shorthands: the list splitter, the layer rule and each shorthand's component rules.
#include <string>
#include <vector>

#include "core/PtrVector.h"
#include "css/CssPropertyTable.h"
#include "tests/css/CssTesting.h"

namespace {

// CssSplitList cuts at white space and after a comma, both only outside brackets and quotes, and
// the comma stays at the end of the component it closes. So "a ,b" gives three components: "a",
// "," and "b". Blank text and an unclosed bracket or quote make the split fail.
TEST(CssSplitListTest, ComponentsAtTopLevelWhiteSpaceAndCommas) {
    struct Row {
        const char* value;
        bool ok;
        std::vector<std::string> components;
    };
    const Row rows[] = {
        {"a  b", true, {"a", "b"}},
        {"a(b c) d", true, {"a(b c)", "d"}},
        {"x \"y z\"", true, {"x", "\"y z\""}},
        {"a, b", true, {"a,", "b"}},            // the ',' stays on its component
        {"a ,b", true, {"a", ",", "b"}},        // a comma alone
        {"f(a, b), c", true, {"f(a, b),", "c"}},
        {"a) b", true, {"a)", "b"}},            // a stray ')' is passed over
        {"'a\"b' c", true, {"'a\"b'", "c"}},    // a double quote inside single quotes
        {"\"a'b\" c", true, {"\"a'b\"", "c"}},
        {" \t a \r\n", true, {"a"}},
        {"a(b", false, {}},
        {"\"open", false, {}},
        {"", false, {}},
        {"   ", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        // A new vector for each row, so that the count below covers this row's components alone.
        PtrVector<Streng> out;
        EXPECT_EQ(CssSplitList(String(row.value), out), row.ok);
        // What a failed split leaves in the vector is not pinned.
        if (!row.ok) continue;
        // Fatal on a mismatch, because the loop indexes row.components by the vector's count and
        // could run past its end.
        ASSERT_EQ(out.Count(), static_cast<int>(row.components.size()));
        for (int i = 0; i < out.Count(); ++i) {
            EXPECT_EQ(std::string(out.At(i)->Data().Chars(), out.At(i)->Size()),
                      row.components[i]);
            // Each component is a stream of its own at position 0, ready to be read from the
            // start.
            EXPECT_EQ(out.At(i)->Tell(), 0);
        }
    }
}

// The rule must account for the whole component: "1s2s" begins with a time but has text left over,
// and "2x" is neither a number, a time nor a name. It also refuses "spin,", and since CssSplitList
// leaves commas on, the comma has to be gone before a component gets here.
TEST(CssAnimationLayerTest, EachComponentKind) {
    const struct {
        const char* component;
        bool ok;
    } rows[] = {{"ease-in", true}, {"steps(3)", true}, {"infinite", true}, {"paused", true},
                {"-1s", true},     {"3", true},        {"2.5", true},      {"spin", true},
                {"2x", false},     {"spin,", false},   {"Infinite", true},  // a name then
                {"1s2s", false}};
    for (const auto& row : rows) {
        Streng s = ValueStream(row.component);
        EXPECT_EQ(CssAnimationLayer(s), row.ok) << row.component;
    }
}

// Within a layer each part can be filled only once, and a comma starts the next layer with all
// parts free: "red blue" fails, "red, blue" passes. Two box words fill origin and clip, so a third
// finds no place. A trailing comma fails in all three shorthands, although background passes over
// an empty layer in the middle.
TEST(CssShorthandRows, LayeredShorthands) {
    // In a transition a word goes to the timing function first and to the property name after
    // that. In "ease ease" the first fills the timing and the second the name, while "width
    // height" holds no timing word and so has one name too many. Two times fit, duration and
    // delay, so a third fails.
    const DeclarationRow rows[] = {
        {"background", "url(a.png) no-repeat, red", true, "two layers"},
        {"background", "url(a.png) no-repeat, red,", false, "a trailing comma"},
        {"background", "red blue", false, "two colours in one layer"},
        {"background", "red, blue", true, "one colour in each layer"},
        {"background", "red ,blue", true, "a comma alone still ends the layer"},
        {"background", "red , , blue", true, "an empty layer is passed over"},
        {"background", "center / cover", true, "position and size words"},
        {"background", "10px/20px", true, "position with size"},
        {"background", "10px/", true, "the component may end after the slash"},
        {"background", "10px/x", false, "a size after the slash"},
        {"background", "padding-box content-box", true, "origin, then clip"},
        {"background", "padding-box content-box border-box", false, "a third box"},
        {"background", "fixed scroll", false, "two attachments"},
        {"background", "repeat-x no-repeat", false, "two repeats"},
        {"background", "red url(a.png) fixed", true, "any order"},
        {"background", "linear-gradient(red, blue), red", true, "commas inside a function"},
        {"background", "nonsense", false, "no longhand takes it"},
        {"background", "", false, "empty"},
        {"background", "url(a.png", false, "unbalanced"},
        {"transition", "none", true, "keyword"},
        {"transition", "opacity 1s ease-in 2s", true, "one layer"},
        {"transition", "opacity 1s 2s 3s", false, "three times"},
        {"transition", "opacity 1s, transform 2s", true, "two layers"},
        {"transition", "opacity 1s,", false, "a trailing comma"},
        {"transition", "-webkit-transform 1s", true, "a prefixed property name"},
        {"transition", "all 1s cubic-bezier(0.1, 0.7, 1, 0.1)", true, "timing function"},
        {"transition", "width 1s steps(4, jump-end)", true, "steps"},
        {"transition", "width height", false, "two property names"},
        {"transition", "ease ease", true, "a second timing word is a property name"},
        {"animation", "spin 1s ease-in infinite", true, "any order"},
        {"animation", "infinite ease-in 1s spin", true, "any order"},
        {"animation", "spin 1s, fade 2s", true, "comma-separated animations"},
        {"animation", "spin 1s,", false, "a trailing comma"},
        {"animation", "spin 2x", false, "no kind takes 2x"},
        {"animation", "", false, "empty"},
    };
    // The macro takes the row count from sizeof, so rows must stay an array and not become a
    // pointer. A property name that the table lacks fails here as well.
    RUN_DECLARATIONS(rows);
}

// Border and outline take width, style and colour in any order, each at most once. An outline also
// needs its style: "1px red" fails, with a lone "0" as the exception.
TEST(CssShorthandRows, BorderOutlineAndDecoration) {
    // In border-image plain numbers are told apart by position: of "30 20 10", 30 is the slice, 20
    // the width and 10 the outset. The style list takes one to four words.
    const DeclarationRow rows[] = {
        {"border", "0", true, "zero"},
        {"border", "1px solid red", true, "width, style, colour"},
        {"border", "red solid 1px", true, "any order"},
        {"border", "solid", true, "style alone"},
        {"border", "solid dashed", false, "two styles"},
        {"border", "1px 2px", false, "two widths"},
        {"border", "red blue", false, "two colours"},
        {"border", "#fff;x", true, "the colour's end is not examined"},
        {"border", "", false, "empty"},
        {"border-inline-end", "thick double #000", true, "border family"},
        {"column-rule", "dotted", true, "border family"},
        {"border-image", "url(a.png) 30 round", true, "source, slice, repeat"},
        {"border-image", "url(a.png) 30 20 10 stretch", true, "slice, width, outset"},
        {"border-image", "url(a.png) / 30", false, "a slash component"},
        {"border-image", "round round", false, "two repeats"},
        {"border-style", "solid dashed", true, "two styles"},
        {"border-style", "solid dashed dotted double", true, "four styles"},
        {"border-style", "solid dashed dotted double groove", false, "five components"},
        {"border-style", "solid red", false, "styles only"},
        {"border-inline-style", "dotted", true, "logical row"},
        {"outline", "0", true, "zero"},
        {"outline", "solid 1px red", true, "style, width, colour"},
        {"outline", "auto", true, "style alone"},
        {"outline", "invert dotted", true, "keyword colour"},
        {"outline", "1px red", false, "no style"},
        {"outline", "solid solid", false, "two styles"},
        {"text-decoration", "underline wavy red 2px", true, "line, style, colour, thickness"},
        {"text-decoration", "none", true, "line"},
        {"text-decoration", "underline overline", false, "one line keyword"},
        {"text-decoration", "blink", false, "no longhand takes it"},
    };
    RUN_DECLARATIONS(rows);
}

TEST(CssShorthandRows, MaskLayers) {
    const DeclarationRow rows[] = {
        {"mask", "none", true, "keyword"},
        {"mask", "url(a.png) no-repeat", true, "image and repeat"},
        {"mask", "linear-gradient(red, blue)", true, "commas inside a function stay in its layer"},
        {"mask", "url(a.png), url(b.png)", true, "two layers"},
        {"mask", "left top / 10px", true, "position with size"},
        {"mask", "left top /", false, "a size after the slash"},
        {"mask", "url(a.png),", false, "an empty layer"},
        {"mask", "url(a.png) ???", true, "what follows the matched parts is not examined"},
        {"mask", "???", false, "nothing matches"},
        {"mask", "", false, "empty"},
    };
    RUN_DECLARATIONS(rows);
}

}  // namespace
