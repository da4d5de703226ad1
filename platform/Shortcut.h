// Shell links (.lnk files) and the shell's change notifications. Paths are UTF-16 unless the
// name ends in A. The shortcut writers use COM: the calling thread must have initialised it.
#pragma once
#include "core/String.h"
#include "platform/Win.h"

// Shortcut flags.
enum : int {
    kShortcutCommon = 0x1,     // the all-users desktop or Programs folder
    kShortcutMinimised = 0x2,  // the link starts its target minimised without activation
    kShortcutMaximised = 0x4,  // maximised (kShortcutMinimised wins)
};

// Writes a link to target: its folders are created as needed, and ".LNK" is appended unless
// the link's file name already contains ".lnk" (any case). The icon is the icon file, or the
// target when none is given. The working folder is trimmed of white space and of trailing
// backslashes (a bare drive keeps its root backslash). An empty target: last error 87.
bool CreateShortcut(const String& linkPath, const String& target, const String& arguments,
                    const String& workingFolder, const String& iconFile, int flags);
// The path CreateShortcut writes for a link path.
String EnsureLinkExtension(const String& linkPath);

// The link name joined to the user's or (kShortcutCommon) the common desktop, written with
// the default show command. linkPathOut, when given, receives the path written. An empty
// name: last error 87.
bool CreateDesktopShortcut(const String& name, const String& target, const String& arguments,
                           const String& workingFolder, String* linkPathOut, const String& iconFile, int flags);
// The same in the Programs folder, with the caller's flags. On Windows 95 and 98 a common link
// is written a second time in the user's Programs folder (default show command) when that path
// differs; secondPathOut receives it, or an empty text when no second link was made. The
// answer is that of the first link.
bool CreateProgramsShortcut(const String& name, const String& target, const String& arguments,
                            const String& workingFolder, String* linkPathOut, String* secondPathOut,
                            const String& iconFile, int flags);

// SHChangeNotify; false when shell32 or the function is missing.
bool ShellChangeNotify(LONG event, UINT flags, const void* item1, const void* item2);
bool NotifyAssocChanged();
bool NotifyDirUpdated(const char* folder);  // 8-bit; false for a blank text
bool RefreshDesktop(bool common);
