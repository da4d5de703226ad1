#include "installer/Background.h"

#include <climits>
#include <cstring>

#include "core/Array.h"

#include "core/CodePage.h"
#include "installer/InstallerState.h"
#include "installer/MessageBoxes.h"
#include "installer/Payload.h"
#include "installer/Settings.h"
#include "platform/DibBitmap.h"
#include "platform/Drawing.h"
#include "platform/Fonts.h"
#include "platform/Gui.h"
#include "platform/Window.h"
#include "resources/dialog_ids.h"

namespace {

const wchar_t kClassName[] = L"TVR Window Class";
const char kTitleFonts[] = "Cambria Bold Italic, Times New Roman Bold Italic";
const char kCopyrightFonts[] = "Calibri Bold Italic, Verdana Bold Italic, Arial Bold Italic";

String g_defaultTitle;
DibBitmap g_picture;
// Set on the first load attempt, even a failing one, so that a picture that cannot be read is not
// decoded again at each erase.
bool g_pictureTried = false;
DibBitmap g_sidePicture;
DibBitmap g_bannerPicture;
GdiObjectHandle g_buttonPictures[4];  // bitmap resources 4..7

// For the ANSI calls and the font lists, which take narrow text; "?" is passed for characters the
// code page lacks.
String Narrow(const String& wide) {
    String out;
    WideStringToCodePage(wide, out, kAnsiCodePage, "?");
    return out;
}

Color ColorOf(int32_t value) { return Color(uint32_t(value)); }

// The settings' picture, read once its bytes are there (the window is made while the settings
// are still being read).
DibBitmap* BackgroundPicture() {
    // While the bytes are still missing the flag stays false, so a later erase tries again.
    if (!g_pictureTried && !Settings.backgroundPicture.IsEmpty()) {
        g_pictureTried = true;
        if (g_picture.LoadMemory(Settings.backgroundPicture.Chars(), Settings.backgroundPicture.Length()) &&
            Settings.BitmapTPI >= 0)
            g_picture.SetTransparentIndex(Settings.BitmapTPI);
    }
    // Null covers both a picture that has not arrived yet and one that failed to load; the caller
    // then leaves the plain fill.
    return g_picture.IsEmpty() ? nullptr : &g_picture;
}

// Lays down the colour first and the picture over it. The window class has no brush, so whatever
// is not filled here keeps its old pixels.
void EraseBackground(HWND window, HDC dc) {
    InstallerSettings& s = Settings;
    Rect client = GetClientArea(window);
    if (!client.IsAvailable()) return;
    // A failed gradient switches MonoColor on in the settings themselves, so this erase and the
    // later ones use a solid TopColor without trying the gradient again.
    if (!s.MonoColor && !FillGradient(dc, client, ColorOf(s.TopColor), ColorOf(s.BottomColor))) s.MonoColor = true;
    if (s.MonoColor) FillRectColor(dc, client, ColorOf(s.TopColor));
    DibBitmap* picture = BackgroundPicture();
    // A BitmapSize of zero or less turns the picture off, in tiling mode too.
    if (!picture || s.BitmapSize <= 0) return;
    // A DIB may store a negative height for top-down rows, so the absolute value is taken.
    SizeXY size(picture->Width(), picture->AbsHeight());
    if (size.x <= 0 || size.y <= 0) return;
    if (s.StretchMode == 3) {
        // Rounded up so that a partial tile covers the remainder: a client 1000 pixels wide and a
        // picture of 300 give 4 columns, the last cut off by the window edge.
        int columns = CeilDiv(client.Width(), size.x), rows = CeilDiv(client.Height(), size.y);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                int x = client.left + column * size.x, y = client.top + row * size.y;
                // Rect edges are inclusive, hence the -1: a 300 pixel tile at x = 0 ends at 299
                // and the next one starts at 300.
                picture->Draw(dc, Rect(x, y, x + size.x - 1, y + size.y - 1));
            }
        return;
    }
    picture->Draw(dc, PlacePicture(client, size, s.BitmapSize, s.StretchMode));
}

