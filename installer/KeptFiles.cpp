// Files kept beside the product: the background picture for the uninstaller's window, and the
// readme and licence texts as files.
#include <cstring>

#include "installer/InstallLog.h"
#include "installer/InstallerState.h"
#include "installer/MessageBoxes.h"
#include "installer/Registration.h"
#include "installer/Settings.h"
#include "installer/UninstallRecord.h"
#include "platform/DibBitmap.h"
#include "platform/FileOps.h"
#include "platform/FileStream.h"
#include "platform/Path.h"

namespace {

// The two message formats take different arguments: "logged" only the path, "failed" the path and
// then the error's text. A new kind must keep to that order.
struct CopyKind {
    const wchar_t* base;  // "readme" gives readme.txt, readme1.txt...
    const wchar_t* logged;
    const wchar_t* failed;
};

// A UTF-8 mark in front is skipped, so marked and unmarked RTF are both recognised. Texts shorter
// than the signature are never compared.
bool IsRtf(const String& text) {
    const char* p = text.Chars();
    int n = text.Length();
    if (n >= 3 && memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3, n -= 3;
    return n >= 5 && memcmp(p, "{\\rtf", 5) == 0;
}

// Counts the texts that are present before writing, because the first file's name already depends
// on the total.
void SaveCopies(const PtrVector<String>& texts, const CopyKind& kind) {
    int present = 0;
    for (int i = 0; i < texts.Count(); ++i) present += texts.At(i)->IsEmpty() ? 0 : 1;
    int number = 0;
    for (int i = 0; i < texts.Count(); ++i) {
        const String& text = *texts.At(i);
        if (text.IsEmpty()) continue;
        // Only texts that are present are numbered: an empty one followed by two others gives
        // readme1 and readme2.
        ++number;
        bool rtf = IsRtf(text);
        // A single text needs no number, wherever empty texts stand around it.
        String name = present == 1 ? String(kind.base) : String::FormatW(L"%s%d", kind.base, number);
        name.AppendW(rtf ? L".rtf" : L".txt");
        String path = JoinPath(InstallDir, name);
        if (!(InstallOptions2 & 0x20000)) SetStatusText(path.CharsW());
        String data;
        // Plain texts are stored as UTF-16, so they get the little-endian byte order mark in
        // front. RTF is 8-bit and must begin with its own signature, so it is written unchanged.
        if (!rtf) data.AppendBytes("\xFF\xFE", 2);
        data.Append(text);
        FileError e = WriteFileString(path.CharsW(), data);
        if (e == kFileOk) {
            // Recorded only after a successful write, so the uninstaller's list gets no entry for
            // a copy that failed.
            AddUninstallEntryW(path, kUninstallFile);
            // Successes are logged only when the option asks for it, failures in either case.
            if (InstallOptions1 & 0x100000) LogFormatW(kind.logged, path.CharsW());
        } else {
            LogFormatW(kind.failed, path.CharsW(), FileErrorString(e).CharsW());
        }
    }
}

// Does nothing without the option or the picture data. Data that does not load as a picture is
// skipped without a message.
void SaveBackgroundPicture() {
    if (!(InstallOptions1 & 0x8000) || Settings.backgroundPicture.IsEmpty()) return;
    DibBitmap picture;
    if (!picture.LoadMemory(Settings.backgroundPicture.Chars(), Settings.backgroundPicture.Length())) return;
    String path = UninstallFolderFile(L"Installer Background.bmp");
    if (!(InstallOptions2 & 0x20000)) SetStatusText(path.CharsW());
    picture.SaveFile(path.CharsW());
    AddUninstallEntryW(path, kUninstallFile);
}

}  // namespace

void SaveReadmeAndLicenceCopies() {
    SaveBackgroundPicture();
    if (InstallOptions2 & 0x4000)
        SaveCopies(Settings.readmes, {L"readme", L"README >>> %s\r\n", L"Failed to save readme to: %s\r\n%s\r\n"});
    if (InstallOptions2 & 0x8000)
        SaveCopies(Settings.licences, {L"eula", L"EULA >>> %s\r\n", L"Failed to save EULA to: %s\r\n%s\r\n"});
}
