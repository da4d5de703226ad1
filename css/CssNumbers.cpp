// Numbers, units, calc(), strings, identifiers and the small functions of the value grammar.
#include "css/CssGrammar.h"
#include "css/detail/CssScan.h"

using namespace css_detail;

namespace {

// All numeric readers below go through here, so a change to what counts as a number is made once.
// Flags 0 permits a sign; Streng::kNumberNoSign refuses one.
bool ReadNumber(Streng& s, double& value, int flags) { return s.ReadDouble(value, flags); }

// A number followed by '%' or a unit; with zeroOk, a bare 0 too; with bareOk, any bare number.
bool NumberWithUnit(Streng& s, int flags, bool percentOk, bool zeroOk, bool bareOk) {
    // Restore puts the cursor back unless Keep is called, so callers can try another reading from
    // the same place after a failure.
    Restore r(s);
    double value = 0;
    if (!ReadNumber(s, value, 0)) return false;
    if (percentOk && s.MatchChar('%')) return r.Keep();
    if (CssLengthUnit(s, flags)) return r.Keep();
    // With zeroOk alone, "0" and "0.0" pass and "12" fails, because the test is on the value read
    // and not on its spelling. bareOk lets "12" through as well.
    if (bareOk || (zeroOk && value == 0)) return r.Keep();
    return false;
}

// The caller's parse runs while the argument is evaluated. The stream is passed by reference, so
// AtEnd sees the cursor where that parse left it.
bool AtEndAfter(Streng& s, bool matched) {
    if (matched && s.AtEnd()) return true;
    return false;
}

}  // namespace

bool CssNumber(Streng& s) {
    double value;
    return ReadNumber(s, value, 0);
}

bool CssNumberWhole(Streng& s) {
    Restore r(s);
    return AtEndAfter(s, CssNumber(s)) && r.Keep();
}

bool CssInteger(Streng& s, int flags) {
    int value;
    // The flag is a prohibition: without kCssIntegerNoMinus a minus is accepted.
    return s.ReadInt(value, !(flags & kCssIntegerNoMinus));
}

bool CssNumberOptPercent(Streng& s) {
    if (!CssNumber(s)) return false;
    // The result is dropped on purpose: "50" and "50%" both succeed, and only the cursor differs.
    s.MatchChar('%');
    return true;
}

bool CssNumberOptPercentWhole(Streng& s) {
    Restore r(s);
    return AtEndAfter(s, CssNumberOptPercent(s)) && r.Keep();
}

bool CssNumberPercentThenWhite(Streng& s) {
    if (!CssNumberOptPercent(s)) return false;
    s.SkipWhite();
    return true;
}

// Takes "5" at the end or "5 " with its white space consumed; "5px" fails and rewinds.
bool CssNumberThenSeparator(Streng& s) {
    Restore r(s);
    if (!CssNumber(s)) return false;
    if (s.SkipWhite() > 0 || s.AtEnd()) return r.Keep();
    return false;
}

bool CssPercentage(Streng& s) {
    Restore r(s);
    return CssNumber(s) && s.MatchChar('%') && r.Keep();
}

bool CssPercentageWhole(Streng& s) {
    Restore r(s);
    return AtEndAfter(s, CssPercentage(s)) && r.Keep();
}

bool CssLengthUnit(Streng& s, int flags) {
    // No unit here is the start of another, so their order is free. The nullptr ends the variadic
    // list and must stay last.
    if (s.MatchAnyLiteral("px", "em", "pt", "pc", "in", "cm", "mm", "rem", "ex", "ch", "vw", "vh",
                          "vmin", "vmax", "Q", nullptr))
        return true;
    return (flags & kCssUnitFr) && s.MatchLiteral("fr");
}

bool CssLengthOnly(Streng& s, int flags) {
    // The function hands itself to CssCalc as the operand reader, so a nested calc() and its
    // operands obey the same rules as the outer value. Percentages are refused here; CssLength is
    // the variant that adds them.
    return CssCalc(CssLengthOnly, s, flags) || NumberWithUnit(s, flags, false, true, false);
}

bool CssLengthOnlyWhole(Streng& s) {
    Restore r(s);
    return AtEndAfter(s, CssLengthOnly(s, 0)) && r.Keep();
}

bool CssNumberUnit(Streng& s, int flags) {
    return CssCalc(CssNumberUnit, s, flags) || NumberWithUnit(s, flags, false, true, true);
}

bool CssNumberUnitWhole(Streng& s) {
    Restore r(s);
    return AtEndAfter(s, CssNumberUnit(s, 0)) && r.Keep();
}

bool CssNumberPercentUnit(Streng& s, int flags) {
    return CssCalc(CssNumberPercentUnit, s, flags) || NumberWithUnit(s, flags, true, true, true);
}

