// The colour map of the named colours, and the colour piece of the value grammar.
#include "css/CssColor.h"

#include "core/HashMap.h"
#include "css/CssGrammar.h"
#include "css/detail/CssScan.h"

using namespace css_detail;

namespace {

// #RRGGBB written as in style sheets, stored red in the low byte.
constexpr uint32_t Rgb(uint32_t rrggbb) {
    // Green is in the middle byte in both layouts, so only red and blue change places: 0xFFA500
    // gives 0xFF | 0xA500 | 0, which is 0x00A5FF.
    return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
}

}  // namespace

// Row order matters, because the map is filled from top to bottom. Silver is the one repeated name
// whose two values differ: 0xAAA9AD here is replaced by 0xC0C0C0 further down. Names must be in
// lower case, since ColorNameLookup lowers its key before the search, and the null name at the end
// stops the count of rows.
const CssColorName CssColorNames[] = {
    {"red", Rgb(0xFF0000)},
    {"maroon", Rgb(0x800000)},
    {"orange", Rgb(0xFFA500)},
    {"yellow", Rgb(0xFFFF00)},
    {"olive", Rgb(0x808000)},
    {"purple", Rgb(0x800080)},
    {"fuchsia", Rgb(0xFF00FF)},
    {"white", Rgb(0xFFFFFF)},
    {"lime", Rgb(0x00FF00)},
    {"green", Rgb(0x008000)},
    {"navy", Rgb(0x000080)},
    {"blue", Rgb(0x0000FF)},
    {"aqua", Rgb(0x00FFFF)},
    {"teal", Rgb(0x008080)},
    {"black", Rgb(0x000000)},
    {"silver", Rgb(0xAAA9AD)},
    {"gray", Rgb(0x808080)},
    // The named colours, alphabetical; a name that stands above comes again here and wins.
    {"aliceblue", Rgb(0xF0F8FF)},
    {"antiquewhite", Rgb(0xFAEBD7)},
    {"aqua", Rgb(0x00FFFF)},
    {"aquamarine", Rgb(0x7FFFD4)},
    {"azure", Rgb(0xF0FFFF)},
    {"beige", Rgb(0xF5F5DC)},
    {"bisque", Rgb(0xFFE4C4)},
    {"black", Rgb(0x000000)},
    {"blanchedalmond", Rgb(0xFFEBCD)},
    {"blue", Rgb(0x0000FF)},
    {"blueviolet", Rgb(0x8A2BE2)},
    {"brown", Rgb(0xA52A2A)},
    {"burlywood", Rgb(0xDEB887)},
    {"cadetblue", Rgb(0x5F9EA0)},
    {"chartreuse", Rgb(0x7FFF00)},
    {"chocolate", Rgb(0xD2691E)},
    {"coral", Rgb(0xFF7F50)},
    {"cornflowerblue", Rgb(0x6495ED)},
    {"cornsilk", Rgb(0xFFF8DC)},
    {"crimson", Rgb(0xDC143C)},
    {"cyan", Rgb(0x00FFFF)},
    {"darkblue", Rgb(0x00008B)},
    {"darkcyan", Rgb(0x008B8B)},
    {"darkgoldenrod", Rgb(0xB8860B)},
    {"darkgray", Rgb(0xA9A9A9)},
    {"darkgreen", Rgb(0x006400)},
    {"darkgrey", Rgb(0xA9A9A9)},
    {"darkkhaki", Rgb(0xBDB76B)},
    {"darkmagenta", Rgb(0x8B008B)},
    {"darkolivegreen", Rgb(0x556B2F)},
    {"darkorange", Rgb(0xFF8C00)},
    {"darkorchid", Rgb(0x9932CC)},
    {"darkred", Rgb(0x8B0000)},
    {"darksalmon", Rgb(0xE9967A)},
    {"darkseagreen", Rgb(0x8FBC8F)},
    {"darkslateblue", Rgb(0x483D8B)},
    {"darkslategray", Rgb(0x2F4F4F)},
    {"darkslategrey", Rgb(0x2F4F4F)},
    {"darkturquoise", Rgb(0x00CED1)},
    {"darkviolet", Rgb(0x9400D3)},
    {"deeppink", Rgb(0xFF1493)},
    {"deepskyblue", Rgb(0x00BFFF)},
    {"dimgray", Rgb(0x696969)},
    {"dimgrey", Rgb(0x696969)},
    {"dodgerblue", Rgb(0x1E90FF)},
    {"firebrick", Rgb(0xB22222)},
    {"floralwhite", Rgb(0xFFFAF0)},
    {"forestgreen", Rgb(0x228B22)},
    {"fuchsia", Rgb(0xFF00FF)},
    {"gainsboro", Rgb(0xDCDCDC)},
    {"ghostwhite", Rgb(0xF8F8FF)},
    {"gold", Rgb(0xFFD700)},
    {"goldenrod", Rgb(0xDAA520)},
    {"gray", Rgb(0x808080)},
    {"green", Rgb(0x008000)},
    {"greenyellow", Rgb(0xADFF2F)},
    {"grey", Rgb(0x808080)},
    {"honeydew", Rgb(0xF0FFF0)},
    {"hotpink", Rgb(0xFF69B4)},
    {"indianred", Rgb(0xCD5C5C)},
    {"indigo", Rgb(0x4B0082)},
    {"ivory", Rgb(0xFFFFF0)},
    {"khaki", Rgb(0xF0E68C)},
    {"lavender", Rgb(0xE6E6FA)},
    {"lavenderblush", Rgb(0xFFF0F5)},
    {"lawngreen", Rgb(0x7CFC00)},
    {"lemonchiffon", Rgb(0xFFFACD)},
    {"lightblue", Rgb(0xADD8E6)},
    {"lightcoral", Rgb(0xF08080)},
    {"lightcyan", Rgb(0xE0FFFF)},
    {"lightgoldenrodyellow", Rgb(0xFAFAD2)},
    {"lightgray", Rgb(0xD3D3D3)},
    {"lightgreen", Rgb(0x90EE90)},
    {"lightgrey", Rgb(0xD3D3D3)},
    {"lightpink", Rgb(0xFFB6C1)},
    {"lightsalmon", Rgb(0xFFA07A)},
    {"lightseagreen", Rgb(0x20B2AA)},
    {"lightskyblue", Rgb(0x87CEFA)},
    {"lightslategray", Rgb(0x778899)},
    {"lightslategrey", Rgb(0x778899)},
    {"lightsteelblue", Rgb(0xB0C4DE)},
    {"lightyellow", Rgb(0xFFFFE0)},
    {"lime", Rgb(0x00FF00)},
    {"limegreen", Rgb(0x32CD32)},
    {"linen", Rgb(0xFAF0E6)},
    {"magenta", Rgb(0xFF00FF)},
    {"maroon", Rgb(0x800000)},
    {"mediumaquamarine", Rgb(0x66CDAA)},
    {"mediumblue", Rgb(0x0000CD)},
    {"mediumorchid", Rgb(0xBA55D3)},
    {"mediumpurple", Rgb(0x9370DB)},
    {"mediumseagreen", Rgb(0x3CB371)},
    {"mediumslateblue", Rgb(0x7B68EE)},
    {"mediumspringgreen", Rgb(0x00FA9A)},
    {"mediumturquoise", Rgb(0x48D1CC)},
    {"mediumvioletred", Rgb(0xC71585)},
    {"midnightblue", Rgb(0x191970)},
    {"mintcream", Rgb(0xF5FFFA)},
    {"mistyrose", Rgb(0xFFE4E1)},
    {"moccasin", Rgb(0xFFE4B5)},
    {"navajowhite", Rgb(0xFFDEAD)},
    {"navy", Rgb(0x000080)},
    {"oldlace", Rgb(0xFDF5E6)},
    {"olive", Rgb(0x808000)},
    {"olivedrab", Rgb(0x6B8E23)},
    {"orange", Rgb(0xFFA500)},
    {"orangered", Rgb(0xFF4500)},
    {"orchid", Rgb(0xDA70D6)},
    {"palegoldenrod", Rgb(0xEEE8AA)},
    {"palegreen", Rgb(0x98FB98)},
    {"paleturquoise", Rgb(0xAFEEEE)},
    {"palevioletred", Rgb(0xDB7093)},
    {"papayawhip", Rgb(0xFFEFD5)},
    {"peachpuff", Rgb(0xFFDAB9)},
    {"peru", Rgb(0xCD853F)},
    {"pink", Rgb(0xFFC0CB)},
    {"plum", Rgb(0xDDA0DD)},
    {"powderblue", Rgb(0xB0E0E6)},
    {"purple", Rgb(0x800080)},
    {"rebeccapurple", Rgb(0x663399)},
    {"red", Rgb(0xFF0000)},
    {"rosybrown", Rgb(0xBC8F8F)},
    {"royalblue", Rgb(0x4169E1)},
    {"saddlebrown", Rgb(0x8B4513)},
    {"salmon", Rgb(0xFA8072)},
    {"sandybrown", Rgb(0xF4A460)},
    {"seagreen", Rgb(0x2E8B57)},
    {"seashell", Rgb(0xFFF5EE)},
    {"sienna", Rgb(0xA0522D)},
    {"silver", Rgb(0xC0C0C0)},
    {"skyblue", Rgb(0x87CEEB)},
    {"slateblue", Rgb(0x6A5ACD)},
    {"slategray", Rgb(0x708090)},
    {"slategrey", Rgb(0x708090)},
    {"snow", Rgb(0xFFFAFA)},
    {"springgreen", Rgb(0x00FF7F)},
    {"steelblue", Rgb(0x4682B4)},
    {"tan", Rgb(0xD2B48C)},
    {"teal", Rgb(0x008080)},
    {"thistle", Rgb(0xD8BFD8)},
    {"tomato", Rgb(0xFF6347)},
    {"turquoise", Rgb(0x40E0D0)},
    {"violet", Rgb(0xEE82EE)},
    {"wheat", Rgb(0xF5DEB3)},
    {"white", Rgb(0xFFFFFF)},
    {"whitesmoke", Rgb(0xF5F5F5)},
    {"yellow", Rgb(0xFFFF00)},
    {"yellowgreen", Rgb(0x9ACD32)},
    {nullptr, 0xFFFFFFFF},
};

