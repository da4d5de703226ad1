/*
 * Feeds DibBitmap and the icon reader with data built byte by byte and checks what they parse,
 * draw, resample, save and refuse. BuildDib and IconFile write their fields as told, even
 * contradictory ones, so the tables can mix good and damaged input. Picture and Grid make small
 * images with known colours, which are drawn to a Canvas and compared pixel by pixel. The retry
 * test swaps one GDI call for a counting one that fails on demand, steered by two globals. The
 * resource tests need the bitmap and dialog resources in the test program.
 */
#include "platform/DibBitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Streng.h"
#include "platform/GdiCalls.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "tests/platform/Canvas.h"
#include "tests/platform/FileFixture.h"

namespace {
// Low byte first, as bitmap and icon files store numbers: 0x1234 becomes 34 12.
void Put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8 & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// The data of a bitmap without its file header: the header, `paletteEntries` palette entries,
// `masks` mask bytes after a 40-byte header (or in a 124-byte one), then `pixelBytes` bytes.
struct DibSpec {
    uint32_t headerSize;
    int32_t width, height;
    uint16_t bits;
    uint32_t compression;
    // The header's own colour count. paletteEntries and pixelBytes decide what really follows, so
    // a row can make the header promise more than the data holds.
    uint32_t used;
    int paletteEntries;
    int pixelBytes;
};

// Pads or cuts palette and pixels to the sizes in the spec, so a test passes only the bytes it
// cares about and the rest is 0.
std::string BuildDib(const DibSpec& d, const std::string& pixels = std::string(), const std::string& palette = std::string()) {
    std::string s;
    Put32(s, d.headerSize);
    // The core header has 16-bit sizes and ends after the depth, 12 bytes in all, so compression
    // and colour count of the spec are not written.
    if (d.headerSize == 12) {
        Put16(s, uint32_t(d.width));
        Put16(s, uint32_t(d.height));
        Put16(s, 1);
        Put16(s, d.bits);
    } else {
        Put32(s, uint32_t(d.width));
        Put32(s, uint32_t(d.height));
        Put16(s, 1);
        Put16(s, d.bits);
        Put32(s, d.compression);
        Put32(s, 0);
        Put32(s, 2835);
        Put32(s, 2835);
        Put32(s, d.used);
        Put32(s, 0);
        // After a 40-byte header the masks bring the total to 52. In a 124-byte one they fill
        // bytes 40 to 51, and zeros follow up to the full size.
        if (d.compression == BI_BITFIELDS) {
            Put32(s, 0xF800);  // 5-6-5
            Put32(s, 0x07E0);
            Put32(s, 0x001F);
        }
        while (s.size() < d.headerSize && d.headerSize > 40) s += '\0';
    }
    int entry = d.headerSize == 12 ? 3 : 4;
    std::string p = palette;
    // A core palette entry has three bytes and the others four, so two entries after a 40-byte
    // header keep just the first 8 bytes of a longer palette.
    p.resize(size_t(d.paletteEntries * entry), '\0');
    s += p;
    std::string px = pixels;
    px.resize(size_t(d.pixelBytes), '\0');
    return s + px;
}

bool Load(DibBitmap& b, const std::string& data) { return b.LoadMemory(data.data(), int(data.size())); }

// The stored order is blue, green, red: Rgb(10, 20, 30) gives the bytes 1E 14 0A.
std::string Rgb(int r, int g, int b) { return std::string{char(b), char(g), char(r)}; }
std::string Rgbx(int r, int g, int b) { return std::string{char(b), char(g), char(r), '\0'}; }
}  // namespace

