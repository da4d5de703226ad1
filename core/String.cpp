/*
 * Sizes, fills and edits the one heap block behind a String. Range edits run through Replace,
 * which secures the source, and Splice, which resizes the block and shifts the tail; Assign and
 * the plain appends are Replace calls over the whole content or at its end. Sizing ends in
 * Reallocate, after which Terminate must set the length and write the zeros, since Reallocate
 * changes neither. Exact and pair assignments build a second String and move it in, so the old
 * content stays readable during the copy. Null-ended argument lists are walked twice, once to
 * measure and once to copy.
 */
#include "core/String.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/CharClass.h"
#include "core/Fatal.h"
#include "core/Memory.h"
#include "core/detail/StringArgs.h"

using string_detail::Bytes;
using string_detail::Measure;
using string_detail::MeasureW;

namespace {
// Static storage, so CharsW can hand out its address for a String that has no block.
const wchar_t kEmptyW[1] = {0};

// Capacity that SetLength gives a length n.
long long CapacityFor(long long n) {
    // Each result includes the 2 terminator bytes: 63 gives 65, 64 gives 104 and 16384 gives
    // 17408. The largest step equals the 1024 bytes of excess that SetLength tolerates, so a block
    // sized here does not count as too large for its own length.
    if (n < 64) return n + 2;
    if (n < 16384) return n + 40;
    return n + 1024;
}

// Room added by inserts, replaces, appends and assignments for a resulting length m.
int SpliceSlack(long long m) {
    // The terminator's 2 bytes come out of this room: when a block must grow for a result of 100
    // it gets 114 bytes, of which 12 are spare.
    if (m < 128) return 14;
    if (m < 4096) return 48;
    if (m < 16384) return 96;
    return 2048;
}

[[noreturn]] void OutOfMemory(long long size) {
    // A size that is not positive or does not fit an int is reported as SIZE_MAX, because casting
    // it to size_t could turn it into a misleading number.
    AllocationFailed(size > 0 && size <= INT_MAX ? static_cast<size_t>(size) : SIZE_MAX);
}
}  // namespace

// ---- storage primitives ----

bool String::Reallocate(long long capacity, bool raise) {
    // Two bytes is the smallest block, as even empty content needs its terminator. The upper limit
    // keeps capacity_ within int32_t; callers pass long long so that adding slack cannot overflow
    // before this test.
    if (capacity < 2 || capacity > INT_MAX) {
        if (raise) OutOfMemory(capacity);
        return false;
    }
    void* block = ReallocTry(buffer_, static_cast<size_t>(capacity));
    if (!block) {
        if (raise) OutOfMemory(capacity);
        return false;
    }
    // The fields change only after success, so a failed call leaves buffer_ and capacity_ as they
    // were. length_ and the terminator are the caller's task, also after the block has shrunk
    // below the old length.
    buffer_ = static_cast<char*>(block);
    capacity_ = static_cast<int32_t>(capacity);
    return true;
}

void String::Terminate(int n) {
    // Writes at n and n + 1, so the block must already hold at least n + 2 bytes.
    length_ = n;
    buffer_[n] = 0;
    buffer_[n + 1] = 0;
}

String::String(const String& other) { Assign(other.buffer_, other.length_); }

// The members start out null and zero, so TakeFrom has no earlier block to free here.
String::String(String&& other) noexcept { TakeFrom(other); }

String::String(const char* text) { AssignCStr(text); }

String::String(const void* bytes, int length) { Assign(bytes, length); }

String::String(const wchar_t* text) { AssignW(text, INT_MAX); }

// A zero character is counted like any other: the result has length 1, not 0.
String::String(char c) { AppendChar(c); }

String::~String() { Clear(); }

String String::FromCStr(const char* text) { return String(text); }
String String::FromBytes(const void* bytes, int length) { return String(bytes, length); }
String String::FromUtf16(const wchar_t* text) { return String(text); }

String String::FromStringAndCStr(const String& head, const char* tail) {
    String s;
    // Works on a String that is still empty and goes through AssignPair, so two non-empty parts
    // cost one allocation of exactly their size.
    s.AssignStringStr(head, tail);
    return s;
}

String String::FromStringAndUtf16(const String& head, const wchar_t* tail) {
    String s;
    s.AssignStringStrW(head, tail);
    return s;
}

String String::FromCStrAndString(const char* head, const String& tail) {
    String s;
    s.AssignStrString(head, tail);
    return s;
}

String String::FromUtf16AndString(const wchar_t* head, const String& tail) {
    String s;
    s.AssignPairStringW(head, tail);
    return s;
}

String& String::operator=(const String& other) {
    AssignString(other);
    return *this;
}

String& String::operator=(String&& other) noexcept {
    if (this != &other) MoveFrom(other);
    return *this;
}

// The pointer is good only until an operation moves or frees the block.
const char* String::Chars() const { return buffer_ ? buffer_ : ""; }

