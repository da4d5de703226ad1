// The background window's geometry (title, picture, button row) and its drawing into a bitmap.
#include "installer/Background.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "installer/Settings.h"
#include "tests/installer/WizardSupport.h"
#include "tests/platform/Canvas.h"

namespace {

// ---- button row -----------------------------------------------------------------------------

struct RowCase {
    const char* what;
    int clientWidth;
    bool centred;
    // Rectangles include their right and bottom edges, so Rect(282, 10, 359, 30) is 78 pixels
    // wide.
    std::vector<Rect> start;  // rightmost first
    // Pixels each caption asks for, in the order of `start`; a button gets the larger of this and
    // its starting width.
    std::vector<int> needed;
    std::vector<Rect> placed;
};

const int kGap = 6;

// A gap is kept at the window's edges as well as between buttons, so in 400 pixels the rightmost
// button ends at 400 - 6 - 1 = 393. At 150 pixels, 78 + 78 + 3 x 6 = 174 is 24 too many, and each
// button gives up 12 to become 66 wide. At 151, 78 + 80 + 18 = 176 is 25 too many: the right
// button loses 12, the left one 13.
const RowCase kRows[] = {
    {"fits: moved to the right edge, one gap apart", 400, false,
     {Rect(282, 10, 359, 30), Rect(200, 10, 277, 30)}, {50, 50},
     {Rect(316, 10, 393, 30), Rect(232, 10, 309, 30)}},
    {"a long caption widens its button to the left", 400, false,
     {Rect(282, 10, 359, 30), Rect(200, 10, 277, 30)}, {100, 50},
     {Rect(294, 10, 393, 30), Rect(210, 10, 287, 30)}},
    {"never narrower than the template", 400, false, {Rect(0, 0, 99, 20)}, {10}, {Rect(294, 0, 393, 20)}},
    {"centred: equal space on both sides", 400, true, {Rect(0, 0, 77, 20)}, {10}, {Rect(161, 0, 238, 20)}},
    {"too wide: squeezed from the right, the leftmost keeps one gap", 150, false,
     {Rect(282, 0, 359, 20), Rect(200, 0, 277, 20)}, {78, 78},
     {Rect(78, 0, 143, 20), Rect(6, 0, 71, 20)}},
    {"an odd overflow: the shares differ by one", 151, false,
     {Rect(282, 0, 359, 20), Rect(200, 0, 277, 20)}, {78, 80},
     {Rect(79, 0, 144, 20), Rect(6, 0, 72, 20)}},
    {"a squeezed row is not centred", 150, true,
     {Rect(282, 0, 359, 20), Rect(200, 0, 277, 20)}, {78, 78},
     {Rect(78, 0, 143, 20), Rect(6, 0, 71, 20)}},
};

TEST(ButtonRowLayout, PlacesWidensAndSqueezes) {
    for (const RowCase& c : kRows) {
        SCOPED_TRACE(c.what);
        std::vector<RowSlot> slots;
        for (size_t i = 0; i < c.start.size(); ++i) {
            RowSlot s;
            s.rect = c.start[i];
            s.needed = c.needed[i];
            slots.push_back(s);
        }
        // The slots are rewritten in place, so the same array carries the starting rectangles in
        // and the placed ones out.
        LayoutRowSlots(slots.data(), int(slots.size()), kGap, c.clientWidth, c.centred);
        for (size_t i = 0; i < slots.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "button " << i);
            const Rect& got = slots[i].rect;
            const Rect& want = c.placed[i];
            EXPECT_EQ(want.left, got.left);
            EXPECT_EQ(want.right, got.right);
            EXPECT_EQ(want.top, got.top);
            EXPECT_EQ(want.bottom, got.bottom);
        }
    }
}

// ---- title ----------------------------------------------------------------------------------

// A text ten font heights wide and one high; every measured height is noted.
class ProportionalText : public TitleMeasure {
public:
    explicit ProportionalText(int lines = 1) : lines_(lines) {}
    SizeXY Measure(int fontHeight) override {
        // The list grows over calls, so a test that compares all of it needs an object of its own.
        heights.push_back(fontHeight);
        return SizeXY(10 * fontHeight, lines_ * fontHeight);
    }
    std::vector<int> heights;

private:
    int lines_;
};

