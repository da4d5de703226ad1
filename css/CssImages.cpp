// Positions, images and their functions, gradients, basic shapes, radii and background sizes.
#include "core/PtrVector.h"
#include "css/CssGrammar.h"
#include "css/detail/CssScan.h"

using namespace css_detail;

namespace {

bool HorizontalKeyword(Streng& s) { return s.MatchAnyLiteral("left", "center", "right", nullptr); }
bool VerticalKeyword(Streng& s) { return s.MatchAnyLiteral("top", "center", "bottom", nullptr); }

bool RequiredWhite(Streng& s) { return s.SkipWhite() > 0; }

}  // namespace

bool CssPosition(Streng& s) {
    // "center" is in both keyword lists. Horizontal is tried first, so a leading "center" counts
    // as horizontal and the next word is looked up among the vertical ones, as in "center top".
    bool horizontal = HorizontalKeyword(s);
    bool vertical = !horizontal && VerticalKeyword(s);
    bool keyword = horizontal || vertical;
    if (keyword && s.SkipWhite() == 0) return true;
    // Either the offset of the keyword just read ("left 10px") or, without a keyword, the first
    // coordinate.
    const bool length = CssLength(s);
    if (length && s.SkipWhite() == 0) return true;
    if (!keyword && !length) return false;
    // The second keyword must belong to the other axis. In "right 10px bottom 5px" the first pair
    // is read above, "bottom" matches here and "5px" is taken as its offset below.
    const bool other = vertical ? HorizontalKeyword(s) : VerticalKeyword(s);
    // Two plain coordinates such as "10px 20px" end here. After a keyword without a partner the
    // white space is already used up, so the branch below reads nothing more.
    if (!keyword && !other) {
        CssLength(s);
    } else if (s.SkipWhite() > 0) {
        CssLength(s);
    }
    return true;
}

bool CssTransformOrigin(Streng& s) {
    if (!CssPosition(s)) return false;
    // An optional third value, which may not be a percentage. In "10px 20px 5px" CssPosition stops
    // after "20px" and "5px" is read here.
    s.SkipWhite();
    CssLengthOnly(s);
    return true;
}

// ---- images

namespace {

// Like the other helpers that read the inside of a function, it starts after the '(' and does not
// put the position back on failure; the Restore of the calling piece does that.
bool ImageSet(Streng& s) {
    for (;;) {
        s.SkipWhite();
        if (s.MatchLiteral("image(")) {
            if (!CssImageFunctionArgs(s)) return false;
        } else if (!CssString(s)) {
            return false;
        }
        int descriptors = 0;
        for (;;) {
            // Try undoes a pass that stops halfway, including its white space, so the ',' or ')'
            // is looked for directly after the last complete descriptor.
            const bool read = Try(s, [&] {
                s.SkipWhite();
                if (s.MatchLiteral("type(")) {
                    s.SkipWhite();
                    if (!CssString(s)) return false;
                    s.SkipWhite();
                    return s.MatchChar(')');
                }
                return CssResolution(s);
            });
            if (!read) break;
            ++descriptors;
        }
        // Each candidate needs at least one type() or resolution: "'a.png' 1x, 'b.png' 2x)" passes
        // with one each, "'a.png')" does not.
        if (descriptors == 0) return false;
        s.SkipWhite();
        if (s.MatchChar(')')) return true;
        if (!s.MatchChar(',')) return false;
    }
}

bool CrossFade(Streng& s) {
    s.SkipWhite();
    // The percentage may stand on either side of the first image. After the image it is optional;
    // when it comes first an image must follow.
    if (CssImage(s)) {
        s.SkipWhite();
        CssPercentage(s);
    } else {
        if (!CssPercentage(s)) return false;
        s.SkipWhite();
        if (!CssImage(s)) return false;
    }
    s.SkipWhite();
    if (!s.MatchChar(',')) return false;
    s.SkipWhite();
    if (!CssColorAt(s) && !CssImage(s)) return false;
    s.SkipWhite();
    return s.MatchChar(')');
}

}  // namespace

