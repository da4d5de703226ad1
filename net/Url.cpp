/*
 * Splits link texts into their parts and decides whether a text is acceptable as a link of the
 * kinds the caller's flags allow. Url::Parse walks once from left to right with a Cursor; the byte
 * that ended the last token tells it which part comes next. It is lenient and judges little beyond
 * the port, so IsValidUrl adds the strict checks on prefix, host and e-mail address around it.
 * UrlStartsAt tests only how a text begins at a given position, and IsValidUrl uses it as a first
 * filter.
 */
#include "net/Url.h"

#include <cstring>

#include "core/CharClass.h"
#include "core/UrlCodec.h"
#include "net/EmailAddress.h"
#include "net/HostName.h"
#include "platform/Path.h"

namespace {

// Reads tokens out of one text; the position rests on the byte that ended the last token.
class Cursor {
public:
    // The text is neither copied nor owned, so the string behind it must stay alive and unchanged
    // while the cursor is in use.
    Cursor(const char* text, int length) : text_(text), length_(length) {}

    // Up to the first byte of stops (or the end); that byte is answered, 0 at the end.
    char Token(const char* stops, String& out) {
        const int start = pos_;
        while (pos_ < length_ && !IsStop(text_[pos_], stops)) ++pos_;
        out.Assign(text_ + start, pos_ - start);
        return Current();
    }
    // At the end the answer is 0, which matches no stop byte, so callers need no separate end
    // test.
    char Current() const { return pos_ < length_ ? text_[pos_] : 0; }
    void Skip() {
        if (pos_ < length_) ++pos_;
    }
    int SkipAll(char c, int most) {
        int n = 0;
        while (n < most && pos_ < length_ && text_[pos_] == c) ++pos_, ++n;
        return n;
    }
    // Shortens the readable range instead of changing the text, and does nothing when no byte is
    // left.
    void DropTrailing(char c) {
        if (length_ > pos_ && text_[length_ - 1] == c) --length_;
    }
    String Rest() {
        String rest(text_ + pos_, length_ - pos_);
        pos_ = length_;
        return rest;
    }
    bool AtEnd() const { return pos_ >= length_; }

private:
    // strchr also finds the terminating zero of stops, so a zero byte in the text has to be ruled
    // out first.
    static bool IsStop(char c, const char* stops) { return c != 0 && std::strchr(stops, c); }

