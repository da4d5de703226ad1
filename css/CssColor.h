// The colour names of the value grammar and their lookup.
#pragma once
#include <cstdint>

#include "core/String.h"
#include "platform/Graphics.h"

struct CssColorName {
    const char* name;
    uint32_t color;  // COLORREF: 0x00BBGGRR
};

// 165 rows, in the order the colour map is filled, then {null, 0xFFFFFFFF}.
extern const CssColorName CssColorNames[];

// The colour of a name (ASCII case ignored). False when the name is not known.
bool ColorNameLookup(const String& name, Color& out);
