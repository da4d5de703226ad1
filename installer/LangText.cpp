/*
 * Looks up a numbered text for the current language and fills its placeholders in on a copy, so
 * the shared table keeps the raw text.
 */
#include "installer/LangText.h"

#include "installer/InstallerState.h"
#include "installer/Settings.h"
#include "core/SearchFlags.h"
#include "platform/Process.h"


void ExpandTextPlaceholders(String& text) {
    text.SearchReplaceStrStringW(L"<product>", ProductName, kSearchNoCase);
    text.SearchReplaceStrStringW(L"<description>", Settings.productDescription, kSearchNoCase);
    if (text.FindTextW(L"<os>", 0, kSearchNoCase) >= 0)
        text.SearchReplaceStrStringW(L"<os>", GetWindowsFolderW(), kSearchNoCase);
}

String GetLangText(int number) {
    // A number or language outside the table gives a null pointer here, and the caller gets an
    // empty text.
    const Array<String>* row = LanguageTexts.Get(number);
    const String* cell = row ? row->Get(CurrentLanguage) : nullptr;
    if (!cell) return String();
    String text = *cell;
    ExpandTextPlaceholders(text);
    return text;
}
