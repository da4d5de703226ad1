/*
 * Takes one line of mail address text apart into address, display name, first and last name,
 * comment and mailto parameters. Parsing starts at the first '@' outside quotes, widens to the
 * whole address and cuts it out; what remains is searched for a comment and then a name. The
 * address is finally split at its '@', and both halves must pass their checks. The validators can
 * also be used alone.
 */
#include "net/EmailAddress.h"

#include <cstring>

#include "core/CharClass.h"
#include "core/UrlCodec.h"
#include "net/HostName.h"

namespace {

// The test for zero comes first because strchr would find the terminator and report a match. \xA0
// is the no-break space in Latin-1.
bool IsAddressEdge(char c) { return c && std::strchr(" \t\r\n<>?\xA0", c); }

// The first '@' outside double-quoted runs, or -1.
int FindAtOutsideQuotes(const String& text) {
    bool quoted = false;
    for (int i = 0; i < text.Length(); ++i) {
        const char c = text.Chars()[i];
        if (c == '"') quoted = !quoted;
        if (c == '@' && !quoted) return i;
    }
    return -1;
}

// A quoted run at the start; a doubled quote inside stands for one.
String LeadingQuotedRun(const String& text) {
    // The caller has checked that the text starts with a quote. A run that is never closed extends
    // to the end.
    String inner;
    const char* p = text.Chars() + 1;
    for (; *p; ++p) {
        if (*p == '"') {
            if (p[1] != '"') break;
            ++p;
        }
        inner.AppendChar(*p);
    }
    return inner;
}

// Titles and suffixes go first so that they are not taken for names. "Smith, John" splits into
// "Smith," and "John"; the comma marks the surname first, so the two are swapped. A single word
// leaves both names empty.
void SplitNames(const String& displayName, String& firstName, String& lastName) {
    String name(displayName);
    for (const char* prefix : {"dr. ", "mr. ", "ms. ", "mrs. ", "sir "}) name.StripPrefixNoCase(prefix);
    for (const char* suffix : {", jr.", ", sr.", ", phd.", ", cpa"}) name.StripSuffixNoCase(suffix);
    const int firstSpace = name.Find(' ', 1);
    if (firstSpace < 0) return;
    firstName = name.Mid(0, firstSpace);
    const int lastSpace = name.FindLast(' ');
    if (lastSpace >= firstSpace) lastName = name.Mid(lastSpace + 1, INT_MAX);
    if (firstName.StripLastChar(',')) SwapStrings(firstName, lastName);
}

}  // namespace

void EmailAddress::Clear() {
    displayName.Clear();
    firstName.Clear();
    lastName.Clear();
    address.Clear();
    localPart.Clear();
    domain.Clear();
    comment.Clear();
    parameters.RemoveAll();
}

// Reads name=value pairs from start up to '>', white space or the end, and returns that end so
// that Parse can cut the parameters out with the address. Names are stored in lower case. Values
// are decoded after splitting, so an encoded %26 stays part of its value.
int EmailAddress::ParseParameters(const String& text, int start) {
    parameters.SetBucketCount(11);
    const char* p = text.Chars();
    int end = start < 0 ? 0 : start;
    while (end < text.Length() && p[end] && p[end] != '>' && !IsSpace(p[end])) ++end;
    int pos = start < 0 ? 0 : start;
    while (pos < end) {
        int eq = pos;
        while (eq < end && p[eq] != '=') ++eq;
        if (eq >= end) break;
        int stop = eq + 1;
        while (stop < end && p[stop] != '&' && p[stop] != '?') ++stop;
        String name(p + pos, eq - pos);
        if (!name.IsEmpty()) {
            String value(p + eq + 1, stop - eq - 1);
            UrlDecode(value);
            name.MakeLower();
            parameters.Set(name, value);
        }
        pos = stop + 1;
    }
    return end;
}

