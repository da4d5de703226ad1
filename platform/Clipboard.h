// Putting data on the clipboard. The clipboard belongs to no window of ours; opening it is
// retried briefly because other programs hold it for short moments.
#pragma once
#include "core/String.h"
#include "platform/Win.h"

// OpenClipboard without an owner, retried every 10 ms for up to 150 ms.
bool OpenClipboardRetry();

// Flags of the clipboard writers.
enum : unsigned {
    kClipboardKeep = 0x1,         // add to what the clipboard holds instead of emptying it
    kClipboardAlreadyOpen = 0x2,  // the caller has opened it and closes it
};
// The bytes in the given format; CF_TEXT and CF_OEMTEXT get a terminating zero byte,
// CF_UNICODETEXT a zero character. False for format 0, when the clipboard cannot be opened, or
// when the system refuses the data (the block is then freed).
bool SetClipboardFormat(const String& bytes, UINT format, unsigned flags);
// An 8-bit text as CF_TEXT and, for a locale id other than 0, the locale as CF_LOCALE beside it.
bool SetClipboardText(const String& text, unsigned flags, LCID locale);
