// Device-independent bitmaps kept as the bytes of a .bmp file without its 14-byte file header,
// with transparency by palette index, by colour or by alpha; reading and writing .bmp files,
// drawing and resampling; and the reader of .ico and .cur files.
#pragma once
#include <cstdint>

#include "core/Array.h"
#include "core/PtrVector.h"
#include "core/Stream.h"
#include "core/String.h"
#include "platform/Graphics.h"
#include "platform/Win.h"

// Bytes of one row: (width x bits + 7) >> 3, rounded up to a multiple of 4 (-1 on overflow).
int DibStride(int width, int bits);
// One pixel value of a row buffer: 1, 2 and 4-bit values are taken from the high bits first,
// 8 and 16-bit values as they are, 24-bit pixels as a Color (bytes blue, green, red), 32-bit
// pixels the same with the fourth byte as alpha in the top 8 bits. Rows are bottom-up for a
// positive height. Outside the image: -1 (DibSetPixel answers false).
int64_t DibGetPixel(int x, int y, const uint8_t* bits, int width, int height, int bitsPerPixel);
bool DibSetPixel(int x, int y, uint32_t value, uint8_t* bits, int width, int height, int bitsPerPixel);

class DibBitmap {
public:
    DibBitmap() = default;
    DibBitmap(const DibBitmap& other) = default;
    DibBitmap& operator=(const DibBitmap& other) = default;

    void Reset();  // empty: no data, no mask, no transparency
    // A blank bitmap with a 40-byte header and, for 8 bits or fewer, a zeroed palette of
    // 2^bits entries; the caller fills palette and pixels. A negative height is top-down.
    bool Create(int width, int height, int bitsPerPixel);

    // Loading parses the data; data that cannot be drawn safely leaves the bitmap empty (false).
    bool LoadMemory(const void* bytes, int length);
    // A relative path is taken relative to the program's folder and gets ".bmp" when it has no
    // extension. The file must start with "BM" and hold as many bytes as its size field says.
    bool LoadFile(const wchar_t* path);
    bool LoadResource(unsigned id);  // RT_BITMAP of the program's own module
    // "BM", size, 4 reserved zero bytes and the bits offset, then the data.
    bool WriteFileHeader(String& out) const;
    bool SaveFile(const wchar_t* path) const;  // true when the write reports no FileError

    bool IsEmpty() const { return data_.IsEmpty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }  // positive: rows stored bottom-up
    int AbsHeight() const { return height_ < 0 ? -height_ : height_; }
    int BitsPerPixel() const { return bits_; }
    int PaletteCount() const { return paletteCount_; }
    int PaletteEntrySize() const { return paletteEntrySize_; }
    int BitsOffset() const { return bitsOffset_; }
    int Stride() const { return DibStride(width_, bits_); }
    const String& Data() const { return data_; }
    const String& Mask() const { return mask_; }
    uint8_t* Bits() { return reinterpret_cast<uint8_t*>(data_.Buffer()) + bitsOffset_; }
    const uint8_t* Bits() const { return reinterpret_cast<const uint8_t*>(data_.Buffer()) + bitsOffset_; }

    Color PaletteEntry(int index) const;  // no colour outside the palette
    bool SetPaletteEntry(int index, Color colour);

    // Raw pixel values (see DibGetPixel); -1 outside.
    int64_t GetPixel(int x, int y) const;
    bool SetPixel(int x, int y, uint32_t value);
    // The pixel's colour: 16-bit pixels as 5-5-5 (or through the bit-field masks), 24 and 32-bit
    // as they are (without alpha), palette pixels through the palette; no colour outside.
    Color GetColour(int x, int y) const;
    // Alpha in the top byte over the Color layout (red lowest). 32-bit pixels as they are (all
    // opaque when no pixel has an alpha byte); other pixels 0 when transparent, else their
    // colour with alpha 255.
    uint32_t GetArgb(int x, int y) const;