const wchar_t* String::CharsW() const { return buffer_ ? BufferW() : kEmptyW; }

void String::Clear() {
    // free accepts null, so this also serves a String without a block. The fields are reset at
    // once, which makes a second Clear harmless.
    std::free(buffer_);
    buffer_ = nullptr;
    length_ = 0;
    capacity_ = 0;
}

void String::ClearKeepCapacity() {
    length_ = 0;
    if (buffer_) {
        // The old bytes stay in the block; only the terminator moves to the front, so the content
        // reads as empty while the capacity can be reused.
        buffer_[0] = 0;
        if (capacity_ > 1) buffer_[1] = 0;
    }
}

void String::TakeFrom(String& other) {
    // Without this test a String taking from itself would free its block and then keep the
    // dangling pointer.
    if (this == &other) return;
    std::free(buffer_);
    buffer_ = other.buffer_;
    length_ = other.length_;
    capacity_ = other.capacity_;
    other.buffer_ = nullptr;
    other.length_ = 0;
    other.capacity_ = 0;
}

void String::MoveFrom(String& other) {
    if (this == &other) return;
    Clear();
    TakeFrom(other);
}

char* String::Detach() {
    // Ownership leaves with the returned pointer. The fields are emptied so that the destructor
    // does not free the same block; the result is null if there was none.
    char* block = buffer_;
    buffer_ = nullptr;
    length_ = 0;
    capacity_ = 0;
    return block;
}

void String::Adopt(void* block, int n) {
    // A null block leaves the content as it is, whereas a block with n <= 0 is freed and empties
    // the String. The own block is freed first, so block must not be the one this String already
    // holds.
    if (!block) return;
    Clear();
    if (n <= 0) {
        std::free(block);
        return;
    }
    buffer_ = static_cast<char*>(block);
    // The block arrives with n bytes of content and perhaps no more, so it is resized to n + 2
    // before Terminate writes behind the content.
    if (!Reallocate(static_cast<long long>(n) + 2, false)) {
        buffer_ = nullptr;  // ownership was handed over: free the block before reporting
        std::free(block);
        OutOfMemory(static_cast<long long>(n) + 2);
    }
    Terminate(n);
}

void String::AdoptW(void* block, int n) {
    // Tested before doubling, which would overflow an int. The block is freed here because the
    // caller has already given it up.
    if (n > INT_MAX / 2) {
        std::free(block);
        OutOfMemory(static_cast<long long>(n) * 2 + 2);
    }
    Adopt(block, n * 2);
}

void SwapStrings(String& a, String& b) {
    // Only the fields travel, through a temporary, so swapping allocates nothing and pointers into
    // either block stay good under the other String.
    String t;
    t.TakeFrom(a);
    a.TakeFrom(b);
    b.TakeFrom(t);
}

// ---- length and capacity ----

char* String::SetLength(int n) {
    // A length of 0 frees the block; ClearKeepCapacity is the way to empty the String and keep its
    // room.
    if (n <= 0) {
        Clear();
        return nullptr;
    }
    if (n == length_) return buffer_;
    // Reallocates when n and its terminator do not fit, or when the block is more than 1024 bytes
    // above n. With a capacity of 5000, length 4000 keeps the block, while 3000 is below 3976 and
    // shrinks it to 3040. Bytes added beyond the old length are not initialised.
    if (n > capacity_ - 2 || n < capacity_ - 1024) Reallocate(CapacityFor(n), true);
    Terminate(n);
    return buffer_;
}

char* String::SetLengthExact(int n) {
    if (n <= 0) {
        Clear();
        return nullptr;
    }
    // There is no early return for an unchanged length: ShrinkToFit passes the current one and
    // relies on the capacity still being brought to n + 2.
    if (capacity_ != static_cast<long long>(n) + 2) Reallocate(static_cast<long long>(n) + 2, true);
    Terminate(n);
    return buffer_;
}

char* String::ShrinkToFit() { return SetLengthExact(length_); }

wchar_t* String::SetLengthExactW(int n) {
    // Guards the doubling below. The largest n that passes, INT_MAX / 2, gives INT_MAX - 1 bytes,
    // which Reallocate then turns down once the terminator is added.
    if (n > INT_MAX / 2) OutOfMemory(static_cast<long long>(n) * 2 + 2);
    return reinterpret_cast<wchar_t*>(SetLengthExact(n * 2));
}

char* String::SetLengthWithSlack(int n, int slack) {
    if (n <= 0) {
        Clear();
        return nullptr;
    }
    if (n == length_) return buffer_;
    // Grows only: a shorter length keeps the block, which makes repeated edits cheap. Slack
    // includes the terminator and is therefore raised to at least 2.
    if (n > capacity_ - 2) {
        long long wanted = static_cast<long long>(n) + (slack > 2 ? slack : 2);
        // When the slack cannot be had, the bare length still may.
        if (!Reallocate(wanted, false)) Reallocate(static_cast<long long>(n) + 2, true);
    }
    Terminate(n);
    return buffer_;
}

