// The property table: every property the validator knows, in its fixed order, with the keyword
// lists of the rows whose value is a single keyword.
#include "css/CssPropertyTable.h"

#include <cstring>

#include "css/detail/CssValidators.h"

namespace css_validators {

// Tries the entries in order and returns at the first match. The array must end in nullptr, which
// is the only bound on the walk; an array holding nothing else always gives false. None of the
// lists below contains inherit or initial, so a keyword row has no entry for those words.
bool WholeKeyword(Streng& s, const char* const* keywords) {
    for (; *keywords; ++keywords) {
        // There is no Restore here: every entry is tried on the same stream, which relies on
        // MatchWhole leaving the cursor in place when it fails. What follows a matched word is not
        // examined at this level.
        if (s.MatchWhole(*keywords)) return true;
    }
    return false;
}

namespace {

// The array itself is the template argument, so each list yields a separate plain function whose
// address fits the validator column of the table. That avoids storing a list pointer in every row.
// The argument must be an array with static storage, as the ones below are; a local array would
// not compile.
template <const char* const* List>
bool Keywords(Streng& s) {
    return WholeKeyword(s, List);
}

}  // namespace

// Each entry is one literal, whatever it holds; a keyword written twice stays twice.
const char* const kAll[] = {"unset", nullptr};
// The longer alternate-reverse stands before its own prefix alternate, so the full word is offered
// to MatchWhole first. Keep that order when adding entries.
const char* const kAnimationDirection[] = {"normal", "reverse", "alternate-reverse", "alternate", nullptr};
// The word both is a value in its own right; forwards and backwards are not combined by writing
// them side by side.
const char* const kAnimationFillMode[] = {"none", "forwards", "backwards", "both", nullptr};
// Tied to animation-play-state in the table; the animation shorthand goes to ValidateAnimation
// instead.
const char* const kAnimationPlayState[] = {"paused", "running", nullptr};
// The longest list, walked linearly, so an unknown word is compared with every entry before the
// row fails. Several short words precede longer ones that begin with them, such as button before
// button-bevel and checkbox before checkbox-label, so it depends on MatchWhole telling a full word
// from a prefix. A repeated entry changes nothing, because the first copy decides. The last entry
// keeps its leading dash as part of the word.
const char* const kAppearance[] = {"none", "auto", "textfield", "menulist-button", "searchfield", "textarea", "push-button", "slider-horizontal", "checkbox", "radio", "square-button", "menulist", "listbox", "meter", "progress-bar", "button", "scrollbarbutton-up", "scrollbarbutton-down", "attachment", "borderless-attachment", "button-bevel", "caps-lock-indicator", "caret", "checkbox-container", "checkbox-label", "checkmenuitem", "color-well", "continuous-capacity-level-indicator", "default-button", "discrete-capacity-level-indicator", "inner-spin-button", "image-controls-button", "list-button", "listitem", "media-enter-fullscreen-button", "media-exit-fullscreen-button", "media-fullscreen-volume-slider", "media-fullscreen-volume-slider-thumb", "media-mute-button", "media-mute-button", "media-play-button", "media-overlay-play-button", "media-return-to-realtime-button", "media-rewind-button", "media-seek-back-button", "media-seek-forward-button", "media-toggle-closed-captions-button", "media-slider", "media-sliderthumb", "media-volume-slider-container", "media-volume-slider-mute-button", "media-volume-slider", "media-volume-sliderthumb", "media-controls-background", "media-controls-dark-bar-background", "media-controls-fullscreen-background", "media-controls-light-bar-background", "media-current-time-display", "media-time-remaining-display", "menulist-text", "menulist-textfield", "meterbar", "number-input", "progress-bar-value", "progressbar", "progressbar-vertical", "range", "range-thumb", "rating-level-indicator", "relevancy-level-indicator", "scale-horizontal", "scalethumbend", "scalethumb-horizontal", "scalethumbstart", "scalethumbtick", "scalethumb-vertical", "scale-vertical", "scrollbarthumb-horizontal", "scrollbarthumb-vertical", "scrollbartrack-horizontal", "scrollbartrack-vertical", "searchfield-decoration", "searchfield-results-decoration", "searchfield-results-button", "searchfield-cancel-button", "snapshotted-plugin-overlay", "sheet", "slider-vertical", "sliderthumb-horizontal", "sliderthumb-vertical", "textfield-multiline", "-apple-pay-button", nullptr};
// Shared by three rows: font-optical-sizing, forced-color-adjust and overflow-anchor. A word added
// for one of them becomes valid for the other two, so give a row its own list if its values grow.
const char* const kFontOpticalSizing[] = {"auto", "none", nullptr};
// A subset of both kVisibility and kContentVisibility. Reusing either would let
// backface-visibility accept collapse or auto.
const char* const kBackfaceVisibility[] = {"visible", "hidden", nullptr};
// Used by the longhand row; the background shorthand is checked by ValidateBackground, so look
// there too when the set of words changes.
const char* const kBackgroundAttachment[] = {"scroll", "fixed", "local", nullptr};
// Ten modes, all of which also appear among the fourteen of kMixBlendMode. The arrays are
// separate, so an edit to one does not alter what the other property accepts. Here color-dodge
// stands before its prefix color.
const char* const kBackgroundBlendMode[] = {"normal", "multiply", "screen", "overlay", "darken", "lighten", "color-dodge", "saturation", "color", "luminosity", nullptr};
// Holds the same three boxes as kBackgroundOrigin in another order, starting with border-box, the
// initial value of background-clip. No word is a prefix of another, so the order has no effect on
// the result.
const char* const kBackgroundClip[] = {"border-box", "padding-box", "content-box", nullptr};
// Starts with padding-box, the initial value of background-origin. It accepts exactly what
// kBackgroundClip accepts, yet stays separate so that either property can gain a word alone.
const char* const kBackgroundOrigin[] = {"padding-box", "border-box", "content-box", nullptr};
// The initial value, separate, comes first. The distance used in that mode belongs to
// border-spacing, which has a validator of its own.
const char* const kBorderCollapse[] = {"separate", "collapse", nullptr};
// Bound to border-image-repeat alone in the table. The similar mask-border-repeat row calls
// ValidateMaskBorderRepeat, so a word added here does not reach it through this list.
const char* const kBorderImageRepeat[] = {"repeat", "stretch", "round", nullptr};
// Serves five rows: the four physical sides of the border and column-rule-style. The border-style
// shorthand and the logical block and inline styles call ValidateBorderStyle instead, so a new
// line style has to be considered in both places.
const char* const kBorderBottomStyle[] = {"none", "hidden", "dotted", "dashed", "solid", "double", "groove", "ridge", "inset", "outset", nullptr};
const char* const kBoxDecorationBreak[] = {"clone", "slice", nullptr};
// Only two boxes: padding-box, which background-clip and background-origin accept, is absent here,
// so those lists cannot stand in for this one.
const char* const kBoxSizing[] = {"content-box", "border-box", nullptr};
// Shared by break-after and break-before, so each word has to make sense on both sides of a box.
// The short avoid precedes avoid-column, avoid-page and avoid-region; if MatchWhole took a prefix,
// "avoid-page" would stop after "avoid" and leave "-page" unread.
const char* const kBreakAfter[] = {"auto", "all", "always", "avoid", "avoid-column", "avoid-page", "avoid-region", "column", "left", "page", "recto", "region", "right", "verso", nullptr};
// The part of kBreakAfter that is auto or an avoid form. Words that force a break, such as page or
// column, describe a boundary between boxes and are therefore left out.
const char* const kBreakInside[] = {"auto", "avoid", "avoid-column", "avoid-page", "avoid-region", nullptr};
const char* const kCaptionSide[] = {"top", "bottom", nullptr};
// The three words of kFloat plus both. Keep the arrays apart: with this one, float would accept
// both.
const char* const kClear[] = {"none", "left", "right", "both", nullptr};
// Serves color-adjust and print-color-adjust, two names for one setting, so the names cannot drift
// apart in what they accept.
const char* const kColorAdjust[] = {"economy", "exact", nullptr};
// The initial value, balance, comes first; auto fills the columns one after another.
const char* const kColumnFill[] = {"balance", "auto", nullptr};
// Spanning is all or nothing, so there is no entry for a number of columns and the row never calls
// a number reader.
const char* const kColumnSpan[] = {"none", "all", nullptr};
// Adds auto to the pair in kBackfaceVisibility and lacks the collapse of kVisibility, which is why
// three near-equal lists exist.
const char* const kContentVisibility[] = {"visible", "hidden", "auto", nullptr};
// Here the shorter word comes first: row before row-reverse and column before column-reverse. If
// MatchWhole accepted a prefix, "row-reverse" would end after "row" with "-reverse" unread, so the
// list depends on whole-word matching.
const char* const kFlexDirection[] = {"row", "row-reverse", "column", "column-reverse", nullptr};
// The longer wrap-reverse precedes wrap. The position of nowrap is free, since it does not begin
// with wrap. The flex-flow row, which combines this with a direction, uses ValidateFlexFlow.
const char* const kFlexWrap[] = {"wrap-reverse", "wrap", "nowrap", nullptr};
// A subset of kClear without both, since a box floats to one side at most.
const char* const kFloat[] = {"none", "left", "right", nullptr};
// Three distinct settings: auto leaves kerning to the browser, normal turns it on and none turns
// it off. normal and none are therefore not interchangeable.
const char* const kFontKerning[] = {"auto", "normal", "none", nullptr};
// Runs from narrowest to widest with normal in the middle and four steps on each side. The row
// compares words only, so a percentage such as "75%" has no entry that could match.
const char* const kFontStretch[] = {"ultra-condensed", "extra-condensed", "condensed", "semi-condensed", "normal", "semi-expanded", "expanded", "extra-expanded", "ultra-expanded", nullptr};
// oblique is matched as a bare word; no angle is read after it, because WholeKeyword returns as
// soon as one entry fits.
const char* const kFontStyle[] = {"normal", "italic", "oblique", nullptr};
// Only the two classic words. The finer settings have rows of their own, such as font-variant-caps
// and font-variant-numeric, with separate lists or validators.
const char* const kFontVariant[] = {"normal", "small-caps", nullptr};
// Contains both words of kFontVariant and five more. all-small-caps ends in small-caps but does
// not begin with it, so the two cannot be confused whichever is tried first.
const char* const kFontVariantCaps[] = {"normal", "small-caps", "all-small-caps", "petite-caps", "all-petite-caps", "unicase", "titling-caps", nullptr};
// sub and super select glyph variants here. Moving the baseline is the job of vertical-align,
// which is checked by ValidateVerticalAlign, so the lists are unrelated despite the common words.
const char* const kFontVariantPosition[] = {"normal", "sub", "super", nullptr};
// Each entry is one word, and the search stops at the first that matches; no combination such as
// first with last is assembled here.
const char* const kHangingPunctuation[] = {"none", "first", "last", "allow-end", "force-end", nullptr};
// manual means breaking only at hyphens or soft hyphens already in the text, so it differs from
// none and needs its own entry.
const char* const kHyphens[] = {"none", "manual", "auto", nullptr};
const char* const kIsolation[] = {"isolate", "auto", nullptr};
// The prefixed -webkit-optimize-contrast is listed in full because WholeKeyword compares entries
// as written and strips no vendor prefix from a value.
const char* const kImageRendering[] = {"pixelated", "auto", "crisp-edges", "-webkit-optimize-contrast", "smooth", "high-quality", nullptr};
// auto leaves the strictness to the browser, while normal, loose and strict name a rule set;
// anywhere permits a break around every character.
const char* const kLineBreak[] = {"normal", "auto", "loose", "strict", "anywhere", nullptr};
// list-style-position only. The list-style shorthand, which can mix a position with a type and an
// image, goes to ValidateListStyle.
const char* const kListStylePosition[] = {"inside", "outside", nullptr};
// color-dodge and color-burn both stand before color, their common prefix, so the longer names are
// tried first. Preserve this when adding a mode whose name extends an existing one.
const char* const kMixBlendMode[] = {"normal", "multiply", "screen", "overlay", "darken", "lighten", "color-dodge", "color-burn", "difference", "exclusion", "hue", "saturation", "color", "luminosity", nullptr};
// none is not the absence of a value here: it shows the content at its natural size. scale-down
// picks the smaller result of none and contain.
const char* const kObjectFit[] = {"fill", "contain", "cover", "scale-down", "none", nullptr};
// Shared by five rows: overflow, its x and y forms and its block and inline forms. One match ends
// the search, so the shorthand row is checked as a single word exactly like the longhands.
const char* const kOverflow[] = {"visible", "hidden", "scroll", "auto", "clip", nullptr};
// Also serves word-wrap, the older name of overflow-wrap, so both names accept the same words.
const char* const kOverflowWrap[] = {"normal", "break-word", "anywhere", nullptr};
// Serves the block, inline, x and y longhands. The overscroll-behavior row itself is checked by
// ValidateOverscrollBehavior, so a new word has to be considered there as well.
const char* const kOverscrollBehaviorBlock[] = {"contain", "none", "auto", nullptr};
// Serves page-break-after and page-break-before. All five words are also in kBreakAfter, but the
// column and region words of that list are not valid for these older properties, so it cannot
// replace this one.
const char* const kPageBreakAfter[] = {"auto", "always", "avoid", "left", "right", nullptr};
// The first two words of kBreakInside; the older property does not distinguish columns, pages and
// regions.
const char* const kPageBreakInside[] = {"auto", "avoid", nullptr};
// The SVG words keep their mixed-case spelling, as in visibleStroke. visible comes before the
// three words that extend it, so a match on a mere prefix would leave "Stroke", "Fill" or
// "Painted" unread.
const char* const kPointerEvents[] = {"auto", "none", "all", "stroke", "visible", "painted", "fill", "visibleStroke", "visibleFill", "visiblePainted", nullptr};
// Each vendor form of sticky is an entry of its own, since no prefix is removed before the
// comparison. With sticky alone, "-webkit-sticky" would run through to nullptr and be refused.
const char* const kPosition[] = {"static", "absolute", "fixed", "relative", "sticky", "-webkit-sticky", "-moz-sticky", "-ms-sticky", "-o-sticky", nullptr};
const char* const kResize[] = {"none", "both", "horizontal", "vertical", nullptr};
// The same two words as part of other lists, but auto here means an instant jump, so the array is
// not shared with rows whose auto means something else.
const char* const kScrollBehavior[] = {"auto", "smooth", nullptr};
// The only scroll-snap row checked by a keyword list; scroll-snap-type and scroll-snap-align have
// validators because their values can hold more than one word.
const char* const kScrollSnapStop[] = {"normal", "always", nullptr};
// Decides whether text is spoken at all. How it is spoken is kSpeakAs, so none of the words there
// belong here.
const char* const kSpeak[] = {"auto", "never", "always", nullptr};
const char* const kSpeakAs[] = {"normal", "spell-out", "digits", "literal-punctuation", "no-punctuation", nullptr};
// Starts with butt, the SVG initial value. The entries are plain words, so the row needs none of
// the number handling that stroke-width has.
const char* const kStrokeLinecap[] = {"butt", "round", "square", nullptr};
const char* const kTableLayout[] = {"auto", "fixed", nullptr};
// These four words also open kTextAlignLast, which adds auto, start and end. Sharing that longer
// list would make text-align accept auto.
const char* const kTextAlign[] = {"left", "right", "center", "justify", nullptr};
// Extends kTextAlign by three words; auto defers to text-align and so has a meaning only for the
// last line.
const char* const kTextAlignLast[] = {"left", "right", "center", "justify", "auto", "start", "end", nullptr};
// Each entry names one line. Style, colour and thickness have rows of their own, and the
// text-decoration shorthand is checked by ValidateTextDecoration.
const char* const kTextDecorationLine[] = {"none", "underline", "overline", "line-through", nullptr};
// auto lets the browser choose where a line skips glyphs, whereas all requires it. The older
// text-decoration-skip row uses a separate validator.
const char* const kTextDecorationSkipInk[] = {"none", "auto", "all", nullptr};
// Four of these words are also border styles, but wavy is not, and border words such as groove are
// missing here, so kBorderBottomStyle is no substitute.
const char* const kTextDecorationStyle[] = {"solid", "double", "dotted", "dashed", "wavy", nullptr};
// inter-character and inter-word share only the part "inter-", so neither is a prefix of the other
// and they may stand in any order.
const char* const kTextJustify[] = {"auto", "inter-character", "inter-word", "none", nullptr};
// sideways precedes sideways-right and is its prefix, so whole-word matching is needed for the
// longer word to be read to its end.
const char* const kTextOrientation[] = {"mixed", "upright", "sideways", "sideways-right", "use-glyph-orientation", nullptr};
// Three SVG words are written in mixed case. Keep that spelling, since the literals go to
// MatchWhole exactly as they stand here.
const char* const kTextRendering[] = {"auto", "optimizeSpeed", "optimizeLegibility", "geometricPrecision", nullptr};
// One match ends the search, so a case word and full-width are not combined here. full-width and
// full-size-kana part after "full-" and cannot shadow each other.
const char* const kTextTransform[] = {"none", "capitalize", "uppercase", "lowercase", "full-width", "full-size-kana", nullptr};
// Covers the CSS boxes and the SVG ones, fill-box, stroke-box and view-box. padding-box is not
// among them, so the background box lists do not fit this row.
const char* const kTransformBox[] = {"content-box", "border-box", "fill-box", "stroke-box", "view-box", nullptr};
// preserve-3d contains a digit, which needs no special care because the entries are compared as
// text and not parsed as identifiers.
const char* const kTransformStyle[] = {"flat", "preserve-3d", nullptr};
// isolate precedes isolate-override, its longer form, and again relies on MatchWhole refusing a
// prefix. bidi-override is unrelated to that pair in matching.
const char* const kUnicodeBidi[] = {"normal", "embed", "isolate", "bidi-override", "isolate-override", "plaintext", nullptr};
// all selects the element as one piece, while contain keeps a selection inside it, so they are
// separate values and not synonyms.
const char* const kUserSelect[] = {"auto", "text", "none", "contain", "all", nullptr};
// collapse matters mainly for table rows and columns. It is the word that keeps this list apart
// from kBackfaceVisibility.
const char* const kVisibility[] = {"visible", "hidden", "collapse", nullptr};
// pre stands before pre-wrap and pre-line. Taken as a prefix it would leave "-wrap" or "-line"
// unread, so these entries too depend on whole-word matching.
const char* const kWhiteSpace[] = {"normal", "pre", "nowrap", "pre-wrap", "pre-line", "break-spaces", nullptr};
// break-word also appears in kOverflowWrap, but the other words differ, so the rows cannot share
// an array. break-all and break-word part after "break-" and do not shadow each other.
const char* const kWordBreak[] = {"normal", "break-all", "keep-all", "break-word", nullptr};
// The ending rl or lr gives the direction in which lines are stacked. Every entry names both
// orientation and direction, so a bare "vertical" or "sideways" has no entry.
const char* const kWritingMode[] = {"horizontal-tb", "vertical-rl", "vertical-lr", "sideways-rl", "sideways-lr", nullptr};
// kBorderBottomStyle with auto in front. auto is valid for outlines but not for borders, so the
// word must not be moved into the shared border list.
const char* const kOutlineStyle[] = {"auto", "none", "hidden", "dotted", "dashed", "solid", "double", "groove", "ridge", "inset", "outset", nullptr};

}  // namespace css_validators

