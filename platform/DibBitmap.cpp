/*
 * Keeps a Windows bitmap as one packed block (header, masks, palette, pixel rows) and loads,
 * saves, edits, scales and draws it. Create and the loaders hand their block to ParseData, which
 * checks it and derives the fields that the other methods rely on. A transparent index or colour
 * becomes a 1-bit mask on the first transparent drawing, while 32-bit pictures with alpha are
 * blended instead. The other drawing goes through StretchBits, which falls back to tiles when
 * memory is short. At the end stand an icon file reader and helpers that put a scaled bitmap
 * resource on a button.
 */
#include "platform/DibBitmap.h"

#include "core/Vector.h"

#include <cmath>
#include <cstring>

#include "platform/FileOps.h"
#include "platform/FileStream.h"
#include "platform/GdiCalls.h"
#include "platform/ModuleResource.h"
#include "platform/Path.h"

namespace {
const int kMaskHeader = 48;  // 40-byte header and two palette entries

uint32_t U32(const String& s, int at) { return uint32_t(s.Int32At(at)); }

bool IsDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Row of pixel y in storage order.
int RowOf(int y, int height) {
    // A positive height means that the bottom row is stored first: with height 10, y 0 is stored
    // row 9; with height -10 it is row 0.
    int h = height < 0 ? -height : height;
    return height > 0 ? h - y - 1 : y;
}

// A channel through a bit-field mask, scaled to 0..255.
int MaskedChannel(uint32_t pixel, uint32_t mask) {
    // A zero mask has no set bit at which the search below could stop.
    if (!mask) return 0;
    int shift = 0;
    while (!(mask >> shift & 1)) ++shift;
    // Mask 0xF800 gives shift 11 and max 31, so the field value 16 becomes 16 * 255 / 31 = 131.
    // The product is 64-bit because a wide mask would overflow 32 bits.
    uint32_t max = mask >> shift;
    return int(uint64_t((pixel & mask) >> shift) * 255 / max);
}

// Needs 40 writable bytes at the target. The sign of the height is kept, as it carries the row
// order.
void WriteHeader40(void* at, int width, int height, int bits, uint32_t compression, uint32_t imageSize,
                   uint32_t paletteCount) {
    BITMAPINFOHEADER h = {};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = WORD(bits);
    h.biCompression = compression;
    h.biSizeImage = imageSize;
    h.biClrUsed = paletteCount;
    std::memcpy(at, &h, 40);
}
}  // namespace

// Bytes per stored row, rounded up to a multiple of 4: 5 pixels of 24 bits are 15 bytes and take
// 16. A negative argument or a result beyond int gives -1.
int DibStride(int width, int bits) {
    if (width < 0 || bits < 0) return -1;
    int64_t stride = ((int64_t(width) * bits + 7) >> 3);
    stride = (stride + 3) & ~int64_t(3);
    return stride > INT_MAX ? -1 : int(stride);
}

// The raw pixel, or -1 outside the picture; the result is 64-bit so that the 32-bit pixel
// 0xFFFFFFFF stays different from -1. For 24 and 32 bits the stored blue, green, red order is
// turned round, so red is in the low byte; 16 bits give the stored word and smaller depths the
// palette index.
int64_t DibGetPixel(int x, int y, const uint8_t* bits, int width, int height, int bitsPerPixel) {
    int h = height < 0 ? -height : height;
    if (!bits || x < 0 || y < 0 || x >= width || y >= h) return -1;
    const uint8_t* row = bits + int64_t(RowOf(y, height)) * DibStride(width, bitsPerPixel);
    switch (bitsPerPixel) {
    case 32: {
        const uint8_t* p = row + x * 4;
        return int64_t(uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16 | uint32_t(p[3]) << 24);
    }
    case 24: {
        const uint8_t* p = row + x * 3;
        return int64_t(uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16);
    }
    case 16: return int64_t(uint32_t(row[x * 2]) | uint32_t(row[x * 2 + 1]) << 8);
    case 8: return row[x];
    case 1:
    case 2:
    case 4: {
        int bit = x * bitsPerPixel;
        // The leftmost pixel sits in the highest bits of its byte. For 4 bits, x 2 gives byte 1
        // with shift 4, and x 3 gives the same byte with shift 0.
        int shift = 8 - bitsPerPixel - (bit & 7);
        return (row[bit >> 3] >> shift) & ((1 << bitsPerPixel) - 1);
    }
    default: return -1;
    }
}

