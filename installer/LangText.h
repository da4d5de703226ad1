// Numbered user-visible texts of the current language.
#pragma once

#include "core/String.h"

// The text of the number in the current language (UTF-16); empty outside the table, which is
// also the case before the settings' texts have been read.
String GetLangText(int number);
// Replaces, without regard to case, "<product>", "<description>" and "<os>" (in this order).
void ExpandTextPlaceholders(String& text);
