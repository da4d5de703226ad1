/*
 * Decides whether a folder can be the installation's destination. CheckDestination runs a fixed
 * series of tests and returns at the first failure, with the number of that test and the text for
 * the user. What it needs to know about drives, folders and answers comes through a
 * DestinationProbe; SystemProbe at the end of the file passes those questions to the platform
 * functions. Option bits and the automatic mode, both global, switch some tests on or off. The
 * folder is made only near the end, so a refusal by an earlier test leaves nothing on the disk.
 */
#include "installer/DestinationChecks.h"

#include "core/Number.h"
#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/MessageBoxes.h"
#include "installer/Payload.h"
#include "installer/Settings.h"
#include "installer/WizardFlow.h"
#include "platform/Directory.h"
#include "platform/FileOps.h"
#include "platform/Gui.h"
#include "platform/LastError.h"
#include "platform/Path.h"
#include "platform/SpecialFolders.h"
#include "platform/Win.h"

namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// The drive letter of "X:..." folders; 0 for others.
wchar_t DriveLetterOf(const String& folder) {
    wchar_t c = folder.CharAtW(0);
    return IsAsciiLetter(c) && folder.CharAtW(1) == L':' ? c : 0;
}

bool IsUncPath(const String& folder) { return folder.CharAtW(0) == L'\\' && folder.CharAtW(1) == L'\\'; }

// Two leading backslashes, or a drive letter and a colon followed by a backslash. The loop
// removes one trailing backslash before the checks, so a bare "X:" stands for the drive's root
// and is judged by the length rule below, not refused as relative.
bool IsAbsoluteFolder(const String& folder) {
    if (IsUncPath(folder)) return true;
    if (!DriveLetterOf(folder)) return false;
    // "C:\App" passes by its third character and "C:" by its length. "C:App" has neither and is
    // refused, because it depends on the current folder of drive C.
    wchar_t third = folder.CharAtW(2);
    return third == L'\\' || folder.LengthW() == 2;
}

String Text(int number) { return GetLangText(number); }

// A language text used as a format; when formatting gives nothing the text itself stands.
String Formatted(const String& format, String formatted) { return formatted.IsEmpty() ? format : formatted; }

// The asked flag stays false here; the two tests that put a question set it themselves after a No.
DestinationRefusal Refuse(int check, String message) {
    DestinationRefusal r;
    r.check = check;
    r.message = message;
    return r;
}

bool HasCharAbove127(const String& folder) {
    for (int i = 0; i < folder.LengthW(); ++i)
        if (folder.CharAtW(i) >= 128) return true;
    return false;
}

}  // namespace

DestinationRefusal CheckDestination(const String& folder, DestinationProbe& probe) {
    // This is 0 for a network path that starts with two backslashes, and the drive tests below are
    // then skipped.
    const wchar_t drive = DriveLetterOf(folder);

    bool reserved = false;
    String folders[5];
    probe.ReservedFolders(folders);
    for (const String& f : folders)
        if (!f.IsEmpty() && probe.SameFolder(folder, f)) reserved = true;
    // A malformed, a relative and a reserved folder share one message and the number 1.
    if (!IsValidPath(folder, 0x80) || !IsAbsoluteFolder(folder) || reserved) {
        String message = Text(14);
        message.AppendW(L"\r\n\r\n");
        message.Append(folder);
        return Refuse(1, message);
    }
    if (drive && !probe.DriveExists(drive)) {
        String format = Text(16);
        return Refuse(2, Formatted(format, String::FormatW(format.CharsW(), drive)));
    }
    // With the option bit set, a path with two leading backslashes counts as a network place
    // without asking the probe.
    if ((InstallOptions2 & 0x20) && (IsUncPath(folder) || (drive && probe.IsNetworkDrive(drive))))
        return Refuse(3, Text(66));
    // Length counts bytes, two for each UTF-16 character, so the limit is three characters. "C:"
    // (4) and "C:\" (6) are refused as drive roots, while "C:\a" (8) passes.
    if ((folder.Length() & ~1) <= 6) return Refuse(4, Text(17));
    for (int view = 1; view <= 2; ++view) {
        String programFiles = probe.ProgramFilesFolder(view);
        // Only the program files folder itself is refused; a folder below it passes.
        if (!programFiles.IsEmpty() && probe.SameFolder(folder, programFiles)) {
            String format = Text(18);
            return Refuse(5, Formatted(format, String::FormatW(format.CharsW(), programFiles.CharsW())));
        }
    }
    if (drive && probe.IsReadOnlyVolume(drive)) {
        String format = Text(96);
        return Refuse(6, Formatted(format, String::FormatW(format.CharsW(), drive)));
    }
    if ((InstallOptions2 & 0x800000) && drive && probe.IsRemovableDrive(drive)) {
        String format = Text(96);
        return Refuse(7, Formatted(format, String::FormatW(format.CharsW(), drive)));
    }
    if ((InstallOptions3 & 0x10000) && HasCharAbove127(folder)) return Refuse(8, Text(30));
    // Automatic mode skips the space test, whose only outcome is a question to the user.
    if (!AutomaticMode && drive) {
        int64_t needed = probe.NeededSpace(drive);
        int64_t free = probe.FreeSpace(drive);
        // Unknown free space is -1, so even a need of 0 bytes is greater and the question is
        // asked.
        if (needed > free) {
            String format = Text(19);
            String question = Formatted(format, String::FormatW(format.CharsW(), ByteSizeString(needed).CharsW(),
                                                                drive, ByteSizeString(free).CharsW()));
            // Yes goes on to the remaining tests. After No, the asked flag tells the caller that
            // the user has already seen this text.
            if (!probe.Ask(question, Text(20))) {
                DestinationRefusal r = Refuse(9, question);
                r.asked = true;
                return r;
            }
        }
    }
    // Looked up before anything is created: the answer picks the wording of the question below and
    // decides whether the folder has to be made.
    const bool existed = probe.FolderExists(folder);
    if (InstallOptions1 & 0x80000000u) {
        String format = Text(existed ? 22 : 23);
        String question = Formatted(format, String::FormatW(format.CharsW(), folder.CharsW()));
        if (!probe.Ask(question, Text(24))) {
            DestinationRefusal r = Refuse(10, question);
            r.asked = true;
            return r;
        }
    }
    String reason;
    // An existing folder never reaches CreateFolder, so the reason is filled only by a failed
    // attempt to make a new one.
    if (!existed && !probe.CreateFolder(folder, reason)) {
        String message = Text(25);
        message.AppendW(L"\r\n");
        message.Append(folder);
        message.AppendW(L"\r\n\r\n");
        message.Append(reason);
        return Refuse(11, message);
    }
    // A folder that exists may still refuse new files, so a real one is tried, in old and new
    // folders alike.
    if (!probe.CanMakeTempFile(folder)) {
        String format = Text(73);
        return Refuse(12, Formatted(format, String::FormatW(format.CharsW(), folder.CharsW())));
    }
    // The default value has check 0, which means accepted.
    return DestinationRefusal();
}

