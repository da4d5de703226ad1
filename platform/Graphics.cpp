/*
 * Arithmetic on packed colours and on rectangles with inclusive edges, an even integer stepper,
 * and holders that free GDI objects and icons. Alignment and the single-edge moves end in MoveBy,
 * so they keep a rectangle's size. Scale and FitAspect work out a new size and hand it to
 * CentreSize, which applies it and centres the result on the old place through Align. Both holders
 * release what they hold before taking a different handle.
 */
#include "platform/Graphics.h"

#include <cmath>

namespace {
int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The midpoint rule for an edge pair that crossed.
void Collapse(int32_t& a, int32_t& b) {
    // The sum is taken in 64 bits so that large edges cannot overflow. Equal edges still mean one
    // pixel, so a collapsed pair stays valid.
    if (a > b) a = b = int32_t((int64_t(a) + b) >> 1);
}

// Handles one axis; Align calls it once for each. Edges are inclusive, hence the + 1: a size of 10
// in a target of 0..99 starts at 90 for mode 2 and at (100 - 10) >> 1 = 45 for mode 3.
int32_t AlignedStart(int32_t start, int32_t end, int32_t size, int32_t targetStart, int32_t targetEnd, int mode) {
    switch (mode) {
    case 1: return targetStart;
    case 2: return targetEnd - size + 1;
    case 3: return targetStart + int32_t((int64_t(targetEnd - targetStart + 1) - size) >> 1);
    default: return start;
    }
}
}  // namespace

int RoundToInt(double value) { return int(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5)); }

int RoundToIntF(float value) { return RoundToInt(double(value)); }

int CeilDiv(int a, int b) {
    if (b <= 0) return 0;
    int q = a / b;
    // Integer division truncates towards zero, so a negative quotient is already rounded up: 7 / 2
    // becomes 4, while -7 / 2 stays -3.
    return (a % b > 0) ? q + 1 : q;
}

int RoundUpToMultiple(int value, int m) { return m <= 0 ? value : CeilDiv(value, m) * m; }

bool Color::Parse(const char* text) {
    int digits[6];
    int n = 0;
    if (text) {
        for (; n < 6; ++n) {
            int d = HexValue(text[n]);
            if (d < 0) break;
            digits[n] = d;
        }
    }
    if (n == 0) {
        value = kNone;
        return false;
    }
    if (n == 3) {
        value = uint32_t(digits[0] * 17) | uint32_t(digits[1] * 17) << 8 | uint32_t(digits[2] * 17) << 16;
        return true;
    }
    uint32_t rgb = 0;
    for (int i = 0; i < n; ++i) rgb = rgb << 4 | uint32_t(digits[i]);
    // Swaps red and blue from text order into storage order: "FF8000" gives rgb 0xFF8000 and value
    // 0x0080FF. A short count fills from the right, so "12" is blue 0x12 alone.
    value = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
    return true;
}

bool Color::ParseHash(const char* text) {
    if (text && *text == '#') ++text;
    return Parse(text);
}

String Color::Format() const { return String::Format("%02X%02X%02X", Red(), Green(), Blue()); }

Color Color::FromRgb(int red, int green, int blue) {
    return Color(uint32_t(Clamp255(red)) | uint32_t(Clamp255(green)) << 8 | uint32_t(Clamp255(blue)) << 16);
}

Color Color::From555(uint16_t v) {
    return FromRgb((v >> 10 & 31) * 255 / 31, (v >> 5 & 31) * 255 / 31, (v & 31) * 255 / 31);
}

Color Color::Blend(Color from, Color to, double factor) {
    // The difference is rounded, not the sum, so 10 towards 5 at 0.5 gives 10 - 3 = 7. A factor
    // outside 0..1 extrapolates until the clamp.
    auto channel = [factor](int a, int b) { return Clamp255(a + RoundToInt((b - a) * factor)); };
    return FromRgb(channel(from.Red(), to.Red()), channel(from.Green(), to.Green()),
                   channel(from.Blue(), to.Blue()));
}

void SizeXY::MakeSquare() { x = y = x < y ? x : y; }

void SizeXY::Scale(double factor) {
    x = RoundToInt(x * factor);
    y = RoundToInt(y * factor);
}

RECT Rect::ToRECT() const {
    RECT r = {left, top, right + 1, bottom + 1};
    return r;
}

void Rect::Set(int32_t l, int32_t t, int32_t r, int32_t b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
}

void Rect::SetSize(int32_t width, int32_t height) {
    right = left + width - 1;
    bottom = top + height - 1;
}

void Rect::MoveBy(SizeXY offset) {
    left += offset.x;
    right += offset.x;
    top += offset.y;
    bottom += offset.y;
}

void Rect::MoveBackBy(SizeXY offset) { MoveBy(SizeXY(-offset.x, -offset.y)); }

void Rect::MoveLeftTo(int32_t x) { MoveBy(SizeXY(x - left, 0)); }
void Rect::MoveRightTo(int32_t x) { MoveBy(SizeXY(x - right, 0)); }
void Rect::MoveTopTo(int32_t y) { MoveBy(SizeXY(0, y - top)); }
void Rect::MoveBottomTo(int32_t y) { MoveBy(SizeXY(0, y - bottom)); }

bool Rect::Clip(const Rect& bounds) {
    if (bounds.left > left) left = bounds.left;
    if (bounds.top > top) top = bounds.top;
    if (bounds.right < right) right = bounds.right;
    if (bounds.bottom < bottom) bottom = bounds.bottom;
    return IsValid();
}

