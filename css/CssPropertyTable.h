// The property table of the style-sheet validator: one row per CSS property with its flags and
// the validator that decides whether a value text is acceptable for it.
#pragma once
#include <cstdint>

#include "core/Streng.h"
#include "core/String.h"
#include "core/Vector.h"

// Reads the value from the stream, positioned at its start, and answers whether it is valid.
typedef bool (*CssValidator)(Streng& value);

struct CssPropertyRow {
    const char* name;
    uint32_t flags;          // carried for the table's users; no validator reads them
    CssValidator validator;  // null: the property has no value grammar
};

// 453 rows, then an all-zero row.
extern const CssPropertyRow CssPropertyTable[];

// The row of a property name (exact bytes), or null.
const CssPropertyRow* CssFindProperty(const char* name);

// Cuts a value into components at top-level white space and commas; a ',' stays on the
// component it ends. False for unbalanced parentheses, an open quote or no component.
bool CssSplitList(const String& value, Vector<Streng>& out, int flags = 0);

// One component of the animation shorthand.
bool CssAnimationLayer(Streng& component);
