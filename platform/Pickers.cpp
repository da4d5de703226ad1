/*
 * Shows the folder browser and the open and save dialogs and turns their answers into path text.
 * The dialogs go through a replaceable table of function pointers, so a scoped object can put
 * other calls in place of the system ones. A request flows one way: the start path is settled
 * against the file system, the dialog structure is filled from it, the call is made through the
 * current table, and the item list or character buffer that comes back is converted to a String.
 * Both dialog functions answer false without showing anything when ui_allowed() refuses.
 */
#include "platform/Pickers.h"

#include "core/Process.h"
#include "platform/Directory.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileStream.h"
#include "platform/Gui.h"
#include "platform/OsVersion.h"
#include "platform/Path.h"
#include "platform/SpecialFolders.h"
#include "platform/Window.h"

namespace {
// Counted in UTF-16 units, not bytes: the buffer takes 131072 bytes. It has to hold the folder and
// all names of a multiple selection.
const int kFileBufferUnits = 65536;

// comdlg32 from the system folder, bound once on first use.
struct Comdlg32 {
    DynamicLibrary library{DynamicLibrary::kFromSystemFolder};
    decltype(CommonDialogCalls::getOpenFileNameW) open = nullptr;
    decltype(CommonDialogCalls::getSaveFileNameW) save = nullptr;
    decltype(CommonDialogCalls::printDlgA) print = nullptr;
    // Set before loading, so a failed load is not tried again; the pointers then stay null and the
    // Bound functions answer through Missing().
    bool tried = false;
};

Comdlg32& Comdlg() {
    static Comdlg32 c;
    if (!c.tried) {
        c.tried = true;
        if (c.library.Load("comdlg32.dll", DynamicLibrary::kFromSystemFolder)) {
            c.library.GetProc("GetOpenFileNameW", &c.open);
            c.library.GetProc("GetSaveFileNameW", &c.save);
            c.library.GetProc("PrintDlgA", &c.print);
        }
    }
    return c;
}

BOOL Missing() {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

// The library is bound inside the call, so the constant table below can be built without loading
// comdlg32.
BOOL WINAPI BoundOpen(OPENFILENAMEW* d) { return Comdlg().open ? Comdlg().open(d) : Missing(); }
BOOL WINAPI BoundSave(OPENFILENAMEW* d) { return Comdlg().save ? Comdlg().save(d) : Missing(); }
BOOL WINAPI BoundPrint(PRINTDLGA* d) { return Comdlg().print ? Comdlg().print(d) : Missing(); }

const CommonDialogCalls kSystemCalls = {BoundOpen, BoundSave, BoundPrint, ::SHBrowseForFolderW};
// Never owns the table it points to; a table installed here must outlive its use.
const CommonDialogCalls* g_calls = &kSystemCalls;

// Item lists come from the shell's allocator and go back to it; null is accepted, as after a
// cancelled dialog or for a default root.
void FreeItemList(PIDLIST_ABSOLUTE list) {
    if (!list) return;
    IMalloc* allocator = nullptr;
    if (SUCCEEDED(::SHGetMalloc(&allocator)) && allocator) {
        allocator->Free(list);
        allocator->Release();
    } else {
        ::CoTaskMemFree(list);
    }
}

// Empty for a null list and for a virtual folder that has no path; BrowseForFolder relies on both.
String PathOfItemList(PCIDLIST_ABSOLUTE list) {
    String path;
    wchar_t buffer[MAX_PATH + 1] = {};
    if (list && ::SHGetPathFromIDListW(list, buffer) && buffer[0]) path.AssignW(buffer);
    return path;
}

// Takes the context help off the dialog, then selects the initial folder; on Windows 7 the
// selection is made again once the tree has settled.
int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
    if (message != BFFM_INITIALIZED) return 0;
    ModifyStyle(window, 0, DS_CONTEXTHELP);
    ModifyExStyle(window, 0, WS_EX_CONTEXTHELP);
    ::SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    // The first selection is sent and is finished here; this one is posted, so it runs only after
    // the callback has returned to the message loop. Both read the text behind data, which must
    // therefore live until the dialog closes.
    if (IsWindows7()) {
        SleepMs(400);
        ::PostMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    }
    return 0;
}
}  // namespace