void PaintTexts(HWND window, HDC dc) {
    InstallerSettings& s = Settings;
    String titleFonts = s.TitleFont.IsBlankW() ? String(kTitleFonts) : Narrow(s.TitleFont);
    // The size is a multiple of 26 points, so a TitleSize of 2 asks for 52; DrawTitleText shrinks
    // it if the line is too wide.
    DrawTitleText(window, dc, DisplayTitle(), titleFonts, 26 * s.TitleSize, ColorOf(s.TitleColor), s.TitlePosition,
                  s.TitleShadow);
    String copyrightFonts = s.CopyrightFont.IsBlankW() ? String(kCopyrightFonts) : Narrow(s.CopyrightFont);
    // Built on 16 points instead of 26, and a shadow depth of 0 means that no shadow is drawn.
    DrawTitleText(window, dc, s.CopyrightText, copyrightFonts, 16 * s.CopyrightSize, ColorOf(s.CopyrightColor),
                  s.CopyrightPos, 0);
}

// The measurer of DrawTitleText: one bold font per height, selected into the DC.
class FontMeasure : public TitleMeasure {
public:
    FontMeasure(HDC dc, const String& face, const String& text) : dc_(dc), face_(face), text_(text) {}
    // Puts the DC's former font back, so the object must go out of scope while the DC is still
    // valid.
    ~FontMeasure() override { Drop(); }

    // Leaves the measured font selected, which is why DrawTitleText can draw with it straight
    // afterwards.
    SizeXY Measure(int fontHeight) override {
        Select(fontHeight);
        return MeasureTextW(dc_, text_.CharsW(), text_.LengthW(), kMeasureLines);
    }
    void Select(int fontHeight) {
        // The same height again keeps the current font. After a failed MakeFont font_ is null, so
        // the next call tries once more.
        if (font_ && height_ == fontHeight) return;
        Drop();
        font_ = MakeFont(face_.Chars(), fontHeight, 0, DEFAULT_CHARSET, 900, 0, 0, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, CLIP_DEFAULT_PRECIS, OUT_DEFAULT_PRECIS);
        height_ = fontHeight;
        if (font_) previous_ = SelectGdiObject(dc_, font_);
    }

private:
    void Drop() {
        if (!font_) return;
        // A font must not be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectGdiObject(dc_, previous_);
        DeleteGdiObject(font_);
        font_ = nullptr;
    }
    HDC dc_;
    String face_;
    // A reference, not a copy: the caller's string must outlive this object.
    const String& text_;
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    int height_ = 0;
};

// Takes the place of a picture control's own window procedure. The control id picks the banner or
// the side picture, and messages other than WM_PAINT get the default handling, not the control's
// former one.
LRESULT CALLBACK PictureControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even with no picture, because they validate the area;
        // without them Windows would keep sending WM_PAINT.
        HDC dc = ::BeginPaint(control, &ps);
        DibBitmap& picture = GetControlId(control) == IDC_BANNER ? g_bannerPicture : g_sidePicture;
        if (dc && !picture.IsEmpty()) picture.DrawStretched(dc, GetClientArea(control), SRCCOPY);
        ::EndPaint(control, &ps);
        return 0;
    }
    return DefaultWindowProc(control, message, wParam, lParam);
}

