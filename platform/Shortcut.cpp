/*
 * Writes shell links through the shell's COM link object and sends change notifications to the
 * shell. The public writers work out a link path and end in WriteShortcut, which runs the COM work
 * under a crash guard; the path travels by reference, so that the caller learns the name with its
 * extension. Notifications go through ShellChangeNotify, which binds the shell function at run
 * time under the same guard. Failures are reported as false plus a last error.
 */
#include "platform/Shortcut.h"

#include <shlobj.h>

#include "platform/CrashGuard.h"
#include "platform/Directory.h"
#include "platform/DynamicLibrary.h"
#include "platform/OsVersion.h"
#include "platform/Path.h"
#include "platform/detail/ComRef.h"
#include "platform/SpecialFolders.h"

namespace {
constexpr DWORD kCrashed = 574;  // ERROR_UNHANDLED_EXCEPTION


// Turns an HRESULT into a last error. One that wraps a Win32 code is unwrapped, so 0x80070005
// becomes 5; another, such as E_NOINTERFACE (0x80004002), is stored whole.
bool FailWithResult(HRESULT hr) {
    ::SetLastError(HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : DWORD(hr));
    return false;
}

// Blanks at both ends and every trailing backslash go; a bare drive gets its root back.
String TrimWorkingFolder(const String& folder) {
    String text = folder;
    text.TrimW();
    text.TrimRightCharW(L'\\');
    // "C:\Tools\" has become "C:\Tools" and is done, but "D:\" has become "D:", which means the
    // current folder of that drive and not its root.
    if (text.LengthW() == 2 && text.CharsW()[1] == L':') text.AppendCharW(L'\\');
    return text;
}

void FillShellLink(IShellLinkW* link, const String& target, const String& arguments, const String& workingFolder,
                   const String& iconFile, int flags) {
    ::SetLastError(0);
    link->SetPath(target.CharsW());
    link->SetIconLocation(iconFile.IsEmpty() ? target.CharsW() : iconFile.CharsW(), 0);
    if (!arguments.IsEmpty()) link->SetArguments(arguments.CharsW());
    // The order of the tests settles the case where both flags are set.
    if (flags & kShortcutMinimised) link->SetShowCmd(SW_SHOWMINNOACTIVE);
    else if (flags & kShortcutMaximised) link->SetShowCmd(SW_SHOWMAXIMIZED);
    String folder = TrimWorkingFolder(workingFolder);
    // With nothing left after trimming, the link's working folder is not set at all.
    if (!folder.IsEmpty()) link->SetWorkingDirectory(folder.CharsW());
}

// path is the link path as given; it leaves with the path written.
bool WriteShortcutUnguarded(String& path, const String& target, const String& arguments, const String& workingFolder,
                   const String& iconFile, int flags) {
    if (target.IsEmpty()) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    ComRef<IShellLinkW> link;
    HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.OutVoid());
    if (FAILED(hr) || !link.Get()) return FailWithResult(FAILED(hr) ? hr : E_NOINTERFACE);
    FillShellLink(link.Get(), target, arguments, workingFolder, iconFile, flags);
    ComRef<IPersistFile> file;
    hr = link->QueryInterface(IID_IPersistFile, file.OutVoid());
    if (FAILED(hr) || !file.Get()) return FailWithResult(FAILED(hr) ? hr : E_NOINTERFACE);
    // Set before the folders are made and the file is saved, so the caller sees the intended path
    // even if one of those steps fails. A failure further up leaves the path without the added
    // extension.
    path = EnsureLinkExtension(path);
    // Saving does not create missing folders, so they must exist first.
    CreateDirectoryTree(DirectoryPart(path));
    hr = file->Save(path.CharsW(), FALSE);
    // Only S_OK counts as written. Another success code would carry no error, so E_FAIL stands in
    // for it.
    if (hr != S_OK) return FailWithResult(FAILED(hr) ? hr : E_FAIL);
    return true;
}

// A crash inside the shell's link object answers false.
bool WriteShortcut(String& path, const String& target, const String& arguments, const String& workingFolder,
                   const String& iconFile, int flags) {
    bool ok = false;
    // Captures by reference, so the result and the changed path get out of the guarded call.
    auto work = [&] { ok = WriteShortcutUnguarded(path, target, arguments, workingFolder, iconFile, flags); };
    if (RunGuardedCall(work)) return ok;
    ::SetLastError(kCrashed);
    return false;
}