bool CssImage(Streng& s) {
    // CrossFade calls CssImage again for its operands, so nested functions recurse. The guard
    // turns too deep a nesting into a plain failure before anything is read, instead of letting
    // the value decide how much stack is used.
    NestingGuard nesting;
    if (nesting.TooDeep()) return false;
    if (CssUrl(s) || CssImageFunction(s)) return true;
    Restore r(s);
    if (s.MatchLiteral("image-set(")) return ImageSet(s) && r.Keep();
    if (CssElementFunction(s)) return r.Keep();
    if (s.MatchLiteral("cross-fade(")) return CrossFade(s) && r.Keep();
    return CssGradient(s) && r.Keep();
}

bool CssImageAt(Streng& s) {
    // CssImage may succeed with text left over; the Restore then takes back the image it has read.
    Restore r(s);
    return CssImage(s) && s.AtEnd() && r.Keep();
}

bool CssImageFunction(Streng& s) {
    Restore r(s);
    return s.MatchLiteral("image(") && CssImageFunctionArgs(s) && r.Keep();
}

bool CssImageFunctionArgs(Streng& s) {
    Restore r(s);
    s.SkipWhite();
    // A direction word must be set off by white space from what follows it.
    if (s.MatchAnyLiteral("ltr", "rtl", nullptr) && !RequiredWhite(s)) return false;
    // A source may end the function or be followed by ',' and a colour; without a source the
    // colour is required. So "url(a)", "url(a), red" and "red" all pass before the ')', but
    // "url(a),)" fails for want of a colour.
    if (CssUrl(s) || CssString(s) || CssElementFunction(s)) {
        s.SkipWhite();
        if (s.MatchChar(')')) return r.Keep();
        if (!s.MatchChar(',')) return false;
    }
    s.SkipWhite();
    if (!CssColor(s)) return false;
    s.SkipWhite();
    return s.MatchChar(')') && r.Keep();
}

bool CssElementFunction(Streng& s) {
    Restore r(s);
    if (!s.MatchLiteral("element(") && !s.MatchLiteral("-moz-element(")) return false;
    s.SkipWhite();
    if (!CssIdReference(s)) return false;
    s.SkipWhite();
    return s.MatchChar(')') && r.Keep();
}

bool CssIdReference(Streng& s) {
    // The '#' is consumed before the name is checked, so a '#' without a name has to be put back.
    Restore r(s);
    return s.MatchChar('#') && CssCustomIdent(s) && r.Keep();
}

// ---- gradients

bool CssSplitArgs(Streng& s, PtrVector<Streng>& list) {
    Restore r(s);
    list.RemoveAll();
    PtrVector<String> pieces;
    // One piece exists before anything is read, so on true the list has at least one element; "()"
    // gives a single empty one.
    String* current = pieces.AppendNew();
    // Starts at 1 because the caller has already consumed the function's own '('.
    int depth = 1;
    for (;;) {
        const int c = Peek(s);
        if (c < 0) {
            list.RemoveAll();
            return false;
        }
        s.Skip(1);
        if (c == ')' && depth == 1) break;
        // Only commas at the function's own level split: "rgb(1,2,3), blue)" gives "rgb(1,2,3)"
        // and "blue", as depth is 2 inside rgb().
        if (c == ',' && depth == 1) {
            current = pieces.AppendNew();
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')') --depth;
        current->AppendChar(static_cast<char>(c));
    }
    for (int i = 0; i < pieces.Count(); ++i) {
        String& piece = *pieces.At(i);
        piece.Trim();
        list.AppendNew()->SetData(piece);
    }
    return r.Keep();
}

