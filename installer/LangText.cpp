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
    if (number < 0 || size_t(number) >= LanguageTexts.size()) return String();
    const std::vector<String>& row = LanguageTexts[size_t(number)];
    if (CurrentLanguage < 0 || size_t(CurrentLanguage) >= row.size()) return String();
    String text = row[size_t(CurrentLanguage)];
    ExpandTextPlaceholders(text);
    return text;
}