void ApplyFrame(HWND control, PageStyle style) {
    int frame = Settings.sideBitmapFrame;
    // Frame 3 depends on the page: the sunken edge (1) on kPageSide, no frame (0) on the others.
    if (frame == 3) frame = style == kPageSide ? 1 : 0;
    bool changed = ModifyExStyle(control, frame == 1 ? WS_EX_CLIENTEDGE : 0, WS_EX_CLIENTEDGE | WS_EX_STATICEDGE);
    // ModifyStyle stands before the || so that it runs even when the extended style has already
    // changed.
    changed = ModifyStyle(control, frame == 2 ? WS_BORDER : 0, WS_BORDER) || changed;
    // Windows caches the frame size, so a style change shows properly after SWP_FRAMECHANGED; the
    // other flags leave place, size and order alone.
    if (changed)
        ::SetWindowPos(control, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The picture is loaded on first need and shared by the later dialogs; a load that failed leaves
// it empty and is tried again with the next page.
void DecoratePicture(HWND dialog, int controlId, DibBitmap& picture, unsigned bitmapId) {
    HWND control = GetItem(dialog, controlId);
    if (!control) return;
    if (picture.IsEmpty()) picture.LoadResource(bitmapId);
    // A control that already has the procedure is left alone, so decorating the same dialog twice
    // is harmless.
    if (GetWindowLongPtrW(control, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(PictureControlProc))
        SetWindowProc(control, PictureControlProc);
}

// Gives the caption as the button shows it, for measuring: "&Next" becomes "Next" and "Save &&
// Exit" becomes "Save & Exit".
String WithoutAccelerators(const String& caption) {
    String out;
    for (int i = 0; i < caption.LengthW(); ++i) {
        wchar_t c = caption.CharAtW(i);
        if (c == L'&') {
            if (caption.CharAtW(i + 1) != L'&') continue;
            ++i;
        }
        out.AppendCharW(c);
    }
    return out;
}

int CaptionWidth(HWND button, const String& caption) {
    HDC dc = ::GetDC(button);
    if (!dc) return 0;
    // A fresh DC holds the system font, so the button's own font is selected for the measurement
    // and taken out again before the release.
    HGDIOBJ old = SelectGdiObject(dc, GetWindowFont(button));
    String shown = WithoutAccelerators(caption);
    int width = MeasureTextW(dc, shown.CharsW(), shown.LengthW(), 0).x;
    SelectGdiObject(dc, old);
    ::ReleaseDC(button, dc);
    return width;
}

}  // namespace

PageStyle PageStyleOf(int32_t index) {
    switch (index) {
    case 0: return kPagePlain;
    case 1: return kPageSide;
    case 3: return kPageFull;
    default: return kPageBanner;
    }
}

String PageTemplateName(const char* family, PageStyle style) {
    // Indexed by PageStyle, so the order must follow the enum: kPagePlain gives "Dlg2" and
    // kPageSide gives "Dlg".
    static const char* const kSuffix[] = {"Dlg2", "Dlg", "Dlg3", "Dlg4"};
    String name(family);
    name.AppendBytes(kSuffix[style], int(strlen(kSuffix[style])));
    return name;
}

HWND CreateBackgroundWindow(HINSTANCE instance, HWND parent, bool minimised) {
    // A class name can be registered once per process, so success is remembered across calls; a
    // failed registration is tried again next time.
    static bool wideClass = false, narrowClass = false;
    bool maximised = (InstallOptions2 & 0x100) != 0;
    RECT workArea;
    Rect r(0, 0, 0, 0);
    // If the work area cannot be read, the window is maximised instead. The rectangle then stays
    // at its initial value, and showing the window maximised gives it its real size.
    if (maximised || !::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0)) maximised = true;
    else r = Rect::FromRECT(workArea);
    Settings.backgroundMaximised = maximised;
    DWORD style = WS_POPUP | (minimised ? WS_MINIMIZE : 0);
    HICON icon = LargeIcon ? LargeIcon : SmallIcon;
    HCURSOR arrow = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));

    if (!wideClass) {
        WNDCLASSW c = {};
        // Redraw on any size change: the gradient, tiles and text positions depend on the whole
        // client area, so repainting just the newly exposed strip would leave a mismatch.
        c.style = CS_HREDRAW | CS_VREDRAW;
        c.lpfnWndProc = BackgroundWindowProc;
        c.hInstance = instance;
        c.hIcon = icon;
        c.hCursor = arrow;
        c.lpszClassName = kClassName;
        wideClass = ::RegisterClassW(&c) != 0;
    }
    HWND window = wideClass ? ::CreateWindowExW(0, kClassName, Settings.TaskbarText.CharsW(), style, r.left, r.top,
                                                r.Width(), r.Height(), parent, nullptr, instance, nullptr)
                            : nullptr;
    // The ANSI class and window are the fallback when the Unicode registration or creation fails.
    // A failed ANSI registration needs no check of its own, since the creation then returns null.
    if (!window) {
        String narrowName = Narrow(String(kClassName));
        if (!narrowClass) {
            WNDCLASSA c = {};
            c.style = CS_HREDRAW | CS_VREDRAW;
            c.lpfnWndProc = BackgroundWindowProc;
            c.hInstance = instance;
            c.hIcon = icon;
            c.hCursor = arrow;
            c.lpszClassName = narrowName.Chars();
            narrowClass = ::RegisterClassA(&c) != 0;
        }
        String caption = Narrow(Settings.TaskbarText);
        window = ::CreateWindowExA(0, narrowName.Chars(), caption.Chars(), style, r.left, r.top, r.Width(),
                                   r.Height(), parent, nullptr, instance, nullptr);
        if (!window) return nullptr;
    }
    ::ShowWindow(window, SW_HIDE);
    ::ShowWindow(window, maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    if (minimised) ::ShowWindow(window, SW_MINIMIZE);
    ::SetForegroundWindow(window);
    ::SetActiveWindow(window);
    ::InvalidateRect(window, nullptr, TRUE);
    return window;
}

