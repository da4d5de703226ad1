// The GDI calls through which the drawing helpers and bitmaps draw and enumerate fonts, so that
// tests can count them or make them fail. The defaults are the system's (GradientFill and
// AlphaBlend bound from msimg32 on first use; without them they fail with 120).
#pragma once
#include "platform/Win.h"

struct GdiCalls {
    int(WINAPI* stretchDIBits)(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                               int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                               DWORD rop);
    int(WINAPI* fillRect)(HDC dc, const RECT* rect, HBRUSH brush);
    int(WINAPI* enumFontFamiliesExA)(HDC dc, LPLOGFONTA font, FONTENUMPROCA callback, LPARAM parameter, DWORD flags);
    BOOL(WINAPI* gradientFill)(HDC dc, PTRIVERTEX vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount,
                               ULONG mode);
    BOOL(WINAPI* alphaBlend)(HDC dest, int xDest, int yDest, int destWidth, int destHeight, HDC source, int xSrc,
                             int ySrc, int srcWidth, int srcHeight, BLENDFUNCTION blend);
};
const GdiCalls& TheGdiCalls();
const GdiCalls& SystemGdiCalls();  // the defaults, for a replacement that passes calls on

// Puts other calls in place for its lifetime.
class ScopedGdiCalls {
public:
    explicit ScopedGdiCalls(const GdiCalls& calls);
    ~ScopedGdiCalls();
    ScopedGdiCalls(const ScopedGdiCalls&) = delete;
    ScopedGdiCalls& operator=(const ScopedGdiCalls&) = delete;

private:
    const GdiCalls* previous_;
};