const CommonDialogCalls& TheCommonDialogCalls() { return *g_calls; }
const CommonDialogCalls& SystemCommonDialogCalls() { return kSystemCalls; }

// Keeps the address of calls, not a copy. Scopes must end in reverse order of their creation,
// because each one restores the table it found.
ScopedCommonDialogCalls::ScopedCommonDialogCalls(const CommonDialogCalls& calls) : previous_(g_calls) {
    g_calls = &calls;
}
ScopedCommonDialogCalls::~ScopedCommonDialogCalls() { g_calls = previous_; }

bool BrowseForFolder(BrowseFolderRequest& request) {
    if (!ui_allowed()) return false;
    request.mode |= kBrowseUtf16;
    int csidl = -1;
    // The low 16 bits are compared as one value. With no match csidl stays -1 and root stays null,
    // which makes the shell start at the desktop.
    switch (request.mode & 0xFFFF) {
    case kBrowseRootComputer: csidl = CSIDL_DRIVES; break;
    case kBrowseRootPrograms: csidl = CSIDL_PROGRAMS; break;
    case kBrowseRootCommonPrograms: csidl = CSIDL_COMMON_PROGRAMS; break;
    default: break;
    }
    PIDLIST_ABSOLUTE root = nullptr;
    if (csidl >= 0 && FAILED(::SHGetSpecialFolderLocation(request.owner, csidl, &root))) root = nullptr;
    String rootPath = PathOfItemList(root);  // empty for the computer, which has no path

    String initial = request.initialFolder;
    // Must come before the search for an existing folder, which needs the path already resolved
    // against the root.
    if ((request.mode & kBrowseRelativeToRoot) && !rootPath.IsEmpty()) MakeAbsolutePath(initial, rootPath, 0);
    NearestExistingFolder(initial);

    wchar_t display[MAX_PATH + 1] = {};
    BROWSEINFOW browse = {};
    browse.hwndOwner = request.owner;
    browse.pidlRoot = root;
    browse.pszDisplayName = display;
    browse.lpszTitle = request.title.CharsW();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    if (!(request.mode & kBrowseNoShareable)) browse.ulFlags |= BIF_SHAREABLE;
    if (request.mode & kBrowseEditBox) browse.ulFlags |= BIF_EDITBOX;
    browse.lpfn = BrowseCallback;
    // Only the pointer is handed over, for BrowseCallback to read; initial must not change or go
    // away while the dialog is open.
    browse.lParam = reinterpret_cast<LPARAM>(initial.CharsW());

    PIDLIST_ABSOLUTE chosen = TheCommonDialogCalls().shBrowseForFolderW(&browse);
    String path = PathOfItemList(chosen);
    FreeItemList(chosen);
    FreeItemList(root);
    // A choice without a file-system path (a virtual folder) is no folder.
    if (path.IsEmpty()) return false;
    // With root "C:\Programs", the choice "C:\Programs\Tools" becomes "Tools". rootPath is a text
    // of its own, so it is still usable after root was freed.
    if (request.mode & kBrowseRelativeToRoot) StripFolderPrefix(path, rootPath);
    request.chosenFolder = path;
    return true;
}

// Reads the dialog's reply, which is either one full path or a folder followed by names, each
// ended by a null, with an empty text closing the list. "C:\d", "a.txt", "b.txt" give
// "C:\d\a.txt;b.txt", or "C:\d\a.txt;C:\d\b.txt" with kFileFullPaths. The first name carries the
// folder in either case. bufferLength bounds each scan, so a missing final null ends the text at
// the buffer's end.
String FileDialogChoice(const wchar_t* buffer, int bufferLength, unsigned flags) {
    String choice;
    if (!buffer || bufferLength <= 0) return choice;
    int end = 0;
    while (end < bufferLength && buffer[end]) ++end;
    String first;
    first.AssignW(buffer, end);
    // A folder followed by names: several files.
    int next = end + 1;
    // A second null right after the first text means a single file, whose path is already
    // complete.
    if (next >= bufferLength || !buffer[next]) return first;
    bool firstName = true;
    while (next < bufferLength && buffer[next]) {
        int stop = next;
        while (stop < bufferLength && buffer[stop]) ++stop;
        String name;
        name.AssignW(buffer + next, stop - next);
        if (firstName) {
            choice = JoinPath(first, name);
            firstName = false;
        } else {
            choice.AppendW((flags & kFileCrLf) ? L"\r\n" : L";");
            choice.Append((flags & kFileFullPaths) ? JoinPath(first, name) : name);
        }
        next = stop + 1;
    }
    return choice;
}