namespace {

// "X:\" as an 8-bit path for the drive functions.
struct DriveRoot {
    // The cast to char loses nothing, because DriveLetterOf lets only ASCII letters through.
    explicit DriveRoot(wchar_t letter) : text{char(letter), ':', '\\', 0} {}
    char text[4];
};

class SystemProbe : public DestinationProbe {
public:
    void ReservedFolders(String folders[5]) override {
        folders[0] = GetCommonDesktopDir();
        folders[1] = GetDesktopDir();
        folders[2] = GetCommonStartMenuDir();
        folders[3] = GetStartMenuDir();
        folders[4] = GetProfilesRootDir();
    }
    String ProgramFilesFolder(int view) override { return GetProgramFilesDir(view); }
    bool SameFolder(const String& a, const String& b) override { return SamePath(a, b); }
    bool DriveExists(wchar_t letter) override { return ::DriveExistsW(letter); }
    // The leading :: is needed: without it the name would find this member instead of the platform
    // function. The temporary DriveRoot lives until the call ends, so the pointer to its text
    // stays valid for that long.
    bool IsNetworkDrive(wchar_t letter) override { return ::IsNetworkDrive(DriveRoot(letter).text); }
    bool IsReadOnlyVolume(wchar_t letter) override { return ::IsReadOnlyVolume(DriveRoot(letter).text); }
    bool IsRemovableDrive(wchar_t letter) override { return ::IsRemovableDrive(DriveRoot(letter).text); }
    int64_t NeededSpace(wchar_t letter) override { return DiskSpaceNeeded(letter); }
    int64_t FreeSpace(wchar_t letter) override { return FreeDiskBytes(DriveRoot(letter).text); }
    bool FolderExists(const String& folder) override {
        BeginWaitCursor();
        // The answer is kept in a variable so that the wait cursor ends before the return.
        bool exists = DirectoryExists(folder);
        EndWaitCursor();
        return exists;
    }
    bool CreateFolder(const String& folder, String& reason) override {
        if (CreateDirectoryTree(folder)) return true;
        // The error code must be read directly after the failed call, before another system call
        // can change it.
        reason = SystemErrorText(::GetLastError());
        return false;
    }
    bool CanMakeTempFile(const String& folder) override {
        String name = MakeTempName(folder, L"tmp", 0x1);
        if (name.IsEmpty()) return false;
        ::DeleteFileW(name.CharsW());
        return true;
    }
    bool Ask(const String& question, const String& caption) override {
        return AskYesNo(question.CharsW(), caption.CharsW());
    }
};

}  // namespace

DestinationProbe& SystemDestinationProbe() {
    // Created at the first call and shared from then on; the probe holds no data of its own.
    static SystemProbe probe;
    return probe;
}
