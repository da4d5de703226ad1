/*
 * Serves reads and writes from one byte String and one position that both directions share, so a
 * write followed by a read continues after the written bytes. Seek refuses positions outside the
 * data, and Skip and SeekFromEnd pass through it. Writes reserve room with WriteSpace, which grows
 * the String and advances the position before the bytes are copied in. Code that shortens the
 * String through Data() has to move the position itself.
 */
#include "core/Streng.h"

#include <cstring>

#include "core/Memory.h"

Streng::Streng(const Streng& other) : Stream(), OutputStream(), data_(other.data_) {
    // Tell() is virtual, so a derived source can report its own position; it is not const, hence
    // the cast.
    position_ = const_cast<Streng&>(other).Tell();
}

Streng& Streng::operator=(const Streng& other) {
    if (this != &other) {
        data_ = other.data_;
        position_ = other.position_;
    }
    return *this;
}

bool Streng::Read(void* buffer, int n) {
    if (n == 0) return true;
    if (n < 0 || !buffer) return false;
    const int left = Size() - position_;
    if (n <= left) {
        std::memcpy(buffer, data_.Chars() + position_, n);
        position_ += n;
        return true;
    }
    // With 3 bytes left and n = 8, three are copied, five are zeroed, the position goes to the end
    // and the result is false.
    if (left > 0) std::memcpy(buffer, data_.Chars() + position_, left);
    std::memset(static_cast<char*>(buffer) + (left > 0 ? left : 0), 0, n - (left > 0 ? left : 0));
    position_ = Size();
    return false;
}

int Streng::ReadSome(void* buffer, int n) {
    if (!buffer) return 0;
    const int left = Size() - position_;
    const int count = n < left ? n : left;
    if (count <= 0) return 0;
    std::memcpy(buffer, data_.Chars() + position_, count);
    position_ += count;
    return count;
}

bool Streng::PeekByte(uint8_t& out) {
    if (AtEnd()) return false;
    out = static_cast<uint8_t>(data_.Chars()[position_]);
    return true;
}

bool Streng::PeekWord(uint16_t& out) {
    if (AtEndW()) return false;
    out = data_.UInt16At(position_);
    return true;
}

uint8_t Streng::PrevByte() {
    if (position_ < 1 || position_ > Size()) return 0;
    return static_cast<uint8_t>(data_.Chars()[position_ - 1]);
}

bool Streng::Skip(int n) {
    const long long to = static_cast<long long>(position_) + n;
    return to >= 0 && to <= Size() && Seek(static_cast<int>(to));
}

bool Streng::AtEnd() { return position_ < 0 || position_ >= Size(); }

// A single remaining byte counts as the end: with size 5 and position 4 no whole unit is left.
bool Streng::AtEndW() { return position_ < 0 || position_ >= Size() - 1; }

int Streng::Tell() { return position_; }

bool Streng::Seek(int position) {
    if (position < 0 || position > Size()) return false;
    position_ = position;
    return true;
}

bool Streng::SeekFromEnd(int n) {
    const long long to = static_cast<long long>(Size()) + n;
    return to >= 0 && to <= Size() && Seek(static_cast<int>(to));
}

bool Streng::IsValidPosition() { return position_ >= 0 && position_ < Size(); }

bool Streng::Write(const void* buffer, int n) {
    if (n == 0) return true;
    if (n < 0 || !buffer) return false;
    // The source may lie in the data itself, which the growth can move.
    if (data_.OwnsPointer(buffer)) {
        // The temporary copy keeps the source bytes valid while WriteSpace grows or moves the
        // buffer.
        String copy(buffer, n);
        std::memcpy(WriteSpace(n), copy.Chars(), n);
    } else {
        std::memcpy(WriteSpace(n), buffer, n);
    }
    return true;
}

char* Streng::WriteSpace(int n) {
    if (n < 0) n = 0;
    const int at = position_;
    const long long end = static_cast<long long>(at) + n;
    if (end > 0x7FFFFFFF - kGrowthSlack) AllocationFailed(static_cast<size_t>(end) + kGrowthSlack);
    // Only the part past the end lengthens the data. At position 10 of 12 bytes, n = 5 overwrites
    // two bytes and makes the size 15.
    if (end > Size()) data_.EnsureLength(static_cast<int>(end), kGrowthSlack);
    position_ = static_cast<int>(end);
    // Buffer() is asked after the growth, which may have moved it. For the same reason the
    // returned pointer holds only until the data next grows.
    return data_.Buffer() ? data_.Buffer() + at : nullptr;
}

void Streng::WriteTwo(const char* a, const char* b) {
    const int na = a ? static_cast<int>(std::strlen(a)) : 0;
    const int nb = b ? static_cast<int>(std::strlen(b)) : 0;
    if (na + nb == 0) return;
    char* p = WriteSpace(na + nb);
    if (na) std::memcpy(p, a, na);
    if (nb) std::memcpy(p + na, b, nb);
}

void Streng::SetData(String& data) {
    data_.TakeFrom(data);
    // The old position could lie beyond the end of the new data.
    position_ = 0;
}

void Streng::Truncate() { data_.SetLength(position_); }

void Streng::Clear() {
    position_ = 0;
    data_.Clear();
}

int Streng::AppendRest(String& text) {
    int count = 0;
    char c;
    // A failed one-byte Read means the end, so the zero it stores in c is not appended.
    while (Read(&c, 1)) {
        text.AppendChar(c);
        ++count;
    }
    return count;
}