TEST(DibBitmapTest, ParsesEachHeaderKindAndRefusesWhatCannotBeDrawnSafely) {
    struct Row {
        const char* what;
        // Rows are padded to 4 bytes: two 24-bit pixels take 6 bytes, stored as 8, so two rows
        // need 16 and 15 are refused. For 0x10000 by 0x40000 pixels of 32 bits the image needs
        // 2^36 bytes, which is 0 in 32-bit arithmetic and would slip past a size check done that
        // way.
        DibSpec spec;
        bool ok;
        // bitsOffset counts from the start of the header, past palette and masks: 12 + 16 * 3 =
        // 60, 40 + 256 * 4 = 1064 and 40 + 12 = 52. Masks inside the 124-byte header add nothing.
        int paletteCount, entrySize, bitsOffset;
    } rows[] = {
        {"core header, 4 bits: 16 entries of 3 bytes", {12, 3, 2, 4, 0, 0, 16, 8}, true, 16, 3, 60},
        {"core header, 24 bits: no palette", {12, 1, 1, 24, 0, 0, 0, 4}, true, 0, 3, 12},
        {"info header, 8 bits, colours used 0: 256 entries", {40, 2, 2, 8, 0, 0, 256, 8}, true, 256, 4, 1064},
        {"info header, 8 bits, colours used 2", {40, 2, 2, 8, 0, 2, 2, 8}, true, 2, 4, 48},
        {"info header, 24 bits", {40, 2, 2, 24, 0, 0, 0, 16}, true, 0, 4, 40},
        {"info header, 16-bit bit fields: masks follow the header", {40, 2, 1, 16, BI_BITFIELDS, 0, 0, 4}, true, 0, 4, 52},
        {"large header, 32-bit bit fields: masks inside the header", {124, 1, 1, 32, BI_BITFIELDS, 0, 0, 4}, true, 0, 4, 124},
        {"top-down rows", {40, 2, -2, 24, 0, 0, 0, 16}, true, 0, 4, 40},
        {"unknown header size", {64, 1, 1, 24, 0, 0, 0, 40}, false, 0, 0, 0},
        {"pixel rows one byte short", {40, 2, 2, 24, 0, 0, 0, 15}, false, 0, 0, 0},
        {"colours used far beyond the data", {40, 1, 1, 8, 0, 0x10000000, 0, 4}, false, 0, 0, 0},
        {"width 0", {40, 0, 1, 24, 0, 0, 0, 4}, false, 0, 0, 0},
        {"negative width", {40, -1, 1, 24, 0, 0, 0, 4}, false, 0, 0, 0},
        {"height 0", {40, 1, 0, 24, 0, 0, 0, 4}, false, 0, 0, 0},
        {"height that overflows the rows", {40, 0x10000, 0x40000, 32, 0, 0, 0, 4}, false, 0, 0, 0},
        {"run-length compression", {40, 2, 2, 8, 1, 2, 2, 8}, false, 0, 0, 0},
        {"depth 3", {40, 2, 2, 3, 0, 0, 8, 8}, false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DibBitmap b;
        EXPECT_EQ(row.ok, Load(b, BuildDib(row.spec)));
        EXPECT_EQ(!row.ok, b.IsEmpty());
        if (!row.ok) continue;
        EXPECT_EQ(row.spec.width, b.Width());
        EXPECT_EQ(row.spec.height, b.Height());
        EXPECT_EQ(row.spec.bits, b.BitsPerPixel());
        EXPECT_EQ(row.paletteCount, b.PaletteCount());
        EXPECT_EQ(row.entrySize, b.PaletteEntrySize());
        EXPECT_EQ(row.bitsOffset, b.BitsOffset());
    }
    DibBitmap tiny;
    EXPECT_FALSE(tiny.LoadMemory("\x0C\0\0\0\1\0\1\0", 8)) << "8 bytes are too short for any header";
    EXPECT_FALSE(tiny.LoadMemory(nullptr, 100));
}

TEST(DibBitmapTest, ReadsPixelsOfEveryDepthInBothRowOrders) {
    // A 2 x 2 image: the stored first row is the bottom row for a positive height.
    std::string palette = Rgbx(0, 0, 0) + Rgbx(255, 0, 0) + Rgbx(0, 255, 0) + Rgbx(0, 0, 255);
    struct Row {
        const char* what;
        DibSpec spec;
        // The xx in the 24-bit rows pads two pixels from 6 to 8 bytes. A reader that forgot the
        // padding would take these letters for colours.
        std::string pixels;
        // Below 8 bits, x counts from the high end of a byte. At 4 bits, 0x12 holds index 1 at x 0
        // and index 2 at x 1; at 1 bit, x 8 is the top bit of the second byte.
        int x, y;
        // 24 and 32 bits answer with red in the low byte, so (10, 20, 30) reads as 0x1E140A; 16
        // bits give the stored word and lower depths the index. The 64-bit type keeps -1, for a
        // position outside, apart from a 32-bit value with its top bit set.
        int64_t raw;
        // An index past the palette keeps its raw value, 9 here, but gives Color(), as a position
        // outside the image does.
        Color colour;
    } rows[] = {
        {"24 bits, bottom-up: (0,1) is stored first", {40, 2, 2, 24, 0, 0, 0, 16},
         Rgb(10, 20, 30) + Rgb(1, 2, 3) + "xx" + Rgb(40, 50, 60) + Rgb(4, 5, 6) + "xx", 0, 1, 0x1E140A,
         Color::FromRgb(10, 20, 30)},
        {"24 bits, bottom-up: (1,0) is in the second stored row", {40, 2, 2, 24, 0, 0, 0, 16},
         Rgb(10, 20, 30) + Rgb(1, 2, 3) + "xx" + Rgb(40, 50, 60) + Rgb(4, 5, 6) + "xx", 1, 0, 0x060504,
         Color::FromRgb(4, 5, 6)},
        {"24 bits, top-down: (0,0) is stored first", {40, 2, -2, 24, 0, 0, 0, 16},
         Rgb(10, 20, 30) + Rgb(1, 2, 3) + "xx" + Rgb(40, 50, 60) + Rgb(4, 5, 6) + "xx", 0, 0, 0x1E140A,
         Color::FromRgb(10, 20, 30)},
        {"32 bits: alpha in the top byte, colour without it", {40, 1, 1, 32, 0, 0, 0, 4},
         Rgb(1, 2, 3) + "\x80", 0, 0, 0x80030201, Color::FromRgb(1, 2, 3)},
        {"16 bits: 5-5-5", {40, 1, 1, 16, 0, 0, 0, 4}, "\x1F\x7C", 0, 0, 0x7C1F, Color::FromRgb(255, 0, 255)},
        {"16 bits with 5-6-5 bit fields", {40, 1, 1, 16, BI_BITFIELDS, 0, 0, 4}, "\xE0\x07", 0, 0, 0x07E0,
         Color::FromRgb(0, 255, 0)},
        {"8 bits through the palette", {40, 2, 1, 8, 0, 4, 4, 4}, "\x02\x03", 1, 0, 3, Color::FromRgb(0, 0, 255)},
        {"8 bits, index past the palette", {40, 2, 1, 8, 0, 4, 4, 4}, "\x02\x09", 1, 0, 9, Color()},
        {"4 bits: high nibble first", {40, 3, 1, 4, 0, 4, 4, 4}, "\x12\x30", 1, 0, 2, Color::FromRgb(0, 255, 0)},
        {"1 bit: high bit first", {40, 9, 1, 1, 0, 2, 2, 4}, "\x40\x80", 8, 0, 1, Color::FromRgb(255, 0, 0)},
        {"1 bit, x 1", {40, 9, 1, 1, 0, 2, 2, 4}, "\x40\x80", 1, 0, 1, Color::FromRgb(255, 0, 0)},
        {"1 bit, x 0", {40, 9, 1, 1, 0, 2, 2, 4}, "\x40\x80", 0, 0, 0, Color::FromRgb(0, 0, 0)},
        {"outside to the right", {40, 2, 2, 24, 0, 0, 0, 16}, "", 2, 0, -1, Color()},
        {"outside below", {40, 2, 2, 24, 0, 0, 0, 16}, "", 0, 2, -1, Color()},
        {"outside, negative", {40, 2, 2, 24, 0, 0, 0, 16}, "", -1, 0, -1, Color()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DibBitmap b;
        ASSERT_TRUE(Load(b, BuildDib(row.spec, row.pixels, palette)));
        EXPECT_EQ(row.raw, b.GetPixel(row.x, row.y));
        EXPECT_EQ(row.colour, b.GetColour(row.x, row.y));
    }
}

TEST(DibBitmapTest, MasksByIndexOrColourAndKeepsThePalette) {
    // 8 bits, 3 x 2: index 1 is transparent.
    std::string palette = Rgbx(9, 9, 9) + Rgbx(200, 100, 50);
    DibBitmap b;
    // A row is three index bytes and one of padding. The first stored row, 1 0 1, is image row 1,
    // and 0 1 0 is image row 0.
    ASSERT_TRUE(Load(b, BuildDib({40, 3, 2, 8, 0, 2, 2, 8}, std::string("\x01\x00\x01\0", 4) + std::string("\x00\x01\x00\0", 4), palette)));
    EXPECT_FALSE(b.MakeMask()) << "no transparency: no mask";
    b.SetTransparentIndex(1);
    ASSERT_TRUE(b.MakeMask());
    const String& mask = b.Mask();
    // 40 header bytes and two 4-byte palette entries make 48; a mask row holds three bits, padded
    // to 4 bytes.
    ASSERT_EQ(48 + 4 * 2, mask.Length());
    // Bottom-up like the image: the stored first mask row is image row 1 (pixels 0 and 2).
    EXPECT_EQ(char(0xA0), mask.CharAt(48));
    // A set bit marks a transparent pixel, highest bit first: 0xA0 is 1010 for pixels 0 and 2, and
    // 0x40 is 0100 for pixel 1.
    EXPECT_EQ(char(0x40), mask.CharAt(52));
    b.ApplyTransparency();
    EXPECT_TRUE(b.IsApplied());
    EXPECT_EQ(Color::FromRgb(200, 100, 50), b.PaletteEntry(1)) << "the palette keeps its colour";
    EXPECT_EQ(0u, b.GetArgb(0, 1));
    EXPECT_EQ(0xFF090909u, b.GetArgb(1, 1));

    // 24 bits with a transparent colour: the masked pixels become 0 and the colour is cleared.
    DibBitmap c;
    ASSERT_TRUE(c.Create(2, 1, 24));
    c.SetPixel(0, 0, Color::FromRgb(255, 0, 255).value);
    c.SetPixel(1, 0, Color::FromRgb(1, 2, 3).value);
    c.SetTransparentColour(Color::FromRgb(255, 0, 255));
    c.ApplyTransparency();
    EXPECT_EQ(0, c.GetPixel(0, 0));
    // The masked pixel is now 0, so magenta matches nothing any more and only the mask tells that
    // pixel from a black one.
    EXPECT_FALSE(c.TransparentColour().IsValid());
    EXPECT_EQ(0u, c.GetArgb(0, 0)) << "the mask still marks the pixel";
    EXPECT_EQ(0xFF030201u, c.GetArgb(1, 0));

    DibBitmap alpha;
    ASSERT_TRUE(alpha.Create(1, 1, 32));
    alpha.SetTransparentColour(Color(0));
    EXPECT_FALSE(alpha.MakeMask()) << "32-bit bitmaps use their alpha";
}

TEST(DibBitmapTest, ResamplesOverTheOpaquePixelsOnly) {
    DibBitmap b;
    ASSERT_TRUE(b.Create(2, 2, 32));
    b.SetPixel(0, 0, 0xFF0000FF);  // red
    b.SetPixel(1, 0, 0xFF00FF00);  // green
    b.SetPixel(0, 1, 0xFFFF0000);  // blue
    b.SetPixel(1, 1, 0x00FFFFFF);  // transparent white
    DibBitmap out;
    ASSERT_TRUE(b.Resample(1, 1, 1.0, false, &out));
    EXPECT_EQ(1, out.Width());
    EXPECT_EQ(32, out.BitsPerPixel());
    // Three of four pixels count, so alpha is 255 * 3 / 4 = 191. Red, green and blue are each 255
    // in one of the three opaque pixels, which gives 255 / 3 = 85; the hidden white would have
    // raised them.
    uint32_t p = out.GetArgb(0, 0);
    EXPECT_EQ(191u, p >> 24) << "three quarters of 255, truncated";
    EXPECT_EQ(85u, p & 0xFF);
    EXPECT_EQ(85u, p >> 8 & 0xFF);
    EXPECT_EQ(85u, p >> 16 & 0xFF);

    ASSERT_TRUE(b.Resample(1, 1, 1.0, true, &out));
    EXPECT_EQ(85u * 191 / 255, out.GetArgb(0, 0) & 0xFF) << "premultiplied by the alpha";

    // A 24-bit source with a transparent colour: those pixels are skipped too.
    DibBitmap c;
    ASSERT_TRUE(c.Create(2, 1, 24));
    c.SetPixel(0, 0, Color::FromRgb(100, 0, 0).value);
    c.SetPixel(1, 0, Color::FromRgb(0, 255, 0).value);
    c.SetTransparentColour(Color::FromRgb(0, 255, 0));
    // Without an output bitmap the result replaces c itself. One of its two pixels counts: red is
    // 100 * 2 = 200 and alpha 255 / 2 = 127.
    ASSERT_TRUE(c.Resample(1, 1, 2.0, false, nullptr));
    EXPECT_EQ(200u, c.GetArgb(0, 0) & 0xFFFFFF) << "factor 2 doubles the red; no green from the skipped pixel";
    EXPECT_EQ(127u, c.GetArgb(0, 0) >> 24);
    EXPECT_FALSE(c.TransparentColour().IsValid());

    // A 32-bit bitmap whose alpha bytes are all zero is opaque, not invisible.
    DibBitmap plain;
    ASSERT_TRUE(plain.Create(2, 2, 32));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) plain.SetPixel(x, y, 0x00406080);
    ASSERT_TRUE(plain.Resample(1, 1, 1.0, false, &out));
    EXPECT_EQ(0xFF406080u, out.GetArgb(0, 0));

    // Upscaling: each source pixel covers several destination pixels whole.
    DibBitmap up;
    ASSERT_TRUE(up.Create(2, 1, 24));
    up.SetPixel(0, 0, Color::FromRgb(10, 0, 0).value);
    up.SetPixel(1, 0, Color::FromRgb(0, 0, 90).value);
    ASSERT_TRUE(up.Resample(4, 2, 1.0, false, &out));
    // Destination columns 0 and 1 come from source pixel 0 and columns 2 and 3 from pixel 1,
    // without blending where they meet.
    EXPECT_EQ(0xFF00000Au, out.GetArgb(1, 1));
    EXPECT_EQ(0xFF5A0000u, out.GetArgb(2, 0));
}

TEST(DibBitmapTest, FileRoundTripKeepsHeaderPaletteAndPixels) {
    ScratchFolder folder(L"bmp");
    DibBitmap b;
    ASSERT_TRUE(b.Create(5, 3, 4));
    for (int i = 0; i < 16; ++i) b.SetPaletteEntry(i, Color::FromRgb(i * 16, 255 - i * 16, i));
    // x * 3 + y gives the 15 pixels different indices from 0 to 14, so swapped rows or nibbles
    // show. Five 4-bit pixels also end a row in the middle of a byte.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) b.SetPixel(x, y, uint32_t(x * 3 + y) & 15);
    std::wstring path = folder.Path(L"pic.bmp");
    ASSERT_TRUE(b.SaveFile(path.c_str()));

    std::string file = FileBytes(path);
    ASSERT_EQ(size_t(14 + b.Data().Length()), file.size());
    EXPECT_EQ("BM", file.substr(0, 2));
    EXPECT_EQ(std::string("\0\0\0\0", 4), file.substr(6, 4));
    EXPECT_EQ(char(14 + 40 + 64), file[10]) << "the bits offset counts the file header";

    DibBitmap back;
    ASSERT_TRUE(back.LoadFile(path.c_str()));
    EXPECT_EQ(Bytes(b.Data()), Bytes(back.Data()));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(b.GetColour(x, y), back.GetColour(x, y)) << x << "," << y;

    // A relative name without extension is looked for beside the program, as a .bmp.
    String program = DirectoryPart(ProgramPath());
    // The process id in the name keeps two test runs at the same time from sharing one file in the
    // program's folder.
    std::wstring stem = L"kxpic" + std::to_wstring(::GetCurrentProcessId());
    std::wstring beside = Std(program) + L"\\" + stem + L".bmp";
    ASSERT_TRUE(b.SaveFile(beside.c_str()));
    DibBitmap relative;
    EXPECT_TRUE(relative.LoadFile(stem.c_str()));
    ::DeleteFileW(beside.c_str());
    EXPECT_EQ(5, relative.Width());
}

TEST(DibBitmapTest, DamagedFilesLoadAsEmpty) {
    ScratchFolder folder(L"bmpbad");
    DibBitmap good;
    ASSERT_TRUE(good.Create(2, 2, 24));
    String bytes;
    // bytes receives the whole file image, header and pixels, which the cases below change one way
    // at a time.
    ASSERT_TRUE(good.WriteFileHeader(bytes));
    std::string valid = Bytes(bytes);
    // Changes only the size field at byte 2; the file keeps its length. 10 is less than the 54
    // bytes of the two headers, and 0xFFFFFFF0 wraps to a small number once 16 or more is added in
    // 32 bits.
    auto withSize = [&](uint32_t size) {
        std::string s = valid;
        std::memcpy(&s[2], &size, 4);
        return s;
    };
    struct Row {
        const char* what;
        std::string file;
        bool written = true;
    } rows[] = {
        {"no BM", "XM" + valid.substr(2)},
        {"size field below the headers", withSize(10)},
        {"size field larger than the file", withSize(uint32_t(valid.size()) + 1)},
        {"size field near 4 GiB", withSize(0xFFFFFFF0u)},
        {"cut inside the file header", valid.substr(0, 9)},
        {"missing", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::wstring path = folder.Path(L"bad.bmp");
        ::DeleteFileW(path.c_str());
        if (row.written) {
            ASSERT_TRUE(MakeFile(path, row.file));
        }
        DibBitmap b;
        EXPECT_FALSE(b.LoadFile(path.c_str()));
        EXPECT_TRUE(b.IsEmpty());
    }
    // A bits offset that leaves a gap after the palette is honoured.
    std::string gap = valid;
    // At 24 bits there is no palette, so the gap goes right behind the 54 header bytes. The size
    // field must grow by 4 and the offset become 58 to match.
    gap.insert(14 + 40, "GAPG");
    uint32_t size = uint32_t(gap.size()), offset = 14 + 40 + 4;
    std::memcpy(&gap[2], &size, 4);
    std::memcpy(&gap[10], &offset, 4);
    gap[14 + 40 + 4] = 7;  // blue of the bottom-left pixel
    std::wstring path = folder.Path(L"gap.bmp");
    ASSERT_TRUE(MakeFile(path, gap));
    DibBitmap b;
    ASSERT_TRUE(b.LoadFile(path.c_str()));
    // Pixels read right behind the header would give 71, the G of the gap.
    EXPECT_EQ(7, b.GetColour(0, 1).Blue());
}

namespace {
// A 3 x 2 8-bit picture: a red frame pixel pattern with index 2 transparent.
//   row 0: red  green clear
//   row 1: blue clear green
DibBitmap Picture(bool topDown) {
    DibBitmap b;
    // SetPixel takes image coordinates, so both row orders hold the same picture and differ only
    // in how it is stored.
    b.Create(3, topDown ? -2 : 2, 8);
    b.SetPaletteEntry(0, Color::FromRgb(255, 0, 0));
    b.SetPaletteEntry(1, Color::FromRgb(0, 255, 0));
    b.SetPaletteEntry(2, Color::FromRgb(255, 255, 255));
    b.SetPaletteEntry(3, Color::FromRgb(0, 0, 255));
    const int pixels[2][3] = {{0, 1, 2}, {3, 2, 1}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) b.SetPixel(x, y, uint32_t(pixels[y][x]));
    b.SetTransparentIndex(2);
    return b;
}

const Color kBack = Color::FromRgb(10, 20, 30);

// Each canvas pixel against the picture scaled by 2: transparent places show the background.
void ExpectPictureAt2x(const Canvas& canvas, int left, int top) {
    const Color expected[2][3] = {{Color::FromRgb(255, 0, 0), Color::FromRgb(0, 255, 0), kBack},
                                  {Color::FromRgb(0, 0, 255), kBack, Color::FromRgb(0, 255, 0)}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(expected[y / 2][x / 2], canvas.At(left + x, top + y)) << "at " << x << "," << y;
}
}  // namespace

TEST(DibBitmapDrawTest, TransparentDrawingShowsTheBackgroundInBothRowOrders) {
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        Canvas canvas(10, 8, kBack);
        DibBitmap b = Picture(topDown);
        // Rect edges are inclusive: 2 to 7 and 1 to 4 are 6 by 4 pixels, twice the 3 by 2 picture.
        ASSERT_TRUE(b.Draw(canvas.Dc(), Rect(2, 1, 7, 4)));
        ExpectPictureAt2x(canvas, 2, 1);
        EXPECT_EQ(kBack, canvas.At(1, 1));
        EXPECT_EQ(kBack, canvas.At(8, 5));
        EXPECT_EQ(Color::FromRgb(255, 255, 255), b.PaletteEntry(2)) << "the palette is left as it was";

        // A source rectangle picks the lower row only.
        canvas.Fill(kBack);
        ASSERT_TRUE(b.DrawTransparent(canvas.Dc(), Rect(0, 0, 2, 0), Rect(0, 1, 2, 1)));
        EXPECT_EQ(Color::FromRgb(0, 0, 255), canvas.At(0, 0));
        EXPECT_EQ(kBack, canvas.At(1, 0));
        EXPECT_EQ(Color::FromRgb(0, 255, 0), canvas.At(2, 0));
    }
    DibBitmap b = Picture(false);
    Canvas canvas(4, 4);
    EXPECT_FALSE(b.Draw(nullptr, Rect(0, 0, 1, 1)));
    EXPECT_FALSE(b.Draw(canvas.Dc(), Rect(3, 0, 1, 1))) << "an inverted destination is refused";
    EXPECT_FALSE(DibBitmap().Draw(canvas.Dc(), Rect(0, 0, 1, 1)));
}

namespace {
// Shared with CountingStretch, a plain function that gets no state from its caller; a test sets
// both before it draws.
int g_stretchCalls = 0;
int g_failFirst = 0;  // calls that fail for lack of memory before the system draws
int WINAPI CountingStretch(HDC dc, int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits,
                           const BITMAPINFO* info, UINT usage, DWORD rop) {
    ++g_stretchCalls;
    // The count runs down with each failing call, so the first calls fail and later ones reach the
    // system.
    if (g_failFirst > 0) {
        --g_failFirst;
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return SystemGdiCalls().stretchDIBits(dc, x, y, w, h, xs, ys, ws, hs, bits, info, usage, rop);
}
}  // namespace

namespace {
// 4 x 4, 8 bits, every pixel its own palette colour.
DibBitmap Grid(bool topDown) {
    DibBitmap b;
    b.Create(4, topDown ? -4 : 4, 8);
    for (int i = 0; i < 16; ++i) {
        // Sixteen different colours, so a tile drawn in the wrong place or upside down cannot
        // match.
        b.SetPaletteEntry(i, Color::FromRgb(i * 16, 255 - i * 8, 100 + i));
        b.SetPixel(i % 4, i / 4, uint32_t(i));
    }
    return b;
}

void ExpectGridAt2x(const DibBitmap& b, const Canvas& canvas) {
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(b.PaletteEntry((y / 2) * 4 + x / 2), canvas.At(x, y)) << "at " << x << "," << y;
}
}  // namespace

TEST(DibBitmapDrawTest, StretchingRetriesAsTilesWhenMemoryRunsOut) {
    GdiCalls calls = SystemGdiCalls();
    calls.stretchDIBits = CountingStretch;
    ScopedGdiCalls scope(calls);
    struct Row {
        const char* what;
        int failing;  // calls that fail for lack of memory
        bool drawn;
        // The whole-picture call counts too. Two failures are that call and the first 2 x 2 tile,
        // and then all 16 tiles of the 4 x 4 grid succeed. When nothing succeeds, the whole
        // picture and three grids try one call each, as a failed tile ends its grid.
        int calls;
    } rows[] = {
        {"one failure: 2 x 2 tiles", 1, true, 1 + 4},
        {"the first tile fails too: 4 x 4 tiles", 2, true, 1 + 1 + 16},
        {"every grid fails at its first tile", 1000, false, 1 + 1 + 1 + 1},
        {"no failure: one call", 0, true, 1},
    };
    for (bool topDown : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << (topDown ? "top-down: " : "bottom-up: ") << row.what);
            DibBitmap b = Grid(topDown);
            Canvas canvas(8, 8, Color(0));
            g_stretchCalls = 0;
            g_failFirst = row.failing;
            EXPECT_EQ(row.drawn, b.DrawStretched(canvas.Dc(), Rect(0, 0, 7, 7), SRCCOPY));
            EXPECT_EQ(row.calls, g_stretchCalls);
            if (row.drawn) ExpectGridAt2x(b, canvas);
        }
    }
    // A grid never has more tiles than the source has pixels: 6 x 6 over a 3 x 2 source.
    DibBitmap small = Picture(false);
    Canvas canvas(6, 4);
    g_stretchCalls = 0;
    // The whole call and the first tiles of two grids fail; the third grid is capped at 3 x 2 and
    // its six tiles succeed, nine calls in all.
    g_failFirst = 1 + 1 + 1;
    EXPECT_TRUE(small.DrawStretched(canvas.Dc(), Rect(0, 0, 5, 3), SRCCOPY));
    EXPECT_EQ(3 + 3 * 2, g_stretchCalls);
    EXPECT_EQ(Color::FromRgb(0, 0, 255), canvas.At(0, 3));
    g_failFirst = 0;
}

TEST(DibBitmapDrawTest, AlphaPicturesBlendOverTheBackground) {
    DibBitmap b;
    ASSERT_TRUE(b.Create(2, 1, 32));
    b.SetPixel(0, 0, 0xFF0000FF);  // opaque red
    b.SetPixel(1, 0, 0x80FF0000);  // half-transparent blue
    Canvas canvas(2, 1, Color::FromRgb(0, 0, 0));
    ASSERT_TRUE(b.Draw(canvas.Dc(), Rect(0, 0, 1, 0)));
    EXPECT_EQ(Color::FromRgb(255, 0, 0), canvas.At(0, 0));
    Color half = canvas.At(1, 0);
    EXPECT_EQ(0, half.Red());
    EXPECT_NEAR(128, half.Blue(), 2) << "straight alpha is premultiplied before blending";

    HBITMAP section = b.MakeDibSection();
    ASSERT_NE(nullptr, section);
    DIBSECTION info;
    ASSERT_EQ(int(sizeof info), ::GetObjectW(section, sizeof info, &info));
    EXPECT_EQ(2, info.dsBm.bmWidth);
    EXPECT_EQ(32, info.dsBm.bmBitsPixel);
    // Section pixels are stored blue, green, red, alpha, so red is byte 2, though it is the low
    // byte of a SetPixel value.
    EXPECT_EQ(0xFFu, static_cast<uint8_t*>(info.dsBm.bmBits)[2]) << "red byte of the first pixel";
    ::DeleteObject(section);
}

namespace {
std::string IconFile(uint16_t reserved, uint16_t type, uint16_t count, const std::vector<std::string>& images,
                     uint32_t sizeBonus = 0) {
    std::string s;
    Put16(s, reserved);
    Put16(s, type);
    Put16(s, count);
    // Images start behind the 6-byte header and 16 bytes per entry: with two entries the first is
    // at 38 and the second, after 11 bytes of text, at 49.
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        s += char(16 + i);
        s += char(16);
        s += '\0';
        s += '\0';
        Put16(s, 1);
        Put16(s, 32);
        // The bonus makes the last entry claim more bytes than the file has. With 3 real bytes and
        // 0xFFFFFFF0 the size is 0xFFFFFFF3; added to the offset 22 it wraps to 9 in 32 bits,
        // which would seem to lie inside the 25-byte file.
        Put32(s, uint32_t(images[i].size()) + (i + 1 == images.size() ? sizeBonus : 0));
        Put32(s, offset);
        offset += uint32_t(images[i].size());
    }
    for (const std::string& image : images) s += image;
    return s;
}

bool ReadIcon(const std::string& bytes, IconDirectory& out) {
    Streng stream;
    stream.Write(bytes.data(), int(bytes.size()));
    // Reading has to start at the first byte, not behind the bytes just written.
    stream.Seek(0);
    return ReadIconFile(stream, out);
}
}  // namespace