// Takes the value in the layout that DibGetPixel returns, so a pixel read by one can be written by
// the other.
bool DibSetPixel(int x, int y, uint32_t value, uint8_t* bits, int width, int height, int bitsPerPixel) {
    int h = height < 0 ? -height : height;
    if (!bits || x < 0 || y < 0 || x >= width || y >= h) return false;
    uint8_t* row = bits + int64_t(RowOf(y, height)) * DibStride(width, bitsPerPixel);
    switch (bitsPerPixel) {
    case 32:
        // Only the fourth byte is written here; the three colour bytes are shared with the 24-bit
        // case.
        row[x * 4 + 3] = uint8_t(value >> 24);
        // fall through
    case 24: {
        uint8_t* p = row + x * (bitsPerPixel / 8);
        p[0] = uint8_t(value >> 16);
        p[1] = uint8_t(value >> 8);
        p[2] = uint8_t(value);
        return true;
    }
    case 16:
        row[x * 2] = uint8_t(value);
        row[x * 2 + 1] = uint8_t(value >> 8);
        return true;
    case 8: row[x] = uint8_t(value); return true;
    case 1:
    case 2:
    case 4: {
        int bit = x * bitsPerPixel;
        int shift = 8 - bitsPerPixel - (bit & 7);
        // The mask limits the change to this pixel's bits: its neighbours in the byte stay, and
        // excess bits of the value are cut off.
        uint8_t mask = uint8_t(((1 << bitsPerPixel) - 1) << shift);
        row[bit >> 3] = uint8_t((row[bit >> 3] & ~mask) | ((value << shift) & mask));
        return true;
    }
    default: return false;
    }
}

// Also forgets the transparent index and colour, which is why ParseData saves them around its own
// call.
void DibBitmap::Reset() { *this = DibBitmap(); }

// Makes a picture of zero bytes, palette included. The block is built in a local string, so
// refused arguments or a failed allocation leave the present picture as it was.
bool DibBitmap::Create(int width, int height, int bitsPerPixel) {
    // INT_MIN is refused because it cannot be negated to a row count.
    if (width <= 0 || height == 0 || height == INT_MIN || !IsDepth(bitsPerPixel)) return false;
    int stride = DibStride(width, bitsPerPixel);
    int64_t rows = height < 0 ? -int64_t(height) : height;
    int palette = bitsPerPixel <= 8 ? 1 << bitsPerPixel : 0;
    // 64-bit arithmetic, so that huge sizes are caught by the limit below and do not wrap. An
    // 8-bit picture of 10 x 10 takes 40 + 1024 + 12 * 10 = 1184 bytes.
    int64_t total = 40 + int64_t(palette) * 4 + int64_t(stride) * rows;
    if (stride < 0 || total > INT_MAX / 2) return false;
    String data;
    char* p = data.TrySetLengthExact(int(total));
    if (!p) return false;
    std::memset(p, 0, size_t(total));
    WriteHeader40(p, width, height, bitsPerPixel, BI_RGB, uint32_t(int64_t(stride) * rows), uint32_t(palette));
    data_.TakeFrom(data);
    return ParseData(-1);
}

// Expects the block without the 14-byte file header. Unlike LoadFile and LoadResource it does not
// reset first, so a transparent index or colour set before a successful load stays in force.
bool DibBitmap::LoadMemory(const void* bytes, int length) {
    if (!bytes || length <= 0) {
        Reset();
        return false;
    }
    data_.AssignBytesExact(bytes, length);
    return ParseData(-1);
}

bool DibBitmap::LoadFile(const wchar_t* path) {
    Reset();
    if (!path || !*path) return false;
    String name(path);
    // A relative name is looked up from the program folder, not from the current directory.
    if (!IsAbsolutePath(name.CharsW())) MakeAbsoluteToProgramFolder(name);
    AddExtension(name, L"bmp");
    FileStream file;
    if (file.Open(name.CharsW(), FileStream::kOpenExisting | FileStream::kNoWrite | FileStream::kShareRead,
                  FILE_ATTRIBUTE_NORMAL) != kFileOk)
        return false;
    uint8_t header[14];
    if (!file.ReadExact(header, 14) || header[0] != 'B' || header[1] != 'M') return false;
    uint32_t size, offset;
    std::memcpy(&size, header + 2, 4);
    std::memcpy(&offset, header + 10, 4);
    // The size field decides how much is read: it must lie within the file, and above the
    // smallest header.
    int64_t fileSize = file.Size();
    if (size <= 14 + 12 || int64_t(size) > fileSize || size > uint32_t(INT_MAX / 2)) return false;
    int length = int(size - 14);
    char* p = data_.TrySetLengthExact(length);
    if (!p || !file.ReadExact(p, length)) {
        data_.Clear();
        return false;
    }
    // The stored offset counts from the start of the file, the block from behind the file header:
    // 54 becomes 40. An offset outside the file is passed as -1, and ParseData then uses the place
    // it works out itself.
    return ParseData(offset >= 14 && offset <= size ? int(offset - 14) : -1);
}

