// The folder picker and the file open and save dialogs, over the shell's and comdlg32's own
// dialogs (comdlg32 loaded from the system folder when first needed). Like the dialogs of
// platform/Gui.h they show nothing unless ui_allowed().
#pragma once
#include <cstdint>

#include "core/String.h"
#include "platform/Win.h"

#include <commdlg.h>
#include <shlobj.h>

// Modes and flags of BrowseFolderRequest::mode. The low 16 bits choose the root.
enum : uint32_t {
    kBrowseRootComputer = 1,
    kBrowseRootPrograms = 2,
    kBrowseRootCommonPrograms = 3,
    kBrowseNoShareable = 0x20000,   // leaves out BIF_SHAREABLE
    kBrowseEditBox = 0x40000,       // adds an edit box
    kBrowseRelativeToRoot = 0x80000,  // initial and chosen folders relative to the root
    kBrowseUtf16 = 0x100000,        // set by BrowseForFolder: the texts are UTF-16
};

struct BrowseFolderRequest {
    HWND owner = nullptr;
    int32_t reserved = 0;  // left 0
    String title;          // UTF-16
    uint32_t mode = 0;
    String initialFolder;  // UTF-16; cut back to its nearest existing folder
    String chosenFolder;   // UTF-16, the answer
};
// True when a file-system folder was chosen; the chosen folder then holds its path.
bool BrowseForFolder(BrowseFolderRequest& request);

// FileDialog flags.
enum : unsigned {
    kFileSave = 0x1,                // GetSaveFileNameW with OFN_OVERWRITEPROMPT, else open
    kFileMultiple = 0x2,            // open: several files (OFN_ALLOWMULTISELECT)
    kFileCreateEmpty = 0x4,         // save: the chosen file is created empty when missing
    kFileMustExist = 0x8,           // OFN_FILEMUSTEXIST
    kFileFullPaths = 0x10,          // several files: every name as a full path
    kFileCrLf = 0x20,               // several files: CR LF between the names instead of ";"
    kFileNotRecent = 0x40,          // OFN_DONTADDTORECENT
    kFileStartInDocuments = 0x100,  // an empty path starts in the user's documents folder
};
// The path goes in as the starting place (a folder, or a folder and file name) and comes out
// as the choice. The filter is in the dialog's own format (pairs of zero-terminated texts, an
// empty text at the end); the default extension has no dot; a null title is "Save" or "Open".
// Cancel answers false and leaves the path as the start made it.
bool FileDialog(HWND owner, unsigned flags, String& path, const wchar_t* filter, const wchar_t* defaultExtension,
                const wchar_t* title);
// The choice from the dialog's buffer: one full path, or a folder followed by names (several
// files) joined by the flags above.
String FileDialogChoice(const wchar_t* buffer, int bufferLength, unsigned flags);

// The dialog calls, bound on first use; tests put their own in place. Missing functions fail
// with 120.
struct CommonDialogCalls {
    BOOL(WINAPI* getOpenFileNameW)(OPENFILENAMEW* dialog);
    BOOL(WINAPI* getSaveFileNameW)(OPENFILENAMEW* dialog);
    BOOL(WINAPI* printDlgA)(PRINTDLGA* dialog);
    PIDLIST_ABSOLUTE(WINAPI* shBrowseForFolderW)(BROWSEINFOW* browse);
};
const CommonDialogCalls& TheCommonDialogCalls();
const CommonDialogCalls& SystemCommonDialogCalls();

class ScopedCommonDialogCalls {
public:
    explicit ScopedCommonDialogCalls(const CommonDialogCalls& calls);
    ~ScopedCommonDialogCalls();
    ScopedCommonDialogCalls(const ScopedCommonDialogCalls&) = delete;
    ScopedCommonDialogCalls& operator=(const ScopedCommonDialogCalls&) = delete;

private:
    const CommonDialogCalls* previous_;
};