bool CssColorStopList(PtrVector<Streng>& list) {
    if (list.Count() < 2) return false;
    for (int i = 0; i < list.Count(); ++i) {
        Streng& stop = *list.At(i);
        // Each element is a Streng with its own position, so it is rewound before it is read.
        stop.Seek(0);
        const bool color = CssTransparentOrColor(stop);
        stop.SkipWhite();
        const bool length = CssLength(stop);
        if (length) {
            stop.SkipWhite();
            CssLength(stop);
        }
        // A stop is a colour with up to two lengths, or lengths alone, and must fill its argument.
        // "red 10% 20%" and "30%" pass, "red x" fails on the leftover.
        if ((!color && !length) || !stop.AtEnd()) return false;
    }
    return true;
}

namespace {

bool LinearGradient(Streng& s, bool prefixed) {
    PtrVector<Streng> args;
    if (!CssSplitArgs(s, args) || args.Count() == 0) return false;
    const String& first = args.At(0)->Data();
    // The prefixed forms name the side itself ("left"), the unprefixed ones need "to" in front.
    // The whole argument is compared, so an argument that is no direction stays in the list as the
    // first colour stop.
    const bool direction =
        prefixed ? first.IsAnyOf("left", "right", "top", "bottom", "top left", "left top",
                                 "top right", "right top", "bottom left", "left bottom",
                                 "bottom right", "right bottom", nullptr)
                 : first.IsAnyOf("to left", "to right", "to top", "to bottom", "to top left",
                                 "to left top", "to top right", "to right top", "to bottom left",
                                 "to left bottom", "to bottom right", "to right bottom", nullptr);
    if (direction) {
        // first may refer into the element removed here, so it must not be used after this.
        args.RemoveIndex(0);
    } else if (IsNumberStart(static_cast<unsigned char>(first.CharAt(0)))) {
        int end = 0;
        const double value = first.ParseDoubleAt(&end);
        const String unit = first.Mid(end, INT_MAX);
        // A number without an angle unit is accepted only when it is zero. Any other number, such
        // as "10px", fails the gradient at once, so the first stop cannot begin with a length.
        if (!unit.IsAnyOf("deg", "turn", "rad", "grad", nullptr) && value != 0) return false;
        args.RemoveIndex(0);
    }
    return CssColorStopList(args);
}

bool RadialGradient(Streng& s) {
    PtrVector<Streng> args;
    if (!CssSplitArgs(s, args) || args.Count() == 0) return false;
    PtrVector<String> words;
    args.At(0)->Data().Split(words, " \t\r\n", String::kSplitTrim);
    bool shape = false;
    bool unknown = false;
    for (int i = 0; i < words.Count(); ++i) {
        const String& word = *words.At(i);
        if (IsNumberStart(static_cast<unsigned char>(word.CharAt(0)))) {
            int end = 0;
            word.ParseIntAt(&end);
            String rest = word.Mid(end, INT_MAX);
            if (!rest.IsEmpty() && !rest.IsAnyOf("%", "px", nullptr)) return false;
        } else if (word.IsAnyOf("circle", "ellipse", "at", "closest-side", "closest-corner",
                                "farthest-side", "farthest-corner", "top", "bottom", "center",
                                nullptr)) {
            shape = true;
        } else {
            // Not an error yet: in "red 10%" the word "red" only shows that the first argument is
            // a colour stop. Numbers set neither flag.
            unknown = true;
        }
    }
    // With a shape word the argument describes the shape and is dropped before the stops are
    // checked. Shape words mixed with unknown ones, as in "circle red", fail.
    if (shape) {
        if (unknown) return false;
        args.RemoveIndex(0);
    }
    return CssColorStopList(args);
}

bool WebkitGradient(Streng& s) {
    s.SkipWhite();
    const bool radial = s.MatchLiteral("radial");
    if (!radial && !s.MatchLiteral("linear")) return false;
    auto comma = [&] {
        s.SkipWhite();
        if (!s.MatchChar(',')) return false;
        s.SkipWhite();
        return true;
    };
    // The arguments are two points, each followed by a radius in the radial form only: "linear,
    // left top, left bottom, from(red), to(blue)". The comma helper also takes the white space on
    // both sides.
    if (!comma() || !CssPosition(s) || !comma()) return false;
    if (radial && !(CssLength(s) && comma())) return false;
    if (!CssPosition(s) || !comma()) return false;
    if (radial && !(CssLength(s) && comma())) return false;
    for (;;) {
        s.SkipWhite();
        if (s.MatchLiteral("from(") || s.MatchLiteral("to(")) {
            s.SkipWhite();
            if (!CssColor(s)) return false;
        } else if (s.MatchLiteral("color-stop(")) {
            s.SkipWhite();
            if (!CssNumberOptPercent(s) || !comma() || !CssColor(s)) return false;
        } else {
            return false;
        }
        s.SkipWhite();
        if (!s.MatchChar(')')) return false;
        s.SkipWhite();
        if (s.MatchChar(')')) return s.AtEnd();
        if (!s.MatchChar(',')) return false;
    }
}

}  // namespace