// The position code picks both edge and alignment: 1 and 4 give alignment 0, 5 gives 1 and 6 gives
// 2, which is (code - 1) % 3. Code 1 sits at the top margin, code 5 against the bottom.
TEST(TitleLayout, FitsMarginsAndPositions) {
    ProportionalText text;
    TitleLayout top = LayoutTitle(SizeXY(1000, 800), 96, 26, 1, 1, text);
    EXPECT_EQ(26, top.points);
    EXPECT_EQ(34, top.fontHeight);  // 96 x 26 / 72, truncated
    EXPECT_EQ(0, top.shadow);       // 34 x 1 / 1300
    EXPECT_EQ(5, top.x);            // width / 200
    EXPECT_EQ(2, top.y);            // height / 400
    EXPECT_EQ(0, top.alignment);
    EXPECT_EQ(990, top.width);

    ProportionalText deep(2);
    TitleLayout bottom = LayoutTitle(SizeXY(1000, 800), 96, 26, 5, 100, deep);
    EXPECT_EQ(2, bottom.shadow);  // 34 x 100 / 1300
    EXPECT_EQ(1, bottom.alignment);
    EXPECT_EQ(1000 - 2 * (5 + 2), bottom.width);
    EXPECT_EQ(800 - 68 - 2 - 2, bottom.y);  // above the bottom by text, shadow and margin
    EXPECT_EQ(2, LayoutTitle(SizeXY(1000, 800), 96, 26, 6, 1, text).alignment);
    EXPECT_EQ(0, LayoutTitle(SizeXY(1000, 800), 96, 26, 4, 1, text).alignment);
}

// Each step takes one point off and works out the height anew as 96 x points / 72, truncated. 26,
// 25, 24, 23 and 22 points give 34, 33, 32, 30 and 29, which is why 31 is missing from the
// expected list.
TEST(TitleLayout, ShrinksAPointAtATimeDownToSix) {
    ProportionalText narrow;
    // 23 points are 30 pixels: 300 + 1 reaches the width; 22 points (29 pixels) fit.
    TitleLayout fitted = LayoutTitle(SizeXY(300, 400), 96, 26, 1, 0, narrow);
    EXPECT_EQ(22, fitted.points);
    EXPECT_EQ(29, fitted.fontHeight);
    EXPECT_EQ((std::vector<int>{34, 33, 32, 30, 29}), narrow.heights);

    ProportionalText tiny;
    // At 6 points the font is 96 x 6 / 72 = 8 pixels high and the text 80 wide in a window of 40,
    // so only the lower limit can end the shrinking.
    TitleLayout floor = LayoutTitle(SizeXY(40, 400), 96, 10, 1, 0, tiny);
    EXPECT_EQ(6, floor.points);  // drawn at 6 points although it still does not fit
    EXPECT_EQ(8, floor.fontHeight);
}

// ---- picture --------------------------------------------------------------------------------

struct PictureCase {
    const char* what;
    SizeXY picture;
    // `percent` is the share of the client's width and height the picture may fill: 50 leaves 500
    // x 400 of 1000 x 800. `mode` 0 stretches freely, 1 keeps the aspect, 2 enlarges by a whole
    // factor.
    int percent, mode;
    Rect placed;
};

// In mode 2 the smaller of the two whole quotients wins: 300 x 200 fits min(1000 / 300, 800 / 200)
// = 3 times, giving 900 x 600 with margins of 50 and 100. For 2000 x 1000 the factor would be 0,
// so the picture is fitted by aspect instead, to 1000 x 500.
const PictureCase kPictures[] = {
    {"stretched into half the window, centred", SizeXY(100, 50), 50, 0, Rect(250, 200, 749, 599)},
    {"aspect kept", SizeXY(100, 50), 100, 1, Rect(0, 150, 999, 649)},
    {"largest whole factor (3)", SizeXY(300, 200), 100, 2, Rect(50, 100, 949, 699)},
    {"factor limited by the height (2)", SizeXY(100, 300), 100, 2, Rect(400, 100, 599, 699)},
    {"too large even once: shrunk keeping the aspect", SizeXY(2000, 1000), 100, 2, Rect(0, 150, 999, 649)},
};

TEST(PicturePlacement, StretchModes) {
    const Rect client(0, 0, 999, 799);
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.what);
        Rect got = PlacePicture(client, c.picture, c.percent, c.mode);
        EXPECT_EQ(c.placed.left, got.left);
        EXPECT_EQ(c.placed.top, got.top);
        EXPECT_EQ(c.placed.right, got.right);
        EXPECT_EQ(c.placed.bottom, got.bottom);
    }
}

