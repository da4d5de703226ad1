// Graphics values: colours, rectangles with inclusive edges, sizes, rounding, the integer
// stepper that spreads a total evenly over steps, and owner holders for GDI objects and icons.
#pragma once
#include <climits>
#include <cstdint>

#include "core/String.h"
#include "platform/Win.h"

// Rounding halves away from zero.
int RoundToInt(double value);
int RoundToIntF(float value);
// a / b rounded up, for b > 0 (0 for b <= 0).
int CeilDiv(int a, int b);
// The smallest multiple of m that is >= value, for m > 0 (value itself for m <= 0).
int RoundUpToMultiple(int value, int m);

// Red in the low byte, then green, then blue (the COLORREF layout). All bits set means no
// colour; values of 0x1000000 and above are never a colour.
struct Color {
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    uint32_t value = kNone;

    Color() = default;
    constexpr explicit Color(uint32_t v) : value(v) {}

    bool IsValid() const { return value < 0x1000000; }
    int Red() const { return int(value & 0xFF); }
    int Green() const { return int((value >> 8) & 0xFF); }
    int Blue() const { return int((value >> 16) & 0xFF); }
    COLORREF Ref() const { return COLORREF(value); }
    bool operator==(Color other) const { return value == other.value; }
    bool operator!=(Color other) const { return value != other.value; }

    // Up to six hex digits from the start of the text (the first other character ends them).
    // Three digits are the short form (each digit x 17); any other count is right-aligned into
    // RRGGBB. No digit: no colour and false.
    bool Parse(const char* text);
    bool ParseHash(const char* text);  // one leading "#" skipped first
    String Format() const;             // "RRGGBB", upper-case hex

    static Color FromRgb(int red, int green, int blue);  // each channel clamped to 0..255
    // 5-bit fields at bits 10, 5 and 0 (red, green, blue), each x 255 / 31.
    static Color From555(uint16_t value);
    // Each channel from + (to - from) x factor, rounded half away from zero, clamped.
    static Color Blend(Color from, Color to, double factor);
};

// Two 32-bit values, used as a point and as a size.
struct SizeXY {
    int32_t x = 0;
    int32_t y = 0;

    SizeXY() = default;
    SizeXY(int32_t ax, int32_t ay) : x(ax), y(ay) {}
    bool operator==(const SizeXY& o) const { return x == o.x && y == o.y; }

    void MakeSquare();            // both sides the smaller one
    void Scale(double factor);    // both x factor, rounded half away from zero
};

// Right and bottom are inclusive: width = right - left + 1. A rectangle is valid when
// right >= left and bottom >= top. A rectangle that is not available (a window that cannot be
// measured) has all four edges 0x80000000; that is also what a default Rect holds.
struct Rect {
    static constexpr int32_t kUnavailable = INT32_MIN;
    int32_t left = kUnavailable;
    int32_t top = kUnavailable;
    int32_t right = kUnavailable;
    int32_t bottom = kUnavailable;

    Rect() = default;
    Rect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    // From a Windows RECT, whose right and bottom are exclusive.
    static Rect FromRECT(const RECT& r) { return Rect(r.left, r.top, r.right - 1, r.bottom - 1); }
    static Rect Unavailable() { return Rect(); }
    RECT ToRECT() const;  // right and bottom + 1

    bool operator==(const Rect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }

    bool IsAvailable() const {
        return !(left == kUnavailable && top == kUnavailable && right == kUnavailable && bottom == kUnavailable);
    }
    bool IsValid() const { return right >= left && bottom >= top; }
    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
    SizeXY Size() const { return SizeXY(Width(), Height()); }
    SizeXY TopLeft() const { return SizeXY(left, top); }

