// The installer's command line: at most 19 atoms, each introduced by "/" or "-", matched
// without regard to case. Parsing is separate from applying so that it can be checked alone.
#pragma once

#include "core/String.h"

struct CommandLineOptions {
    bool automatic = false;
    bool silent = false;
    bool minimised = false;
    bool uninstall = false;
    bool hasInstallDir = false;
    String installDir;          // UTF-16, quotes and one trailing backslash removed
    bool hasProductName = false;
    String productName;         // UTF-16
    String runAfterSuccess;     // UTF-16
    String batchAdditions[3];   // 8-bit ANSI ("?" for what the code page lacks)
    String uninstallTarget;     // UTF-16
};

// False with the usage message's first part (UTF-16) when an atom is not understood.
bool ParseCommandLine(const String& arguments, CommandLineOptions& options, String& error);

// The usage box: the message, then the usage text with the program's file name. Exit code -1.
[[noreturn]] void UsageError(const String& message);