    const char* text_;
    int length_;
    int pos_ = 0;
};

// Leaves port alone unless all digits pass. Testing the limit after each digit keeps the value
// small: at most 65535 * 10 + 9 = 655359, so a long run of digits cannot overflow.
bool ParsePort(const String& digits, int32_t& port) {
    if (digits.IsEmpty()) return false;
    int value = 0;
    for (int i = 0; i < digits.Length(); ++i) {
        const char c = digits.Chars()[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        if (value > 65535) return false;
    }
    port = value;
    return true;
}

// The fragment is copied before the source is cut at '#'. Without a '#' both strings stay as they
// are.
void CutFragment(String& from, String& fragment) {
    const int hash = from.Find('#');
    if (hash < 0) return;
    fragment = from.Mid(hash + 1, INT_MAX);
    from.SetLength(hash);
}

}  // namespace

void Url::Clear() {
    scheme.Clear();
    user.Clear();
    password.Clear();
    host.Clear();
    path.Clear();
    fragment.Clear();
    rawQuery.Clear();
    port = 0;
    query.RemoveAll();
}

void Url::AddQueryParameter(const String& name, const String& value) {
    // Names are stored in lower case, so a lookup in query must use a lower-case name too.
    String key(name);
    key.MakeLower();
    query.EnsureBuckets(15);
    query.Set(key, value);
}

// rawQuery is filled by Parse only with kKeepRawQuery; without that option the result is just the
// path, even if the link had a query.
String Url::PathAndQuery() const {
    String out(path);
    if (!rawQuery.IsEmpty()) {
        out.AppendChar('?');
        out.Append(rawQuery);
    }
    return out;
}

bool Url::Parse(const String& textIn, int options) {
    Clear();
    String text(textIn);
    text.Trim();
    if (text.IsEmpty()) return false;
    Cursor in(text.Chars(), text.Length());

    String token;
    // The first stop byte settles what the token was: a scheme before ':', a user before '@',
    // otherwise a host or the start of a path.
    char c = in.Token(":?@/", token);
    token.TrimRight();
    scheme = token;
    switch (c) {
        case 0:
        case '?':
            host = token;
            scheme.Clear();
            break;
        case '@':
            user = token;
            scheme.Clear();
            in.Skip();
            break;
        case '/':
            scheme.Clear();
            // A dot makes it a host: "example.com/a" has host example.com and path a, while
            // "docs/a" is all path. In the first case the cursor stays on '/', for the path step
            // below.
            if (token.ContainsChar('.')) {
                host = token;
            } else {
                in.Skip();
                String rest;
                c = in.Token("?", rest);
                path = token;
                path.AppendChar('/');
                path.Append(rest);
            }
            break;
        case ':': {
            in.Skip();
            if (token.IsEqualCStr("mailto") && in.Current() == '<') {
                in.Skip();
                in.DropTrailing('>');
            }
            if (token.IsEqualNoCase("file")) {
                in.SkipAll('/', INT_MAX);
                path = in.Rest();
                c = 0;
                break;
            }
            in.SkipAll('/', 2);
            String first;
            c = in.Token(":?@/", first);
            if (c == ':') {
                in.Skip();
                String second;
                c = in.Token("?@/", second);
                if (c == '@') {
                    user = first;
                    password = second;
                    in.Skip();
                } else {
                    host = first;
                    if (!ParsePort(second, port)) return false;
                }
            } else if (c == '@') {
                user = first;
                in.Skip();
            } else {
                host = first;
            }
            break;
        }
    }

    // The host is still missing here when a user part came first. After '?' the cursor already
    // stands at the query, so nothing may be read as a host.
    if (host.IsEmpty() && c != '?') c = in.Token(":?/", host);
    if (c == ':') {
        in.Skip();
        String digits;
        c = in.Token("?/", digits);
        if (!ParsePort(digits, port)) return false;
    }
    if (c == '/') {
        in.Skip();
        c = in.Token("?", path);
    }

    if (c == '?') {
        in.Skip();
        String rest = in.Rest();
        if (options & kKeepRawQuery) rawQuery = rest;
        // Each round takes one name and, after '=', one value. "a=1&b" gives a = "1" and b = an
        // empty value; a '=' inside a value stays part of it.
        Cursor q(rest.Chars(), rest.Length());
        while (!q.AtEnd()) {
            String name, value;
            char stop = q.Token("=&", name);
            if (stop == '=') {
                q.Skip();
                stop = q.Token("&", value);
            }
            UrlDecode(value);
            AddQueryParameter(name, value);
            if (stop != '&') break;
            q.Skip();
        }
    }

    // The cut comes before decoding, so a "%23" in the path becomes a plain '#' there and does not
    // start a fragment.
    CutFragment(path.IsEmpty() ? host : path, fragment);
    if (!(options & kKeepSchemeCase)) scheme.MakeLower();
    if (!(options & kNoDecode)) {
        UrlDecode(user);
        UrlDecode(password);
        UrlDecode(host);
        UrlDecode(path);
    }
    return true;
}

// ---- link checks ----

namespace {

bool IsUrlWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int FindStop(const char* text, const char* stops) {
    int i = 0;
    while (text[i] && !std::strchr(stops, text[i])) ++i;
    return i;
}

const char kEmailStops[] = "> \t\r\n\xA0";
const char kEmailStopsWithQuery[] = "> \t\r\n?\xA0";

// Strips the expected pieces in order, so "image/png;base64,AAAA" leaves "AAAA" for the last
// check. The ';' in each type rules out longer type names.
bool IsDataImage(const char* rest) {
    String s(rest);
    if (!s.StripPrefixNoCase("image/")) return false;
    static const char* const kTypes[] = {"jpeg;", "svg+xml;", "png;", "gif;", "svg;"};
    bool typed = false;
    for (const char* type : kTypes)
        if (s.StripPrefixNoCase(type)) {
            typed = true;
            break;
        }
    if (!typed || !s.StripPrefixNoCase("base64,")) return false;
    return IsBase64Text(s.Chars(), s.Length());
}

bool HostPasses(const Url& url) { return IsValidHostName(url.host, 0); }

}  // namespace

bool UrlStartsAt(const String& text, int position, int flags) {
    if (position < 0 || position >= text.Length()) return false;
    const char* at = text.Chars() + position;
    if (StrStartsWithNoCase(at, "http://") || StrStartsWithNoCase(at, "https://")) return true;
    if (!(flags & kUrlNoFtp) && StrStartsWithNoCase(at, "ftp://")) return true;
    if ((flags & kUrlMailto) && StrStartsWithNoCase(at, "mailto:")) return true;
    if ((flags & kUrlFile) && StrStartsWithNoCase(at, "file:///")) return true;
    if ((flags & kUrlWww) && StrStartsWithNoCase(at, "www.") &&
        (position == 0 || text.Chars()[position - 1] != '/'))
        return true;
    if (flags & kUrlBareEmail) {
        String candidate(at, FindStop(at, kEmailStops));
        return IsValidEmailAddress(candidate.Chars());
    }
    return false;
}

bool IsValidRelativeUrl(const char* text) {
    if (!text) return false;
    int i = 0;
    bool at = false;
    // A leading run of letters, digits and '@' that contains '@' or ends at ':' looks like an
    // e-mail address or a scheme, so the text is not relative.
    for (; IsAsciiAlnum(text[i]) || text[i] == '@'; ++i) at |= text[i] == '@';
    if (at || text[i] == ':') return false;
    String absolute("http://relative.example");
    // The slash ends the made-up host; without it "a/b" would run into it as
    // "relative.examplea/b".
    if (text[0] != '/') absolute.AppendChar('/');
    absolute.AppendBytes(text, INT_MAX);
    Url url;
    return url.Parse(absolute, 0);
}

bool IsValidUrl(const char* text, int flags) {
    if (!text) return false;
    if (flags & kUrlSkipLeadingWhite) {
        while (IsUrlWhite(*text)) ++text;
    } else {
        for (const char* p = text; *p; ++p)
            if (IsUrlWhite(*p)) return false;
    }
    if (!*text) return false;

    if (StrStartsWith(text, "mailto:")) {
        if (!(flags & kUrlMailto)) return false;
        String address(text + 7);
        address.StripEnclosingPair('<', '>');
        address.CutAtFirst('?');
        return IsValidEmailAddress(address.Chars());
    }
    if (StrStartsWith(text, "cid:")) return (flags & kUrlCid) != 0;
    if (StrStartsWith(text, "data:")) return (flags & kUrlDataImage) && IsDataImage(text + 5);
    if (StrStartsWithNoCase(text, "file:///")) {
        if (!(flags & kUrlFile)) return false;
        String path(text + 8);
        path.ReplaceChar('/', '\\');
        return IsValidPathA(path, 0);
    }

    if (flags & kUrlBareEmail) {
        const int stop = FindStop(text, kEmailStopsWithQuery);
        String candidate(text, stop);
        if (text[stop] == '>') candidate.StripFirstChar('<');
        if (IsValidEmailAddress(candidate.Chars())) return true;
    }
    const String whole(text);
    // kUrlBareEmail is masked out because the whole text has just been tried as an address above.
    if (!(flags & (kUrlAnyNoScheme | kUrlRelative | kUrlAnyScheme)) &&
        !UrlStartsAt(whole, 0, flags & ~kUrlBareEmail))
        return false;
    Url url;
    if (!url.Parse(whole, 0)) return false;

    if (url.scheme.IsEmpty()) {
        if ((flags & kUrlRelative) && IsValidRelativeUrl(text)) return true;
        if ((flags & kUrlAnyNoScheme) || ((flags & kUrlWww) && StrStartsWithNoCase(text, "www.")))
            return HostPasses(url);
        return false;
    }
    if (url.scheme.IsEqualCStr("ftp")) {
        if ((flags & kUrlNoFtp) || !StrStartsWith(text, "ftp://")) return false;
        return HostPasses(url);
    }
    // Parse also accepts "http:example.com" without slashes, so the full prefix is tested on the
    // original text.
    if (url.scheme.IsEqualCStr("http")) return StrStartsWith(text, "http://") && HostPasses(url);
    if (url.scheme.IsEqualCStr("https")) return StrStartsWith(text, "https://") && HostPasses(url);
    if (url.scheme.IsEqualCStr("mailto")) return (flags & kUrlBareEmail) && HostPasses(url);
    return (flags & kUrlAnyScheme) && HostPasses(url);
}