bool CssNumberPercentUnitWhole(Streng& s) {
    Restore r(s);
    return AtEndAfter(s, CssNumberPercentUnit(s, 0)) && r.Keep();
}

bool CssLength(Streng& s, int flags) {
    return CssCalc(CssLength, s, flags) || NumberWithUnit(s, flags, true, true, false);
}

bool CssLengthWhole(Streng& s) {
    Restore r(s);
    return AtEndAfter(s, CssLength(s, 0)) && r.Keep();
}

// "45deg" and "0" pass; a bare "45" needs kCssAngleBare.
bool CssAngle(Streng& s, int flags) {
    Restore r(s);
    double value = 0;
    if (!ReadNumber(s, value, 0)) return false;
    if (s.MatchAnyLiteral("deg", "rad", "turn", "grad", nullptr)) return r.Keep();
    if (value == 0 || (flags & kCssAngleBare)) return r.Keep();
    return false;
}

bool CssTime(Streng& s, int flags) {
    Restore r(s);
    double value = 0;
    // Negative times are refused unless kCssTimeSigned is set.
    if (!ReadNumber(s, value, (flags & kCssTimeSigned) ? 0 : Streng::kNumberNoSign)) return false;
    if (s.MatchAnyWhole("ms", "s", nullptr)) return r.Keep();
    if (value == 0) return r.Keep();
    return false;
}

bool CssResolution(Streng& s) {
    Restore r(s);
    double value;
    if (!ReadNumber(s, value, Streng::kNumberNoSign)) return false;
    // A unit is required even after 0, unlike for lengths, angles and times.
    return s.MatchAnyLiteral("dpi", "dpcm", "dppx", "x", nullptr) && r.Keep();
}

// Reads operands separated by + - * / up to the closing parenthesis. For lengths, "calc(2 * 3px)"
// passes: 2 is a factor because '*' follows, then 3px sets innerSeen. "calc(2 * 3)" fails, since
// neither operand is a length.
bool CssCalc(CssPiece inner, Streng& s, int flags) {
    Restore r(s);
    if (!s.MatchLiteral("calc(")) return false;
    // inner may call CssCalc again, so the depth is limited before the recursion to protect the
    // stack.
    NestingGuard nesting;
    if (nesting.TooDeep()) return false;
    bool innerSeen = false;
    char op = 0;
    for (;;) {
        s.SkipWhite();
        // On failure inner must leave the cursor unmoved, because the branch below rereads the
        // same characters as a plain number.
        bool operand = inner(s, flags);
        if (operand) {
            innerSeen = true;
        } else {
            // A plain number scales or divides: after '*' or '/', or before '*'.
            const int at = s.Tell();
            if (!CssNumber(s)) return false;
            s.SkipWhite();
            const bool factor = op == '*' || op == '/' || Peek(s) == '*';
            // The look ahead also consumed white space, so go back and read the number again once
            // its role is known.
            s.Seek(at);
            if (!factor || !CssNumber(s)) return false;
        }
        s.SkipWhite();
        if (s.MatchChar(')')) return innerSeen && r.Keep();
        const int c = Peek(s);
        if (c != '+' && c != '-' && c != '*' && c != '/') return false;
        op = static_cast<char>(c);
        s.Skip(1);
    }
}

bool CssString(Streng& s) {
    const int c = Peek(s);
    if (c != '"' && c != '\'') return false;
    Restore r(s);
    String text;
    return s.ReadQuoted(static_cast<char>(c), text, Streng::kDelimitedBare) && r.Keep();
}

// Only looks: the cursor stays on the backslash. A backslash that is the last byte, or that
// precedes white space, is no escape.
bool CssEscape(Streng& s) {
    const int at = s.Tell();
    const String& data = s.Data();
    if (at + 1 >= data.Length() || data.Chars()[at] != '\\') return false;
    return !IsWhiteByte(static_cast<unsigned char>(data.Chars()[at + 1]));
}

bool CssIsNameStart(int c) {
    // Every value above 127 counts, so UTF-8 names pass byte by byte without decoding. A negative
    // end marker from Peek fails all the tests.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c > 127;
}

bool CssIsNameChar(int c) { return CssIsNameStart(c) || IsDigitByte(c) || c == '-'; }

bool CssIdentifier(Streng& s) {
    Restore r(s);
    const int first = Peek(s);
    if (first < 0) return false;
    if (first == '-') {
        s.Skip(1);
        if (!CssEscape(s)) {
            const int next = Peek(s);
            // After one dash, "-a" and "--x" go on, while "-1" is refused.
            if (next != '-' && !CssIsNameStart(next)) return false;
        }
    } else if (!CssIsNameStart(first) && !CssEscape(s)) {
        return false;
    }
    for (;;) {
        const int c = Peek(s);
        if (c == '\\') {
            s.Skip(1);
            if (s.AtEnd()) break;
            s.Skip(1);
        } else if (c >= 0 && CssIsNameChar(c)) {
            s.Skip(1);
        } else {
            break;
        }
    }
    return r.Keep();
}