using namespace css_validators;

// Each row holds a name, a number of flags and a validator. Many rows share a validator:
// ValidateBottom, for instance, also serves left, margin-top and inset-block-end, so changing it
// affects all of them. Some rows, such as font and zoom, have a null validator; the name is known
// but there is no function to call, so test the pointer before using it. The closing row with a
// null name ends the search in CssFindProperty and must stay last.
const CssPropertyRow CssPropertyTable[] = {
    {"align-content", 0, ValidateAlignContent},
    {"align-items", 0x20, ValidateAlignItems},
    {"align-self", 0, ValidateAlignSelf},
    {"align-tracks", 0x80, nullptr},
    {"all", 0x20, Keywords<kAll>},
    {"animation", 0, ValidateAnimation},
    {"animation-delay", 0, ValidateAnimationDelay},
    {"animation-direction", 0, Keywords<kAnimationDirection>},
    {"animation-duration", 0, ValidateAnimationDuration},
    {"animation-fill-mode", 0, Keywords<kAnimationFillMode>},
    {"animation-iteration-count", 0, ValidateAnimationIterationCount},
    {"animation-name", 0, ValidateAnimationName},
    {"animation-play-state", 0, Keywords<kAnimationPlayState>},
    {"animation-timing-function", 0, ValidateAnimationTimingFunction},
    {"appearance", 0x20, Keywords<kAppearance>},
    {"aspect-ratio", 0x20, ValidateAspectRatio},
    {"backdrop-filter", 0x20, ValidateFilter},
    {"backface-visibility", 0, Keywords<kBackfaceVisibility>},
    {"background", 0, ValidateBackground},
    {"background-attachment", 0, Keywords<kBackgroundAttachment>},
    {"background-blend-mode", 0x20, Keywords<kBackgroundBlendMode>},
    {"background-clip", 0, Keywords<kBackgroundClip>},
    {"background-color", 0, ValidateBackgroundColor},
    {"background-image", 0, ValidateBackgroundImage},
    {"background-origin", 0, Keywords<kBackgroundOrigin>},
    {"background-position", 0, ValidateBackgroundPosition},
    {"background-position-x", 0, ValidateBackgroundPositionX},
    {"background-position-y", 0, ValidateBackgroundPositionX},
    {"background-repeat", 0, ValidateBackgroundRepeat},
    {"background-size", 0, ValidateBackgroundSize},
    {"block-size", 0x20, ValidateBlockSize},
    {"border", 0, ValidateBorder},
    {"border-block", 0x20, ValidateBorder},
    {"border-block-color", 0x20, ValidateBackgroundColor},
    {"border-block-end", 0x20, ValidateBorder},
    {"border-block-end-color", 0x20, ValidateBackgroundColor},
    {"border-block-end-style", 0x20, ValidateBorderStyle},
    {"border-block-end-width", 0x20, ValidateBorderWidth},
    {"border-block-start", 0x20, ValidateBorder},
    {"border-block-start-color", 0x20, ValidateBackgroundColor},
    {"border-block-start-style", 0x20, ValidateBorderStyle},
    {"border-block-start-width", 0x20, ValidateBorderWidth},
    {"border-block-style", 0x20, ValidateBorderStyle},
    {"border-block-width", 0x20, ValidateBorderWidth},
    {"border-bottom", 0, ValidateBorder},
    {"border-bottom-color", 0, ValidateBackgroundColor},
    {"border-bottom-left-radius", 0, ValidateMinHeight},
    {"border-bottom-right-radius", 0, ValidateMinHeight},
    {"border-bottom-style", 0, Keywords<kBorderBottomStyle>},
    {"border-bottom-width", 0, ValidateBorderBottomWidth},
    {"border-collapse", 0, Keywords<kBorderCollapse>},
    {"border-color", 0, ValidateBorderColor},
    {"border-end-end-radius", 0x20, ValidateBorderEndEndRadius},
    {"border-end-start-radius", 0x20, ValidateBorderEndEndRadius},
    {"border-image", 0, ValidateBorderImage},
    {"border-image-outset", 0, ValidateBorderImageOutset},
    {"border-image-repeat", 0, Keywords<kBorderImageRepeat>},
    {"border-image-slice", 0, ValidateBorderImageSlice},
    {"border-image-source", 0, ValidateBackgroundImage},
    {"border-image-width", 0, ValidateBorderImageWidth},
    {"border-inline", 0x20, ValidateBorder},
    {"border-inline-color", 0x20, ValidateBackgroundColor},
    {"border-inline-end", 0x20, ValidateBorder},
    {"border-inline-end-color", 0x20, ValidateBackgroundColor},
    {"border-inline-end-style", 0x20, ValidateBorderStyle},
    {"border-inline-end-width", 0x20, ValidateBorderWidth},
    {"border-inline-start", 0x20, ValidateBorder},
    {"border-inline-start-color", 0x20, ValidateBackgroundColor},
    {"border-inline-start-style", 0x20, ValidateBorderStyle},
    {"border-inline-start-width", 0x20, ValidateBorderWidth},
    {"border-inline-style", 0x20, ValidateBorderStyle},
    {"border-inline-width", 0x20, ValidateBorderWidth},
    {"border-left", 0, ValidateBorder},
    {"border-left-color", 0, ValidateBackgroundColor},
    {"border-left-style", 0, Keywords<kBorderBottomStyle>},
    {"border-left-width", 0, ValidateBorderBottomWidth},
    {"border-radius", 0, ValidateBorderRadius},
    {"border-right", 0, ValidateBorder},
    {"border-right-color", 0, ValidateBackgroundColor},
    {"border-right-style", 0, Keywords<kBorderBottomStyle>},
    {"border-right-width", 0, ValidateBorderBottomWidth},
    {"border-spacing", 0, ValidateBorderSpacing},
    {"border-start-end-radius", 0x20, ValidateBorderEndEndRadius},
    {"border-start-start-radius", 0x20, ValidateBorderEndEndRadius},
    {"border-style", 0, ValidateBorderStyle},
    {"border-top", 0, ValidateBorder},
    {"border-top-color", 0, ValidateBackgroundColor},
    {"border-top-left-radius", 0, ValidateMinHeight},
    {"border-top-right-radius", 0, ValidateMinHeight},
    {"border-top-style", 0, Keywords<kBorderBottomStyle>},
    {"border-top-width", 0, ValidateBorderBottomWidth},
    {"border-width", 0, ValidateBorderWidth},
    {"bottom", 0, ValidateBottom},
    {"box-align", 0x80, nullptr},
    {"box-decoration-break", 0x20, Keywords<kBoxDecorationBreak>},
    {"box-direction", 0xC0, nullptr},
    {"box-flex", 0x40, nullptr},
    {"box-lines", 0x40, nullptr},
    {"box-ordinal-group", 0x40, nullptr},
    {"box-orient", 0x80, nullptr},
    {"box-pack", 0x80, nullptr},
    {"box-shadow", 0, ValidateBoxShadow},
    {"box-sizing", 0, Keywords<kBoxSizing>},
    {"break-after", 0, Keywords<kBreakAfter>},
    {"break-before", 0, Keywords<kBreakAfter>},
    {"break-inside", 0, Keywords<kBreakInside>},
    {"caption-side", 0, Keywords<kCaptionSide>},
    {"caret-color", 0, ValidateCaretColor},
    {"clear", 0, Keywords<kClear>},
    {"clip", 0, ValidateClip},
    {"clip-path", 0, ValidateClipPath},
    {"color", 0, ValidateBackgroundColor},
    {"color-adjust", 0x20, Keywords<kColorAdjust>},
    {"column-count", 0, ValidateColumnCount},
    {"column-fill", 0, Keywords<kColumnFill>},
    {"column-gap", 0, ValidateColumnGap},
    {"column-rule", 0, ValidateBorder},
    {"column-rule-color", 0, ValidateBackgroundColor},
    {"column-rule-style", 0, Keywords<kBorderBottomStyle>},
    {"column-rule-width", 0, ValidateBorderBottomWidth},
    {"column-span", 0, Keywords<kColumnSpan>},
    {"column-width", 0, ValidateColumnWidth},
    {"columns", 0, ValidateColumns},
    {"contain", 0x20, ValidateContain},
    {"content", 0, ValidateContent},
    {"content-visibility", 0x20, Keywords<kContentVisibility>},
    {"counter-increment", 0, ValidateCounterIncrement},
    {"counter-reset", 0, ValidateCounterIncrement},
    {"counter-set", 0, ValidateCounterIncrement},
    {"cursor", 0, ValidateCursor},
    {"direction", 0, ValidateDirection},
    {"display", 0, ValidateDisplay},
    {"empty-cells", 0, ValidateEmptyCells},
    {"fill", 0, ValidateFill},
    {"filter", 0, ValidateFilter},
    {"flex", 0, ValidateFlex},
    {"flex-align", 0x40, nullptr},
    {"flex-basis", 0, ValidateFlexBasis},
    {"flex-direction", 0, Keywords<kFlexDirection>},
    {"flex-flow", 0, ValidateFlexFlow},
    {"flex-grow", 0, ValidateFlexGrow},
    {"flex-item-align", 0x40, nullptr},
    {"flex-line-pack", 0x40, nullptr},
    {"flex-negative", 0x40, nullptr},
    {"flex-order", 0x40, nullptr},
    {"flex-pack", 0x40, nullptr},
    {"flex-preferred-size", 0x40, nullptr},
    {"flex-positive", 0x40, nullptr},
    {"flex-shrink", 0, ValidateFlexGrow},
    {"flex-wrap", 0, Keywords<kFlexWrap>},
    {"float", 0, Keywords<kFloat>},
    {"font", 0, nullptr},
    {"font-family", 0, ValidateFontFamily},
    {"font-feature-settings", 0, ValidateFontFeatureSettings},
    {"font-kerning", 0, Keywords<kFontKerning>},
    {"font-language-override", 0x20, ValidateFontLanguageOverride},
    {"font-optical-sizing", 0x20, Keywords<kFontOpticalSizing>},
    {"font-size", 0, ValidateFontSize},
    {"font-size-adjust", 0, ValidateFontSizeAdjust},
    {"font-smooth", 0x80, nullptr},
    {"font-stretch", 0, Keywords<kFontStretch>},
    {"font-style", 0, Keywords<kFontStyle>},
    {"font-synthesis", 0, ValidateFontSynthesis},
    {"font-variant", 0, Keywords<kFontVariant>},
    {"font-variant-alternates", 0x80, nullptr},
    {"font-variant-caps", 0, Keywords<kFontVariantCaps>},
    {"font-variant-east-asian", 0, ValidateFontVariantEastAsian},
    {"font-variant-ligatures", 0, ValidateFontVariantLigatures},
    {"font-variant-numeric", 0, ValidateFontVariantNumeric},
    {"font-variant-position", 0, Keywords<kFontVariantPosition>},
    {"font-variation-settings", 0x20, ValidateFontVariationSettings},
    {"font-weight", 0, ValidateFontWeight},
    {"forced-color-adjust", 0x20, Keywords<kFontOpticalSizing>},
    {"gap", 0, ValidateBorderEndEndRadius},
    {"grid-area", 0x20, ValidateGridArea},
    {"grid-auto-columns", 0x20, ValidateGridAutoColumns},
    {"grid-auto-flow", 0x20, ValidateGridAutoFlow},
    {"grid-auto-rows", 0x20, ValidateGridAutoColumns},
    {"grid-column", 0, ValidateGridColumn},
    {"grid-column-align", 0x40, ValidateJustifySelf},
    {"grid-column-gap", 0x40, ValidateColumnGap},
    {"grid-column-end", 0, ValidateGridColumnEnd},
    {"grid-column-start", 0, ValidateGridColumnEnd},
    {"grid-columns", 0x20, ValidateGridColumns},
    {"grid-gap", 0x40, ValidateBorderEndEndRadius},
    {"grid-row", 0x40, ValidateGridColumn},
    {"grid-row-align", 0x40, ValidateAlignSelf},
    {"grid-row-end", 0x20, ValidateGridColumnEnd},
    {"grid-rows", 0x20, ValidateGridColumns},
    {"grid-row-gap", 0x40, ValidateColumnGap},
    {"grid-row-start", 0x20, ValidateGridColumnEnd},
    {"grid-template", 0x20, ValidateGridTemplate},
    {"grid-template-areas", 0x20, ValidateGridTemplateAreas},
    {"grid-template-columns", 0x20, ValidateGridColumns},
    {"grid-template-rows", 0x20, ValidateGridColumns},
    {"hanging-punctuation", 0, Keywords<kHangingPunctuation>},
    {"height", 0, ValidateBlockSize},
    {"hyphens", 0, Keywords<kHyphens>},
    {"image-orientation", 0x40, nullptr},
    {"image-rendering", 0, Keywords<kImageRendering>},
    {"image-resolution", 0x80, nullptr},
    {"initial-letter", 0x20, ValidateInitialLetter},
    {"initial-letter-align", 0x80, nullptr},
    {"inline-size", 0x20, ValidateBlockSize},
    {"inset", 0x20, ValidateInset},
    {"inset-block", 0x20, ValidateInsetBlock},
    {"inset-block-end", 0x20, ValidateBottom},
    {"inset-block-start", 0x20, ValidateBottom},
    {"inset-inline", 0x20, ValidateInsetBlock},
    {"inset-inline-end", 0x20, ValidateBottom},
    {"inset-inline-start", 0x20, ValidateBottom},
    {"isolation", 0, Keywords<kIsolation>},
    {"justify-content", 0, ValidateJustifyContent},
    {"justify-items", 0x20, ValidateJustifyItems},
    {"justify-self", 0x20, ValidateJustifySelf},
    {"justify-tracks", 0x80, nullptr},
    {"left", 0, ValidateBottom},
    {"letter-spacing", 0, ValidateLetterSpacing},
    {"line-break", 0, Keywords<kLineBreak>},
    {"line-height", 0, ValidateLineHeight},
    {"line-height-step", 0x80, ValidateLineHeightStep},
    {"list-style", 0, ValidateListStyle},
    {"list-style-image", 0, ValidateBackgroundImage},
    {"list-style-position", 0, Keywords<kListStylePosition>},
    {"list-style-type", 0, ValidateListStyleType},
    {"margin", 0, ValidateInset},
    {"margin-block-end", 0x20, ValidateBottom},
    {"margin-block-start", 0x20, ValidateBottom},
    {"margin-bottom", 0, ValidateBottom},
    {"margin-inline", 0x20, ValidateInsetBlock},
    {"margin-inline-end", 0x20, ValidateBottom},
    {"margin-inline-start", 0x20, ValidateBottom},
    {"margin-left", 0, ValidateBottom},
    {"margin-right", 0, ValidateBottom},
    {"margin-top", 0, ValidateBottom},
    {"mask", 0, ValidateMask},
    {"mask-border", 0x80, nullptr},
    {"mask-border-mode", 0x80, ValidateMaskBorderMode},
    {"mask-border-outset", 0x80, ValidateMaskBorderOutset},
    {"mask-border-repeat", 0x80, ValidateMaskBorderRepeat},
    {"mask-border-slice", 0x80, ValidateMaskBorderSlice},
    {"mask-border-source", 0x80, ValidateMaskBorderSource},
    {"mask-border-width", 0x80, ValidateMaskBorderWidth},
    {"mask-clip", 0, ValidateMaskClip},
    {"mask-composite", 0, ValidateMaskComposite},
    {"mask-image", 0, ValidateMaskImage},
    {"mask-mode", 0, ValidateMaskMode},
    {"mask-origin", 0, ValidateMaskOrigin},
    {"mask-position", 0, ValidateMaskPosition},
    {"mask-repeat", 0, ValidateMaskRepeat},
    {"mask-size", 0, ValidateMaskSize},
    {"mask-type", 0, ValidateMaskBorderMode},
    {"masonry-auto-flow", 0x80, nullptr},
    {"math-style", 0x80, nullptr},
    {"max-block-size", 0x20, ValidateMaxBlockSize},
    {"max-inline-size", 0x20, ValidateMaxBlockSize},
    {"max-height", 0, ValidateMaxHeight},
    {"max-width", 0, ValidateMaxBlockSize},
    {"max-zoom", 0x200, nullptr},
    {"min-block-size", 0x20, ValidateMinBlockSize},
    {"min-height", 0, ValidateMinHeight},
    {"min-inline-size", 0x20, ValidateMinBlockSize},
    {"min-width", 0, ValidateMinBlockSize},
    {"min-zoom", 0x200, nullptr},
    {"mix-blend-mode", 0, Keywords<kMixBlendMode>},
    {"object-fit", 0, Keywords<kObjectFit>},
    {"object-position", 0, ValidateObjectPosition},
    {"offset", 0x20, ValidateOffset},
    {"offset-anchor", 0x20, ValidateOffsetAnchor},
    {"offset-distance", 0x20, ValidateOffsetDistance},
    {"offset-path", 0x20, ValidateOffsetPath},
    {"offset-position", 0x80, ValidateOffsetPosition},
    {"offset-rotate", 0x20, ValidateOffsetRotate},
    {"opacity", 0, ValidateFlexGrow},
    {"order", 0, ValidateFlexGrow},
    {"orientation", 0x200, nullptr},
    {"orphans", 0, ValidateOrphans},
    {"outline", 0, ValidateOutline},
    {"outline-color", 0, ValidateOutlineColor},
    {"outline-offset", 0, ValidateLineHeightStep},
    {"outline-style", 0, Keywords<kOutlineStyle>},
    {"outline-width", 0, ValidateBorderBottomWidth},
    {"overflow", 0, Keywords<kOverflow>},
    {"overflow-anchor", 0x20, Keywords<kFontOpticalSizing>},
    {"overflow-block", 0x20, Keywords<kOverflow>},
    {"overflow-inline", 0x20, Keywords<kOverflow>},
    {"overflow-style", 0x100, nullptr},
    {"overflow-wrap", 0, Keywords<kOverflowWrap>},
    {"overflow-x", 0, Keywords<kOverflow>},
    {"overflow-y", 0, Keywords<kOverflow>},
    {"overscroll-behavior", 0x20, ValidateOverscrollBehavior},
    {"overscroll-behavior-block", 0x20, Keywords<kOverscrollBehaviorBlock>},
    {"overscroll-behavior-inline", 0x20, Keywords<kOverscrollBehaviorBlock>},
    {"overscroll-behavior-x", 0x20, Keywords<kOverscrollBehaviorBlock>},
    {"overscroll-behavior-y", 0x20, Keywords<kOverscrollBehaviorBlock>},
    {"padding", 0, ValidatePadding},
    {"padding-block", 0x20, ValidateBorderEndEndRadius},
    {"padding-block-end", 0x20, ValidateMinHeight},
    {"padding-block-start", 0x20, ValidateMinHeight},
    {"padding-bottom", 0, ValidateMinHeight},
    {"padding-inline", 0x20, ValidateBorderEndEndRadius},
    {"padding-inline-end", 0x20, ValidateMinHeight},
    {"padding-inline-start", 0x20, ValidateMinHeight},
    {"padding-left", 0, ValidateMinHeight},
    {"padding-right", 0, ValidateMinHeight},
    {"padding-top", 0, ValidateMinHeight},
    {"page-break-after", 0, Keywords<kPageBreakAfter>},
    {"page-break-before", 0, Keywords<kPageBreakAfter>},
    {"page-break-inside", 0, Keywords<kPageBreakInside>},
    {"paint-order", 0, ValidatePaintOrder},
    {"perspective", 0, ValidateLineHeightStep},
    {"perspective-origin", 0, ValidateObjectPosition},
    {"place-content", 0x20, ValidatePlaceContent},
    {"place-items", 0x20, ValidatePlaceItems},
    {"place-self", 0x20, ValidatePlaceSelf},
    {"pointer-events", 0, Keywords<kPointerEvents>},
    {"position", 0, Keywords<kPosition>},
    {"print-color-adjust", 0x20, Keywords<kColorAdjust>},
    {"quotes", 0, ValidateQuotes},
    {"resize", 0, Keywords<kResize>},
    {"right", 0, ValidateBottom},
    {"rotate", 0x20, ValidateRotate},
    {"row-gap", 0, ValidateColumnGap},
    {"ruby-align", 0x80, nullptr},
    {"ruby-position", 0x80, nullptr},
    {"scale", 0x20, ValidateScale},
    {"scroll-behavior", 0, Keywords<kScrollBehavior>},
    {"scroll-margin", 0x20, ValidateScrollMargin},
    {"scroll-margin-block", 0x20, ValidateBorderSpacing},
    {"scroll-margin-block-end", 0x20, ValidateLineHeightStep},
    {"scroll-margin-block-start", 0x20, ValidateLineHeightStep},
    {"scroll-margin-bottom", 0x20, ValidateLineHeightStep},
    {"scroll-margin-inline", 0x20, ValidateBorderSpacing},
    {"scroll-margin-inline-end", 0x20, ValidateLineHeightStep},
    {"scroll-margin-inline-start", 0x20, ValidateLineHeightStep},
    {"scroll-margin-left", 0x20, ValidateLineHeightStep},
    {"scroll-margin-right", 0x20, ValidateLineHeightStep},
    {"scroll-margin-top", 0x20, ValidateLineHeightStep},
    {"scroll-padding", 0x20, ValidateScrollPadding},
    {"scroll-padding-block", 0x20, ValidateInsetBlock},
    {"scroll-padding-block-end", 0x20, ValidateBottom},
    {"scroll-padding-block-start", 0x20, ValidateBottom},
    {"scroll-padding-bottom", 0x20, ValidateBottom},
    {"scroll-padding-inline", 0x20, ValidateInsetBlock},
    {"scroll-padding-inline-end", 0x20, ValidateBottom},
    {"scroll-padding-inline-start", 0x20, ValidateBottom},
    {"scroll-padding-left", 0x20, ValidateBottom},
    {"scroll-padding-right", 0x20, ValidateBottom},
    {"scroll-padding-top", 0x20, ValidateBottom},
    {"scroll-snap-align", 0x20, ValidateScrollSnapAlign},
    {"scroll-snap-points-x", 0x40, nullptr},
    {"scroll-snap-points-y", 0x40, nullptr},
    {"scroll-snap-stop", 0x20, Keywords<kScrollSnapStop>},
    {"scroll-snap-type", 0, ValidateScrollSnapType},
    {"scroll-snap-type-x", 0x40, nullptr},
    {"scroll-snap-type-y", 0x40, nullptr},
    {"scrollbar-color", 0x20, ValidateScrollbarColor},
    {"scrollbar-gutter", 0x80, nullptr},
    {"scrollbar-width", 0x20, ValidateScrollbarWidth},
    {"shape-image-threshold", 0, ValidateShapeImageThreshold},
    {"shape-margin", 0, ValidateMinHeight},
    {"shape-outside", 0, ValidateShapeOutside},
    {"speak", 0, Keywords<kSpeak>},
    {"speak-as", 0, Keywords<kSpeakAs>},
    {"stroke", 0, ValidateStroke},
    {"stroke-dasharray", 0, ValidateStrokeDasharray},
    {"stroke-linecap", 0, Keywords<kStrokeLinecap>},
    {"stroke-width", 0, ValidateStrokeWidth},
    {"tab-size", 0, ValidateBorderImageOutset},
    {"table-layout", 0, Keywords<kTableLayout>},
    {"text-align", 0, Keywords<kTextAlign>},
    {"text-align-last", 0, Keywords<kTextAlignLast>},
    {"text-anchor", 0, nullptr},
    {"text-combine-upright", 0, ValidateTextCombineUpright},
    {"text-decoration", 0, ValidateTextDecoration},
    {"text-decoration-color", 0, ValidateBackgroundColor},
    {"text-decoration-line", 0, Keywords<kTextDecorationLine>},
    {"text-decoration-skip", 0x80, ValidateTextDecorationSkip},
    {"text-decoration-skip-ink", 0x20, Keywords<kTextDecorationSkipInk>},
    {"text-decoration-style", 0, Keywords<kTextDecorationStyle>},
    {"text-decoration-thickness", 0, ValidateTextDecorationThickness},
    {"text-emphasis", 0, ValidateTextEmphasis},
    {"text-emphasis-color", 0, ValidateBackgroundColor},
    {"text-emphasis-position", 0, ValidateTextEmphasisPosition},
    {"text-emphasis-style", 0, ValidateTextEmphasisStyle},
    {"text-indent", 0, ValidateMinHeight},
    {"text-justify", 0, Keywords<kTextJustify>},
    {"text-orientation", 0, Keywords<kTextOrientation>},
    {"text-overflow", 0, ValidateTextOverflow},
    {"text-rendering", 0, Keywords<kTextRendering>},
    {"text-shadow", 0, ValidateTextShadow},
    {"text-size-adjust", 0x20, ValidateTextSizeAdjust},
    {"text-transform", 0, Keywords<kTextTransform>},
    {"text-underline-offset", 0x20, ValidateBottom},
    {"text-underline-position", 0, ValidateTextUnderlinePosition},
    {"top", 0, ValidateBottom},
    {"touch-action", 0, ValidateTouchAction},
    {"transform", 0, ValidateTransform},
    {"transform-box", 0x20, Keywords<kTransformBox>},
    {"transform-origin", 0, ValidateTransformOrigin},
    {"transform-style", 0, Keywords<kTransformStyle>},
    {"transition", 0, ValidateTransition},
    {"transition-delay", 0, ValidateAnimationDelay},
    {"transition-duration", 0, ValidateAnimationDuration},
    {"transition-property", 0, ValidateTransitionProperty},
    {"transition-timing-function", 0, ValidateTransitionTimingFunction},
    {"unicode-bidi", 0, Keywords<kUnicodeBidi>},
    {"user-drag", 0x80, nullptr},
    {"user-select", 0, Keywords<kUserSelect>},
    {"vertical-align", 0, ValidateVerticalAlign},
    {"visibility", 0, Keywords<kVisibility>},
    {"white-space", 0, Keywords<kWhiteSpace>},
    {"widows", 0, ValidateOrphans},
    {"width", 0, ValidateBlockSize},
    {"will-change", 0, ValidateWillChange},
    {"word-break", 0, Keywords<kWordBreak>},
    {"word-spacing", 0, ValidateColumnGap},
    {"word-wrap", 0x40, Keywords<kOverflowWrap>},
    {"writing-mode", 0x20, Keywords<kWritingMode>},
    {"z-index", 0, ValidateZIndex},
    {"zoom", 0xC0, nullptr},
    {"-ms-filter", 0x8, nullptr},
    {"-ms-grid-column", 0x8, ValidateGridColumnEnd},
    {"-ms-grid-columns", 0x8, ValidateGridColumns},
    {"-ms-grid-row", 0x8, ValidateGridColumnEnd},
    {"-ms-grid-rows", 0x8, ValidateGridColumns},
    {"-ms-grid-row-align", 0x8, ValidateAlignSelf},
    {"-ms-grid-column-align", 0x8, ValidateJustifySelf},
    {"-ms-interpolation-mode", 0x8, nullptr},
    {"-webkit-overflow-scrolling", 0x82, nullptr},
    {"-webkit-margin-before", 0x2, nullptr},
    {"-webkit-margin-after", 0x2, nullptr},
    {"-webkit-margin-start", 0x2, nullptr},
    {"-webkit-margin-end", 0x2, nullptr},
    {"-webkit-line-clamp", 0x2, nullptr},
    {"-webkit-text-stroke-color", 0x82, nullptr},
    {"-webkit-text-stroke-width", 0x82, nullptr},
    {"-webkit-text-fill-color", 0x82, nullptr},
    {"-webkit-tap-highlight-color", 0x82, nullptr},
    {"-webkit-font-smoothing", 0x82, nullptr},
    {"-moz-osx-font-smoothing", 0x81, nullptr},
    {"-webkit-touch-callout", 0x82, nullptr},
    {"-moz-user-disabled", 0x81, nullptr},
    {"-moz-user-focus", 0x81, nullptr},
    {"-moz-user-input", 0xC1, nullptr},
    {"-moz-border-radius-topleft", 0x1, nullptr},
    {"-moz-border-radius-topright", 0x1, nullptr},
    {"-moz-border-radius-bottomleft", 0x1, nullptr},
    {"-moz-border-radius-bottomright", 0x1, nullptr},
    {"-webkit-top-left-radius", 0x2, nullptr},
    {"-webkit-top-right-radius", 0x2, nullptr},
    {"-webkit-bottom-left-radius", 0x2, nullptr},
    {"-webkit-bottom-right-radius", 0x2, nullptr},
    {nullptr, 0, nullptr},
};

// Returns a pointer into the static table, so the caller must not free it, and it stays valid for
// the whole run. Names are compared exactly: "Color" is not found, and a vendor prefix counts as
// part of the name. "-ms-filter" has its own row, while "-webkit-transform" has none and gives
// nullptr.
const CssPropertyRow* CssFindProperty(const char* name) {
    // strcmp must not receive a null pointer, so a missing name is answered like an unknown one.
    if (!name) return nullptr;
    // The order is not strictly sorted, so the walk is linear.
    for (const CssPropertyRow* row = CssPropertyTable; row->name; ++row) {
        // The first equal name wins. A second row with the same name further down would never be
        // returned. For the order, note that max-inline-size stands before max-height, so a binary
        // search could miss rows.
        if (std::strcmp(row->name, name) == 0) return row;
    }
    // Reached only at the closing row. An unknown property thus differs from a known one without a
    // validator, which returns a row whose function pointer is null.
    return nullptr;
}
