// String operations by position: removing, cutting, copying out, element access and hashing.
#include <cstdint>
#include <cstring>

#include "core/CharClass.h"
#include "core/Fatal.h"
#include "core/Memory.h"
#include "core/String.h"
#include "core/detail/StringArgs.h"

using string_detail::Bytes;

int String::RemoveFirst(int n) {
    if (n <= 0) return 0;
    if (n > length_) n = length_;
    Replace(0, n, nullptr, 0);
    return n;
}

int String::RemoveFirstW(int n) {
    if (n <= 0) return 0;
    if (n > LengthW()) n = LengthW();
    Replace(0, n * 2, nullptr, 0);
    return n;
}

int String::RemoveLast(int n) {
    if (n <= 0) return 0;
    if (n > length_) n = length_;
    Replace(length_ - n, n, nullptr, 0);
    return n;
}

int String::RemoveLastW(int n) {
    if (n <= 0) return 0;
    if (n > LengthW()) n = LengthW();
    // Counting from LengthW() * 2 rather than length_ keeps an odd last byte: with 7 bytes and n =
    // 1, bytes 4 and 5 go and byte 6 stays.
    Replace(LengthW() * 2 - n * 2, n * 2, nullptr, 0);
    return n;
}

bool String::DeleteW(int position, int count) { return ReplaceW(position, count, nullptr, 0); }

// Returns the number of bytes removed at the front, not the length kept. For "abcdef" with
// position 2 and count 3, end is 5, "cde" remains and the result is 2. A negative position uses up
// part of count: -2 and 5 keep the first 3 bytes.
int String::KeepRange(int position, int count) {
    // Computed wide: a count of INT_MAX ("to the end") must not wrap.
    const long long end = static_cast<long long>(position) + count;
    if (end <= 0) {
        Clear();
        return 0;
    }
    // The tail goes first, because end counts from the old start and would be wrong once the head
    // was gone.
    if (end < length_) Replace(static_cast<int>(end), INT_MAX, nullptr, 0);
    if (position <= 0) return 0;
    const int head = position < length_ ? position : length_;
    Replace(0, head, nullptr, 0);
    return head;
}

int String::KeepRangeW(int position, int count) {
    return KeepRange(Bytes(position), Bytes(count)) / 2;
}

bool String::TruncateW(int n) {
    // False means nothing was cut, also when n equals the current length.
    if (n < 0 || n >= LengthW()) return false;
    Replace(n * 2, INT_MAX, nullptr, 0);
    return true;
}

int String::VisibleLengthW() const {
    const wchar_t* p = BufferW();
    int visible = 0;
    for (int i = 0, n = LengthW(); i < n; ++i) {
        if (!IsCombiningMark(p[i])) ++visible;
    }
    return visible;
}

// Cuts just before visible character n + 1, so combining marks that follow the last kept character
// stay with it. False means the text had no more than n visible characters.
bool String::CutVisibleW(int n) {
    if (n < 0) n = 0;
    const wchar_t* p = BufferW();
    int visible = 0;
    for (int i = 0, count = LengthW(); i < count; ++i) {
        if (IsCombiningMark(p[i])) continue;
        if (visible == n) {  // the first visible character past the n kept ones
            Replace(i * 2, INT_MAX, nullptr, 0);
            return true;
        }
        ++visible;
    }
    return false;
}

// Cutting comes before measuring, so with kPadCut a longer text is shortened and a shorter one
// filled. "ab" at width 5 gets three c, at the front with kPadFront.
bool String::PadW(int width, wchar_t c, unsigned flags) {
    const bool visible = (flags & kPadVisible) != 0;
    if (flags & kPadCut) {
        if (visible) {
            CutVisibleW(width);
        } else {
            TruncateW(width);
        }
    }
    const int measured = visible ? VisibleLengthW() : LengthW();
    if (measured >= width) return true;
    return ReplaceRangeFillW((flags & kPadFront) ? 0 : LengthW(), 0, c, width - measured);
}

int String::CutAtNul() {
    if (!buffer_) return 0;
    const void* nul = std::memchr(buffer_, 0, length_);
    const int n = nul ? static_cast<int>(static_cast<const char*>(nul) - buffer_) : length_;
    SetLengthExact(n);
    return n;
}

int String::CutAtNulW() {
    if (!buffer_) return 0;
    const int n = StrNLenW(BufferW(), LengthW());
    SetLengthExact(n * 2);
    return n;
}