// Narrower than CssIdentifier at the start, with ASCII letters, '_' or '-' only, but it permits
// '.' later. No Restore is needed, since the only failure comes before the cursor moves.
bool CssCustomIdent(Streng& s) {
    const int first = Peek(s);
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '_' ||
          first == '-'))
        return false;
    s.Skip(1);
    for (;;) {
        const int c = Peek(s);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigitByte(c) || c == '-' ||
            c == '.' || c == '_') {
            s.Skip(1);
        } else if (c == '\\' && s.Tell() + 1 < s.Size()) {
            s.Skip(2);  // an escape carries the byte after it; a last backslash ends the name
        } else {
            return true;
        }
    }
}

bool CssCustomIdentWhole(Streng& s) {
    Restore r(s);
    return AtEndAfter(s, CssCustomIdent(s)) && r.Keep();
}

bool CssPropertyNameToken(Streng& s) {
    const int first = Peek(s);
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return false;
    s.Skip(1);
    for (;;) {
        const int c = Peek(s);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigitByte(c) || c == '-'))
            return true;
        s.Skip(1);
    }
}

bool CssAttr(Streng& s) {
    Restore r(s);
    if (!s.MatchLiteral("attr(") || !CssCustomIdent(s)) return false;
    s.SkipWhite();
    // The type word is optional, so the result is ignored. Longer words precede their own
    // prefixes: "integer" before "in" and "string" before "s".
    s.MatchAnyLiteral("string", "color", "url", "integer", "number", "length", "angle", "deg",
                      "grad", "rad", "turn", "time", "frequency", "Hz", "kHz", "%", "px", "em",
                      "pt", "pc", "in", "cm", "mm", "rem", "ex", "ch", "vw", "vh", "vmin", "vmax",
                      "Q", "ms", "s", nullptr);
    if (s.MatchChar(',')) {
        s.SkipWhite();
        // The fallback may be anything balanced; CssSkipBalanced also consumes the parenthesis
        // that closes attr(.
        return CssSkipBalanced(s) && r.Keep();
    }
    return s.MatchChar(')') && r.Keep();
}

// Starts inside an already open parenthesis and stops after its partner. In "a(b) c)" depth goes
// 1, then 0, and the last ')' ends it. Input that ends earlier fails.
bool CssSkipBalanced(Streng& s) {
    Restore r(s);
    int depth = 0;
    for (;;) {
        const int c = Peek(s);
        if (c < 0) return false;
        // Quoted text is skipped as a unit so that a parenthesis inside it is not counted.
        if (c == '"' || c == '\'') {
            String text;
            if (!s.ReadQuoted(static_cast<char>(c), text, 0)) return false;
            continue;
        }
        s.Skip(1);
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 0) return r.Keep();
            --depth;
        }
    }
}

bool CssCounterFunction(Streng& s) {
    Restore r(s);
    if (s.MatchLiteral("counters(")) {
        s.SkipWhite();
        if (!CssIdentifier(s)) return false;
        s.SkipWhite();
        // The separator string may be left out, but once a comma follows the name a string is
        // required before any style.
        if (s.MatchChar(')')) return r.Keep();
        if (!s.MatchChar(',')) return false;
        s.SkipWhite();
        if (!CssString(s)) return false;
    } else if (s.MatchLiteral("counter(")) {
        s.SkipWhite();
        if (!CssIdentifier(s)) return false;
    } else {
        return false;
    }
    s.SkipWhite();
    if (s.MatchChar(',')) {
        s.SkipWhite();
        if (!CssCounterStyle(s)) return false;
        s.SkipWhite();
    }
    return s.MatchChar(')') && r.Keep();
}

// symbols() goes first, because CssIdentifier would accept the bare word "symbols" and leave its
// parenthesis unread.
bool CssCounterStyle(Streng& s) { return CssSymbols(s) || CssIdentifier(s); }

bool CssSymbols(Streng& s) {
    Restore r(s);
    if (!s.MatchLiteral("symbols(")) return false;
    s.SkipWhite();
    if (!s.MatchAnyLiteral("cyclic", "numeric", "alphabetic", "symbolic", "fixed", nullptr))
        return false;
    for (;;) {
        s.SkipWhite();
        // The list may be empty, so "symbols(cyclic)" is accepted.
        if (s.MatchChar(')')) return r.Keep();
        if (!CssString(s) && !CssImage(s)) return false;
    }
}