    // Transparency. Setting either clears the mask.
    int TransparentIndex() const { return transparentIndex_; }
    void SetTransparentIndex(int index);
    Color TransparentColour() const { return transparentColour_; }
    void SetTransparentColour(Color colour);
    bool HasAlpha() const { return bits_ == 32 && hasAlpha_; }
    // Builds the mask when it is empty: by the transparent index, else by the transparent
    // colour; 32-bit bitmaps never get one. True when a mask exists afterwards.
    bool MakeMask();
    // Burns the transparency in once: masked 16 and 24-bit pixels become 0 and the transparent
    // colour is cleared. Palette bitmaps keep their palette; their transparent entries are
    // drawn black only while the image is drawn.
    void ApplyTransparency();
    bool IsApplied() const { return applied_; }

    // Drawing: false for a null DC, an empty bitmap or an invalid destination.
    bool Draw(HDC dc, const Rect& destination);
    bool DrawTransparent(HDC dc, const Rect& destination, const Rect& source);
    bool DrawStretched(HDC dc, const Rect& destination, DWORD rop) const;

    // A 32-bit copy of the new size (weighted box filter over alpha); see the .cpp.
    bool Resample(int width, int height, double factor, bool premultiply, DibBitmap* target);
    // A DIB section of the bitmap's size and depth with its pixels; null on failure.
    HBITMAP MakeDibSection() const;

private:
    // Reads the header of data_; keeps the transparent index and colour, clears the mask. A
    // file's bits offset (-1 for none) is taken when it lies past the palette.
    bool ParseData(int fileBitsOffset);
    // BITMAPINFO for GDI (a 40-byte header, the masks, the palette with 4-byte entries);
    // with blackenTransparent the transparent palette entries are black.
    bool BuildInfo(String& info, bool blackenTransparent) const;
    bool StretchBits(HDC dc, const Rect& destination, const Rect& source, const void* info, const void* bits,
                     DWORD rop) const;
    bool IsMaskedPixel(int x, int y) const;
    bool IsTransparentEntry(int index) const;
    int MaskStride() const { return DibStride(width_, 1); }

    int width_ = 0;
    int height_ = 0;
    int bits_ = 0;
    int paletteCount_ = 0;
    int paletteEntrySize_ = 0;
    int paletteOffset_ = 0;
    int bitsOffset_ = 0;
    int maskBitsOffset_ = 0;
    int transparentIndex_ = -1;
    String data_;
    String mask_;
    Color transparentColour_;
    bool applied_ = false;
    bool hasAlpha_ = false;
    uint32_t compression_ = 0;
    uint32_t masks_[3] = {0, 0, 0};  // red, green, blue of a bit-field image
};

// The 16-byte directory entry of an .ico or .cur file (little-endian).
#pragma pack(push, 1)
struct IconEntryHeader {
    uint8_t width;
    uint8_t height;
    uint8_t colourCount;
    uint8_t reserved;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t bytesInImage;
    uint32_t imageOffset;
};
#pragma pack(pop)
static_assert(sizeof(IconEntryHeader) == 16, "icon directory entries are 16 bytes");

// An icon file read whole: its 6-byte header, the directory entries and one String per image.
struct IconDirectory {
    uint16_t reserved = 0;
    uint16_t type = 0;  // 1 icon, 2 cursor
    uint16_t count = 0;
    Array<IconEntryHeader> entries;
    PtrVector<String> images;
};

// False for a reserved field other than 0, a type other than 1 or 2, more than 1000 entries,
// or an entry whose image does not lie inside the stream.
bool ReadIconFile(Stream& stream, IconDirectory& out);
// The first 12 bytes of the entry (all but the offset) into a group-icon directory entry, whose
// 16-bit id the caller adds.
void CopyIconEntryFields(const IconEntryHeader& entry, void* groupEntry);

// Gives a button its picture: the bitmap resource resampled to the size, held as a DIB section
// in the holder (made once), then BM_SETIMAGE. SetDialogButtonBitmap takes the size in dialog
// units and makes it square; a missing item answers false.
bool SetButtonBitmap(HWND button, GdiObjectHandle& holder, unsigned resourceId, SizeXY size);
bool SetDialogButtonBitmap(HWND dialog, int itemId, GdiObjectHandle& holder, unsigned resourceId, SizeXY size);