bool CssGradient(Streng& s) {
    Restore r(s);
    bool ok;
    // The literals include the '(', which leaves the position where CssSplitArgs expects it, with
    // the function already open.
    if (s.MatchAnyLiteral("-webkit-linear-gradient(", "-o-linear-gradient(", "-ms-linear-gradient(",
                          "-moz-linear-gradient(", nullptr)) {
        ok = LinearGradient(s, true);
    } else if (s.MatchAnyLiteral("linear-gradient(", "repeating-linear-gradient(", nullptr)) {
        ok = LinearGradient(s, false);
    } else if (s.MatchAnyLiteral("radial-gradient(", "repeating-radial-gradient(", nullptr)) {
        ok = RadialGradient(s);
    } else if (s.MatchLiteral("-webkit-gradient(")) {
        ok = WebkitGradient(s);
    } else {
        ok = false;
    }
    return ok && r.Keep();
}

// ---- shapes

namespace {

bool Radius(Streng& s) {
    return CssLength(s) || s.MatchAnyLiteral("closest-side", "farthest-side", nullptr);
}

bool ShapeClose(Streng& s) {
    // "at" counts only after white space. Without it the shape must close here, so "5px)" and "5px
    // at left top)" both pass.
    if (s.SkipWhite() > 0 && s.MatchLiteral("at")) {
        if (!RequiredWhite(s) || !CssPosition(s)) return false;
        s.SkipWhite();
    }
    return s.MatchChar(')');
}

bool FillRule(Streng& s) { return s.MatchAnyLiteral("nonzero", "evenodd", nullptr); }

bool Inset(Streng& s) {
    s.SkipWhite();
    if (!CssLength(s)) return false;
    // One length is already read, so at most three more may follow. In "10px 20px round 5px" the
    // second pass finds "round" instead of a length, and Try gives its white space back.
    for (int n = 1; n < 4; ++n) {
        if (!Try(s, [&] { return RequiredWhite(s) && CssLength(s); })) break;
    }
    s.SkipWhite();
    if (s.MatchChar(')')) return true;
    if (!s.MatchLiteral("round") || !RequiredWhite(s) || !CssRadiusList(s)) return false;
    s.SkipWhite();
    return s.MatchChar(')');
}

bool Polygon(Streng& s) {
    s.SkipWhite();
    if (FillRule(s) && !RequiredWhite(s)) return false;
    int vertices = 0;
    for (;;) {
        if (!CssLength(s)) {
            if (vertices == 0) return false;
            break;  // a ',' after the last vertex
        }
        if (!RequiredWhite(s) || !CssLength(s)) return false;
        ++vertices;
        s.SkipWhite();
        if (!s.MatchChar(',')) break;
        s.SkipWhite();
    }
    // Three vertices are the least: "1px 1px, 9px 1px, 9px 9px)" passes, and dropping one pair
    // makes it false.
    return vertices >= 3 && s.MatchChar(')');
}

bool Path(Streng& s) {
    s.SkipWhite();
    if (FillRule(s)) {
        s.SkipWhite();
        if (!s.MatchChar(',')) return false;
        s.SkipWhite();
    }
    if (!CssString(s)) return false;
    s.SkipWhite();
    return s.MatchChar(')');
}

}  // namespace