int String::CutAtNulInPlaceW() {
    // Without a block there is nothing an outside call could have written.
    if (!buffer_ || capacity_ < 2) return 0;
    // Scans the whole block instead of length_, which does not know what was written from outside.
    // Two bytes are held back for the terminator: a capacity of 10 allows 4 units, with the zero
    // in bytes 8 and 9.
    const int n = StrNLenW(BufferW(), (capacity_ - 2) / 2);
    BufferW()[n] = 0;
    length_ = n * 2;
    return n;
}

// Gives each byte a zero high byte: 41 42 becomes 41 00 42 00. An empty text returns null.
wchar_t* String::WidenInPlace() {
    if (length_ <= 0) return nullptr;
    const int n = length_;
    if (n > INT_MAX / 2 - 1) AllocationFailed(SIZE_MAX);
    SetLength(n * 2);
    unsigned char* p = reinterpret_cast<unsigned char*>(buffer_);
    for (int i = n - 1; i >= 0; --i) {  // from the end, so nothing is overwritten before it is read
        p[2 * i] = p[i];
        p[2 * i + 1] = 0;
    }
    return BufferW();
}

// Clamps the range to the content: for "abcdef", start 4 with count INT_MAX copies "ef". An empty
// range clears target, even when target is this String, and returns false.
bool String::SubstringTo(String& target, int count, int start) {
    if (start < 0) start = 0;
    if (start >= length_) count = 0;
    if (count > length_ - start) count = length_ - start;
    if (count <= 0) {
        target.Clear();
        return false;
    }
    if (&target == this) {
        KeepRange(start, count);
        return true;
    }
    target.Assign(buffer_ + start, count);
    return true;
}

bool String::SubstringToW(String& target, int count, int start) {
    if (start < 0) start = 0;
    const int chars = LengthW();
    if (start >= chars) count = 0;
    if (count > chars - start) count = chars - start;
    if (count <= 0) {
        target.Clear();
        return false;
    }
    if (&target == this) {
        KeepRangeW(start, count);
        return true;
    }
    target.Assign(buffer_ + start * 2, count * 2);
    return true;
}

String String::Mid(int start, int count) const {
    String part;
    const_cast<String*>(this)->SubstringTo(part, count, start);  // target differs: this is not changed
    return part;
}

String String::MidW(int start, int count) const {
    String part;
    const_cast<String*>(this)->SubstringToW(part, count, start);
    return part;
}

String String::Extract(int start, int count) {
    String part;
    // part.length_ is the count after clamping, so exactly the copied bytes are removed. start is
    // clamped again because SubstringTo changed only its own copy.
    if (SubstringTo(part, count, start)) Replace(start < 0 ? 0 : start, part.length_, nullptr, 0);
    return part;
}

String String::ExtractW(int start, int count) {
    String part;
    if (SubstringToW(part, count, start)) Replace((start < 0 ? 0 : start) * 2, part.length_, nullptr, 0);
    return part;
}

// Writes no terminator and returns false when there is nothing to copy.
bool String::CopyTo(void* target, int n) const {
    if (!target) return false;
    if (n > length_) n = length_;
    if (n <= 0) return false;
    std::memcpy(target, buffer_, n);
    return true;
}

// target needs room for n + 1 units; with n = 0 only the terminator is written and the result is
// true.
bool String::CopyToW(wchar_t* target, int n) const {
    if (!target || n < 0) return false;
    if (n > LengthW()) n = LengthW();
    CopyChars(target, BufferW(), n);
    target[n] = 0;
    return true;
}

// position ends on the delimiter, not behind it, so the caller must step over it. In "ab,c" a scan
// from 0 gives "ab" and position 2; one from 3 gives "c" and position 4, with true only under
// kTokenEndIsDelimiter.
bool String::ScanToken(int& position, const char* delimiters, String* token, unsigned flags) const {
    if (position < 0 || position > length_) return false;
    if (!delimiters) delimiters = "";
    const int start = position;
    int i = start;
    for (; i < length_; ++i) {
        const char c = buffer_[i];
        // strchr matches a zero byte with the terminator of delimiters, so zeros are decided by
        // the flag instead.
        if (c == 0 ? (flags & kTokenEndsAtNul) != 0 : std::strchr(delimiters, c) != nullptr) break;
    }
    if (token) token->Assign(buffer_ ? buffer_ + start : nullptr, i - start);
    position = i;
    if (i < length_) return true;
    return (flags & kTokenEndIsDelimiter) != 0;
}