LRESULT CALLBACK BackgroundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        EraseBackground(window, reinterpret_cast<HDC>(wParam));
        // Nonzero tells Windows that the background is done.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(window, &ps);
        if (dc) PaintTexts(window, dc);
        ::EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefaultWindowProc(window, message, wParam, lParam);
    }
}

bool LoadBackgroundPictureFile(const wchar_t* path) {
    // Set before the load, so that a file that cannot be read leaves no picture instead of a later
    // attempt with the settings' bytes.
    g_pictureTried = true;
    if (!g_picture.LoadFile(path)) return false;
    if (Settings.BitmapTPI >= 0) g_picture.SetTransparentIndex(Settings.BitmapTPI);
    return true;
}

void SetDefaultBackgroundTitle(const String& title) {
    // Stored before the repaint, because painting reads it back through DisplayTitle.
    g_defaultTitle = title;
    if (BackgroundWindow) {
        ::InvalidateRect(BackgroundWindow, nullptr, TRUE);
        // Lets the queued erase and paint happen now, so other waiting messages may also be
        // handled before this returns.
        PumpMessages();
    }
}

String DisplayTitle() { return Settings.backgroundTitle.IsBlankW() ? g_defaultTitle : Settings.backgroundTitle; }

// Shrinks the text until it fits, then derives position and width from the last measurement.
TitleLayout LayoutTitle(SizeXY client, int pixelsPerInch, double points, int position, int shadowDepth,
                        TitleMeasure& measure) {
    TitleLayout layout;
    const int marginX = client.x / 200, marginY = client.y / 400;
    SizeXY text;
    for (;;) {
        // Points to pixels, rounded down: 26 points at 96 pixels per inch give 34. With a shadow
        // depth of 100 the shadow is then 34 * 100 / 1300 = 2 pixels.
        layout.fontHeight = int(pixelsPerInch * points / 72);
        layout.shadow = layout.fontHeight * shadowDepth / 1300;
        text = measure.Measure(layout.fontHeight);
        // Shrinking stops at 6 points or just below (6.5 goes to 5.5), and such a text is accepted
        // even if it is still too wide, so the loop ends.
        if (points > 6 && text.x + layout.shadow + marginX >= client.x) {
            points -= 1;
            continue;
        }
        break;
    }
    layout.points = points;
    layout.width = client.x - 2 * (marginX + layout.shadow);
    // Positions 2 and 5 are centred, 3 and 6 right-aligned, 1 and 4 left-aligned; from 4 upwards
    // the block sits at the bottom.
    layout.alignment = position == 2 || position == 5 ? 1 : position == 3 || position == 6 ? 2 : 0;
    layout.x = marginX;
    layout.y = position >= 4 ? client.y - text.y - layout.shadow - marginY : marginY;
    return layout;
}

void DrawTitleText(HWND window, HDC dc, const String& text, const String& fontList, double points, Color colour,
                   int position, int shadowDepth) {
    if (!dc || text.IsBlankW() || position < 1 || position > 6) return;
    Rect client = GetClientArea(window);
    if (!client.IsAvailable()) return;
    String face = PickInstalledFontFromText(fontList.Chars());
    FontMeasure measure(dc, face, text);
    TitleLayout layout =
        LayoutTitle(client.Size(), ::GetDeviceCaps(dc, LOGPIXELSY), points, position, shadowDepth, measure);
    // Normally the last measurement has left this font selected and nothing happens; if creating
    // it failed, this is one more attempt.
    measure.Select(layout.fontHeight);
    SetDcTransparent(dc, true);
    // The black shadow goes first, down and to the right, so that the coloured text covers it.
    if (layout.shadow > 0) {
        SetDcTextColor(dc, Color(0));
        DrawTextLines(dc, layout.x + layout.shadow, layout.y + layout.shadow, layout.width, layout.fontHeight,
                      text.CharsW(), text.LengthW(), layout.alignment);
    }
    SetDcTextColor(dc, colour);
    DrawTextLines(dc, layout.x, layout.y, layout.width, layout.fontHeight, text.CharsW(), text.LengthW(),
                  layout.alignment);
}

