/*
 * Takes the product's fonts away at uninstallation. The recorded text is first parsed into name
 * and file pairs; each pair then passes an optional question, the removal of its registry value,
 * the unloading of the font and the deletion of its file. One broadcast at the end covers the
 * whole batch.
 */
#include "installer/FontRemoval.h"

#include "core/CodePage.h"
#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/MessageBoxes.h"
#include "installer/Settings.h"
#include "installer/Uninstaller.h"
#include "platform/FileOps.h"
#include "platform/Path.h"
#include "platform/SpecialFolders.h"

namespace {

// The next double-quoted token after blanks; false when the text holds none.
bool NextToken(const String& text, int& at, String& token) {
    while (at < text.Length() && text.CharAt(at) == ' ') ++at;
    if (at >= text.Length() || text.CharAt(at) != '"') return false;
    int end = text.Find('"', at + 1);
    // An opening quote without a closing one ends the parsing, and the position stays where it
    // was.
    if (end < 0) return false;
    token = text.Mid(at + 1, end - at - 1);
    at = end + 1;
    return true;
}

}  // namespace

void ParseProductFonts(const String& text, List<ProductFont>& out) {
    int at = 0;
    String name, file;
    // Both tokens must be there before an entry is made: "Foo" "foo.ttf" "Bar" gives one font, and
    // the lone "Bar" is dropped.
    while (NextToken(text, at, name) && NextToken(text, at, file)) {
        if (name.IsEmpty() || file.IsEmpty()) break;
        ProductFont* font = out.NewTail();
        CodePageStringToWide(name, font->name, kUtf8CodePage);
        ToWide(file, font->file, kAnsiCodePage);
    }
}

void RemoveProductFonts(const String& text) {
    List<ProductFont> fonts;
    ParseProductFonts(text, fonts);
    bool removed = false;
    Position at;
    for (const ProductFont* f = fonts.Begin(at); f; f = fonts.Next(at)) {
        // Answering no keeps only this font; the loop goes on with the next. Automatic mode
        // removes without asking.
        if (!AutomaticMode && (InstallOptions1 & 0x10) &&
            !AskYesNo(String::FormatW(GetLangText(56).CharsW(), f->name.CharsW()).CharsW(), GetLangText(57).CharsW()))
            continue;
        // Only a file of the fonts folder: the name came from the registry.
        String file = FileNamePart(f->file);
        DeleteFontValue(f->name);
        ::RemoveFontResourceW(file.CharsW());
        // The file goes last, because Windows can keep a loaded font's file in use and refuse to
        // delete it.
        RemoveFile(JoinPath(GetFontsDir(), file).CharsW(), 0);
        removed = true;
    }
    // A window that hangs must not hold the uninstallation up.
    if (removed) ::SendMessageTimeoutW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
    WaitPumping(700);
}