TEST(IconFileTest, ReadsEntriesAndImagesAndRefusesBadDirectories) {
    IconDirectory icon;
    std::string file = IconFile(0, 1, 2, {"first image", "second"});
    ASSERT_TRUE(ReadIcon(file, icon));
    EXPECT_EQ(2, icon.entries.Count());
    ASSERT_EQ(2, icon.images.Count());
    EXPECT_EQ("first image", Bytes(*icon.images.At(0)));
    EXPECT_EQ("second", Bytes(*icon.images.At(1)));
    EXPECT_EQ(17, icon.entries.At(1)->width);
    // An entry in an icon group has 14 bytes against 16 in a file. The image size is at bytes 8 to
    // 11 in both, but the file's offset at byte 12 has no place in the group, so that part stays 0
    // here.
    uint8_t group[14] = {};
    CopyIconEntryFields(*icon.entries.At(1), group);
    EXPECT_EQ(17, group[0]);
    EXPECT_EQ(6u, uint32_t(group[8]) | uint32_t(group[9]) << 8) << "the image size";
    EXPECT_EQ(0, group[12]) << "the offset is not copied";

    struct Row {
        const char* what;
        std::string file;
    } rows[] = {
        {"reserved not 0", IconFile(1, 1, 1, {"x"})},
        {"type 3", IconFile(0, 3, 1, {"x"})},
        {"1001 entries", IconFile(0, 1, 1001, {})},
        {"fewer entries than counted", IconFile(0, 1, 3, {"a", "b"})},
        {"an image that runs past the end", IconFile(0, 2, 1, {"abc"}, 1)},
        {"an image size near 4 GiB", IconFile(0, 1, 1, {"abc"}, 0xFFFFFFF0u)},
        {"short header", std::string("\0\0\1", 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        IconDirectory out;
        EXPECT_FALSE(ReadIcon(row.file, out));
    }
    IconDirectory cursor;
    EXPECT_TRUE(ReadIcon(IconFile(0, 2, 1, {"c"}), cursor)) << "cursor files are read too";
}

TEST(DibBitmapResourceTest, LoadsBitmapResourcesAndGivesButtonsTheirPicture) {
    DibBitmap b;
    ASSERT_TRUE(b.LoadResource(7));
    EXPECT_EQ(4, b.Width());
    EXPECT_EQ(2, b.Height());
    EXPECT_EQ(Color::FromRgb(255, 0, 0), b.GetColour(0, 0));
    EXPECT_EQ(Color::FromRgb(0, 255, 255), b.GetColour(3, 1));
    EXPECT_FALSE(b.LoadResource(8));
    // The failed load also drops the picture that was loaded before.
    EXPECT_TRUE(b.IsEmpty());

    HWND button = ::CreateWindowExW(0, L"BUTTON", L"x", WS_POPUP | BS_BITMAP, 0, 0, 40, 20, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, button);
    GdiObjectHandle holder;
    ASSERT_TRUE(SetButtonBitmap(button, holder, 7, SizeXY(8, 4)));
    ASSERT_FALSE(holder.IsEmpty());
    EXPECT_TRUE(holder.IsOwned());
    // Button and holder use the same handle, and the holder owns it, so the holder has to live as
    // long as the button shows the picture.
    EXPECT_EQ(reinterpret_cast<LRESULT>(holder.Get()), ::SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0));
    DIBSECTION section;
    ASSERT_EQ(int(sizeof section), ::GetObjectW(holder.Get(), sizeof section, &section));
    EXPECT_EQ(8, section.dsBm.bmWidth);
    EXPECT_EQ(4, section.dsBm.bmHeight);
    EXPECT_EQ(32, section.dsBm.bmBitsPixel);
    HGDIOBJ first = holder.Get();
    ASSERT_TRUE(SetButtonBitmap(button, holder, 7, SizeXY(16, 16)));
    EXPECT_EQ(first, holder.Get()) << "made once per holder";
    GdiObjectHandle none;
    EXPECT_FALSE(SetButtonBitmap(button, none, 8, SizeXY(8, 8))) << "no such resource";
    EXPECT_FALSE(SetButtonBitmap(nullptr, holder, 7, SizeXY(8, 8)));
    ::DestroyWindow(button);
}

namespace {
INT_PTR CALLBACK QuietDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }
}  // namespace

