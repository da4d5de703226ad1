// Shorthand properties: the value is cut into components, and each component is offered to the
// longhand validators in a fixed order, each longhand at most once per layer.
#include "core/PtrVector.h"
#include "css/CssGrammar.h"
#include "css/CssPropertyTable.h"
#include "css/detail/CssScan.h"
#include "css/detail/CssValidators.h"

using namespace css_detail;
using namespace css_validators;

// The outer loop cuts one component per turn and the inner loop looks for its end. Separators
// count only outside quotes and at parenthesis depth 0, so "rgb(1, 2, 3) solid" gives two
// components, not four.
bool CssSplitList(const String& value, Vector<Streng>& out, int flags) {
    out.RemoveAll();
    const char* data = value.Chars();
    const int n = value.Length();
    bool inDouble = false;
    bool inSingle = false;
    int depth = 0;
    int i = 0;
    while (i < n && IsWhiteByte(static_cast<unsigned char>(data[i]))) ++i;
    while (i < n) {
        const int start = i;
        int end = n;
        while (i < n) {
            const char c = data[i];
            // A quote of the other kind inside a quoted run is an ordinary byte.
            if (c == '"' && !inSingle) {
                inDouble = !inDouble;
            } else if (c == '\'' && !inDouble) {
                inSingle = !inSingle;
            } else if (!inDouble && !inSingle) {
                if (c == '(') {
                    ++depth;
                } else if (c == ')') {
                    if (depth > 0) --depth;
                } else if (depth == 0 && c == ',') {
                    // Moving i first puts the ',' inside the component, which is how
                    // TakeLayerComma later recognises the end of a layer.
                    end = ++i;
                    break;
                } else if (depth == 0 && IsWhiteByte(static_cast<unsigned char>(c))) {
                    // The end is fixed before the white space is skipped, so the component
                    // excludes it while i already stands on the next component's first byte.
                    end = i;
                    while (i < n && IsWhiteByte(static_cast<unsigned char>(data[i]))) ++i;
                    break;
                }
            }
            ++i;
        }
        String component(data + start, (i >= n && end == n) ? n - start : end - start);
        component.Trim();
        // White space after a ',' produces an empty piece that must be dropped. In "a, b" the
        // first cut is "a,", the next starts on the space and is empty, and the third is "b". In
        // "a , b" the comma stands alone and is kept as its own component ",".
        if (!component.IsEmpty()) out.AppendNew()->SetData(component);
    }
    return depth == 0 && !inDouble && !inSingle && out.Count() > 0;
}