Rect PlacePicture(const Rect& client, SizeXY picture, int percent, int stretchMode) {
    Rect target = client;
    target.Scale(percent / 100.0);
    if (picture.x <= 0 || picture.y <= 0) return target;
    if (stretchMode == 1) {
        target.FitAspect(picture.x, picture.y);
    } else if (stretchMode == 2) {
        // The smaller of the two whole factors fits both ways: a 300 x 200 picture in 1000 x 800
        // gives 3 and 4, so it is drawn at 900 x 600. A factor of 0 means the picture is larger
        // than the target and is scaled down instead.
        int factor = target.Width() / picture.x;
        if (target.Height() / picture.y < factor) factor = target.Height() / picture.y;
        if (factor >= 1) target.CentreSize(SizeXY(picture.x * factor, picture.y * factor));
        else target.FitAspect(picture.x, picture.y);
    }
    return target;
}

void SetupDialogHeader(HWND dialog, PageStyle style, const wchar_t* header, const wchar_t* caption,
                       const wchar_t* installerTitle) {
    if (!dialog) return;
    // Banner pages show the header inside the banner, so their title bar gets the caption. A null
    // header leaves the title bar as it is.
    if (header) SetTextW(dialog, style == kPageBanner ? caption : header);
    if (style == kPageSide || style == kPageFull) {
        DecoratePicture(dialog, IDC_SIDE_BITMAP, g_sidePicture, IDB_SIDE);
        ApplyFrame(GetItem(dialog, IDC_SIDE_BITMAP), style);
    } else if (style == kPageBanner) {
        DecoratePicture(dialog, IDC_BANNER, g_bannerPicture, IDB_BANNER);
        SetItemTextW(dialog, IDC_BANNER_TITLE, installerTitle ? installerTitle : L"");
        SetItemTextW(dialog, IDC_BANNER_SUBTITLE, header ? header : L"");
    }
    ::InvalidateRect(dialog, nullptr, TRUE);
}

bool ErasePageBackground(HWND dialog, HDC dc, PageStyle style) {
    // False leaves the erasing to the caller; plain and side pages have nothing of their own to
    // paint here.
    if (style != kPageBanner && style != kPageFull) return false;
    RECT all;
    ::GetClientRect(dialog, &all);
    ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_BTNFACE));
    if (style == kPageBanner) {
        Rect banner = GetItemRectInParent(dialog, IDC_BANNER);
        if (banner.IsAvailable() && !g_bannerPicture.IsEmpty()) g_bannerPicture.DrawStretched(dc, banner, SRCCOPY);
    } else {
        Rect page = GetItemRectInParent(dialog, IDC_WHITE_RECT);
        if (page.IsAvailable()) FillRectColor(dc, page, Color(0xFFFFFF));
    }
    return true;
}

void ButtonRow::Add(HWND dialog, int controlId, unsigned bitmapId) { AddWindow(GetItem(dialog, controlId), bitmapId); }

void ButtonRow::AddWindow(HWND button, unsigned bitmapId) {
    // A hidden button takes no place (message boxes hide the buttons they do not use).
    if (!button || !HasWindowStyle(button, WS_VISIBLE)) return;
    // The rectangle is taken now and LayoutButtonRow works from it, so the position at the time of
    // adding decides the order in the row.
    Rect rect = GetWindowRectInParent(button);
    if (!rect.IsAvailable()) return;
    Entry* e = new Entry;
    e->control = button;
    e->bitmapId = bitmapId;
    e->rect = rect;
    entries_.AdoptTail(e);
}