// The index is not the template's number: 0 gives the suffix 2, 1 gives none, 2 gives 3 and 3
// gives 4. Values outside that range, negative ones included, end up with the same template as 2.
TEST(PageStyles, AnyOtherIndexIsTheBannerLayout) {
    const struct {
        int index;
        const char* name;
    } kCases[] = {{0, "ChooseDirDlg2"}, {1, "ChooseDirDlg"}, {2, "ChooseDirDlg3"},
                  {3, "ChooseDirDlg4"}, {7, "ChooseDirDlg3"}, {-1, "ChooseDirDlg3"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(std::string(c.name), std::string(PageTemplateName("ChooseDir", PageStyleOf(c.index)).Chars()));
    }
}

// ---- drawing --------------------------------------------------------------------------------

// A hidden window of the given client size, for the drawing code to measure, and a bitmap of
// the same size to draw into.
class WindowCanvas : public Canvas {
public:
    WindowCanvas(int width, int height) : Canvas(width, height, Color(0xFFFFFF)) {
        // A popup without a border has a client area as large as the window itself, so the drawing
        // code measures exactly the canvas size. Without WS_VISIBLE it does not appear on the
        // screen.
        window_ = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                                    nullptr);
    }
    ~WindowCanvas() { ::DestroyWindow(window_); }
    HWND window() const { return window_; }
    uint32_t Pixel(int x, int y) const { return At(x, y).value; }
    // Pixels within `tolerance` of a colour in a part of the canvas.
    int Count(uint32_t rgb, int tolerance, const Rect& area) const {
        int n = 0;
        // Both edges belong to the area: Rect(0, 0, 31, 99) covers 32 x 100 pixels.
        for (int y = area.top; y <= area.bottom; ++y)
            for (int x = area.left; x <= area.right; ++x) {
                uint32_t v = Pixel(x, y);
                bool close = true;
                // Each of the three colour bytes must be within the tolerance by itself; a good
                // match in two does not make up for the third.
                for (int shift = 0; shift < 24; shift += 8) {
                    int a = int((v >> shift) & 0xFF), b = int((rgb >> shift) & 0xFF);
                    if (a - b > tolerance || b - a > tolerance) close = false;
                }
                n += close ? 1 : 0;
            }
        return n;
    }

private:
    HWND window_;
};

int Channel(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }

TEST(BackgroundDrawing, GradientRunsFromTopToBottomColour) {
    WizardState state;
    Settings.TopColor = 0x0000FF;     // red
    Settings.BottomColor = 0xFF0000;  // blue
    Settings.MonoColor = false;
    WindowCanvas canvas(64, 200);
    // WM_ERASEBKGND carries the device context in wParam, and a nonzero result tells Windows that
    // the background has been erased.
    EXPECT_EQ(1, BackgroundWindowProc(canvas.window(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.Dc()), 0));
    uint32_t top = canvas.Pixel(10, 0), middle = canvas.Pixel(10, 100), bottom = canvas.Pixel(10, 199);
    EXPECT_GE(Channel(top, 0), 240);
    EXPECT_LE(Channel(top, 16), 15);
    EXPECT_GE(Channel(bottom, 16), 240);
    EXPECT_LE(Channel(bottom, 0), 15);
    EXPECT_NEAR(128, Channel(middle, 0), 20);
    EXPECT_NEAR(128, Channel(middle, 16), 20);
    EXPECT_EQ(canvas.Pixel(0, 100), canvas.Pixel(63, 100));  // a vertical gradient: rows are even
}

