#include "installer/LangText.h"

#include "installer/InstallerState.h"
#include "installer/Settings.h"
#include "platform/Win.h"

namespace {

wchar_t Fold(wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - 32) : c; }

void ReplaceNoCase(String& text, const wchar_t* what, const String& by) {
    int n = int(wcslen(what));
    for (int i = 0; i + n <= text.LengthW();) {
        bool match = true;
        for (int k = 0; k < n && match; ++k) match = Fold(text.CharAtW(i + k)) == Fold(what[k]);
        if (match) {
            text.ReplaceW(i, n, by.CharsW(), by.LengthW());
            i += by.LengthW();
        } else {
            ++i;
        }
    }
}

}  // namespace

void ExpandTextPlaceholders(String& text) {
    ReplaceNoCase(text, L"<product>", ProductName);
    ReplaceNoCase(text, L"<description>", Settings.productDescription);
    wchar_t windows[MAX_PATH];
    UINT n = ::GetWindowsDirectoryW(windows, MAX_PATH);
    String folder;
    if (n > 0 && n < MAX_PATH) folder.AssignW(windows, int(n));
    ReplaceNoCase(text, L"<os>", folder);
}

String GetLangText(int number) {
    if (number < 0 || size_t(number) >= LanguageTexts.size()) return String();
    const std::vector<String>& row = LanguageTexts[size_t(number)];
    if (CurrentLanguage < 0 || size_t(CurrentLanguage) >= row.size()) return String();
    String text = row[size_t(CurrentLanguage)];
    ExpandTextPlaceholders(text);
    return text;
}
