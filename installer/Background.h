// The full-screen window behind the wizard (gradient, picture, title and copyright line), the
// decoration every page receives (caption, side picture or banner, header lines) and the
// button row that widens buttons to their captions.
//
// The look comes from the settings' background fields (installer/Settings.h), which the
// installer fills from its payload and the uninstaller from its Uninstall entry.
#pragma once
#include <cstdint>

#include "core/PtrVector.h"
#include "core/String.h"
#include "platform/Graphics.h"
#include "platform/Win.h"

// Page styles: the settings' per-page index, with every value other than 0, 1 and 3 taken as 2
// (the banner layout), so the template and its decoration always agree.
enum PageStyle { kPagePlain = 0, kPageSide = 1, kPageBanner = 2, kPageFull = 3 };
PageStyle PageStyleOf(int32_t index);
// The template name of a page family in a style: "Dlg2", "Dlg", "Dlg3" or "Dlg4" appended.
String PageTemplateName(const char* family, PageStyle style);

// The background window ("TVR Window Class"); null when it cannot be made.
HWND CreateBackgroundWindow(HINSTANCE instance, HWND parent, bool minimised);
LRESULT CALLBACK BackgroundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The uninstaller's picture: the .bmp file the installation kept, with the settings'
// transparent palette index. False when it cannot be read (no picture then).
bool LoadBackgroundPictureFile(const wchar_t* path);

// The title drawn when the settings' title is blank: language text 0 after the language
// choice. Setting it repaints the background window.
void SetDefaultBackgroundTitle(const String& title);
// The settings' title when it is not blank, else the default title.
String DisplayTitle();

// Draws a title or copyright text at a position code (0 none, 1..3 top left, centre, right;
// 4..6 bottom) with a drop shadow; the size shrinks a point at a time, down to 6 points, until
// the text fits the window's width.
void DrawTitleText(HWND window, HDC dc, const String& text, const String& fontList, double points, Color colour,
                   int position, int shadowDepth);

// Where a title goes. The text is measured per font height through the callback.
class TitleMeasure {
public:
    virtual ~TitleMeasure() = default;
    virtual SizeXY Measure(int fontHeight) = 0;  // widest line, height of all lines
};
struct TitleLayout {
    double points = 0;   // the size that fits (or 6 points and below)
    int fontHeight = 0;  // pixels; also the line height
    int shadow = 0;      // shadow offset in pixels
    int x = 0, y = 0;    // top-left of the text block
    int width = 0;       // width the lines are aligned in
    int alignment = 0;   // 0 left, 1 centred, 2 right
};
TitleLayout LayoutTitle(SizeXY client, int pixelsPerInch, double points, int position, int shadowDepth,
                        TitleMeasure& measure);

// Where the background picture goes (stretch modes 0 stretch, 1 keep the aspect ratio, 2 the
// largest whole multiple of its size; centred). Tiling (mode 3) is drawn from the top-left.
Rect PlacePicture(const Rect& client, SizeXY picture, int percent, int stretchMode);

// Page decoration: the caption, the side picture (styles 1 and 3) or the banner with its title
// and header lines (style 2).
void SetupDialogHeader(HWND dialog, PageStyle style, const wchar_t* header, const wchar_t* caption,
                       const wchar_t* installerTitle);
// The page's own share of painting: what lies under its transparent texts (the banner, the
// white page of style 3). For WM_ERASEBKGND; true when it erased.
bool ErasePageBackground(HWND dialog, HDC dc, PageStyle style);

// A row of buttons laid out from the right: each widened to its caption (and picture), one
// dialog base unit apart, squeezed when the row does not fit the dialog.
class ButtonRow {
public:
    // A missing or hidden control is skipped, one whose rectangle cannot be read is dropped.
    void Add(HWND dialog, int controlId, unsigned bitmapId);
    void AddWindow(HWND button, unsigned bitmapId);
    int Count() const { return entries_.Count(); }

    struct Entry {
        HWND control = nullptr;
        unsigned bitmapId = 0;
        Rect rect;  // in the parent's client coordinates
    };
    PtrVector<Entry>& Entries() { return entries_; }

private:
    PtrVector<Entry> entries_;
};
enum : unsigned { kRowCentred = 0x1 };
void LayoutButtonRow(ButtonRow& row, HWND dialog, unsigned flags);

// The geometry of LayoutButtonRow: the rectangles, rightmost first, and the width each button
// needs; rectangles come back placed. The client width is in pixels.
struct RowSlot {
    Rect rect;
    int needed = 0;
};
void LayoutRowSlots(RowSlot* slots, int count, int gap, int clientWidth, bool centred);

// The pictures of the buttons (bitmap resources 4 to 7), made once per process.
bool SetButtonPicture(HWND button, unsigned bitmapId, SizeXY size);
