// Cases whose verdict an independent CSS validator gave. Where this validator answers otherwise
// on purpose, the row says why; every other row must agree with the outside verdict.
#include <string>

#include "tests/css/CssTesting.h"

namespace {

// Runs property and value pairs through Declaration and compares each answer with a verdict
// recorded from outside. A row with a null reason must give the recorded verdict; a row with a
// reason must give exactly the opposite. A changed rule therefore shows up in both kinds of row,
// also when a listed difference disappears. The rows share no state, so their order is free.
struct OutsideCase {
    const char* property;
    const char* value;
    bool outside;        // the independent validator's verdict
    // This pointer alone flips the expectation; its text only reaches the failure message.
    const char* differs; // why this validator answers the opposite, or null
};

// The verdict column stays the outside one even where the answers differ: "Normal" is recorded as
// true and expected to be refused, the empty transform is recorded as false and expected to be
// accepted.
const OutsideCase kCases[] = {
    {"animation-direction", "normal reverse", false, nullptr},
    {"padding", "1px 2px 3px 4px 5px", false, nullptr},
    {"quotes", "\"a\" \"b\" \"c\"", false, nullptr},
    {"font-language-override", "\"ENG\" junk", false, nullptr},
    {"background-image", "linear-gradient(45foo, red, blue)", false, nullptr},
    {"will-change", "opacity,", false, nullptr},
    {"transition-timing-function", "cubic-bezier(2,0,0,1)", false, nullptr},
    {"max-width", "fit-content(1px) junk", false, nullptr},
    {"width", "calc(100% / 3)", true, nullptr},
    {"animation", "spin 1s, fade 2s", true, nullptr},
    {"mask", "linear-gradient(red, blue)", true, nullptr},
    {"background-position", "0 0", true, nullptr},
    {"color", "rebeccapurple", true, nullptr},
    {"display", "flow-root", true, nullptr},
    {"display", "inline-block", true, nullptr},
    {"transform", "translate(10px, 20%) rotate(45deg)", true, nullptr},
    {"grid-template-columns", "repeat(auto-fill, minmax(100px, 1fr))", true, nullptr},
    {"box-shadow", "inset 0 0 5px red", true, nullptr},
    // Deliberate differences.
    {"animation-direction", "Normal", true, "keywords are case-sensitive"},
    {"all", "inherit", true, "unset is the one global keyword"},
    {"aspect-ratio", "16/9", true, "white space before the slash"},
    {"color", "hsl(300, 50%, 50%)", true, "hue capped at 255"},
    {"color", "#abcd", true, "four hex digits are no colour"},
    {"color", "rgb(255 0 0)", true, "rgb() wants commas"},
    {"outline", "1px red", true, "an outline needs its style"},
    {"clip-path", "circle(at 50% 50%)", true, "circle() wants its radius"},
    {"clip-path", "polygon(evenodd, 0 0, 1px 0, 0 1px)", true, "no comma after the fill rule"},
    {"font-family", "Times New Roman", true, "a last bare name holds no space"},
    {"transform", "", false, "an empty transform is valid"},
    {"direction", "ltr garbage", false, "the rest after the keyword is not examined"},
    {"animation-timing-function", "cubic-bezier(2,0,0,1)", false, "no range check here"},
    {"orphans", "-1", true, "the count has no minus"},
};

TEST(CssIndependentCases, VerdictsAgreeOrTheDifferenceIsNamed) {
    for (const OutsideCase& c : kCases) {
        // The null test is needed because a std::string must not be built from a null pointer.
        SCOPED_TRACE(std::string(c.property) + ": '" + c.value + "'" +
                     (c.differs ? std::string(" (") + c.differs + ")" : std::string()));
        // For hsl(300, 50%, 50%) outside is true and differs is set, so false is expected.
        EXPECT_EQ(Declaration(c.property, c.value), c.differs ? !c.outside : c.outside);
    }
}

}  // namespace