// A bitmap resource has no file header, so its bytes can go to LoadMemory as they are.
bool DibBitmap::LoadResource(unsigned id) {
    Reset();
    DWORD size = 0;
    const void* bytes = LoadResourceData(::GetModuleHandleW(nullptr), id, MAKEINTRESOURCEA(2), &size);  // RT_BITMAP
    if (!bytes || size == 0 || size > DWORD(INT_MAX / 2)) return false;
    return LoadMemory(bytes, int(size));
}

// Puts the whole file into the string, not just the header: 14 bytes and then the block. Adding 14
// to the pixel offset reverses the subtraction in LoadFile.
bool DibBitmap::WriteFileHeader(String& out) const {
    out.Clear();
    if (IsEmpty()) return false;
    uint8_t header[14] = {'B', 'M'};
    uint32_t size = uint32_t(data_.Length()) + 14, offset = uint32_t(bitsOffset_) + 14;
    std::memcpy(header + 2, &size, 4);
    std::memcpy(header + 10, &offset, 4);
    out.AssignBytesExact(header, 14);
    return out.Append(data_);
}

// The path is used as given; the program folder and the bmp extension that LoadFile supplies are
// not added here.
bool DibBitmap::SaveFile(const wchar_t* path) const {
    String file;
    if (!path || !*path || !WriteFileHeader(file)) return false;
    return WriteFileString(path, file) == kFileOk;
}

// Moves the block out of data_, resets the object and puts the block back only after every check
// has passed. A failure therefore leaves a reset object, without the old picture, mask or
// transparency setting. The argument is the pixel offset within the block, or -1 if none is known.
bool DibBitmap::ParseData(int fileBitsOffset) {
    Color keepColour = transparentColour_;
    int keepIndex = transparentIndex_;
    String data;
    data.TakeFrom(data_);
    Reset();
    int n = data.Length();
    if (n <= 12) return false;
    uint32_t headerSize = U32(data, 0);
    int64_t width, height, palette;
    int bits, entrySize, extra = 0;
    uint32_t compression = BI_RGB;
    // The 12-byte header has unsigned 16-bit sizes, so it cannot describe a top-down picture, and
    // its palette entries have three bytes.
    if (headerSize == 12) {
        width = data.UInt16At(4);
        height = data.UInt16At(6);
        bits = data.UInt16At(10);
        palette = bits <= 15 ? int64_t(1) << bits : 0;
        entrySize = 3;
    } else if (headerSize == 40 || headerSize == 124) {
        if (n < int(headerSize)) return false;
        width = data.Int32At(4);
        height = data.Int32At(8);
        bits = data.UInt16At(14);
        compression = U32(data, 16);
        uint32_t used = U32(data, 32);
        // A count of 0 stands for the full palette of the depth, 256 entries for 8 bits. The count
        // comes from the data and may be huge; as a 64-bit value it cannot wrap in the product
        // below, and the comparison with n rejects it.
        palette = used ? int64_t(used) : (bits < 16 ? int64_t(1) << bits : 0);
        entrySize = 4;
        // A 40-byte header is followed by the three masks of a bit-field image; the larger
        // header holds them itself, at the same place.
        if (compression == BI_BITFIELDS) {
            if (bits != 16 && bits != 32) return false;
            if (headerSize == 40) extra = 12;
            // With either header the masks end at byte 52.
            if (n < 52) return false;
        } else if (compression != BI_RGB) {
            return false;
        }
    } else {
        return false;
    }
    if (width <= 0 || height == 0 || height == INT_MIN || !IsDepth(bits)) return false;
    int64_t rows = height < 0 ? -height : height;
    int stride = DibStride(int(width), bits);
    int64_t paletteOffset = int64_t(headerSize) + extra;
    int64_t bitsOffset = paletteOffset + palette * entrySize;
    if (stride < 0 || bitsOffset > n) return false;
    // The offset from the file is taken only if it lies behind the palette and within the block,
    // which allows a gap before the pixels. Otherwise the pixels are taken to follow the palette
    // directly.
    if (fileBitsOffset >= bitsOffset && fileBitsOffset <= n) bitsOffset = fileBitsOffset;
    // From here on pixel access needs no check against the block length. For 8 bits, 10 x 10 and a
    // full palette, 1064 + 120 = 1184 bytes must be present.
    if (bitsOffset + int64_t(stride) * rows > n) return false;

    data_.TakeFrom(data);
    width_ = int(width);
    height_ = int(height);
    bits_ = bits;
    paletteCount_ = int(palette);
    paletteEntrySize_ = entrySize;
    paletteOffset_ = int(paletteOffset);
    bitsOffset_ = int(bitsOffset);
    compression_ = compression;
    if (compression == BI_BITFIELDS)
        for (int i = 0; i < 3; ++i) masks_[i] = U32(data_, 40 + 4 * i);
    transparentColour_ = keepColour;
    transparentIndex_ = keepIndex;
    // One non-zero fourth byte is enough for the picture to count as having alpha. If all are zero
    // the byte is taken as unused, and GetArgb reports the pixels as opaque.
    if (bits == 32) {
        const uint8_t* b = Bits();
        int64_t total = int64_t(stride) * rows;
        for (int64_t i = 3; i < total && !hasAlpha_; i += 4) hasAlpha_ = b[i] != 0;
    }
    return true;
}

