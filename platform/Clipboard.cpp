/*
 * Copies bytes into a movable memory block and hands it to the clipboard in one format, or an
 * 8-bit text together with its locale. Each writer opens and closes the clipboard itself unless
 * the caller passes kClipboardAlreadyOpen, which SetClipboardText uses to place both formats
 * within one opening.
 */
#include "platform/Clipboard.h"

#include <cstring>

#include "core/Process.h"
#include "platform/Process.h"

bool OpenClipboardRetry() {
    uint32_t start = TickCount();
    for (;;) {
        if (::OpenClipboard(nullptr)) return true;
        if (TicksSince(start) >= 150) return false;
        SleepMs(10);
    }
}

bool SetClipboardFormat(const String& bytes, UINT format, unsigned flags) {
    if (format == 0) return false;
    if (!(flags & kClipboardAlreadyOpen) && !OpenClipboardRetry()) return false;
    int terminator = format == CF_TEXT || format == CF_OEMTEXT ? 1 : format == CF_UNICODETEXT ? 2 : 0;
    SIZE_T size = SIZE_T(bytes.Length()) + SIZE_T(terminator);
    bool ok = false;
    HGLOBAL block = AllocMovable(size ? size : 1);
    if (void* target = LockMovable(block)) {
        std::memcpy(target, bytes.Chars(), size_t(bytes.Length()));
        std::memset(static_cast<char*>(target) + bytes.Length(), 0, size_t(terminator));
        UnlockMovable(block);
        // Emptying waits until the block is filled, so a failed allocation leaves the old contents
        // in place.
        if (!(flags & kClipboardKeep)) ::EmptyClipboard();
        // Once the system takes the block it owns it; a refused block is still ours.
        ok = ::SetClipboardData(format, block) != nullptr;
        if (!ok) FreeMovable(block);
    } else {
        FreeMovable(block);
    }
    if (!(flags & kClipboardAlreadyOpen)) ::CloseClipboard();
    return ok;
}

bool SetClipboardText(const String& text, unsigned flags, LCID locale) {
    if (locale == 0) return SetClipboardFormat(text, CF_TEXT, flags);
    if (!(flags & kClipboardAlreadyOpen) && !OpenClipboardRetry()) return false;
    // The text goes first and empties the clipboard unless kClipboardKeep was given; the locale
    // must then be added with that flag, or it would wipe the text.
    bool ok = SetClipboardFormat(text, CF_TEXT, (flags & kClipboardKeep) | kClipboardAlreadyOpen);
    if (ok) {
        String id;
        id.AssignBytesExact(&locale, 4);
        ok = SetClipboardFormat(id, CF_LOCALE, kClipboardKeep | kClipboardAlreadyOpen);
    }
    if (!(flags & kClipboardAlreadyOpen)) ::CloseClipboard();
    return ok;
}
