// A 32-bit top-down DIB section selected into a memory DC, whose pixels tests read directly.
#pragma once
#include "platform/Graphics.h"
#include "platform/Win.h"

class Canvas {
public:
    // The negative height below makes the section top-down, so pixel (x, y) lies at bits_[y *
    // width_ + x].
    Canvas(int width, int height, Color fill = Color(0)) : width_(width), height_(height) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc_ = ::CreateCompatibleDC(nullptr);
        bitmap_ = ::CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = ::SelectObject(dc_, bitmap_);
        Fill(fill);
    }
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a DC.
    ~Canvas() {
        ::SelectObject(dc_, old_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    void Fill(Color c) {
        ::GdiFlush();
        // Stores (10, 20, 30) as 0x000A141E, with blue in the low byte and the top byte 0.
        for (int i = 0; i < width_ * height_; ++i)
            bits_[i] = uint32_t(c.Blue()) | uint32_t(c.Green()) << 8 | uint32_t(c.Red()) << 16;
    }
    Color At(int x, int y) const {
        ::GdiFlush();
        // x and y must lie inside the canvas. The flush above has GDI finish batched drawing
        // before the memory is read.
        uint32_t p = bits_[y * width_ + x];
        return Color::FromRgb(int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF));
    }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};