TEST(DibBitmapResourceTest, DialogButtonsTakeASquareSizeInDialogUnits) {
    HWND dialog = ::CreateDialogParamW(::GetModuleHandleW(nullptr), L"KXTESTDLG", nullptr, QuietDialog, 0);
    ASSERT_NE(nullptr, dialog);
    RECT units = {0, 0, 10, 12};
    ::MapDialogRect(dialog, &units);
    // The smaller side in pixels counts, since 10 by 12 units are seldom square: with base units
    // of 8 by 16 they are 20 by 24 pixels, and the bitmap becomes 20 by 20.
    int side = units.right < units.bottom ? units.right : units.bottom;
    GdiObjectHandle holder;
    ASSERT_TRUE(SetDialogButtonBitmap(dialog, 105, holder, 7, SizeXY(10, 12)));
    BITMAP bm;
    ASSERT_TRUE(::GetObjectW(holder.Get(), sizeof bm, &bm));
    EXPECT_EQ(side, bm.bmWidth);
    EXPECT_EQ(side, bm.bmHeight);
    GdiObjectHandle other;
    EXPECT_FALSE(SetDialogButtonBitmap(dialog, 999, other, 7, SizeXY(10, 10)));
    EXPECT_TRUE(other.IsEmpty());
    ::DestroyWindow(dialog);
}
