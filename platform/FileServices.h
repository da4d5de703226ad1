// Folder, system and message-pump queries that the file layer takes from the process, shell,
// security and window modules. Each provider is installed by the module that owns it; while a
// provider is missing, the operation that needs it fails (last error 120) or, for the folders a
// tree deletion must never touch, refuses to delete.
#pragma once
#include "core/String.h"

struct FileServices {
    String (*tempFolder)() = nullptr;     // UTF-16, no trailing backslash; empty on failure
    String (*windowsFolder)() = nullptr;  // UTF-16
    bool (*isNtFamily)() = nullptr;
    String (*lastErrorTextA)() = nullptr;  // the system's text of the thread's last error
    bool (*expandEnvironment)(String& text) = nullptr;
    // Protected folders (UTF-16): view 1 the 32-bit, view 2 the 64-bit one.
    String (*systemX86Folder)() = nullptr;
    String (*programFilesFolder)(int view) = nullptr;
    String (*commonFilesFolder)(int view) = nullptr;
    String (*profileFolder)() = nullptr;
    bool (*copySecurity)(const String& from, const String& to) = nullptr;
    void (*pumpPending)() = nullptr;           // pending messages, keyboard and mouse input kept
    void (*pumpPendingMessages)() = nullptr;   // pending messages, that input dropped
    void (*pumpMessagesFor)(int ms) = nullptr;
};

FileServices& TheFileServices();