char* String::SetCapacity(int n) {
    // A request of 0 or less changes nothing, and the null result then does not mean that there is
    // no block.
    if (n <= 0) return nullptr;
    if (n == capacity_) return buffer_;
    // Never below the content and its terminator.
    long long wanted = n < static_cast<long long>(length_) + 2 ? static_cast<long long>(length_) + 2 : n;
    if (wanted == capacity_) return buffer_;
    // A new block holds arbitrary bytes, so it is terminated at length 0. An existing one keeps
    // its terminator, as wanted is at least length_ + 2.
    bool fresh = buffer_ == nullptr;
    Reallocate(wanted, true);
    if (fresh) Terminate(0);
    return buffer_;
}

char* String::EnsureCapacity(int n) {
    // n counts the whole block including the terminator. Even n = 0 gives a String without a block
    // one of 2 bytes, and a larger block is never cut.
    long long wanted = n > static_cast<long long>(length_) + 2 ? n : static_cast<long long>(length_) + 2;
    if (wanted > capacity_) {
        bool fresh = buffer_ == nullptr;
        Reallocate(wanted, true);
        if (fresh) Terminate(0);
    }
    return buffer_;
}

wchar_t* String::EnsureCapacityW(int n) {
    if (n > INT_MAX / 2) OutOfMemory(static_cast<long long>(n) * 2);
    return reinterpret_cast<wchar_t*>(EnsureCapacity(n * 2));
}

char* String::ResetWithCapacity(int n) {
    // Here n counts content, with the 2 terminator bytes added on top. The block may also shrink
    // below the old content, so the length is reset only after the resize has succeeded.
    long long wanted = (n > 0 ? static_cast<long long>(n) : 0) + 2;
    if (wanted != capacity_ && !Reallocate(wanted, false)) return nullptr;
    ClearKeepCapacity();
    return buffer_;
}

bool String::EnsureLength(int n, int slack) {
    if (n > capacity_ - 2) {
        SetLengthWithSlack(n, slack);
        return true;
    }
    // The length is only ever raised here; a smaller n leaves it alone. Bytes between the old
    // length and n keep whatever the block held.
    if (n > length_) Terminate(n);
    return false;
}

char* String::TrySetLengthAs(int n, bool exact) {
    if (n <= 0) {
        Clear();
        return nullptr;
    }
    if (n == length_) return buffer_;
    // The block changes under the same conditions as in SetLength, and exact only chooses the new
    // size. A 500-byte block set to length 300 keeps its 500 bytes even with exact, unlike
    // SetLengthExact.
    if (n > capacity_ - 2 || n < capacity_ - 1024) {
        long long wanted = exact ? static_cast<long long>(n) + 2 : CapacityFor(n);
        // Shrinking can fail too; null then means that the old length and content still stand.
        if (!Reallocate(wanted, false)) return nullptr;
    }
    Terminate(n);
    return buffer_;
}

char* String::TrySetLength(int n) { return TrySetLengthAs(n, false); }

char* String::TrySetLengthExact(int n) { return TrySetLengthAs(n, true); }

char* String::GrowBy(int n) {
    if (n < 0) return nullptr;
    long long total = static_cast<long long>(length_) + n;
    if (total > INT_MAX) OutOfMemory(total + 2);
    // Kept as an offset because SetLength changes length_ and may move the block; the result is
    // computed from the new buffer_.
    int old = length_;
    SetLength(static_cast<int>(total));
    return buffer_ ? buffer_ + old : nullptr;
}

wchar_t* String::GrowByW(int n) {
    if (n < 0) return nullptr;
    if (n > INT_MAX / 2) OutOfMemory(static_cast<long long>(n) * 2);
    return reinterpret_cast<wchar_t*>(GrowBy(n * 2));
}

char* String::TryGrowBy(int n) {
    if (n < 0) return nullptr;
    long long total = static_cast<long long>(length_) + n;
    if (total > INT_MAX) return nullptr;
    int old = length_;
    // With n = 0 sizing is skipped, so an empty String keeps its reserved block; GrowBy(0) would
    // reach SetLength(0) and free it.
    if (n > 0 && !TrySetLength(static_cast<int>(total))) return nullptr;
    return buffer_ ? buffer_ + old : nullptr;
}

char* String::GrowTail(int n) {
    int old = length_;
    // Zero or a negative n leaves the String untouched and still yields its end, where GrowBy
    // returns null for a negative n.
    if (n > 0) {
        long long total = static_cast<long long>(length_) + n;
        if (total > INT_MAX) OutOfMemory(total + 2);
        SetLength(static_cast<int>(total));
    }
    return buffer_ ? buffer_ + old : nullptr;
}

// ---- the splice ----

