// Fonts: creation, the installed-font test with its cache, picking the first installed face of
// a list, and the cache of shared fonts that the memory release empties of idle entries.
// Main thread only; nothing here takes a lock.
#pragma once
#include <cstdint>

#include "core/Collection.h"
#include "core/String.h"
#include "platform/Win.h"

// MakeFont style bits.
enum : unsigned {
    kFontBold = 0x1,
    kFontItalic = 0x2,
    kFontUnderline = 0x4,
    kFontStrikeOut = 0x10,
};
// CreateFontA with width 0. A weight below 0 means 700 with kFontBold, else 400.
HFONT MakeFont(const char* face, int height, unsigned style, int charset, int weight, int escapement,
               int orientation, int quality, int pitchAndFamily, int clipPrecision, int outputPrecision);

// Whether the face (cut to 31 characters, any letter case) is installed; the system is asked
// once per face, and the answer kept for the process. A blank face answers false.
bool FontInstalled(const char* face);
// The first installed face of the list; else "MS Shell Dlg 2" when installed; else "Arial".
String PickInstalledFont(const Collection<String>& faces);
// The same for a comma-separated list (each face trimmed of blanks).
String PickInstalledFontFromText(const char* faces);

// Fonts shared by their description: made once, counted while in use.
struct FontDescriptor {
    String face;
    int height = 0;
    unsigned style = 0;
    int weight = -1;
    int charset = DEFAULT_CHARSET;
    int quality = DEFAULT_QUALITY;
    bool operator==(const FontDescriptor& o) const;
};
uint32_t KeyHash(const FontDescriptor& key);
bool KeyEquals(const FontDescriptor& a, const FontDescriptor& b);

struct FontResource {
    HFONT font = nullptr;
    int uses = 0;
    uint32_t lastUse = 0;  // tick of the last acquire or release
};

class FontCache {
public:
    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font of the description, made on first use; one more use. Null when it cannot be made.
    HFONT Acquire(const FontDescriptor& descriptor);
    // One use less; false for a font the cache does not hold.
    bool Release(HFONT font);
    // Deletes every font with no use whose last use lies more than idleMs before now; true when
    // any went. Does nothing while the cache is being changed.
    bool PurgeIdle(uint32_t now, int idleMs);
    int Count() const;

private:
    struct Impl;
    Impl* impl_ = nullptr;
    bool updating_ = false;
};
FontCache& TheFontCache();

// The memory release of the windowing module: on the main thread, the fonts of the cache idle
// for more than 10 seconds are deleted; true when any was.
bool PurgeIdleFonts();
// The clock PurgeIdleFonts reads (TickCount); tests put another in place and restore it.
using FontClock = uint32_t (*)();
FontClock SetFontClock(FontClock clock);