namespace {

const HashMap<uint32_t, String>& ColorMap() {
    // Built once, on the first lookup; later rows replace earlier ones of the same name.
    static const HashMap<uint32_t, String> map = [] {
        // The value type comes first in this map and the key type second: a String leads to a
        // colour.
        HashMap<uint32_t, String> built;
        int rows = 0;
        while (CssColorNames[rows].name) ++rows;
        // Room for all rows is set aside before the filling; repeated names make the final number
        // of entries smaller than `rows`.
        built.SetCapacity(rows + 1);
        for (int i = 0; i < rows; ++i) built.Set(String(CssColorNames[i].name), CssColorNames[i].color);
        return built;
    }();
    return map;
}

// An unsigned channel of rgb() and hsl(): at most 255, or at most 100 with '%'.
bool Channel(Streng& s) {
    double value;
    if (!s.ReadDouble(value, Streng::kNumberNoSign)) return false;
    // The '%' must follow the number directly. The limit depends on it: "100%" passes and "101%"
    // fails, while a plain 101 is accepted.
    if (s.MatchChar('%')) return value <= 100;
    return value <= 255;
}

bool Separator(Streng& s, char c) {
    // White space is optional on both sides of the byte. ColorFunction also uses this for the
    // closing ')', so white space after the bracket is consumed as well.
    s.SkipWhite();
    if (!s.MatchChar(c)) return false;
    s.SkipWhite();
    return true;
}

bool ThreeChannels(Streng& s) {
    s.SkipWhite();
    // Each channel is judged by itself, so plain numbers and percentages may be mixed, as in
    // "rgb(255, 0, 50%)".
    return Channel(s) && Separator(s, ',') && Channel(s) && Separator(s, ',') && Channel(s);
}

bool ColorFunction(Streng& s) {
    // The bracket is part of the literal, so "rgb(" cannot match the start of "rgba(" and the
    // order of these tests is free.
    if (s.MatchLiteral("rgb(") || s.MatchLiteral("hsl(")) {
        return ThreeChannels(s) && Separator(s, ')');
    }
    if (s.MatchLiteral("rgba(") || s.MatchLiteral("hsla(")) {
        double alpha;
        // Reading without a sign keeps alpha from going below 0, and the comparison keeps it from
        // going above 1. A percentage is not accepted here: after "0.5%" the '%' stands where ')'
        // is expected.
        return ThreeChannels(s) && Separator(s, ',') && s.ReadDouble(alpha, Streng::kNumberNoSign) &&
               alpha <= 1 && Separator(s, ')');
    }
    // This function separates its arguments by white space instead of commas, with an optional
    // alpha after '/', as in "hwb(120 0% 0% / 50%)".
    if (s.MatchLiteral("hwb(")) {
        s.SkipWhite();
        if (!CssAngle(s, kCssAngleBare)) return false;
        s.SkipWhite();
        if (!CssPercentage(s)) return false;
        s.SkipWhite();
        if (!CssPercentage(s)) return false;
        s.SkipWhite();
        // Without the '/' the scanner must already stand at ')'; with it, a number or percentage
        // is compulsory.
        if (s.MatchChar('/')) {
            s.SkipWhite();
            if (!CssNumberOptPercent(s)) return false;
            s.SkipWhite();
        }
        return s.MatchChar(')');
    }
    return false;
}

}  // namespace

