// Folder and security queries that the file layer takes from the shell and security modules.
// Each provider is installed by the module that owns it; while one is missing, the operation
// that needs it fails with ERROR_CALL_NOT_IMPLEMENTED (120), and a tree deletion, which must
// never touch the system's own folders, refuses to delete anything.
#pragma once
#include "core/String.h"

struct FileServices {
    // Protected folders (UTF-16): view 1 the 32-bit, view 2 the 64-bit one (empty when absent).
    String (*programFilesFolder)(int view) = nullptr;
    String (*commonFilesFolder)(int view) = nullptr;
    String (*profileFolder)() = nullptr;  // the user's profile folder
    bool (*copySecurity)(const String& from, const String& to) = nullptr;
};

FileServices& TheFileServices();