bool JoinAndWrite(const String& folder, const String& name, const String& target, const String& arguments,
                  const String& workingFolder, const String& iconFile, int flags, String* linkPathOut) {
    String path = JoinPath(folder, name);
    bool ok = WriteShortcut(path, target, arguments, workingFolder, iconFile, flags);
    // Handed out on failure too; the return value tells whether the link was written.
    if (linkPathOut) *linkPathOut = path;
    return ok;
}
}  // namespace

String EnsureLinkExtension(const String& linkPath) {
    // Only the link's own name counts: a folder named "x.lnk" must not stop the extension.
    String path = linkPath;
    // "C:\x.lnk\Tool" gets the extension, since just "Tool" is searched; "Tool.lnk" stays as it
    // is. Applying this twice changes nothing more, which lets CreateProgramsShortcut extend a
    // path that is extended again on writing.
    if (!path.MidW(FileNameIndex(path), INT_MAX).ContainsNoCaseW(L".lnk")) path.AppendW(L".LNK");
    return path;
}

bool CreateShortcut(const String& linkPath, const String& target, const String& arguments,
                    const String& workingFolder, const String& iconFile, int flags) {
    String path = linkPath;
    // The writer changes its path argument, so it works on a copy.
    return WriteShortcut(path, target, arguments, workingFolder, iconFile, flags);
}

bool CreateDesktopShortcut(const String& name, const String& target, const String& arguments,
                           const String& workingFolder, String* linkPathOut, const String& iconFile, int flags) {
    if (name.IsEmpty()) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    String folder = (flags & kShortcutCommon) ? GetCommonDesktopDir() : GetDesktopDir();
    return JoinAndWrite(folder, name, target, arguments, workingFolder, iconFile, 0, linkPathOut);
}

bool CreateProgramsShortcut(const String& name, const String& target, const String& arguments,
                            const String& workingFolder, String* linkPathOut, String* secondPathOut,
                            const String& iconFile, int flags) {
    // Cleared before the first return, so a failure cannot leave an old path in it.
    if (secondPathOut) secondPathOut->Clear();
    if (name.IsEmpty()) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    bool common = (flags & kShortcutCommon) != 0;
    String first;
    bool ok = JoinAndWrite(common ? GetCommonProgramsDir() : GetProgramsDir(), name, target, arguments,
                           workingFolder, iconFile, flags, &first);
    if (linkPathOut) *linkPathOut = first;
    // Windows 95 and 98 show only the user's own Start menu.
    if (common && IsWindows95Or98()) {
        String second = EnsureLinkExtension(JoinPath(GetProgramsDir(), name));
        // The common folder can fall back to the user's own Programs folder; both paths are then
        // equal and the link is not written twice.
        if (!second.IsEqualNoCaseW(first)) {
            // The second write changes the last error, which must go on describing the first link.
            DWORD error = ::GetLastError();
            if (WriteShortcut(second, target, arguments, workingFolder, iconFile, 0) && secondPathOut)
                *secondPathOut = second;
            ::SetLastError(error);
        }
    }
    return ok;
}

bool ShellChangeNotify(LONG event, UINT flags, const void* item1, const void* item2) {
    bool bound = false;
    auto work = [&] {
        // Loading the library happens inside the guard as well. bound stays false if the library
        // or the function is missing, which keeps that case (error 120) apart from a crash.
        bound = LoadShell32() && Shell32Slots().shChangeNotify;
        if (bound) Shell32Slots().shChangeNotify(event, flags, item1, item2);
    };
    if (!RunGuardedCall(work)) {
        ::SetLastError(kCrashed);
        return false;
    }
    if (!bound) ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return bound;
}

// This event concerns no particular item, hence the two null pointers.
bool NotifyAssocChanged() { return ShellChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

bool NotifyDirUpdated(const char* folder) {
    // Null is turned into an empty text, which the blank test then refuses.
    String text(folder ? folder : "");
    if (text.IsBlank()) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // A "|" text carries UTF-8, which the shell reads only as UTF-16.
    if (text.StartsWithChar('|')) {
        String wide;
        if (!ToWide(text, wide, -1)) return false;
        return ShellChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW, wide.CharsW(), nullptr);
    }
    return ShellChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, text.Chars(), nullptr);
}

bool RefreshDesktop(bool common) {
    String folder = common ? GetCommonDesktopDirA() : GetDesktopDirA();
    // A desktop path that could not be converted to 8-bit text arrives empty and is refused there
    // as blank.
    return NotifyDirUpdated(folder.Chars());
}