bool String::Splice(int position, int count, int newCount) {
    if (position < 0 || position > length_) return false;
    // A positive count replaces or deletes, so newCount may be 0. Without a count this is an
    // insertion, and inserting nothing returns false; appending an empty text through Replace
    // therefore returns false as well.
    if (count > 0) {
        if (newCount < 0) return false;
        if (count > length_ - position) count = length_ - position;
    } else {
        count = 0;
        if (newCount < 1) return false;
    }
    const long long result = static_cast<long long>(length_) - count + newCount;
    if (result > INT_MAX) OutOfMemory(result + 2);
    // Nothing follows the range, so changing the length is enough. Whole assignments and appends
    // take this path; a result of 0 frees the block.
    if (position + count == length_) {
        SetLengthWithSlack(static_cast<int>(result), SpliceSlack(result));
        return true;
    }
    const int tail = length_ - position - count;
    if (newCount < count) {
        // Shrinking: the tail moves down before SetLength, which may cut the block and lose it.
        // The extra byte is the first terminator zero.
        std::memmove(buffer_ + position + newCount, buffer_ + position + count, tail + 1);
        SetLength(static_cast<int>(result));
    } else if (newCount > count) {
        // Growing: the block must have its new size before the tail moves up. In "abcdef",
        // replacing 2 bytes at 1 by 4 gives length 6 - 2 + 4 = 8, and "def" with its zero moves
        // from 3 to 5. Equal counts move nothing.
        SetLengthWithSlack(static_cast<int>(result), SpliceSlack(result));
        std::memmove(buffer_ + position + newCount, buffer_ + position + count, tail + 1);
    }
    return true;
}

bool String::SpliceW(int position, int count, int newCount) {
    return Splice(Bytes(position), Bytes(count), Bytes(newCount));
}

bool String::Replace(int position, int count, const void* source, int sourceLength) {
    // A null source counts as empty text, so with a positive count the call deletes the range.
    if (!source) sourceLength = 0;
    const char* from = static_cast<const char*>(source);
    if (sourceLength == INT_MAX) sourceLength = static_cast<int>(std::strlen(from));
    String aside;
    if (sourceLength > 0 && InBlock(from)) {
        // The splice may move or overwrite the source: take it as it stood.
        aside.AssignBytesExact(from, sourceLength);
        // The copy lives until the end of this method, beyond the memcpy below. AssignBytesExact
        // copies straight into a new block and does not come back to Replace.
        from = aside.buffer_;
    }
    if (!Splice(position, count, sourceLength)) return false;
    if (sourceLength <= 0) return true;
    std::memcpy(buffer_ + position, from, sourceLength);
    return true;
}

bool String::ReplaceW(int position, int count, const wchar_t* source, int sourceLength) {
    int n = MeasureW(source, sourceLength);
    // A negative length is passed on unscaled, and Splice then refuses it.
    return Replace(Bytes(position), Bytes(count), source, n < 0 ? n : Bytes(n));
}

int String::ReplaceRangeStr(int position, int count, const char* text) {
    int n = Measure(text, INT_MAX);
    Replace(position, count, text, n);
    // The result is the measured length of the text, also when Replace has turned the position
    // down.
    return n;
}

int String::ReplaceRangeStrW(int position, int count, const wchar_t* text) {
    int n = MeasureW(text, INT_MAX);
    ReplaceW(position, count, text, n);
    return n;
}

bool String::ReplaceRangeString(int position, int count, const String& text) {
    return Replace(position, count, text.buffer_, text.length_);
}

bool String::ReplaceRangeStringW(int position, int count, const String& text) {
    // LengthW() * 2 drops an odd last byte, so only whole UTF-16 characters are inserted.
    return Replace(Bytes(position), Bytes(count), text.buffer_, text.LengthW() * 2);
}

bool String::ReplaceRangeByCharW(int position, int count, wchar_t c) {
    return ReplaceW(position, count, &c, 1);
}

bool String::ReplaceRangeFill(int position, int count, char value, int fillCount) {
    // With fillCount 0 and a positive count the range is simply deleted.
    if (!Splice(position, count, fillCount)) return false;
    if (fillCount > 0) std::memset(buffer_ + position, value, fillCount);
    return true;
}

bool String::SpliceFill(int position, int count, char value, int fillCount) {
    return ReplaceRangeFill(position, count, value, fillCount);
}

bool String::ReplaceRangeFillW(int position, int count, wchar_t value, int fillCount) {
    if (!SpliceW(position, count, fillCount)) return false;
    // The address is taken after the splice, which may have moved the block; position counts
    // characters, hence the doubling.
    FillChars(reinterpret_cast<wchar_t*>(buffer_ + position * 2), fillCount, value);
    return true;
}

bool String::InsertString(const String& text, int position) {
    return Replace(position, 0, text.buffer_, text.length_);
}

bool String::PrependCStr(const char* text) { return Replace(0, 0, text, INT_MAX); }

bool String::InsertFill(char value, int count, int position) {
    return ReplaceRangeFill(position, 0, value, count);
}

bool String::InsertW(const wchar_t* text, int position, int n) {
    return ReplaceW(position, 0, text, StrNLenW(text, n));
}