namespace {

// Runs a validator on a component from its start; the component is put back to its start.
bool Offer(Streng& component, CssValidator validator) {
    // Rewinding on both sides lets several validators be tried on one component in turn: a failed
    // attempt may leave the position anywhere, and the next one still starts at 0.
    component.Seek(0);
    const bool ok = validator(component);
    component.Seek(0);
    return ok;
}

// The keyword wrappers here tie a table to WholeKeyword, giving the one-argument form that Offer
// and the validator arrays need.
bool StyleKeyword(Streng& s) { return WholeKeyword(s, kBorderBottomStyle); }
bool OutlineStyle(Streng& s) { return WholeKeyword(s, kOutlineStyle); }
bool ColorAnyEnd(Streng& s) { return CssColor(s); }
bool BorderImageRepeat(Streng& s) { return WholeKeyword(s, kBorderImageRepeat); }
bool TextDecorationLine(Streng& s) { return WholeKeyword(s, kTextDecorationLine); }
bool TextDecorationStyle(Streng& s) { return WholeKeyword(s, kTextDecorationStyle); }
bool BackgroundAttachment(Streng& s) { return WholeKeyword(s, kBackgroundAttachment); }

// The components of a shorthand value; false when the value cannot be split.
bool Split(Streng& s, PtrVector<Streng>& components) {
    // Only the text from the current position onwards is split, and the stream itself is not
    // advanced.
    String value(s.Data().Chars() + s.Tell(), s.Size() - s.Tell());
    return CssSplitList(value, components);
}

// Each component must pass one of the validators, each validator at most once, tried in order.
bool EachOnce(PtrVector<Streng>& components, const CssValidator* validators, int count,
              bool* used) {
    // The matching is greedy: a component takes the first unused validator that accepts it, and
    // that choice is not revisited. With count validators, a value of more than count components
    // therefore fails. The caller owns used, must clear it beforehand, and can read from it
    // afterwards which parts were present.
    for (int i = 0; i < components.Count(); ++i) {
        bool matched = false;
        for (int v = 0; v < count && !matched; ++v) {
            if (!used[v] && Offer(*components.At(i), validators[v])) matched = used[v] = true;
        }
        if (!matched) return false;
    }
    return true;
}

// Takes a component's layer-ending ',' off. Returns false for a ',' on the last component;
// ends is set when the component closed its layer, and empty when nothing else was left.
bool TakeLayerComma(PtrVector<Streng>& components, int i, bool& ends, bool& empty) {
    String& text = components.At(i)->Data();
    ends = text.EndsWithChar(',');
    if (ends) {
        // A comma on the last component would open a layer with nothing in it. On this return
        // empty has not been set, so callers must leave without reading it.
        if (i == components.Count() - 1) return false;
        text.RemoveLast(1);
        text.TrimRight();
    }
    components.At(i)->Seek(0);
    // A component that was only "," is empty now. Callers accept it without asking a validator,
    // but its ends flag still closes the layer.
    empty = text.IsEmpty();
    return true;
}

// One length, optionally followed by '/' and a second length. The text may stop right after the
// '/', because "10px/ 20px" is split at the space and arrives as "10px/" and "20px". No position
// is restored on failure, since Offer rewinds.
bool BackgroundSizePosition(Streng& s) {
    if (!IsNumberStart(Peek(s)) || !CssLength(s)) return false;
    if (s.MatchChar('/') && !s.AtEnd() && !CssLength(s)) return false;
    return s.AtEnd();
}

bool TransitionTime(Streng& s) {
    Restore r(s);
    // Keep stands last in the chain, so it is reached only when a time was read and nothing
    // follows it.
    return CssTime(s, kCssTimeSigned) && s.AtEnd() && r.Keep();
}

bool TransitionPropertyName(Streng& s) {
    Restore r(s);
    // The result is ignored because the hyphen is optional: "-webkit-transform" and "transform"
    // both go on to the name check.
    s.MatchChar('-');
    return CssPropertyNameToken(s) && s.AtEnd() && r.Keep();
}

}  // namespace

bool CssAnimationLayer(Streng& component) {
    static const CssValidator kAlternatives[] = {
        ValidateAnimationTimingFunction,
        [](Streng& s) {
            return s.MatchAnyWhole("forwards", "backwards", "both", "infinite", "paused", "running",
                                   nullptr);
        },
        ValidateAnimationDelay,
        CssNumberThenSeparator,
        CssCustomIdentWhole,
    };
    // The answer is simply whether one of the alternatives accepts the component. Offer rewinds
    // between attempts, so an earlier failure does not influence a later one.
    for (CssValidator alternative : kAlternatives) {
        if (Offer(component, alternative)) return true;
    }
    return false;
}

