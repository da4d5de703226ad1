// The typed value that the registry layer reads and writes, converted on demand.
//
// The type code says what the value is; the storage kind says which member holds it. Values
// are filled through the setters or, for the kinds without one (doubles, dates), by setting
// the members directly. Conversions to a form the value cannot express give 0, false or the
// empty text.
#pragma once
#include <climits>
#include <cstdint>

#include "core/DateTime.h"
#include "core/String.h"

class TaggedValue {
public:
    // Type codes.
    enum : int32_t {
        kNoType = 0,
        kInt32 = 6,
        kUInt32 = 7,
        kInt64 = 8,
        kUInt64 = 9,
        kText = 12,          // 8-bit
        kDate = 13,
        kDateAndTime = 14,
        kTime = 15,
        kTextW = 18,         // UTF-16
    };
    // Storage kinds.
    enum : int32_t {
        kHeldNowhere = 0,
        kHeldAsInteger = 1,
        kHeldAsReal = 2,
        kHeldAsText = 3,
        kHeldAsDate = 4,
    };

    void SetInt32(int32_t value);    // sign-extended
    void SetUint32(uint32_t value);  // zero-extended
    void SetInt64(int64_t value);
    // The text is copied into an exactly sized buffer.
    void SetText(const void* bytes, int length);  // INT_MAX = up to the terminator
    void SetTextW(const wchar_t* text);
    void SetTextWN(const wchar_t* text, int n);
    // Empties the text and makes the value an 8-bit / UTF-16 text; the caller fills it.
    String& PrepareText();
    String& PrepareTextW();

    int ToInt() const;
    int64_t ToInt64() const;
    uint64_t ToUInt64() const;  // a negative double wraps as the same integer would
    double ToDouble() const;
    bool IsTrue() const;
    bool IsEmpty() const;

    // Integers in decimal, doubles by DoubleToString, dates "m/d/yy", times "HH:ii:ss"; UTF-16
    // text goes to the ANSI code page ("?" for what it lacks) and back.
    void ToText(String& target) const;
    String GetText() const;
    void ToTextW(String& target) const;
    String GetTextW() const;
    // The text member, first filled by ToText when the value is not held as text.
    String& TextRef();

    int32_t type = kNoType;
    int32_t kind = kHeldNowhere;
    int64_t integer = 0;
    double real = 0;
    String text;
    DateTime date;
};