bool String::InsertStrW(const wchar_t* text, int position) { return ReplaceW(position, 0, text, INT_MAX); }

bool String::InsertCharW(wchar_t c, int position) { return ReplaceW(position, 0, &c, 1); }

char* String::InsertGap(int position, int count) {
    // The caller must fill the gap before reading the content. A count below 1 gives null, as
    // Splice refuses an empty insertion.
    return Splice(position, 0, count) ? buffer_ + position : nullptr;
}

bool String::EncloseW(wchar_t c) {
    // Both results are stored before they are combined, so the back character is added even if the
    // front insertion reports false.
    bool front = InsertCharW(c, 0);
    bool back = AppendCharW(c);
    return front && back;
}

// ---- assignment ----

bool String::Assign(const void* bytes, int length) {
    length = Measure(static_cast<const char*>(bytes), length);
    // Empty input frees the block instead of keeping it for later use.
    if (length <= 0) {
        Clear();
        return true;
    }
    // Replacing the range from 0 to length_ reuses a block that is large enough and lets Replace
    // deal with a source inside it.
    return Replace(0, length_, bytes, length);
}

bool String::AssignString(const String& other) {
    if (this == &other) return true;
    return Assign(other.buffer_, other.length_);
}

bool String::AssignCStr(const char* text) { return Assign(text, INT_MAX); }

bool String::AssignN(const char* text, int n) { return Assign(text, StrNLen0(text, n)); }

bool String::AssignW(const wchar_t* text, int n) {
    n = MeasureW(text, n);
    return Assign(text, n <= 0 ? 0 : Bytes(n));
}

bool String::AssignBytesExact(const void* bytes, int length) {
    length = Measure(static_cast<const char*>(bytes), length);
    if (length <= 0) {
        Clear();
        return true;
    }
    String fresh;  // a separate block: the source may be this String's own content
    fresh.SetLengthExact(length);
    std::memcpy(fresh.buffer_, bytes, length);
    // Only now is the old block freed, after the bytes have been copied out of it. The new
    // capacity is exactly length + 2.
    MoveFrom(fresh);
    return true;
}

bool String::AssignExact(const String& other) {
    if (this == &other) {
        // Assigning a String to itself leaves only the spare room to give up.
        ShrinkToFit();
        return true;
    }
    return AssignBytesExact(other.buffer_, other.length_);
}

bool String::AssignCStrExact(const char* text) { return AssignBytesExact(text, INT_MAX); }

bool String::AssignWExact(const wchar_t* text) { return AssignWExactN(text, INT_MAX); }

bool String::AssignWExactN(const wchar_t* text, int n) {
    n = MeasureW(text, n);
    return AssignBytesExact(text, n <= 0 ? 0 : Bytes(n));
}

bool String::TryAssignBytesExact(const void* bytes, int length) {
    length = Measure(static_cast<const char*>(bytes), length);
    if (length <= 0) {
        Clear();
        return true;
    }
    String fresh;
    if (!fresh.TrySetLengthExact(length)) {
        // Failure empties the String here, unlike TrySetLengthExact, which leaves its content in
        // place.
        Clear();
        return false;
    }
    std::memcpy(fresh.buffer_, bytes, length);
    MoveFrom(fresh);
    return true;
}

bool String::AssignPair(const void* a, int aLength, const void* b, int bLength) {
    aLength = Measure(static_cast<const char*>(a), aLength);
    bLength = Measure(static_cast<const char*>(b), bLength);
    // With one part empty the other goes through Assign, so the block is then sized with slack or
    // reused, not cut to the exact length.
    if (aLength <= 0) return Assign(b, bLength);
    if (bLength <= 0) return Assign(a, aLength);
    const long long total = static_cast<long long>(aLength) + bLength;
    if (total > INT_MAX) OutOfMemory(total + 2);
    // Both parts are copied before this String's block is replaced, so either may lie inside it,
    // as in s.AssignStringStr(s, tail).
    String fresh;
    fresh.SetLengthExact(static_cast<int>(total));
    std::memcpy(fresh.buffer_, a, aLength);
    std::memcpy(fresh.buffer_ + aLength, b, bLength);
    MoveFrom(fresh);
    return true;
}

bool String::AssignStringStr(const String& a, const char* b) {
    return AssignPair(a.buffer_, a.length_, b, INT_MAX);
}

bool String::AssignStrStr(const char* a, const char* b) { return AssignPair(a, INT_MAX, b, INT_MAX); }

bool String::AssignStrString(const char* a, const String& b) {
    return AssignPair(a, INT_MAX, b.buffer_, b.length_);
}

bool String::AssignStringStrW(const String& a, const wchar_t* b) {
    return AssignPair(a.buffer_, a.LengthW() * 2, b, Bytes(MeasureW(b, INT_MAX)));
}