int64_t Rect::OverlapArea(const Rect& other) const {
    Rect common = *this;
    if (!IsValid() || !other.IsValid() || !common.Clip(other)) return 0;
    return int64_t(common.Width()) * common.Height();
}

void Rect::Align(const Rect& target, int code) {
    int32_t w = Width(), h = Height();
    // A zero field leaves its axis where it is. Code 17 is 1 + 16: left edges equal, and 16 >> 3 =
    // 2 for bottom edges equal.
    MoveLeftTo(AlignedStart(left, right, w, target.left, target.right, code & 3));
    MoveTopTo(AlignedStart(top, bottom, h, target.top, target.bottom, (code >> 3) & 3));
}

void Rect::CenterOn(const Rect& target) { Align(target, 3 | 24); }
void Rect::CentreHorizontally(const Rect& target) { Align(target, 3); }
void Rect::CentreVertically(const Rect& target) { Align(target, 24); }

void Rect::CentreSize(SizeXY size) {
    // SetSize keeps left and top and so shifts the centre; the copy preserves the old place. A
    // width of 4 on 0..9 ends at 3..6.
    Rect old = *this;
    SetSize(size.x, size.y);
    CenterOn(old);
}

void Rect::Deflate(int32_t dx, int32_t dy) {
    DeflateX(dx);
    DeflateY(dy);
}

void Rect::DeflateX(int32_t dx) {
    left += dx;
    right -= dx;
    // 10..13 deflated by 3 crosses to 13 and 10 and becomes 11..11.
    Collapse(left, right);
}

void Rect::DeflateY(int32_t dy) {
    top += dy;
    bottom -= dy;
    Collapse(top, bottom);
}

void Rect::Scale(double factor) {
    int32_t w = RoundToInt(Width() * factor), h = RoundToInt(Height() * factor);
    CentreSize(SizeXY(w < 1 ? 1 : w, h < 1 ? 1 : h));
}

void Rect::FitAspect(int32_t ratioWidth, int32_t ratioHeight) {
    if (ratioWidth <= 0 || ratioHeight <= 0 || !IsValid()) return;
    // The products need 64 bits for large sides. Adding half the divisor rounds to nearest: 100 x
    // 100 at 16:9 gives h = (900 + 8) / 16 = 56.
    int64_t w = Width(), h = Height();
    // Compare w / h with ratioWidth / ratioHeight without division.
    if (w * ratioHeight > h * ratioWidth)
        w = (h * ratioWidth + ratioHeight / 2) / ratioHeight;
    else
        h = (w * ratioHeight + ratioWidth / 2) / ratioWidth;
    CentreSize(SizeXY(int32_t(w < 1 ? 1 : w), int32_t(h < 1 ? 1 : h)));
}

Rect Rect::PlaceSize(SizeXY size, int code) const {
    Rect placed(left, top, left + size.x - 1, top + size.y - 1);
    placed.Align(*this, code);
    return placed;
}

void DdaStepper::Init(int total, int steps) {
    sign_ = total < 0 ? -1 : 1;
    accumulator_ = 0;
    if (steps <= 0) {
        quotient_ = remainder_ = divisor_ = 0;
        return;
    }
    uint32_t magnitude = total < 0 ? 0u - uint32_t(total) : uint32_t(total);
    quotient_ = int(magnitude / uint32_t(steps));
    remainder_ = int(magnitude % uint32_t(steps));
    divisor_ = steps;
}

int DdaStepper::Next() {
    if (divisor_ <= 0) return 0;
    int step = quotient_;
    // 10 over 4 steps has quotient 2 and remainder 2, so the steps are 2, 3, 2, 3. The accumulator
    // is then back at 0 and the pattern repeats.
    accumulator_ += remainder_;
    if (accumulator_ >= divisor_) {
        accumulator_ -= divisor_;
        ++step;
    }
    return sign_ * step;
}

void GdiObjectHandle::Release() {
    if (handle_ && owned_) ::DeleteObject(handle_);
    handle_ = nullptr;
    owned_ = true;
}

void GdiObjectHandle::Reset(HGDIOBJ handle, bool owned) {
    // Releasing here would delete the very object the holder goes on holding, so only the
    // ownership changes.
    if (handle == handle_) {
        owned_ = owned;
        return;
    }
    Release();
    handle_ = handle;
    owned_ = owned;
}

void IconHandle::Release() {
    if (icon_ && owned_) ::DestroyIcon(icon_);
    icon_ = nullptr;
    owned_ = false;
}

void IconHandle::Reset(HICON icon, bool owned) {
    if (icon == icon_) {
        owned_ = owned;
        return;
    }
    Release();
    icon_ = icon;
    owned_ = owned;
}

bool IconHandle::LoadFromFile(const wchar_t* path, int width, int height) {
    if (!path || !*path) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    HANDLE icon = ::LoadImageW(nullptr, path, IMAGE_ICON, width, height, LR_LOADFROMFILE);
    if (!icon) return false;
    // Reached only after a successful load, so a failed one leaves the held icon in place.
    Reset(static_cast<HICON>(icon), true);
    return true;
}

bool IconHandle::LoadFromResource(HMODULE module, unsigned id, int width, int height) {
    // With a null module LoadImage would look among the system's predefined images instead.
    if (!module) module = ::GetModuleHandleW(nullptr);
    HANDLE icon = ::LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, width, height, LR_DEFAULTCOLOR);
    if (!icon) return false;
    Reset(static_cast<HICON>(icon), true);
    return true;
}

bool DeleteGdiObject(HGDIOBJ handle) { return handle && ::DeleteObject(handle); }