// An index beyond the palette gives an empty Color. Pixels can hold such an index, because the
// header may declare fewer entries than the depth allows.
Color DibBitmap::PaletteEntry(int index) const {
    if (index < 0 || index >= paletteCount_) return Color();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(data_.Buffer()) + paletteOffset_ + index * paletteEntrySize_;
    return Color(uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16);
}

// Writes three bytes in stored order, which fits both entry sizes; the fourth byte of a 4-byte
// entry is left alone.
bool DibBitmap::SetPaletteEntry(int index, Color colour) {
    if (index < 0 || index >= paletteCount_ || !colour.IsValid()) return false;
    uint8_t* p = reinterpret_cast<uint8_t*>(data_.Buffer()) + paletteOffset_ + index * paletteEntrySize_;
    p[0] = uint8_t(colour.Blue());
    p[1] = uint8_t(colour.Green());
    p[2] = uint8_t(colour.Red());
    return true;
}

int64_t DibBitmap::GetPixel(int x, int y) const {
    if (IsEmpty()) return -1;
    return DibGetPixel(x, y, Bits(), width_, height_, bits_);
}

bool DibBitmap::SetPixel(int x, int y, uint32_t value) {
    if (IsEmpty() || !DibSetPixel(x, y, value, Bits(), width_, height_, bits_)) return false;
    // Once a non-zero fourth byte is written, GetArgb reads that byte as alpha for the whole
    // picture, so pixels that still have 0 there become transparent.
    if (bits_ == 32 && (value >> 24)) hasAlpha_ = true;
    return true;
}

Color DibBitmap::GetColour(int x, int y) const {
    int64_t pixel = GetPixel(x, y);
    if (pixel < 0) return Color();
    switch (bits_) {
    case 32:
    case 24: return Color(uint32_t(pixel) & 0xFFFFFF);
    case 16:
        if (compression_ == BI_BITFIELDS)
            return Color::FromRgb(MaskedChannel(uint32_t(pixel), masks_[0]), MaskedChannel(uint32_t(pixel), masks_[1]),
                                  MaskedChannel(uint32_t(pixel), masks_[2]));
        // A 16-bit picture without masks has five bits for each channel.
        return Color::From555(uint16_t(pixel));
    default: return PaletteEntry(int(pixel));
    }
}

// A finished mask decides alone, since ApplyTransparency may have blackened the pixels and dropped
// the colour by then. Without a mask the index comes before the colour, and it counts only up to 8
// bits.
bool DibBitmap::IsMaskedPixel(int x, int y) const {
    if (!mask_.IsEmpty()) {
        const uint8_t* bits = reinterpret_cast<const uint8_t*>(mask_.Buffer()) + maskBitsOffset_;
        return DibGetPixel(x, y, bits, width_, height_, 1) == 1;
    }
    if (bits_ <= 8 && transparentIndex_ >= 0) return GetPixel(x, y) == transparentIndex_;
    if (transparentColour_.IsValid()) return GetColour(x, y) == transparentColour_;
    return false;
}

// Alpha is in the top byte and red in the low one, as in the values of DibGetPixel. The result is
// 0 outside the picture, for a masked pixel and for an index without a palette entry.
uint32_t DibBitmap::GetArgb(int x, int y) const {
    int64_t pixel = GetPixel(x, y);
    if (pixel < 0) return 0;
    if (bits_ == 32) return hasAlpha_ ? uint32_t(pixel) : (uint32_t(pixel) | 0xFF000000u);
    if (IsMaskedPixel(x, y)) return 0;
    Color colour = GetColour(x, y);
    return colour.IsValid() ? colour.value | 0xFF000000u : 0;
}

void DibBitmap::SetTransparentIndex(int index) {
    transparentIndex_ = index < 0 ? -1 : index;
    // The mask belongs to the old setting; clearing it lets MakeMask build a new one.
    mask_.Clear();
}

void DibBitmap::SetTransparentColour(Color colour) {
    transparentColour_ = colour.IsValid() ? colour : Color();
    mask_.Clear();
}

// Tells BuildInfo which entries to blacken. An index names a single entry, while a colour matches
// every entry that has it.
bool DibBitmap::IsTransparentEntry(int index) const {
    if (transparentIndex_ >= 0) return index == transparentIndex_;
    return transparentColour_.IsValid() && PaletteEntry(index) == transparentColour_;
}