TEST(BackgroundDrawing, OneColourFillsEvenly) {
    WizardState state;
    Settings.TopColor = 0x336699;
    Settings.BottomColor = 0x336699;
    Settings.MonoColor = true;
    WindowCanvas canvas(32, 100);
    BackgroundWindowProc(canvas.window(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
    EXPECT_EQ(32 * 100, canvas.Count(0x336699, 0, Rect(0, 0, 31, 99)));
}

TEST(BackgroundDrawing, TilesThePictureFromTheCorner) {
    WizardState state;
    Settings.TopColor = Settings.BottomColor = 0xFFFFFF;
    Settings.MonoColor = true;
    // A 4 x 4 24-bit picture as the settings carry it (a .bmp without its file header): green
    // with a red top-left pixel.
    std::string bmp(40 + 4 * 4 * 3, '\0');
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) bmp[at + i] = char((v >> (8 * i)) & 0xFF); };
    // The fields of a BITMAPINFOHEADER: its size of 40, width 4, height 4, one plane and 24 bits
    // per pixel. The positive height means bottom-up rows, and the compression field left at zero
    // means plain pixels.
    put32(0, 40);
    put32(4, 4);
    put32(8, 4);
    bmp[12] = 1;
    bmp[14] = 24;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // A row takes 4 x 3 = 12 bytes, already a multiple of four, so it needs no padding.
            // The top-left pixel lies at 40 + 3 x 12 = 76, in the last stored row.
            size_t at = 40 + size_t((3 - y) * 12 + x * 3);  // bottom-up rows, blue green red
            bool corner = x == 0 && y == 0;
            bmp[at + 1] = char(corner ? 0 : 0xFF);
            bmp[at + 2] = char(corner ? 0xFF : 0);
        }
    Settings.backgroundPicture.Assign(bmp.data(), int(bmp.size()));
    Settings.BitmapSize = 100;
    Settings.StretchMode = 3;
    // On 10 x 6 pixels the tiles start at x = 0, 4, 8 and y = 0, 4, so those at the right and
    // bottom are cut to two pixels.
    WindowCanvas canvas(10, 6);
    BackgroundWindowProc(canvas.window(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
    EXPECT_EQ(0x0000FFu, canvas.Pixel(0, 0));
    EXPECT_EQ(0x0000FFu, canvas.Pixel(4, 0));  // the next tile to the right
    EXPECT_EQ(0x0000FFu, canvas.Pixel(8, 4));  // the clipped tile in the last row and column
    EXPECT_EQ(0x00FF00u, canvas.Pixel(9, 5));
    EXPECT_EQ(0x00FF00u, canvas.Pixel(3, 3));

    // The uninstaller's copy: the same picture as a .bmp file, with its file header.
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + L"kx-background-test.bmp";
    // The file header is 14 bytes: "BM", the file size at offset 2 and the position of the pixels
    // at offset 10. Here the size is 14 + 88 = 102 and the pixels start at 54.
    std::string file = std::string("BM") + std::string(12, '\0') + bmp;
    uint32_t size = uint32_t(file.size()), offset = 14 + 40;
    memcpy(&file[2], &size, 4);
    memcpy(&file[10], &offset, 4);
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(h, file.data(), DWORD(file.size()), &written, nullptr);
    ::CloseHandle(h);
    // With the settings' copy emptied, the next drawing can only show the picture loaded from the
    // file.
    Settings.backgroundPicture.Clear();
    Settings.StretchMode = 0;  // stretched over the whole window
    ASSERT_TRUE(LoadBackgroundPictureFile(path.c_str()));
    ::DeleteFileW(path.c_str());
    WindowCanvas stretched(8, 8);
    BackgroundWindowProc(stretched.window(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(stretched.Dc()), 0);
    EXPECT_EQ(0x0000FFu, stretched.Pixel(0, 0));
    EXPECT_EQ(0x0000FFu, stretched.Pixel(1, 1));  // the corner pixel, twice as large
    EXPECT_EQ(0x00FF00u, stretched.Pixel(2, 2));
    EXPECT_FALSE(LoadBackgroundPictureFile(L"C:\\no such folder\\none.bmp"));
}

TEST(BackgroundDrawing, TitleGoesWhereItsCodeSaysWithItsShadow) {
    const uint32_t kRed = 0x0000FF;
    const struct {
        int position, shadow;
        Rect inside;  // where all of the title's colour must be
    } kCases[] = {
        {1, 0, Rect(0, 0, 199, 59)},
        {6, 0, Rect(200, 60, 399, 119)},
        {2, 200, Rect(100, 0, 299, 59)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position);
        WindowCanvas canvas(400, 120);
        DrawTitleText(canvas.window(), canvas.Dc(), String(L"Title"), String("Arial"), 16, Color(kRed), c.position,
                      c.shadow);
        // Equal counts over the whole canvas and over `inside` prove that no title-coloured pixel
        // lies elsewhere. The minimum of 20 is needed because a title that was not drawn at all
        // would count 0 in both.
        int all = canvas.Count(kRed, 60, Rect(0, 0, 399, 119));
        EXPECT_GT(all, 20);
        EXPECT_EQ(all, canvas.Count(kRed, 60, c.inside));
        int black = canvas.Count(0, 60, Rect(0, 0, 399, 119));
        if (c.shadow) EXPECT_GT(black, 20);
        else EXPECT_EQ(0, black);
    }
    WindowCanvas blank(400, 120);
    DrawTitleText(blank.window(), blank.Dc(), String(L"Title"), String("Arial"), 16, Color(kRed), 0, 0);
    DrawTitleText(blank.window(), blank.Dc(), String(L"  "), String("Arial"), 16, Color(kRed), 1, 0);
    EXPECT_EQ(400 * 120, blank.Count(0xFFFFFF, 0, Rect(0, 0, 399, 119)));  // code 0 and blank text draw nothing
}

}  // namespace
