/*
 * Percent-encodes and decodes byte text, and tests text for base64 and RTF form. The encoders all
 * end in EscapeBytes, which is steered by a keep test and a style and builds its result apart from
 * its input, so source and target may be the same string. UTF-16 input is first converted to UTF-8
 * and trimmed. Decoding is a separate single pass that also works in place.
 */
#include "core/UrlCodec.h"

#include <cstring>

#include "core/CharClass.h"
#include "core/CodePage.h"

namespace {

const char kReserved[] = "/%?&\"#<>()[];:@=+\\|~^'*!\x7F";

bool IsReserved(int c, bool keepSlash) {
    if (keepSlash && c == '/') return false;
    // strchr also finds the terminator, so without the zero test a zero byte would count as
    // reserved.
    return c != 0 && std::strchr(kReserved, c) != nullptr;
}

bool KeepForUrl(int c) { return c > 32 && c < 0x80 && !IsReserved(c, false); }
bool KeepForUrlWithSlash(int c) { return c > 32 && c < 0x80 && !IsReserved(c, true); }
bool KeepPrintable(int c) { return c >= 33 && c <= 126; }

int MeasuredLength(const void* bytes, int length) {
    if (!bytes) return 0;
    if (length == INT_MAX) return StrLen0(static_cast<const char*>(bytes));
    return length < 0 ? 0 : length;
}

const char* const kHexDigits = "0123456789ABCDEF";

}  // namespace

void EscapeBytes(String& target, const void* bytes, int length, EscapeKeep keep, EscapeStyle style) {
    const int n = MeasuredLength(bytes, length);
    const char* in = static_cast<const char*>(bytes);
    String out;
    // A first guess, not a limit: 100 bytes with 25 escaped take 75 + 25 * 3 = 150, but escaping
    // all of them would take 300.
    out.EnsureCapacity(static_cast<int>(n * 1.5));
    for (int i = 0; i < n; ++i) {
        const signed char c = static_cast<signed char>(in[i]);
        if (keep && keep(c)) {
            out.AppendChar(c);
            continue;
        }
        // The hex styles write the byte, not its sign-extended value: 0xE9 is "E9".
        const unsigned byte = static_cast<unsigned char>(c);
        out.AppendChar(style.escape);
        if (style.style == 1) {
            out.AppendFormat("%d", c);
        } else if (style.style == 2) {
            out.AppendFormat("%04X", byte);
        } else {
            const char pair[2] = {kHexDigits[byte >> 4], kHexDigits[byte & 15]};
            out.AppendBytes(pair, 2);
        }
    }
    // Replaced only now, since the input may point into the target, as in
    // PercentEncodeNonPrintable.
    target.MoveFrom(out);
}

void EscapeString(String& target, const String& text, EscapeKeep keep, EscapeStyle style) {
    EscapeBytes(target, text.Chars(), text.Length(), keep, style);
}

void UrlEncode(String& target, const void* bytes, int length, unsigned flags) {
    EscapeBytes(target, bytes, length, (flags & kUrlKeepSlash) ? KeepForUrlWithSlash : KeepForUrl,
                EscapeStyle{0, '%'});
}

String UrlEncodeString(const String& text, unsigned flags) {
    String encoded;
    UrlEncode(encoded, text.Chars(), text.Length(), flags);
    return encoded;
}

bool UrlDecode(String& text) {
    if (text.IsEmpty()) return true;
    const char* in = text.Chars();
    String out;
    out.EnsureCapacity(text.Length());
    while (*in) {
        // The tests run left to right, so a text ending in "%" or "%4" is not read past its
        // terminator.
        if (*in == '%' && IsHexDigit(in[1]) && IsHexDigit(in[2])) {
            // Setting bit 0x20 folds case, so "%4a" and "%4A" both give 4 * 16 + 10 = 74, 'J'.
            auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
            out.AppendChar(static_cast<char>(value(in[1]) * 16 + value(in[2])));
            in += 3;
            continue;
        }
        // A decoded byte is not looked at again: "%2B" stays '+' and "%2520" becomes "%20".
        out.AppendChar(*in == '+' ? ' ' : *in);
        ++in;
    }
    text.AssignBytesExact(out.Chars(), out.Length());
    return true;
}

void PercentEncodeNonPrintable(String& text) {
    // '%' and the URL separators lie inside 33..126, so they stay and an existing "%20" is not
    // escaped twice.
    EscapeBytes(text, text.Chars(), text.Length(), KeepPrintable, EscapeStyle{0, '%'});
}

bool UrlEncodeUtf16(const String& text, String& target) {
    String utf8;
    if (!WideStringToCodePage(text, utf8, kUtf8CodePage, "?")) {
        target.Clear();
        return false;
    }
    // Trimming comes before escaping, which would turn outer spaces into "%20". A text of blanks
    // alone ends with start equal to end and gives an empty result.
    int start = 0;
    int end = utf8.Length();
    const char* bytes = utf8.Chars();
    while (start < end && IsSpace(bytes[start])) ++start;
    while (end > start && IsSpace(bytes[end - 1])) --end;
    String trimmed(bytes + start, end - start);
    PercentEncodeNonPrintable(trimmed);
    target.MoveFrom(trimmed);
    return true;
}

bool UrlEncodeUtf16InPlace(String& text) {
    String encoded;
    const bool ok = UrlEncodeUtf16(text, encoded);
    // After a failed conversion encoded is empty, so the text is emptied too.
    text.MoveFrom(encoded);
    return ok;
}

bool IsBase64Text(const char* text, int length) {
    if (!text) return false;
    const int n = length == INT_MAX ? StrLen0(text) : length;
    if (n <= 0) return false;
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        if (IsAsciiAlnum(c) || c == '+' || c == '/' || c == '\r' || c == '\n') continue;
        if (c != '=') return false;
        for (int j = i + 1; j < n; ++j) {
            if (text[j] != '=') return false;
        }
        return true;
    }
    return true;
}

bool IsRtf(const char* text) {
    if (!text) return false;
    // strncmp stops at a terminator, so a text shorter than the mark is simply unequal.
    if (std::strncmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3;
    return std::strncmp(text, "{\\rtf", 5) == 0;
}