// Builds a 1-bit picture with its own header and palette, in which transparent pixels are 1
// (white) and the others 0 (black). An existing mask is kept. False without an index or colour to
// go by, and for 32 bits, where the alpha byte serves instead.
bool DibBitmap::MakeMask() {
    if (!mask_.IsEmpty()) return true;
    if (IsEmpty() || bits_ == 32) return false;
    bool byIndex = bits_ <= 8 && transparentIndex_ >= 0;
    if (!byIndex && !transparentColour_.IsValid()) return false;
    int stride = MaskStride();
    int rows = AbsHeight();
    int64_t total = kMaskHeader + int64_t(stride) * rows;
    if (total > INT_MAX / 2) return false;
    char* p = mask_.TrySetLengthExact(int(total));
    if (!p) return false;
    std::memset(p, 0, size_t(total));
    // The signed height is copied, so the mask has its rows in the same order as the picture and
    // height_ fits both.
    WriteHeader40(p, width_, height_, 1, BI_RGB, uint32_t(int64_t(stride) * rows), 2);
    std::memset(p + 44, 0xFF, 3);  // entry 1 white, entry 0 black
    maskBitsOffset_ = kMaskHeader;
    uint8_t* bits = reinterpret_cast<uint8_t*>(p) + kMaskHeader;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width_; ++x) {
            // The pixels are compared directly because mask_ is no longer empty here, and
            // IsMaskedPixel would read the unfinished mask.
            bool masked = byIndex ? GetPixel(x, y) == transparentIndex_ : GetColour(x, y) == transparentColour_;
            if (masked) DibSetPixel(x, y, 1, bits, width_, height_, 1);
        }
    return true;
}

// Runs once and makes the transparent pixels black, so that painting them over the target with OR
// changes nothing. Pictures with a palette keep their pixels; BuildInfo blackens their palette
// entries for the drawing.
void DibBitmap::ApplyTransparency() {
    if (applied_ || !MakeMask()) return;
    applied_ = true;
    if (bits_ != 16 && bits_ != 24) return;
    for (int y = 0; y < AbsHeight(); ++y)
        for (int x = 0; x < width_; ++x)
            if (IsMaskedPixel(x, y)) SetPixel(x, y, 0);
    // The mask now holds the transparent places. The field is set directly, because
    // SetTransparentColour would clear that mask.
    transparentColour_ = Color();
}

// Writes a fresh 40-byte header with 4-byte palette entries, whichever header the picture was
// loaded with, so drawing has one layout to deal with. The masks of a bit-field picture go between
// the two.
bool DibBitmap::BuildInfo(String& info, bool blackenTransparent) const {
    int entries = paletteCount_ > 256 ? 256 : paletteCount_;
    int masks = compression_ == BI_BITFIELDS ? 12 : 0;
    char* p = info.TrySetLengthExact(40 + masks + entries * 4);
    if (!p) return false;
    std::memset(p, 0, size_t(info.Length()));
    WriteHeader40(p, width_, height_, bits_, compression_, uint32_t(int64_t(Stride()) * AbsHeight()),
                  uint32_t(entries));
    if (masks) std::memcpy(p + 40, masks_, 12);
    RGBQUAD* palette = reinterpret_cast<RGBQUAD*>(p + 40 + masks);
    for (int i = 0; i < entries; ++i) {
        // The skipped entry stays black from the memset above.
        if (blackenTransparent && IsTransparentEntry(i)) continue;
        Color c = PaletteEntry(i);
        palette[i].rgbBlue = BYTE(c.Blue());
        palette[i].rgbGreen = BYTE(c.Green());
        palette[i].rgbRed = BYTE(c.Red());
    }
    return true;
}