bool ColorNameLookup(const String& name, Color& out) {
    // The lowering is done on a copy, so the caller's name stays as it was. `out` is written only
    // when the name is found.
    String key(name);
    key.MakeLower();
    const uint32_t* found = ColorMap().Lookup(key);
    if (!found) return false;
    out = Color(*found);
    return true;
}

bool CssColor(Streng& s) {
    // Gives the position back on every return that does not go through Keep, so a caller can try
    // another reading of the same text after a false.
    Restore r(s);
    if (s.MatchAnyLiteralNoCase("currentcolor", "transparent", "-webkit-focus-ring-color", nullptr))
        return r.Keep();
    if (s.MatchChar('#')) {
        String digits;
        if (!s.ReadHexDigits(&digits)) return false;
        // The whole run of hex digits is counted, so "#12345" is refused instead of being read as
        // "#123" with a rest. No colour name starts with '#', so a failure here is final.
        const int n = digits.Length();
        return (n == 3 || n == 6 || n == 8) && r.Keep();
    }
    if (ColorFunction(s)) return r.Keep();
    // A failed function may have moved the scanner past "rgb(" and some channels. Restore acts
    // only when the method ends, so the name lookup needs this explicit step back.
    s.Seek(r.Start());
    String name;
    Color color;
    // The identifier is read in full before the lookup, so "redder" is not taken for "red". The
    // colour found is dropped; only its existence counts.
    return s.ReadIdentifier(name) && ColorNameLookup(name, color) && r.Keep();
}

bool CssColorAt(Streng& s) { return CssColor(s); }

// The literal test takes the lower-case spelling directly; other spellings of the word still pass
// through CssColor, which ignores case for it.
bool CssTransparentOrColor(Streng& s) { return s.MatchLiteral("transparent") || CssColorAt(s); }
