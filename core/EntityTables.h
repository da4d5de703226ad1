// Two process-wide tables built at start-up and kept until exit: the 252 character entities of
// HTML 4.01 (by name, by Windows-1252 byte and by code point) and a map of Unicode characters to
// the ASCII characters they look like.
#pragma once
#include "core/HashMap.h"
#include "core/String.h"

struct HTML_EncodedChar {
    const char* name;
    unsigned char windows1252;  // the character's byte in Windows-1252; 0 where there is none
    unsigned codePoint;
};

constexpr int kHtmlEntityCount = 252;
constexpr int kLookAlikeCount = 116;

// The records in their fixed order: "lt", "gt", "amp", "quot", then the rest.
const HTML_EncodedChar* HtmlEntities();

const HashMap<const HTML_EncodedChar*, String>& HtmlEntitiesByName();
// Only the entities that have a Windows-1252 byte.
const HashMap<const HTML_EncodedChar*, int>& HtmlEntitiesByWindows1252();
const HashMap<const HTML_EncodedChar*, int>& HtmlEntitiesByCodePoint();
const HashMap<unsigned char, unsigned>& LookAlikeAscii();
