// printf formatting into Strings. Texts below 16384 units go through a stack buffer; longer
// ones are formatted a second time into a separate block, because an argument may point into
// this String's own content and must still be readable during that pass.
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "core/CharClass.h"
#include "core/String.h"

namespace {
// The terminator needs a unit too, so at most 16383 units of text fit the stack buffer.
constexpr int kStackUnits = 16384;
}

bool String::AppendFormatV(const char* format, va_list args) {
    if (!format) return false;
    va_list again;
    // The first pass uses up args, so the long path needs its own copy.
    va_copy(again, args);
    char stack[kStackUnits];
    const int n = FormatVToBuffer(stack, kStackUnits, format, args);
    bool ok = n >= 0;
    // A result of 0 is a success with nothing to append; a negative one is a failure.
    if (n > 0 && n < kStackUnits) {
        AppendBytes(stack, n);
    } else if (n >= kStackUnits) {
        String text;
        // n is the full length of the text although the stack buffer could not hold it; n + 1
        // counts the terminator.
        FormatVToBuffer(text.SetLength(n), n + 1, format, again);
        if (length_ == 0) {
            MoveFrom(text);
        } else {
            // Growing waits until the second pass is done, because it may move the buffer an
            // argument points into.
            std::memcpy(GrowBy(n), text.buffer_, n);
        }
    }
    va_end(again);
    return ok;
}

bool String::AppendFormatVW(const wchar_t* format, va_list args) {
    if (!format) return false;
    va_list again;
    va_copy(again, args);
    wchar_t stack[kStackUnits];
    const int n = FormatVToBufferW(stack, kStackUnits, format, args);
    bool ok = n >= 0;
    if (n > 0 && n < kStackUnits) {
        AppendW(stack, n);
    } else if (n >= kStackUnits && n <= INT_MAX / 2 - 1) {
        // The limit on n keeps the byte count within an int: at most 1073741822 units, which are
        // 2147483644 bytes.
        String text;
        FormatVToBufferW(reinterpret_cast<wchar_t*>(text.SetLength(n * 2)), n + 1, format, again);
        if (length_ == 0) {
            MoveFrom(text);
        } else {
            std::memcpy(GrowByW(n), text.buffer_, text.length_);
        }
    }
    va_end(again);
    return ok;
}

bool String::AppendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool ok = AppendFormatV(format, args);
    va_end(args);
    return ok;
}

bool String::AppendFormatW(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    bool ok = AppendFormatVW(format, args);
    va_end(args);
    return ok;
}

void String::AssignFormatV(const char* format, va_list args) {
    String text;  // the arguments may be this String's own text
    text.AppendFormatV(format, args);
    // The result of AppendFormatV is not passed on; with a null format an empty text is moved in.
    MoveFrom(text);
}

void String::AssignFormatVW(const wchar_t* format, va_list args) {
    String text;
    text.AppendFormatVW(format, args);
    MoveFrom(text);
}

void String::AssignFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AssignFormatV(format, args);
    va_end(args);
}

void String::AssignFormatW(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    AssignFormatVW(format, args);
    va_end(args);
}

String String::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Starting from an empty String lets a long text be moved in instead of copied.
    String text;
    text.AppendFormatV(format, args);
    va_end(args);
    return text;
}

String String::FormatW(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    String text;
    text.AppendFormatVW(format, args);
    va_end(args);
    return text;
}
