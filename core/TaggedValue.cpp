/*
 * Stores one value as an integer, a real, a date or a text and converts it on request to numbers,
 * a truth value, or byte or wide text. Each setter writes type and kind together: kind tells which
 * field holds the value, and type how that field is to be read, such as signed or unsigned, bytes
 * or wide. The converters look at kind for numbers first and then use type to tell texts and dates
 * apart. The other text forms build on ToText, which leaves dates to DateText.
 */
#include "core/TaggedValue.h"

#include <cmath>

#include "core/CodePage.h"
#include "core/Number.h"

namespace {

const char kDateFormat[] = "m/d/yy";
const char kTimeFormat[] = "HH:ii:ss";

// Doubles outside the target's range saturate instead of being undefined; NaN gives 0.
int64_t SaturatedInt64(double value) {
    // NaN fails both range comparisons below and would otherwise reach the cast.
    if (std::isnan(value)) return 0;
    // The constant is 2^63, which a double holds exactly. INT64_MAX itself would round up to it,
    // so the test has to be >= for the cast to stay in range.
    if (value >= 9223372036854775808.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(value);
}

// Narrows in two steps, each of which saturates: 3e9 fits 64 bits and is then limited to INT_MAX,
// and NaN arrives as 0.
int SaturatedInt(double value) {
    const int64_t v = SaturatedInt64(value);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

uint64_t SaturatedUInt64(double value) {
    if (value >= 18446744073709551616.0) return UINT64_MAX;
    // From 2^63 up to 2^64 the value fits only the unsigned type, so it is cast directly.
    if (value >= 9223372036854775808.0) return static_cast<uint64_t>(value);
    // NaN fails both tests above and becomes 0 here. Negative values pass through the signed type
    // and wrap, so -1.0 gives UINT64_MAX, just as a held integer of -1 does in ToUInt64.
    return static_cast<uint64_t>(SaturatedInt64(value));
}

// The forms of the values that are neither integers, doubles nor texts.
void DateText(const TaggedValue& value, String& target) {
    const DateTime& d = value.date;
    // Clearing first means that a null date or an unset time gives an empty text.
    target.Clear();
    switch (value.type) {
    case TaggedValue::kDate:
        if (!d.IsNull()) target = d.Format(kDateFormat);
        break;
    case TaggedValue::kDateAndTime:
        // Each half is printed only when it is present: both, the date alone, the time alone, or
        // nothing.
        if (!d.IsNull() && !d.IsTimeUnset()) {
            target = d.Format("m/d/yy HH:ii:ss");
        } else if (!d.IsNull()) {
            target = d.Format(kDateFormat);
        } else if (!d.IsTimeUnset()) {
            target = d.Format(kTimeFormat);
        }
        break;
    case TaggedValue::kTime:
        if (!d.IsTimeUnset()) target = d.Format(kTimeFormat);
        break;
    default:
        break;
    }
}

}  // namespace

void TaggedValue::SetInt32(int32_t value) {
    type = kInt32;
    kind = kHeldAsInteger;
    integer = value;
}

// The value widens without a sign, so 4294967295 stays positive in the integer field.
void TaggedValue::SetUint32(uint32_t value) {
    type = kUInt32;
    kind = kHeldAsInteger;
    integer = value;
}

void TaggedValue::SetInt64(int64_t value) {
    type = kInt64;
    kind = kHeldAsInteger;
    integer = value;
}

void TaggedValue::SetText(const void* bytes, int length) {
    type = kText;
    kind = kHeldAsText;
    text.AssignBytesExact(bytes, length);
}

void TaggedValue::SetTextW(const wchar_t* value) { SetTextWN(value, INT_MAX); }

void TaggedValue::SetTextWN(const wchar_t* value, int n) {
    type = kTextW;
    kind = kHeldAsText;
    text.AssignWExactN(value, n);
}

// Marks the value as byte text and hands out the emptied field for the caller to fill. The
// reference points into this object and is valid only as long as it lives.
String& TaggedValue::PrepareText() {
    type = kText;
    kind = kHeldAsText;
    text.Clear();
    return text;
}

String& TaggedValue::PrepareTextW() {
    type = kTextW;
    kind = kHeldAsText;
    text.Clear();
    return text;
}

int TaggedValue::ToInt() const {
    // Keeps the low 32 bits, so integers wrap where reals saturate: a held 4294967295 comes back
    // as -1.
    if (kind == kHeldAsInteger) return static_cast<int>(static_cast<uint32_t>(integer));
    if (kind == kHeldAsReal) return SaturatedInt(real);
    // Only the day number counts; the time of day does not enter the result.
    if (kind == kHeldAsDate) return date.dayNumber;
    if (type == kText) return text.FirstIntFrom(0);
    if (type == kTextW) return text.FirstIntFromW(0);
    return 0;
}

int64_t TaggedValue::ToInt64() const {
    if (kind == kHeldAsInteger) return integer;
    if (kind == kHeldAsReal) return SaturatedInt64(real);
    if (kind == kHeldAsDate) return date.dayNumber;
    if (type == kText) return text.FirstInt64From(0);
    if (type == kTextW) return text.FirstInt64FromW(0);
    return 0;
}

uint64_t TaggedValue::ToUInt64() const {
    if (kind == kHeldAsInteger) return static_cast<uint64_t>(integer);
    if (kind == kHeldAsReal) return SaturatedUInt64(real);
    if (kind == kHeldAsDate) return static_cast<uint64_t>(static_cast<int64_t>(date.dayNumber));
    // Text is read as a signed number and then converted, so "-1" gives the same result as a held
    // integer of -1.
    if (type == kText) return static_cast<uint64_t>(text.FirstInt64From(0));
    if (type == kTextW) return static_cast<uint64_t>(text.FirstInt64FromW(0));
    return 0;
}

double TaggedValue::ToDouble() const {
    if (kind == kHeldAsInteger) {
        // The integer field is read as signed by default. Without the cast back, an unsigned value
        // of 2^63 or more would come out negative.
        return type == kUInt64 ? static_cast<double>(static_cast<uint64_t>(integer))
                               : static_cast<double>(integer);
    }
    if (kind == kHeldAsReal) return real;
    if (type == kText) return text.FirstDoubleFrom(0);
    if (type == kTextW) return text.FirstDoubleFromW(0);
    return 0;
}

// For numbers this is the opposite of IsEmpty. Texts differ: here ParseBool judges what they say,
// there only their length counts.
bool TaggedValue::IsTrue() const {
    if (kind == kHeldAsInteger) return integer != 0;
    if (kind == kHeldAsReal) return real != 0;
    switch (type) {
    case kText: return ParseBool(text);
    case kTextW: return ParseBoolW(text);
    case kDate: return !date.IsNull();
    case kDateAndTime: return !date.IsNullDateTime();
    case kTime: return !date.IsTimeUnset();
    default: return false;
    }
}

bool TaggedValue::IsEmpty() const {
    // A numeric zero counts as empty, although ToText still prints it.
    if (kind == kHeldAsInteger) return integer == 0;
    if (kind == kHeldAsReal) return real == 0;
    if (kind == kHeldAsText) return text.Length() == 0;
    switch (type) {
    case kDate: return date.IsNull();
    // A date without a time, or a time without a date, still has a text: not empty.
    case kDateAndTime: return date.IsNull() && date.IsTimeUnset();
    case kTime: return date.IsTimeUnset();
    default: return true;
    }
}

void TaggedValue::ToText(String& target) const {
    if (kind == kHeldAsInteger) {
        // Only kUInt64 needs the unsigned form; a 32-bit unsigned value is already positive in the
        // wider field.
        target = type == kUInt64 ? UInt64ToString(static_cast<uint64_t>(integer))
                                 : Int64ToString(integer);
    } else if (kind == kHeldAsReal) {
        target = DoubleToString(real, -1);
    } else if (type == kText) {
        target = text;
    } else if (type == kTextW) {
        WideStringToCodePage(text, target, kAnsiCodePage, "?", 0);
    } else {
        DateText(*this, target);
    }
}

String TaggedValue::GetText() const {
    String s;
    ToText(s);
    return s;
}

void TaggedValue::ToTextW(String& target) const {
    // Text that is already wide is copied as it is, and byte text is converted through the ANSI
    // code page; all else takes the last branch.
    if (kind != kHeldAsInteger && kind != kHeldAsReal && type == kTextW) {
        target = text;
    } else if (kind != kHeldAsInteger && kind != kHeldAsReal && type == kText) {
        CodePageStringToWide(text, target, kAnsiCodePage);
    } else {
        // Numbers and dates print in ASCII: widening is exact.
        ToText(target);
        // ToText has left bytes in target, so they must be widened before a caller reads it as
        // wide text.
        target.WidenInPlace();
    }
}

String TaggedValue::GetTextW() const {
    String s;
    ToTextW(s);
    return s;
}

// For a number or date this writes the text form into the text field but leaves type and kind
// alone, so conversions still use the original value. Each further call builds the text again and
// overwrites edits made through the reference. A held text is returned directly, wide or in bytes
// as type says.
String& TaggedValue::TextRef() {
    if (kind != kHeldAsText) {
        String filled;
        ToText(filled);
        text.MoveFrom(filled);
    }
    return text;
}