bool FileDialog(HWND owner, unsigned flags, String& path, const wchar_t* filter, const wchar_t* defaultExtension,
                const wchar_t* title) {
    if (!ui_allowed()) return false;
    bool save = (flags & kFileSave) != 0;
    if ((flags & kFileStartInDocuments) && path.IsEmpty()) path = GetDocumentsDir();
    // The backslash marks an existing folder, so that its last part is not taken for a file name
    // below.
    if (!path.IsEmpty() && !path.EndsWithCharW(L'\\') && DirectoryExists(path)) path.AppendCharW(L'\\');

    // The folder to start in, and the file name when the path names one.
    String folder = path, name;
    // "C:\dir\f.txt" gives the name "f.txt" and the folder "C:\dir\"; a path ending with a
    // backslash is all folder.
    if (!path.IsEmpty() && !path.EndsWithCharW(L'\\')) {
        String last = FileNamePart(path);
        if (IsValidFileName(last, 0)) {
            name = last;
            folder = DirectoryPart(path);
        }
    }
    if (!folder.IsEmpty()) folder.EnsureTrailingCharW(L'\\');

    String buffer;
    wchar_t* units = buffer.SetLengthExactW(kFileBufferUnits);
    if (!units) return false;
    // The zeros end the name copied in next and provide the closing nulls that FileDialogChoice
    // looks for.
    memset(units, 0, sizeof(wchar_t) * kFileBufferUnits);
    // The strict limit leaves at least one zero unit after the name; a longer name is left out and
    // the dialog starts with an empty field.
    if (name.LengthW() < kFileBufferUnits) name.CopyToW(units, name.LengthW());

    OPENFILENAMEW dialog = {};
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400W;  // the Windows 2000 layout
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = units;
    dialog.nMaxFile = kFileBufferUnits;
    dialog.lpstrInitialDir = folder.IsEmpty() ? nullptr : folder.CharsW();
    dialog.lpstrTitle = title ? title : save ? L"Save" : L"Open";
    // The dialog wants the extension without its dot: ".txt" is passed as "txt". Null stays null,
    // and no extension is then added.
    if (defaultExtension && *defaultExtension == L'.') ++defaultExtension;
    dialog.lpstrDefExt = defaultExtension;
    // OFN_EXPLORER makes a multiple selection come back separated by nulls, the form
    // FileDialogChoice parses. OFN_NOCHANGEDIR keeps the process's current directory from
    // following the user's browsing.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (save) dialog.Flags |= OFN_OVERWRITEPROMPT;
    if (!save && (flags & kFileMultiple)) dialog.Flags |= OFN_ALLOWMULTISELECT;
    if (flags & kFileMustExist) dialog.Flags |= OFN_FILEMUSTEXIST;
    if (flags & kFileNotRecent) dialog.Flags |= OFN_DONTADDTORECENT;

    const CommonDialogCalls& calls = TheCommonDialogCalls();
    if (!(save ? calls.getSaveFileNameW(&dialog) : calls.getOpenFileNameW(&dialog))) return false;
    path = FileDialogChoice(units, kFileBufferUnits, flags);
    // The result of the function reports the user's choice, not the outcome of this creation.
    if (save && (flags & kFileCreateEmpty)) {
        FileStream created;
        created.Open(path.CharsW(), FileStream::kCreateNew, FILE_ATTRIBUTE_NORMAL);
    }
    return true;
}