    void Set(int32_t l, int32_t t, int32_t r, int32_t b);
    void SetSize(int32_t width, int32_t height);  // keeps left and top
    void MoveBy(SizeXY offset);                   // adds to both corners
    void MoveBackBy(SizeXY offset);               // subtracts from both corners
    // Moves one edge to a place, keeping the size.
    void MoveLeftTo(int32_t x);
    void MoveRightTo(int32_t x);
    void MoveTopTo(int32_t y);
    void MoveBottomTo(int32_t y);
    // Intersection with the bounds; false (and the rectangle left invalid) when it is empty.
    bool Clip(const Rect& bounds);
    // Pixels shared with the other rectangle; 0 when they do not meet.
    int64_t OverlapArea(const Rect& other) const;
    // Places this rectangle against the target, keeping its size. The low two bits of the code:
    // 1 left edges equal, 2 right edges equal, 3 centred; bits 0x18: 8 top, 16 bottom, 24 centred.
    void Align(const Rect& target, int code);
    void CenterOn(const Rect& target);          // centred on the target in both directions
    void CentreHorizontally(const Rect& target);
    void CentreVertically(const Rect& target);
    // Becomes a rectangle of that size about the same centre.
    void CentreSize(SizeXY size);
    // Moves the edges inwards (outwards for negative amounts); an edge pair that would cross
    // collapses to its midpoint (a + b) >> 1.
    void Deflate(int32_t dx, int32_t dy);
    void DeflateX(int32_t dx);
    void DeflateY(int32_t dy);
    // Width and height times the factor (rounded half away from zero, at least 1) about the
    // same centre.
    void Scale(double factor);
    // Shrinks one side so that width : height is the given ratio, centred in the old place.
    // Nothing for a ratio side of 0 or less.
    void FitAspect(int32_t ratioWidth, int32_t ratioHeight);
    // A rectangle of the given size aligned inside this one by an alignment code (see Align).
    Rect PlaceSize(SizeXY size, int code) const;
};

// Spreads a total over a number of steps so that the steps add up to the total: each step is
// |total| / steps, plus 1 whenever the accumulated remainder reaches the number of steps,
// with the sign of the total. With 0 steps or fewer every step is 0.
class DdaStepper {
public:
    DdaStepper() = default;
    DdaStepper(int total, int steps) { Init(total, steps); }
    void Init(int total, int steps);
    int Next();

private:
    int sign_ = 1;
    int quotient_ = 0;
    int remainder_ = 0;
    int accumulator_ = 0;
    int divisor_ = 0;
};

// A GDI object and whether this holder deletes it.
class GdiObjectHandle {
public:
    GdiObjectHandle() = default;
    GdiObjectHandle(HGDIOBJ handle, bool owned) : handle_(handle), owned_(owned) {}
    ~GdiObjectHandle() { Release(); }
    GdiObjectHandle(const GdiObjectHandle&) = delete;
    GdiObjectHandle& operator=(const GdiObjectHandle&) = delete;

    // Deletes the object when owned; afterwards null and owned.
    void Release();
    // Releases what is held, then holds the new object.
    void Reset(HGDIOBJ handle, bool owned);
    HGDIOBJ Get() const { return handle_; }
    bool IsOwned() const { return owned_; }
    bool IsEmpty() const { return handle_ == nullptr; }

private:
    HGDIOBJ handle_ = nullptr;
    bool owned_ = true;
};

// An icon and whether this holder destroys it.
class IconHandle {
public:
    IconHandle() = default;
    IconHandle(HICON icon, bool owned) : icon_(icon), owned_(owned) {}
    ~IconHandle() { Release(); }
    IconHandle(const IconHandle&) = delete;
    IconHandle& operator=(const IconHandle&) = delete;

    // Destroys the icon when owned; afterwards null and not owned.
    void Release();
    void Reset(HICON icon, bool owned);
    HICON Get() const { return icon_; }
    bool IsOwned() const { return owned_; }
    bool IsEmpty() const { return icon_ == nullptr; }

    // An .ico file at the given size (LoadImageW, LR_LOADFROMFILE); held as owned.
    bool LoadFromFile(const wchar_t* path, int width, int height);
    // A numeric icon resource of a module (null: the program's own), LoadImageA with
    // LR_DEFAULTCOLOR at the given size; held as owned.
    bool LoadFromResource(HMODULE module, unsigned id, int width, int height);

private:
    HICON icon_ = nullptr;
    bool owned_ = false;
};

// DeleteObject; false for null.
bool DeleteGdiObject(HGDIOBJ handle);