namespace {
// Each call gets a header whose height is exactly the source strip's, with the bits pointer at
// the strip's first stored row, so that the source starts at row 0 in either row order (GDIs
// differ in where they count a source row from within a top-down image).
bool StretchOnce(HDC dc, const Rect& d, const Rect& s, int height, BITMAPINFOHEADER* header, const uint8_t* bits,
                 DWORD rop) {
    int rows = height < 0 ? -height : height;
    int stride = DibStride(header->biWidth, header->biBitCount);
    // The rectangle edges are inclusive. In a bottom-up picture of 100 rows, source rows 10 to 19
    // are stored as rows 80 to 89, so the strip begins at 99 - 19 = 80.
    int firstRow = height > 0 ? rows - 1 - s.bottom : s.top;
    header->biHeight = height > 0 ? s.Height() : -s.Height();
    header->biSizeImage = DWORD(stride) * DWORD(s.Height());
    ::SetLastError(0);
    int result = TheGdiCalls().stretchDIBits(dc, d.left, d.top, d.Width(), d.Height(), s.left, 0, s.Width(),
                                             s.Height(), bits + int64_t(firstRow) * stride,
                                             reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, rop);
    // Some GDIs answer the negative row count of a top-down source, which can read as GDI_ERROR.
    return result != 0 && (result != int(GDI_ERROR) || ::GetLastError() == 0);
}

// An n x n grid, with no more tiles along an axis than either rectangle has pixels there.
bool StretchTiled(HDC dc, const Rect& d, const Rect& s, int height, BITMAPINFOHEADER* header, const uint8_t* bits,
                  DWORD rop, int n) {
    int rows = MinOfThree(n, d.Height(), s.Height()), cols = MinOfThree(n, d.Width(), s.Width());
    DdaStepper destRows(d.Height(), rows), sourceRows(s.Height(), rows);
    int destTop = d.top, sourceTop = s.top;
    for (int row = 0; row < rows; ++row) {
        int dh = destRows.Next(), sh = sourceRows.Next();
        // The column steppers start afresh in each row of tiles, so the rows are all divided in
        // the same way.
        DdaStepper destCols(d.Width(), cols), sourceCols(s.Width(), cols);
        int destLeft = d.left, sourceLeft = s.left;
        for (int col = 0; col < cols; ++col) {
            int dw = destCols.Next(), sw = sourceCols.Next();
            // Edges are inclusive, hence the -1; the next tile starts one pixel further on.
            Rect dt(destLeft, destTop, destLeft + dw - 1, destTop + dh - 1);
            Rect st(sourceLeft, sourceTop, sourceLeft + sw - 1, sourceTop + sh - 1);
            // Tiles already drawn stay on the target; StretchBits then draws the whole rectangle
            // again with a finer grid.
            if (!StretchOnce(dc, dt, st, height, header, bits, rop)) return false;
            destLeft += dw;
            sourceLeft += sw;
        }
        destTop += dh;
        sourceTop += sh;
    }
    return true;
}
}  // namespace

bool DibBitmap::StretchBits(HDC dc, const Rect& d, const Rect& s, const void* info, const void* bits,
                            DWORD rop) const {
    // A negative difference becomes a large unsigned number, so a destination with swapped edges
    // is refused.
    if (uint32_t(d.right - d.left) > 0x7FFFFFFFu || uint32_t(d.bottom - d.top) > 0x7FFFFFFFu) return false;
    // The header is patched per call, on a copy.
    const BITMAPINFOHEADER* original = static_cast<const BITMAPINFOHEADER*>(info);
    // The copy must cover header, masks and palette. The header from MakeMask declares two
    // colours, which gives 40 + 8 = 48 bytes.
    int colours = original->biClrUsed ? int(original->biClrUsed) : (original->biBitCount <= 8 ? 1 << original->biBitCount : 0);
    int extra = original->biCompression == BI_BITFIELDS ? 12 : 0;
    String copy;
    if (!copy.AssignBytesExact(info, 40 + extra + colours * 4)) return false;
    BITMAPINFOHEADER* header = reinterpret_cast<BITMAPINFOHEADER*>(copy.Buffer());
    const uint8_t* rows = static_cast<const uint8_t*>(bits);
    if (StretchOnce(dc, d, s, height_, header, rows, rop)) return true;
    // Only a shortage of memory is worth another try with smaller pieces: grids of up to 2 x 2, 4
    // x 4 and 6 x 6 tiles.
    if (::GetLastError() != ERROR_NOT_ENOUGH_MEMORY) return false;
    for (int n = 2; n <= 6; n += 2)
        if (StretchTiled(dc, d, s, height_, header, rows, rop, n)) return true;
    return false;
}

// Draws the whole picture and ignores any transparency, so unlike Draw it leaves the object
// unchanged.
bool DibBitmap::DrawStretched(HDC dc, const Rect& destination, DWORD rop) const {
    if (!dc || IsEmpty() || !destination.IsValid()) return false;
    String info;
    if (!BuildInfo(info, false)) return false;
    return StretchBits(dc, destination, Rect(0, 0, width_ - 1, AbsHeight() - 1), info.Buffer(), Bits(), rop);
}

bool DibBitmap::Draw(HDC dc, const Rect& destination) {
    return DrawTransparent(dc, destination, Rect(0, 0, width_ - 1, AbsHeight() - 1));
}