bool CssBasicShape(Streng& s) {
    Restore r(s);
    bool ok;
    if (s.MatchLiteral("circle(")) {
        s.SkipWhite();
        // The parentheses may be empty; ellipse() below differs in that it needs two radii once it
        // has any.
        ok = s.MatchChar(')') || (Radius(s) && ShapeClose(s));
    } else if (s.MatchLiteral("ellipse(")) {
        s.SkipWhite();
        ok = s.MatchChar(')') || (Radius(s) && RequiredWhite(s) && Radius(s) && ShapeClose(s));
    } else if (s.MatchLiteral("inset(")) {
        ok = Inset(s);
    } else if (s.MatchLiteral("polygon(")) {
        ok = Polygon(s);
    } else if (s.MatchLiteral("path(")) {
        ok = Path(s);
    } else {
        ok = false;
    }
    return ok && r.Keep();
}

bool CssBasicShapeAt(Streng& s) { return CssBasicShape(s); }

bool CssRadialExtent(Streng& s) {
    if (s.MatchAnyLiteral("closest-side", "farthest-side", "closest-corner", "farthest-corner",
                          nullptr))
        return true;
    if (!CssLength(s)) return false;
    s.SkipWhite();
    CssLength(s);
    return true;
}

bool CssRay(Streng& s) {
    Restore r(s);
    if (!s.MatchLiteral("ray(")) return false;
    s.SkipWhite();
    // The parts may come in any order, each at most once. A repeated part matches no open branch,
    // ends the loop and then fails on the missing ')'. Angle and size are required, "contain" is
    // not.
    bool angle = false, size = false, contain = false;
    for (;;) {
        if (!angle && CssAngle(s)) {
            angle = true;
        } else if (!size && CssRadialExtent(s)) {
            size = true;
        } else if (!contain && s.MatchKeyword("contain")) {
            contain = true;
        } else {
            break;
        }
        s.SkipWhite();
    }
    return angle && size && s.MatchChar(')') && r.Keep();
}

bool CssBoxKeyword(Streng& s) {
    return s.MatchAnyLiteral("margin-box", "border-box", "padding-box", "content-box", "fill-box",
                             "stroke-box", "view-box", nullptr);
}

bool CssRadiusList(Streng& s) {
    Restore r(s);
    if (!CssLength(s)) return false;
    bool second = false;
    // n is the number of lengths read so far. The '/' is looked for before and after the white
    // space, so "1px/2px" and "1px / 2px" both work, and it is tested before the limit of four, so
    // it may follow a fourth length.
    for (int n = 1;; ++n) {
        if (s.MatchChar('/')) {
            second = true;
            break;
        }
        if (s.SkipWhite() == 0) return r.Keep();
        if (s.MatchChar('/')) {
            second = true;
            break;
        }
        if (n == 4 || !CssLength(s)) return r.Keep();
    }
    s.SkipWhite();
    // Once a '/' is read at least one length must follow, or the whole list is put back.
    if (!CssLength(s)) return false;
    for (int n = 1; n < 4; ++n) {
        if (s.SkipWhite() == 0 || !CssLength(s)) break;
    }
    return second && r.Keep();
}

bool CssBackgroundSizeLayer(Streng& s) {
    if (s.MatchAnyLiteral("cover", "contain", nullptr)) return true;
    if (!s.MatchLiteral("auto") && !CssLength(s)) return false;
    // The second value is optional, but only white space can introduce it. One layer is read; a
    // ',' after it is left for the caller.
    if (s.SkipWhite() > 0 && !s.MatchLiteral("auto")) CssLength(s);
    return true;
}
