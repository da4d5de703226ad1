/*
 * Creates GDI fonts, tests whether a face is installed, and shares fonts through a counted cache.
 * The picking functions ask FontInstalled face by face, and it remembers its answers for the
 * process. FontCache::Acquire makes or finds a font and counts a use, Release takes the use back
 * without deleting, and PurgeIdle later deletes what has lain unused long enough. The state is
 * static and has no lock.
 */
#include "platform/Fonts.h"

#include <cstring>

#include "core/HashMap.h"
#include "core/PtrVector.h"
#include "core/Process.h"
#include "platform/GdiCalls.h"
#include "platform/Thread.h"

namespace {
const int kFoundMarker = 53172;  // ends the enumeration at the first family found

// EnumFontFamiliesEx returns what its callback returned last, so getting the marker back shows
// that a font was reported.
int CALLBACK StopAtFirst(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM) { return kFoundMarker; }

// Lower-cased face name -> installed; built on first use.
HashMap<bool, String>& InstalledCache() {
    static HashMap<bool, String> cache;
    static bool ready = false;
    if (!ready) {
        ready = true;
        cache.SetBucketCount(50);
    }
    return cache;
}

bool IsBlankText(const char* text) {
    for (; text && *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
    return true;
}
}  // namespace

HFONT MakeFont(const char* face, int height, unsigned style, int charset, int weight, int escapement,
               int orientation, int quality, int pitchAndFamily, int clipPrecision, int outputPrecision) {
    // A weight of 0 or more wins over the style bit: 400 with kFontBold stays 400.
    if (weight < 0) weight = (style & kFontBold) ? FW_BOLD : FW_NORMAL;
    return ::CreateFontA(height, 0, escapement, orientation, weight, (style & kFontItalic) != 0,
                         (style & kFontUnderline) != 0, (style & kFontStrikeOut) != 0, DWORD(charset),
                         DWORD(outputPrecision), DWORD(clipPrecision), DWORD(quality), DWORD(pitchAndFamily),
                         face ? face : "");
}

bool FontInstalled(const char* face) {
    if (IsBlankText(face)) return false;
    String key;
    // lfFaceName has room for 32 characters, so 31 leave the closing zero that the cleared
    // LOGFONTA supplies. Faces that differ only after that share one cache entry.
    key.AssignN(face, int(strnlen(face, 31)));
    key.MakeLower();
    HashMap<bool, String>& cache = InstalledCache();
    if (const bool* known = cache.Lookup(key)) return *known;

    LOGFONTA font = {};
    font.lfCharSet = DEFAULT_CHARSET;
    std::memcpy(font.lfFaceName, key.Chars(), size_t(key.Length()));
    HDC screen = ::GetDC(nullptr);
    bool installed = false;
    if (screen) {
        installed = TheGdiCalls().enumFontFamiliesExA(screen, &font, StopAtFirst, 0, 0) == kFoundMarker;
        ::ReleaseDC(nullptr, screen);
    }
    // A false is kept as well, so a face installed later in the process's life goes unnoticed.
    cache.Set(key, installed);
    cache.GrowIfCrowded(4, 2.5);
    return installed;
}

String PickInstalledFont(const Collection<String>& faces) {
    Position at;
    // The face comes back as spelled in the list, not in the lower case used for the lookup.
    for (const String* face = faces.Begin(at); face; face = faces.Next(at))
        if (FontInstalled(face->Chars())) return *face;
    if (FontInstalled("MS Shell Dlg 2")) return String("MS Shell Dlg 2");
    return String("Arial");
}

String PickInstalledFontFromText(const char* faces) {
    PtrVector<String> list;
    String text(faces ? faces : "");
    text.Split(list, ",", String::kSplitTrim);
    return PickInstalledFont(list);
}

bool FontDescriptor::operator==(const FontDescriptor& o) const {
    // The weight is compared as given: with kFontBold, -1 and 700 make the same font but two
    // entries.
    return face.IsEqualNoCase(o.face.Chars()) && height == o.height && style == o.style && weight == o.weight &&
           charset == o.charset && quality == o.quality;
}

uint32_t KeyHash(const FontDescriptor& key) {
    // Equality ignores the case of the face, so the hash must too, or equal descriptions could
    // land in different buckets.
    String lower(key.face);
    lower.MakeLower();
    return lower.Hash() ^ uint32_t(key.height) * 31u ^ key.style * 131u ^ uint32_t(key.weight) * 7u;
}

bool KeyEquals(const FontDescriptor& a, const FontDescriptor& b) { return a == b; }

struct FontCache::Impl {
    HashMap<FontResource, FontDescriptor> map{16};
};

FontCache::~FontCache() {
    if (!impl_) return;
    Position at;
    // Fonts still in use are deleted too, so no handle from Acquire may outlive the cache.
    for (FontResource* r = impl_->map.Begin(at); r; r = impl_->map.Next(at)) ::DeleteObject(r->font);
    delete impl_;
}

HFONT FontCache::Acquire(const FontDescriptor& descriptor) {
    updating_ = true;
    if (!impl_) impl_ = new Impl;
    HFONT font = nullptr;
    FontResource* resource = impl_->map.Lookup(descriptor);
    if (!resource) {
        font = MakeFont(descriptor.face.Chars(), descriptor.height, descriptor.style, descriptor.charset,
                        descriptor.weight, 0, 0, descriptor.quality, DEFAULT_PITCH, CLIP_DEFAULT_PRECIS,
                        OUT_DEFAULT_PRECIS);
        if (font) {
            FontResource fresh;
            fresh.font = font;
            impl_->map.Set(descriptor, fresh);
            impl_->map.GrowIfCrowded(4, 2.5);
            // The use has to be counted in the map's entry, not in the local fresh. A font that
            // could not be made leaves no entry, and the next Acquire tries again.
            resource = impl_->map.Lookup(descriptor);
        }
    }
    if (resource) {
        ++resource->uses;
        resource->lastUse = TickCount();
        font = resource->font;
    }
    updating_ = false;
    return font;
}

// Call it once for each Acquire: one too many makes a font that is still in use elsewhere count as
// idle.
bool FontCache::Release(HFONT font) {
    if (!impl_ || !font) return false;
    Position at;
    for (FontResource* r = impl_->map.Begin(at); r; r = impl_->map.Next(at))
        if (r->font == font) {
            --r->uses;
            r->lastUse = TickCount();
            return true;
        }
    return false;
}

bool FontCache::PurgeIdle(uint32_t now, int idleMs) {
    if (updating_ || !impl_) return false;
    updating_ = true;
    bool dropped = false;
    Position at;
    for (FontResource* r = impl_->map.Begin(at); r; r = impl_->map.Next(at)) {
        // With idleMs 10000, a font idle for exactly 10000 stays and one idle for 10001 goes.
        if (r->uses <= 0 && TickDifference(now, r->lastUse) > idleMs) {
            ::DeleteObject(r->font);
            // The font is deleted before this, since r points into the entry being removed.
            impl_->map.RemoveAt(at);  // the walk goes on from the next entry
            dropped = true;
        }
    }
    updating_ = false;
    return dropped;
}

int FontCache::Count() const { return impl_ ? impl_->map.Count() : 0; }

FontCache& TheFontCache() {
    static FontCache cache;
    return cache;
}

namespace {
// Supplies only the purge's "now"; Acquire and Release stamp entries with TickCount itself, so a
// replacement must give comparable ticks.
FontClock g_clock = TickCount;
}

FontClock SetFontClock(FontClock clock) {
    FontClock previous = g_clock;
    g_clock = clock ? clock : TickCount;
    return previous;
}

bool PurgeIdleFonts() {
    // The cache belongs to the main thread; a release asked on another thread leaves it alone.
    if (!IsMainThread()) return false;
    return TheFontCache().PurgeIdle(g_clock(), 10000);
}