// Equal lengths are decided by the higher buffer address, so the choice then says nothing about
// the content.
const String& String::Longer(const String& a, const String& b) {
    if (a.length_ != b.length_) return a.length_ > b.length_ ? a : b;
    return reinterpret_cast<uintptr_t>(b.buffer_) > reinterpret_cast<uintptr_t>(a.buffer_) ? b : a;
}

char String::CharAt(int index) const {
    return index >= 0 && index < length_ ? buffer_[index] : 0;
}

wchar_t String::CharAtW(int index) const {
    return index >= 0 && index < LengthW() ? BufferW()[index] : 0;
}

char* String::PtrAt(int index) { return index >= 0 && index < length_ ? buffer_ + index : nullptr; }

const char* String::PtrAt(int index) const {
    return index >= 0 && index < length_ ? buffer_ + index : nullptr;
}

wchar_t* String::PtrAtW(int index) { return IsBadIndexW(index) ? nullptr : BufferW() + index; }

const wchar_t* String::PtrAtW(int index) const { return IsBadIndexW(index) ? nullptr : BufferW() + index; }

char& String::At(int index) {
    // A reference has no value for failure, so a bad index, length_ included, goes to the fatal
    // error call.
    if (index < 0 || index >= length_) InternalFatalError("kx_core", 21352);
    return buffer_[index];
}

bool String::IsBadIndexW(int index) const { return index < 0 || index >= LengthW(); }

// The place right behind the last byte counts as owned too.
bool String::OwnsPointer(const void* p) const {
    const char* c = static_cast<const char*>(p);
    return buffer_ && c >= buffer_ && c <= buffer_ + length_;
}

namespace {
// True when n bytes at offset lie inside length bytes (no overflow for any offset).
bool Fits(int offset, int n, int length) { return offset >= 0 && offset <= length - n; }
}  // namespace

// memcpy allows any alignment and keeps the machine's byte order. -1 is the failure value but can
// also be content.
int32_t String::Int32At(int offset) const {
    if (!Fits(offset, 4, length_)) return -1;
    int32_t v;
    std::memcpy(&v, buffer_ + offset, 4);
    return v;
}

uint32_t String::UInt32BEAt(int offset) const {
    return Fits(offset, 4, length_) ? ReadBE32(buffer_, offset) : 0xFFFFFFFFu;
}

uint16_t String::UInt16At(int offset) const {
    if (!Fits(offset, 2, length_)) return 0xFFFF;
    uint16_t v;
    std::memcpy(&v, buffer_ + offset, 2);
    return v;
}

uint16_t String::UInt16BEAt(int offset) const {
    return Fits(offset, 2, length_) ? ReadBE16(buffer_, offset) : 0xFFFF;
}

// Overwrites existing bytes only; a value that would reach past the end changes nothing and
// returns false.
bool String::SetInt32At(int offset, int32_t value) {
    if (!Fits(offset, 4, length_)) return false;
    std::memcpy(buffer_ + offset, &value, 4);
    return true;
}

bool String::SetUInt16At(int offset, uint16_t value) {
    if (!Fits(offset, 2, length_)) return false;
    std::memcpy(buffer_ + offset, &value, 2);
    return true;
}

bool String::SetByteAt(int index, char value) {
    if (index < 0 || index >= length_) return false;
    buffer_[index] = value;
    return true;
}

bool String::SetCharAtW(int index, wchar_t value) {
    if (IsBadIndexW(index)) return false;
    BufferW()[index] = value;
    return true;
}

// Adds up 4-byte words, then the leftover bytes, then the length; 6 bytes make one word, two
// single bytes and 6. Swapping whole words gives the same hash, so equal hashes do not prove equal
// texts.
uint32_t HashBytes(const void* bytes, int n) {
    uint32_t hash = 0x79E2BC9Du;
    if (!bytes || n <= 0) return hash;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32_t word;
        std::memcpy(&word, p + i, 4);
        hash += word;
    }
    // Leftover bytes are added with their sign: FF counts as -1, not 255. Changing this would
    // change the hashes.
    for (; i < n; ++i) hash += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(p[i])));
    return hash + static_cast<uint32_t>(n);
}

uint32_t String::Hash() const { return HashBytes(buffer_, length_); }

// position is clamped first, so length_ - position is never negative. The range hashes like a
// separate String with the same bytes.
uint32_t String::HashRange(int position, int count) const {
    if (position < 0) position = 0;
    if (position > length_) position = length_;
    if (count > length_ - position) count = length_ - position;
    return HashBytes(buffer_ ? buffer_ + position : nullptr, count);
}
