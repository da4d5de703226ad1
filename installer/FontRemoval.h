// The product's fonts at uninstallation: "ProductFonts" holds pairs of double-quoted tokens,
// the font's registry value name (UTF-8) and its file name in the fonts folder (8-bit path text).
#pragma once

#include "core/List.h"
#include "core/String.h"

struct ProductFont {
    String name;  // UTF-16
    String file;  // UTF-16
};
// The pairs in order, up to the end of the text or the first pair with an empty token.
void ParseProductFonts(const String& text, List<ProductFont>& out);

// Each font unregistered, unloaded and deleted (asking first when the options say so); the
// system is told when any went.
void RemoveProductFonts(const String& text);