bool String::AssignPairW(const wchar_t* a, const wchar_t* b) {
    return AssignPair(a, Bytes(MeasureW(a, INT_MAX)), b, Bytes(MeasureW(b, INT_MAX)));
}

bool String::AssignPairStringW(const wchar_t* a, const String& b) {
    return AssignPair(a, Bytes(MeasureW(a, INT_MAX)), b.buffer_, b.LengthW() * 2);
}

bool String::AssignFirstLine(const char* text) {
    if (!text) {
        Clear();
        return true;
    }
    int n = 0;
    while (text[n] && text[n] != '\r' && text[n] != '\n') ++n;
    // The line break is not copied: "ab\r\ncd" gives n = 2 and the content "ab". A text that
    // starts with a break empties the String.
    return Assign(text, n);
}

bool String::AssignWidened(const char* text) { return AssignWidenedN(text, INT_MAX); }

bool String::AssignWidenedN(const char* bytes, int n) {
    n = Measure(bytes, n);
    if (n <= 0) {
        Clear();
        return true;
    }
    // Each byte becomes 2, plus the 2 terminator bytes. The largest n allowed, 1073741822, needs
    // 2147483646 bytes, which still fits an int.
    if (n > INT_MAX / 2 - 1) OutOfMemory(static_cast<long long>(n) * 2 + 2);
    String fresh;
    WidenBytes(fresh.SetLengthExactW(n), bytes, n);
    MoveFrom(fresh);
    return true;
}

bool String::AssignNarrowed(const wchar_t* text, int n) {
    n = MeasureW(text, n);
    if (n <= 0) {
        Clear();
        return true;
    }
    // A separate block keeps the source readable, which AssignNarrowedString needs when it is
    // given this very String.
    String fresh;
    NarrowChars(fresh.SetLengthExact(n), text, n);
    MoveFrom(fresh);
    return true;
}

bool String::AssignNarrowedString(const String& other) {
    return AssignNarrowed(other.BufferW(), other.LengthW());
}

bool String::AssignByteSwappedW(const wchar_t* text, int n) {
    n = MeasureW(text, n);
    if (n <= 0) {
        Clear();
        return true;
    }
    if (n > INT_MAX / 2) return false;
    // SetLength below may move or cut the block that holds the text. The copy lies in another
    // block, so the second call passes this test and the recursion ends after one level.
    if (InBlock(text)) {
        String aside(text, n * 2);
        return AssignByteSwappedW(aside.BufferW(), n);
    }
    CopySwappedW(reinterpret_cast<wchar_t*>(SetLength(n * 2)), text, n);
    return true;
}

// ---- concatenation ----

namespace {
bool Touches(const String& s, const void* p) {
    // Covers the spare room as well as the content, as InBlock does inside the class.
    return s.HasBuffer() && p >= s.Buffer() && p < s.Buffer() + s.Capacity();
}

// Walks an optional first text, then a null-ended argument list of texts.
class TextList {
public:
    TextList(const void* first, bool hasFirst, va_list rest, bool wide)
        : first_(first), hasFirst_(hasFirst), wide_(wide) {
        // The list works on its own copy, so the caller's va_list stays unread and can be walked
        // again. Measuring first and copying afterwards depends on this.
        va_copy(rest_, rest);
    }
    ~TextList() { va_end(rest_); }
    // A copied object would call va_end on the same state a second time.
    TextList(const TextList&) = delete;
    TextList& operator=(const TextList&) = delete;

    const void* Next() {
        if (done_) return nullptr;
        const void* t;
        if (hasFirst_) {
            hasFirst_ = false;
            t = first_;
        } else if (wide_) {
            t = va_arg(rest_, const wchar_t*);
        } else {
            t = va_arg(rest_, const char*);
        }
        // Remembered, because reading arguments past the closing null is undefined. A null first
        // text ends the list before any argument is read; an empty text does not end it.
        if (!t) done_ = true;
        return t;
    }
    size_t Bytes(const void* t) const {
        return wide_ ? 2 * std::wcslen(static_cast<const wchar_t*>(t)) : std::strlen(static_cast<const char*>(t));
    }

private:
    const void* first_;
    bool hasFirst_;
    bool wide_;
    bool done_ = false;
    va_list rest_;
};

struct ListSize {
    long long bytes = 0;
    bool touches = false;  // some text lies in the String's own block
};

// Sizes the list without changing it, so that the block is allocated once; CopyTexts must then be
// given the same arguments.
ListSize MeasureTexts(const String& s, const void* first, bool hasFirst, va_list rest, bool wide) {
    ListSize size;
    TextList list(first, hasFirst, rest, wide);
    while (const void* t = list.Next()) {
        size.bytes += static_cast<long long>(list.Bytes(t));
        if (Touches(s, t)) size.touches = true;
    }
    return size;
}

void CopyTexts(char* at, const void* first, bool hasFirst, va_list rest, bool wide) {
    // Writes the texts end to end without a terminator; the target must have room for the total
    // that MeasureTexts returned.
    TextList list(first, hasFirst, rest, wide);
    while (const void* t = list.Next()) {
        size_t n = list.Bytes(t);
        std::memcpy(at, t, n);
        at += n;
    }
}

int CheckedTotal(long long total) {
    // Leaves room for the 2 terminator bytes within an int.
    if (total > INT_MAX - 2) AllocationFailed(SIZE_MAX);
    return static_cast<int>(total);
}
}  // namespace

