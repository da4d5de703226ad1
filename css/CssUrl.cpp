// url(): the body is checked by the network library's link check, which takes relative
// references and base64 data images here.
#include <cstring>

#include "css/CssGrammar.h"
#include "css/detail/CssScan.h"
#include "net/Url.h"

using namespace css_detail;

namespace {

bool AcceptableUrl(const String& text) {
    // The check reads a zero-terminated text: a zero byte would hide the rest of the body.
    if (text.IsEmpty() || std::memchr(text.Chars(), 0, size_t(text.Length()))) return false;
    return IsValidUrl(text.Chars(), kUrlRelative | kUrlDataImage);
}

}  // namespace

bool CssUrlBody(Streng& s) {
    Restore r(s);
    s.SkipWhite();
    const int c = Peek(s);
    String text;
    if (c == '"' || c == '\'') {
        if (!s.ReadQuoted(static_cast<char>(c), text, Streng::kDelimitedBare)) return false;
        s.SkipWhite();
        if (!s.MatchChar(')')) return false;
    } else {
        if (!s.ReadUntil(')', &text, 0)) return false;
        text.TrimRight();
    }
    return AcceptableUrl(text) && r.Keep();
}

bool CssUrlBodyWhole(Streng& s) {
    Restore r(s);
    return CssUrlBody(s) && s.AtEnd() && r.Keep();
}

bool CssUrl(Streng& s) {
    Restore r(s);
    return s.MatchLiteral("url(") && CssUrlBody(s) && r.Keep();
}
