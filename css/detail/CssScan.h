// Small helpers shared by the grammar pieces: looking at the next byte and putting the position
// back when a piece fails.
#pragma once
#include "core/Streng.h"

namespace css_detail {

// The byte at the position, or -1 at the end.
inline int Peek(Streng& s) {
    uint8_t c;
    return s.PeekByte(c) ? c : -1;
}

inline bool IsDigitByte(int c) { return c >= '0' && c <= '9'; }
inline bool IsWhiteByte(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// A value that opens like a number: a digit, '-' or '.'.
inline bool IsNumberStart(int c) { return IsDigitByte(c) || c == '-' || c == '.'; }

// Puts the stream back where it stood when made, unless Keep() was called.
class Restore {
public:
    explicit Restore(Streng& s) : s_(s), start_(s.Tell()) {}
    ~Restore() {
        if (!keep_) s_.Seek(start_);
    }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;
    bool Keep() {
        keep_ = true;
        return true;
    }
    int Start() const { return start_; }

private:
    Streng& s_;
    int start_;
    bool keep_ = false;
};

// Runs one alternative; a false answer puts the position back.
template <class F>
bool Try(Streng& s, F f) {
    const int start = s.Tell();
    if (f()) return true;
    s.Seek(start);
    return false;
}

// Nesting of the pieces that contain themselves (calc() in calc(), images in cross-fade() and
// symbols()). Hostile input could otherwise nest deep enough to overflow the stack.
class NestingGuard {
public:
    static constexpr int kLimit = 32;
    NestingGuard() { ++Depth(); }
    ~NestingGuard() { --Depth(); }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    bool TooDeep() const { return Depth() > kLimit; }

private:
    static int& Depth() {
        static thread_local int depth = 0;
        return depth;
    }
};

}  // namespace css_detail