void String::AppendTexts(const void* first, bool hasFirst, va_list rest, bool wide, int slack) {
    const ListSize size = MeasureTexts(*this, first, hasFirst, rest, wide);
    // A list without any bytes leaves the content and the block untouched.
    if (size.bytes <= 0) return;
    const int total = CheckedTotal(length_ + size.bytes);
    String aside;  // texts inside this block are gathered first: growing may move the block
    // Must come before the sizing below, which may free the block the texts point into. The whole
    // list is gathered even if only one text lies there.
    if (size.touches) CopyTexts(aside.SetLengthExact(static_cast<int>(size.bytes)), first, hasFirst, rest, wide);
    const int old = length_;
    // A negative slack selects SetLength with its own spare room and possible shrinking; otherwise
    // the block only grows, by the slack given.
    if (slack < 0) {
        SetLength(total);
    } else {
        SetLengthWithSlack(total, slack);
    }
    if (size.touches) {
        std::memcpy(buffer_ + old, aside.buffer_, aside.length_);
    } else {
        CopyTexts(buffer_ + old, first, hasFirst, rest, wide);
    }
}

void String::AssignTexts(const void* first, bool hasFirst, va_list rest, bool wide, bool exact) {
    const ListSize size = MeasureTexts(*this, first, hasFirst, rest, wide);
    const int total = CheckedTotal(size.bytes);
    if (total <= 0) {
        Clear();
        return;
    }
    if (size.touches || exact) {
        String fresh;
        // Texts in the own block must outlive the copying, and an exact result needs a block of
        // its own size, so both cases build a new String and move it in.
        CopyTexts(exact ? fresh.SetLengthExact(total) : fresh.SetLength(total), first, hasFirst, rest, wide);
        MoveFrom(fresh);
        return;
    }
    CopyTexts(SetLength(total), first, hasFirst, rest, wide);
}

void String::AppendConcatV(va_list texts) { AppendTexts(nullptr, false, texts, false, 1024); }

// Twice the 8-bit slack, which is the same room in UTF-16 characters.
void String::AppendConcatVW(va_list texts) { AppendTexts(nullptr, false, texts, true, 2048); }

void String::AssignConcatV(va_list texts) {
    if (MeasureTexts(*this, nullptr, false, texts, false).touches) {
        String built;
        built.AppendConcatV(texts);
        MoveFrom(built);
        return;
    }
    // Keeps the block for reuse, so a list of empty texts leaves an empty String that still has
    // its capacity; AssignTexts would free it. Done only after the test above, as it overwrites
    // the first bytes.
    ClearKeepCapacity();
    AppendConcatV(texts);
}

void String::AssignConcatVW(va_list texts) {
    if (MeasureTexts(*this, nullptr, false, texts, true).touches) {
        String built;
        built.AppendConcatVW(texts);
        MoveFrom(built);
        return;
    }
    ClearKeepCapacity();
    AppendConcatVW(texts);
}

void String::AssignConcat(const char* first, ...) {
    va_list rest;
    va_start(rest, first);
    AssignTexts(first, true, rest, false, false);
    va_end(rest);
}

void String::AssignConcatW(const wchar_t* first, ...) {
    va_list rest;
    va_start(rest, first);
    AssignTexts(first, true, rest, true, false);
    va_end(rest);
}

String ConcatStrings(const char* first, ...) {
    va_list rest;
    va_start(rest, first);
    String built;
    // Exact sizing: the returned String carries no spare room beyond its terminator.
    built.AssignTexts(first, true, rest, false, true);
    va_end(rest);
    return built;
}

String ConcatStringsW(const wchar_t* first, ...) {
    va_list rest;
    va_start(rest, first);
    String built;
    built.AssignTexts(first, true, rest, true, true);
    va_end(rest);
    return built;
}

void String::AppendConcat(const char* first, ...) {
    va_list rest;
    va_start(rest, first);
    // The slack of -1 selects the SetLength sizing in AppendTexts.
    AppendTexts(first, true, rest, false, -1);
    va_end(rest);
}

void String::AppendConcatW(const wchar_t* first, ...) {
    va_list rest;
    va_start(rest, first);
    AppendTexts(first, true, rest, true, -1);
    va_end(rest);
}

// ---- appending ----

bool String::Append(const String& other) { return Replace(length_, 0, other.buffer_, other.length_); }

bool String::AppendBytes(const void* bytes, int length) { return Replace(length_, 0, bytes, length); }

bool String::AppendChar(char c) { return Replace(length_, 0, &c, 1); }