bool EmailAddress::Parse(String text) {
    Clear();
    text.TrimLeft();
    const int lineBreak = text.FindFirstOf("\r\n");
    if (lineBreak >= 0) text.SetLength(lineBreak);
    text.TrimRight();
    text.StripPrefixNoCase("mailto:");

    bool ok = false;
    const int at = FindAtOutsideQuotes(text);
    // At least one character must stand before the '@'.
    if (at > 0) {
        ok = true;
        const char* p = text.Chars();
        int start = at;
        while (start > 0 && !IsAddressEdge(p[start - 1])) --start;
        int end = at + 1;
        while (end < text.Length() && !IsAddressEdge(p[end])) ++end;
        address = text.Mid(start, end - start);
        address.StripEnclosing('\'');
        int cut = end;
        if (p[end] == '?') cut = ParseParameters(text, end + 1);
        text.Replace(start, cut - start, nullptr, 0);

        // The angle brackets go; the address's former place moves with them.
        int place = start;
        for (int i = 0; i < start; ++i)
            if (text.Chars()[i] == '<' || text.Chars()[i] == '>') --place;
        text.RemoveChars("<>");

        const int paren = text.FindLast('(');
        if (paren >= place && paren >= 0) {
            comment = text.Mid(paren + 1, INT_MAX);
            text.SetLength(paren);
            comment.TrimRight();
            const int close = comment.FindLast(')');
            if (close >= 0) {
                text.Append(comment.Mid(close + 1, INT_MAX));
                comment.SetLength(close);
            }
            comment.Trim();
        }

        if (FindAtOutsideQuotes(text) >= 0 && !text.Contains(address.Chars())) ok = false;

        if (ok) {
            String name(text);
            name.Trim();
            if (name.StartsWithChar('"')) {
                String quoted = LeadingQuotedRun(name);
                quoted.RemoveChar('\\');
                if (!quoted.IsEmpty()) name = quoted;
            }
            name.Trim();
            name.StripEnclosing('\'');
            name.CutAtFirst('(');
            name.Trim();
            if (name.IsEqualNoCase(address.Chars())) name.Clear();
            displayName = name;
            SplitNames(displayName, firstName, lastName);
        }
    }

    address.StripPrefixNoCase("mailto:");
    address.Trim();
    // The split runs before ok is looked at, so localPart and domain are filled for a usable
    // address even when the text as a whole is refused.
    return SplitEmailAddress(address, &localPart, &domain) && ok;
}

// The outputs are written only after both halves have passed, so a failure leaves them untouched.
// Either pointer may be null.
bool SplitEmailAddress(String address, String* localPart, String* domain) {
    address.Trim();
    const int at = address.Find('@');
    if (at < 0) return false;
    String local = address.Mid(0, at);
    if (!IsValidLocalPart(local.Chars())) return false;
    String host = address.Mid(at + 1, INT_MAX);
    const int stop = host.FindFirstOf("> \t\r\n;");
    if (stop >= 0) host.SetLength(stop);
    if (!IsValidHostName(host, 0)) return false;
    if (localPart) *localPart = local;
    if (domain) *domain = host;
    return true;
}

// The mask turns a negative char into its byte value. Bytes above 127 are accepted, which lets
// UTF-8 names through; controls and the space are not.
bool IsLocalPartChar(int c) {
    c &= 0xFF;
    if (c > 127) return true;
    if (c <= 32) return false;
    return !std::strchr("<>@[](),;:\"\\", c);
}

bool IsValidLocalPart(const char* text) {
    if (!text || !*text || *text == '.') return false;
    const int n = int(std::strlen(text));
    if (n > 64 || std::strstr(text, "..")) return false;
    for (int i = 0; i < n; ++i)
        if (!IsLocalPartChar(text[i])) return false;
    return true;
}

bool IsValidEmailAddress(const char* text) {
    if (!text) return false;
    EmailAddress parsed;
    return parsed.Parse(String(text)) && parsed.address.IsEqualCStr(text);
}