// Works on inclusive edges in three steps: chain and widen, shift to the right margin, then
// squeeze or centre. With client 400, gap 4 and needs of 80 and 100 for two 80 pixel buttons, they
// land on 316..395 and 212..311; centring moves both back by (212 - 4) / 2 = 104.
void LayoutRowSlots(RowSlot* slots, int count, int gap, int clientWidth, bool centred) {
    if (count <= 0) return;
    for (int i = 0; i < count; ++i) {
        Rect& r = slots[i].rect;
        if (i > 0) r.MoveRightTo(slots[i - 1].rect.left - gap - 1);
        // Buttons grow to the left, as the right edge is already fixed, and one wider than needed
        // keeps its width.
        if (r.Width() < slots[i].needed) r.left = r.right - slots[i].needed + 1;
    }
    SizeXY shift(clientWidth - 1 - gap - slots[0].rect.right, 0);
    for (int i = 0; i < count; ++i) slots[i].rect.MoveBy(shift);
    int leftmost = slots[count - 1].rect.left;
    if (leftmost < gap) {
        // The overflow is shared among the buttons: a leftmost edge of -16 with gap 4 lacks 20
        // pixels, so two buttons give up 10 each.
        DdaStepper share(gap - leftmost, count);
        for (int i = 0; i < count; ++i) {
            Rect& r = slots[i].rect;
            if (i > 0) r.MoveRightTo(slots[i - 1].rect.left - gap - 1);
            int width = r.Width() - share.Next();
            // No button falls below one pixel, so in an extremely narrow dialog the row may still
            // pass the left margin.
            r.left = r.right - (width < 1 ? 1 : width) + 1;
        }
    } else if (centred) {
        SizeXY back((leftmost - gap) / 2, 0);
        for (int i = 0; i < count; ++i) slots[i].rect.MoveBackBy(back);
    }
}

void LayoutButtonRow(ButtonRow& row, HWND dialog, unsigned flags) {
    PtrVector<ButtonRow::Entry>& entries = row.Entries();
    int n = entries.Count();
    if (n == 0 || !dialog) return;
    // Rightmost first; a stable insertion sort keeps the order of equal edges.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && entries.At(j)->rect.left > entries.At(j - 1)->rect.left; --j) entries.SwapElements(j, j - 1);

    const bool pictures = (InstallOptions3 & 0x400) != 0;
    SizeXY picture(0, 0);
    if (pictures) {
        // Ten dialog units each way, converted to pixels, so that the pictures follow the dialog's
        // font size.
        RECT unit = {0, 0, 10, 10};
        ::MapDialogRect(dialog, &unit);
        picture = SizeXY(unit.right, unit.bottom);
        picture.MakeSquare();
    }
    const int gap = GetDialogBaseUnitX(dialog);
    const int margin = 2 * (::GetSystemMetrics(SM_CXFIXEDFRAME) + gap);

    Array<RowSlot> slots(n);
    for (int i = 0; i < n; ++i) {
        ButtonRow::Entry* e = entries.At(i);
        String caption = GetWindowTextW16(e->control);
        // The leading space sets the text off from the picture; the test keeps a second layout
        // from adding another.
        if (pictures && !caption.StartsWithCharW(L' ')) {
            caption.InsertW(L" ", 0, 1);
            SetTextW(e->control, caption.CharsW());
        }
        slots.At(i)->rect = e->rect;
        slots.At(i)->needed = picture.x + CaptionWidth(e->control, caption) + margin;
    }
    LayoutRowSlots(slots.Data(), n, gap, GetClientArea(dialog).Width(), (flags & kRowCentred) != 0);
    for (int i = 0; i < n; ++i) {
        ButtonRow::Entry* e = entries.At(i);
        // Stored back, so that the entries hold the final places and a further layout starts from
        // them.
        e->rect = slots.At(i)->rect;
        MoveWindowTo(e->control, e->rect);
        if (pictures) SetButtonPicture(e->control, e->bitmapId, picture);
    }
}

bool SetButtonPicture(HWND button, unsigned bitmapId, SizeXY size) {
    // The range check also guards the array index: the four ids are consecutive, 4 maps to element
    // 0 and 7 to element 3. An entry with id 0 keeps its plain text.
    if (bitmapId < IDB_BUTTON_OK || bitmapId > IDB_BUTTON_RETRY) return false;
    return SetButtonBitmap(button, g_buttonPictures[bitmapId - IDB_BUTTON_OK], bitmapId, size);
}
