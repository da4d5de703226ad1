/*
 * Judges host names label by label: IsValidHostName checks the total length, splits at the dots,
 * settles the localhost and dotted-quad exceptions, then holds the last label to stricter rules
 * than the labels before it.
 */
#include "net/HostName.h"

#include "core/CharClass.h"
#include "core/List.h"
#include "net/IP_Address.h"

// A signed char holding byte 0xC3 arrives as -61; the mask makes it 195 again before the c >= 128
// test.
bool IsHostChar(int c) {
    c &= 0xFF;
    return IsAsciiAlnum(c) || c == '.' || c == '-' || c >= 128;
}

namespace {

bool IsTopLabel(const String& label) {
    const int n = label.Length();
    const char* p = label.Chars();
    if (label.StartsWithNoCase("xn--")) {
        if (n < 5 || n > 64) return false;
        for (int i = 0; i < n; ++i)
            if (!IsAsciiAlnum(p[i]) && p[i] != '-') return false;
        return true;
    }
    if (n < 2 || n > 32) return false;
    for (int i = 0; i < n; ++i)
        if (!IsAsciiAlpha(p[i])) return false;
    return true;
}

bool IsInnerLabel(const String& label, bool underscoreAllowed) {
    if (label.IsEmpty()) return false;
    for (int i = 0; i < label.Length(); ++i) {
        const char c = label.Chars()[i];
        if (!IsHostChar(c) && !(underscoreAllowed && c == '_')) return false;
    }
    return true;
}

}  // namespace

bool IsValidHostName(String name, int flags) {
    if (flags & kHostStripTrailingDot) name.StripLastChar('.');
    const int minimum = (flags & kHostOneLabel) ? 2 : 4;
    if (name.Length() < minimum || name.Length() > 255) return false;

    List<String> labels;
    // Empty labels are kept so that "a..com" fails in the loop below.
    name.Split(labels, ".", String::kSplitKeepEmpty);
    const int count = labels.Count();
    if (count < ((flags & kHostOneLabel) ? 1 : 2))
        return !(flags & kHostNoLocalhost) && name.IsEqualNoCase("localhost");
    if (!(flags & kHostNoDottedQuad) && count == 4 && IsDottedQuad(name.Chars(), false)) return true;

    int index = 0;
    for (auto* node = labels.Head(); node; node = node->next, ++index) {
        const String& label = node->value;
        if (label.StartsWithChar('-') || label.EndsWithChar('-')) return false;
        const bool last = index == count - 1;
        // Underscores pass only left of the last two labels: in "_x.example.com" index 0 may have
        // one, index 1 may not.
        if (last ? !IsTopLabel(label) : !IsInnerLabel(label, index < count - 2)) return false;
    }
    return true;
}