// Blends a picture with alpha, copies one without transparency, and draws the rest in two passes
// with the mask. It is not const because the first masked drawing builds the mask and may blacken
// pixels.
bool DibBitmap::DrawTransparent(HDC dc, const Rect& destination, const Rect& source) {
    if (!dc || IsEmpty() || !destination.IsValid()) return false;
    Rect src = source;
    // Only the source is clipped. What remains of it is still stretched over the whole
    // destination.
    if (!src.IsValid() || !src.Clip(Rect(0, 0, width_ - 1, AbsHeight() - 1))) return false;
    if (bits_ == 32 && hasAlpha_) {
        // AlphaBlend takes premultiplied pixels.
        BITMAPINFO bi = {};
        // Width, depth and signed height match the picture, so both pixel blocks have the same
        // layout and one index serves both.
        WriteHeader40(&bi.bmiHeader, width_, height_, 32, BI_RGB, 0, 0);
        void* pixels = nullptr;
        HBITMAP section = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pixels, nullptr, 0);
        if (!section) return false;
        const uint8_t* from = Bits();
        uint8_t* to = static_cast<uint8_t*>(pixels);
        int64_t total = int64_t(Stride()) * AbsHeight();
        for (int64_t i = 0; i < total; i += 4) {
            uint32_t a = from[i + 3];
            // A channel of 200 with alpha 128 becomes 200 * 128 / 255 = 100.
            for (int c = 0; c < 3; ++c) to[i + c] = uint8_t(from[i + c] * a / 255);
            to[i + 3] = uint8_t(a);
        }
        HDC memory = ::CreateCompatibleDC(dc);
        bool ok = false;
        if (memory) {
            // The old object is selected again before the section is deleted, since GDI does not
            // delete a bitmap that is still selected.
            HGDIOBJ old = ::SelectObject(memory, section);
            BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            ok = TheGdiCalls().alphaBlend(dc, destination.left, destination.top, destination.Width(),
                                          destination.Height(), memory, src.left, src.top, src.Width(), src.Height(),
                                          blend) != FALSE;
            ::SelectObject(memory, old);
            ::DeleteDC(memory);
        }
        ::DeleteObject(section);
        return ok;
    }
    String info;
    // Pictures of 32 bits without alpha also come this way and are copied as opaque.
    if (!MakeMask()) {
        return BuildInfo(info, false) && StretchBits(dc, destination, src, info.Buffer(), Bits(), SRCCOPY);
    }
    ApplyTransparency();
    // AND with the mask keeps the target where the mask is white and blackens it elsewhere. The OR
    // that follows fills in the picture, whose transparent pixels are black. In the reverse order
    // the AND would erase the picture.
    if (!StretchBits(dc, destination, src, mask_.Buffer(), mask_.Buffer() + maskBitsOffset_, SRCAND)) return false;
    return BuildInfo(info, true) && StretchBits(dc, destination, src, info.Buffer(), Bits(), SRCPAINT);
}

// Makes a 32-bit picture in which each pixel is the average of the source area it covers, weighted
// by overlap and alpha. The factor scales the colour channels but not alpha. The result goes to
// the target or, if that is null, replaces this picture; a failure changes neither.
bool DibBitmap::Resample(int width, int height, double factor, bool premultiply, DibBitmap* target) {
    if (IsEmpty()) return false;
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (width == width_ && height == AbsHeight() && bits_ == 32 && factor == 1.0 && !premultiply) {
        if (target && target != this) *target = *this;
        return true;
    }
    DibBitmap result;
    if (!result.Create(width, height, 32)) return false;
    // Source pixels per result pixel. From 10 to 4 columns this is 2.5, so result column 1 covers
    // 2.5 to 5.0: half of source column 2 and all of 3 and 4.
    double sx = double(width_) / width, sy = double(AbsHeight()) / height;
    for (int dy = 0; dy < height; ++dy) {
        double y0 = dy * sy, y1 = (dy + 1) * sy;
        for (int dx = 0; dx < width; ++dx) {
            double x0 = dx * sx, x1 = (dx + 1) * sx;
            double alphaSum = 0, weightSum = 0, sums[3] = {0, 0, 0};
            for (int yy = int(std::floor(y0)); yy < int(std::ceil(y1)) && yy < AbsHeight(); ++yy) {
                double cy = std::fmin(y1, yy + 1.0) - std::fmax(y0, double(yy));
                if (cy <= 0) continue;
                for (int xx = int(std::floor(x0)); xx < int(std::ceil(x1)) && xx < width_; ++xx) {
                    double cx = std::fmin(x1, xx + 1.0) - std::fmax(x0, double(xx));
                    if (cx <= 0) continue;
                    uint32_t argb = GetArgb(xx, yy);
                    uint32_t alpha = argb >> 24;
                    // A transparent pixel adds no colour, yet its area still counts in the alpha
                    // division below.
                    if (!alpha) continue;
                    double coverage = cx * cy;
                    alphaSum += alpha * coverage;
                    double weight = alpha / 255.0 * coverage;
                    weightSum += weight;
                    for (int c = 0; c < 3; ++c) sums[c] += double((argb >> (8 * c)) & 0xFF) * weight;
                }
            }
            uint32_t pixel = 0;
            if (weightSum > 0) {
                // Alpha is divided by the full area, colour by the weights alone. If half the area
                // is opaque red and half transparent, alpha is 127 and red stays 255, so edges do
                // not darken.
                double a = std::trunc(alphaSum / (sx * sy));
                int alpha = a < 0 ? 0 : a > 255 ? 255 : int(a);
                pixel = uint32_t(alpha) << 24;
                for (int c = 0; c < 3; ++c) {
                    double v = std::trunc(sums[c] * factor / weightSum);
                    int channel = v < 0 ? 0 : v > 255 ? 255 : int(v);
                    if (premultiply) {
                        channel = channel * alpha / 255;
                        if (channel > alpha) channel = alpha;
                    }
                    pixel |= uint32_t(channel) << (8 * c);
                }
            }
            result.SetPixel(dx, dy, pixel);
        }
    }
    // Set by hand because a fully transparent result has only zero alpha bytes and would otherwise
    // pass for opaque black.
    result.hasAlpha_ = true;
    DibBitmap& out = target ? *target : *this;
    // Assigned only now, as the loops read this picture to the end and it may be the target
    // itself.
    out = result;
    return true;
}