namespace css_validators {

bool ValidateAnimation(Streng& s) {
    PtrVector<Streng> components;
    if (!Split(s, components)) return false;
    // Comma-separated animations: each ',' ends one, as in the other layered shorthands.
    for (int i = 0; i < components.Count(); ++i) {
        bool ends, empty;
        if (!TakeLayerComma(components, i, ends, empty)) return false;
        // Each component is judged by itself, with no state carried from one to the next, so ends
        // is not needed here.
        if (!empty && !CssAnimationLayer(*components.At(i))) return false;
    }
    return true;
}

bool ValidateBackground(Streng& s) {
    PtrVector<Streng> components;
    if (!Split(s, components)) return false;
    // These flags belong to the current layer. Positions, sizes and images have no flag and may
    // occur repeatedly, as in "left top", whereas a second colour, repeat or attachment in the
    // same layer is refused.
    bool color = false, repeat = false, origin = false, clip = false, attachment = false;
    for (int i = 0; i < components.Count(); ++i) {
        bool ends, empty;
        if (!TakeLayerComma(components, i, ends, empty)) return false;
        Streng& c = *components.At(i);
        bool matched = empty || Offer(c, BackgroundSizePosition) ||
                       Offer(c, [](Streng& v) {
                           // The lone "/" is listed because "center / cover" is split at its
                           // spaces into three components.
                           return v.MatchAnyWhole("left", "right", "top", "bottom", "center",
                                                  "cover", "contain", "/", nullptr);
                       }) ||
                       Offer(c, ValidateBackgroundImage);
        if (!matched && !color && Offer(c, ValidateBackgroundColor)) matched = color = true;
        if (!matched && !repeat && Offer(c, ValidateBackgroundRepeat)) matched = repeat = true;
        if (!matched && Offer(c, [](Streng& v) {
                return v.MatchAnyWhole("padding-box", "border-box", "content-box", nullptr);
            })) {
            // The box keywords are shared by origin and clip, so their order decides: in
            // "padding-box content-box" the first sets origin and the second clip. A third one in
            // the same layer finds both taken and stays unmatched.
            if (!origin) {
                matched = origin = true;
            } else if (!clip) {
                matched = clip = true;
            }
        }
        if (!matched && !attachment && Offer(c, BackgroundAttachment)) matched = attachment = true;
        if (!matched) return false;
        // The reset comes after matching because the comma belongs to the layer it ends. In
        // "scroll, fixed" the attachment flag is set by "scroll" and cleared here, so "fixed" can
        // match again; "scroll fixed" fails on its second word.
        if (ends) color = repeat = origin = clip = attachment = false;
    }
    return true;
}

bool ValidateBorder(Streng& s) {
    if (s.MatchWhole("0")) return true;
    PtrVector<Streng> components;
    if (!Split(s, components)) return false;
    static const CssValidator kParts[] = {StyleKeyword, ColorAnyEnd, ValidateBorderWidth};
    bool used[3] = {};
    // Borders have no layers, so TakeLayerComma is not called, and a ',' in the value reaches the
    // validators as part of its component.
    return EachOnce(components, kParts, 3, used);
}

bool ValidateBorderImage(Streng& s) {
    PtrVector<Streng> components;
    if (!Split(s, components)) return false;
    static const CssValidator kParts[] = {ValidateBackgroundImage, ValidateBorderImageSlice,
                                          ValidateBorderImageWidth, ValidateBorderImageOutset,
                                          BorderImageRepeat};
    bool used[5] = {};
    // Each component uses up one of the five validators, so a sixth component cannot pass.
    return EachOnce(components, kParts, 5, used);
}

bool ValidateBorderStyle(Streng& s) {
    PtrVector<Streng> components;
    // One to four styles, one for each side at most; Split already refuses a value without
    // components. EachOnce would not fit here, since "solid solid" repeats the same validator.
    if (!Split(s, components) || components.Count() > 4) return false;
    for (int i = 0; i < components.Count(); ++i) {
        if (!Offer(*components.At(i), StyleKeyword)) return false;
    }
    return true;
}

bool ValidateOutline(Streng& s) {
    if (s.MatchWhole("0")) return true;
    PtrVector<Streng> components;
    if (!Split(s, components) || components.Count() > 4) return false;
    static const CssValidator kParts[] = {OutlineStyle, ValidateBorderWidth, ValidateOutlineColor};
    bool used[3] = {};
    // A style is mandatory: used[0] belongs to OutlineStyle, so that entry must stay first in
    // kParts. A width and a colour alone are refused.
    return EachOnce(components, kParts, 3, used) && used[0];
}

bool ValidateTextDecoration(Streng& s) {
    PtrVector<Streng> components;
    if (!Split(s, components)) return false;
    static const CssValidator kParts[] = {TextDecorationLine, TextDecorationStyle,
                                          ValidateBackgroundColor,
                                          ValidateTextDecorationThickness};
    bool used[4] = {};
    return EachOnce(components, kParts, 4, used);
}

bool ValidateTransition(Streng& s) {
    if (s.MatchWhole("none")) return true;
    PtrVector<Streng> components;
    if (!Split(s, components)) return false;
    // State of the current layer, cleared at its comma. Up to two times are allowed: in "opacity
    // 1s 2s, width 1s" the count reaches 2, returns to 0 at the comma and ends at 1.
    bool timing = false, property = false;
    int times = 0;
    for (int i = 0; i < components.Count(); ++i) {
        bool ends, empty;
        if (!TakeLayerComma(components, i, ends, empty)) return false;
        Streng& c = *components.At(i);
        bool matched = empty;
        // Timing functions are tried before property names, so a word that both would accept takes
        // the timing slot and leaves the name slot free.
        if (!matched && !timing && Offer(c, ValidateTransitionTimingFunction)) matched = timing = true;
        if (!matched && times < 2 && Offer(c, TransitionTime)) {
            matched = true;
            ++times;
        }
        if (!matched && !property && Offer(c, TransitionPropertyName)) matched = property = true;
        if (!matched) return false;
        if (ends) {
            timing = property = false;
            times = 0;
        }
    }
    return true;
}

bool ValidateMask(Streng& s) {
    if (s.MatchWhole("none")) return true;
    // Layers end at the commas outside parentheses and quotes, so that a function's own
    // arguments stay in their layer.
    const String& data = s.Data();
    int start = s.Tell();
    int depth = 0;
    char quote = 0;
    for (int i = start;; ++i) {
        const bool atEnd = i >= data.Length();
        // The end of the text is treated as one more ',', so the last layer goes through the same
        // code as the others. In "a, url(b,c)" the layers are "a" and "url(b,c)"; the comma at
        // depth 1 is passed over.
        const char c = atEnd ? ',' : data.Chars()[i];
        if (!atEnd && quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')' && depth > 0) --depth;
        // The end of the text closes the layer at whatever depth. The for loop has no bound of its
        // own, so continuing here at the end would keep it running.
        if (c != ',' || (depth > 0 && !atEnd)) continue;
        String text(data.Chars() + start, i - start);
        text.Trim();
        Streng piece;
        piece.SetData(text);
        // The order of this table is the order in which the parts are read, and each gets one turn
        // per layer. The null entry marks the turn of the position, which has its own branch
        // because a size may follow it.
        static const CssValidator kPieces[] = {CssMaskClip,  CssMaskOrigin,   CssMaskComposite,
                                               CssMaskImage, CssMaskMode,     nullptr,
                                               CssMaskRepeat, CssMaskType};
        bool matched = false;
        for (CssValidator p : kPieces) {
            if (p) {
                // Called directly rather than through Offer, which would rewind: the validators
                // share one position, and each continues where the last match stopped.
                if (p(piece)) {
                    matched = true;
                    piece.SkipWhite();
                }
                continue;
            }
            if (CssMaskPosition(piece)) {
                matched = true;
                piece.SkipWhite();
                if (piece.MatchChar('/')) {
                    piece.SkipWhite();
                    // A size is read only after a position and its '/', and once the '/' is there
                    // the size is required.
                    if (!CssMaskSize(piece)) return false;
                    piece.SkipWhite();
                }
            }
        }
        if (!matched) return false;
        if (atEnd) return true;
        // The next layer starts past the comma. Depth and quote need no reset, as a comma inside
        // the text gets this far only when both are zero.
        start = i + 1;
    }
}

}  // namespace css_validators