// Adds 2 bytes at the byte length, so the length must be even for the character to line up with
// BufferW().
bool String::AppendCharW(wchar_t c) { return Replace(length_, 0, &c, 2); }

bool String::AppendW(const wchar_t* text, int n) {
    n = MeasureW(text, n);
    return Replace(length_, 0, text, n <= 0 ? 0 : Bytes(n));
}

bool String::AppendLine(const char* text, int length) {
    length = Measure(text, length);
    if (length < 0) length = 0;
    // The 2 is the line break: "ab" with "cd" appended gives 2 + 2 + 2 = 6 bytes. An empty text
    // still adds the break.
    const long long total = static_cast<long long>(length_) + length + 2;
    if (total > INT_MAX) OutOfMemory(total + 2);
    String aside;
    if (length > 0 && InBlock(text)) {
        aside.AssignBytesExact(text, length);
        text = aside.buffer_;
    }
    const int old = length_;
    SetLength(static_cast<int>(total));
    if (length > 0) std::memcpy(buffer_ + old, text, length);
    buffer_[old + length] = '\r';
    buffer_[old + length + 1] = '\n';
    return true;
}

bool String::AppendLineString(const String& text) {
    if (this == &text) {
        String copy(text);
        return AppendLine(copy.buffer_, copy.length_);
    }
    return AppendLine(text.buffer_, text.length_);
}

namespace {
// Appends two byte ranges with one sizing; an empty part leaves a plain append of the other.
bool AppendTwo(String& s, const void* a, int aLength, const void* b, int bLength) {
    if (aLength <= 0) return s.AppendBytes(b, bLength);
    if (bLength <= 0) return s.AppendBytes(a, aLength);
    String aside;  // parts inside s's block are taken aside: the sizing may move it
    // AssignPair puts both parts next to each other in one block, which is why b can be found at
    // aLength. Neither length is 0 at this point.
    if (Touches(s, a) || Touches(s, b)) {
        aside.AssignPair(a, aLength, b, bLength);
        a = aside.Buffer();
        b = aside.Buffer() + aLength;
    }
    const int old = s.Length();
    // SetLength may move the block, so the write position is built from its result and the old
    // length.
    char* at = s.SetLength(CheckedTotal(static_cast<long long>(old) + aLength + bLength)) + old;
    std::memcpy(at, a, aLength);
    std::memcpy(at + aLength, b, bLength);
    return true;
}
}  // namespace

bool String::AppendPairString(const char* a, const String& b) {
    return AppendTwo(*this, a, Measure(a, INT_MAX), b.buffer_, b.length_);
}

bool String::AppendStringPairW(const String& a, const wchar_t* b) {
    return AppendTwo(*this, a.buffer_, a.LengthW() * 2, b, Bytes(MeasureW(b, INT_MAX)));
}

bool String::AppendPairW(const wchar_t* a, const wchar_t* b) {
    return AppendTwo(*this, a, Bytes(MeasureW(a, INT_MAX)), b, Bytes(MeasureW(b, INT_MAX)));
}

bool String::AppendPairStringW(const wchar_t* a, const String& b) {
    return AppendTwo(*this, a, Bytes(MeasureW(a, INT_MAX)), b.buffer_, b.LengthW() * 2);
}

bool String::AppendOnNewLine(const char* text) {
    // An empty text adds nothing, not even the line break.
    if (::IsEmpty(text)) return false;
    if (length_ > 0) {
        char last = buffer_[length_ - 1];
        // A break is added only after an ordinary character; a CR, an LF or a zero at the end
        // already counts as the end of a line.
        if (last != '\r' && last != '\n' && last != 0) {
            String aside;
            if (InBlock(text)) {
                aside.AssignCStr(text);
                text = aside.Chars();
            }
            AppendBytes("\r\n", 2);
        }
    }
    return AppendBytes(text, INT_MAX);
}

bool String::AppendOnNewLineW(const wchar_t* text) {
    if (IsEmptyW(text)) return false;
    // Works in whole characters, so an odd last byte is left out when the last character is looked
    // up.
    const int n = LengthW();
    if (n > 0) {
        wchar_t last = BufferW()[n - 1];
        if (last != L'\r' && last != L'\n' && last != 0) {
            String aside;
            if (InBlock(text)) {
                aside.AssignW(text);
                text = aside.CharsW();
            }
            AppendW(L"\r\n", 2);
        }
    }
    return AppendW(text, INT_MAX);
}

bool String::AppendIntW(int value) {
    wchar_t digits[16];
    int n = 0;
    // Negating as unsigned also works for INT_MIN, whose magnitude 2147483648 does not fit an int.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // The digits come out lowest first: -120 gives 0, 2, 1 and then the sign, and the loop below
    // turns them round. Testing at the end lets 0 produce one digit; at most 10 digits and a sign
    // are stored.
    do {
        digits[n++] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) digits[n++] = L'-';
    wchar_t text[16];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    return AppendW(text, n);
}