// The caller owns the returned bitmap and must delete it. Pixels are copied as stored, so a
// transparent index or colour has no effect on it.
HBITMAP DibBitmap::MakeDibSection() const {
    if (IsEmpty()) return nullptr;
    String info;
    if (!BuildInfo(info, false)) return nullptr;
    void* pixels = nullptr;
    HBITMAP section = ::CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.Buffer()), DIB_RGB_COLORS,
                                         &pixels, nullptr, 0);
    if (section && pixels) std::memcpy(pixels, Bits(), size_t(int64_t(Stride()) * AbsHeight()));
    return section;
}

// Reads the directory of an icon or cursor file and then the bytes of each image, so that images
// and entries share their index. On failure the output may be partly filled.
bool ReadIconFile(Stream& stream, IconDirectory& out) {
    out.entries.RemoveAll();
    out.images.RemoveAll();
    uint16_t header[3];
    if (!stream.Read(header, 6)) return false;
    out.reserved = header[0];
    out.type = header[1];
    out.count = header[2];
    if (header[0] != 0 || (header[1] != 1 && header[1] != 2) || header[2] > 1000) return false;
    // The stream is measured by going to its end and back, to have a limit for the image offsets.
    int start = stream.Tell();
    if (start < 0 || !stream.SeekFromEnd(0)) return false;
    int64_t end = stream.Tell();
    if (end < 0 || !stream.Seek(start)) return false;
    for (int i = 0; i < out.count; ++i) {
        IconEntryHeader entry;
        if (!stream.Read(&entry, sizeof entry)) return false;
        out.entries.AddTail(entry);
    }
    // Each image read moves the stream, so it is set back to the place behind the entries.
    int position = stream.Tell();
    for (int i = 0; i < out.count; ++i) {
        const IconEntryHeader& entry = *out.entries.At(i);
        // The image must lie inside the stream before anything is allocated for it.
        if (int64_t(entry.imageOffset) + entry.bytesInImage > end) return false;
        String* image = out.images.AppendNew();
        char* p = image->TrySetLengthExact(int(entry.bytesInImage));
        if (!p || !stream.Seek(int(entry.imageOffset)) || !stream.Read(p, int(entry.bytesInImage))) return false;
        if (!stream.Seek(position)) return false;
    }
    return true;
}

// An icon file entry and an icon group entry in a resource agree in their first 12 bytes. What
// follows differs (a file offset there, an image id here) and is left to the caller.
void CopyIconEntryFields(const IconEntryHeader& entry, void* groupEntry) { std::memcpy(groupEntry, &entry, 12); }

// The holder serves as a cache: once it is filled, resourceId and size are ignored and the same
// bitmap is set again. BM_SETIMAGE does not make the button the owner, so the holder must keep the
// bitmap for as long as the button shows it.
bool SetButtonBitmap(HWND button, GdiObjectHandle& holder, unsigned resourceId, SizeXY size) {
    if (!button) return false;
    if (holder.IsEmpty()) {
        DibBitmap picture;
        if (!picture.LoadResource(resourceId) || !picture.Resample(size.x, size.y, 1.0, false, nullptr)) return false;
        HBITMAP section = picture.MakeDibSection();
        if (!section) return false;
        holder.Reset(section, true);
    }
    ::SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(holder.Get()));
    return true;
}

bool SetDialogButtonBitmap(HWND dialog, int itemId, GdiObjectHandle& holder, unsigned resourceId, SizeXY size) {
    HWND button = dialog ? ::GetDlgItem(dialog, itemId) : nullptr;
    if (!button) return false;
    // The size arrives in dialog units and is converted to pixels; if the conversion fails, the
    // numbers are used as pixels.
    RECT r = {0, 0, size.x, size.y};
    if (::MapDialogRect(dialog, &r)) size = SizeXY(r.right, r.bottom);
    size.MakeSquare();
    return SetButtonBitmap(button, holder, resourceId, size);
}
