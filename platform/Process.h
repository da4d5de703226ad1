// The running program's own path and command line, and process-wide random numbers.
#pragma once
#include <cstdint>

#include "core/String.h"

bool GetModulePath(String& path);  // UTF-16; unchanged on failure
String ProgramPath();              // UTF-16; empty when the path cannot be had
String ProgramFileName();          // UTF-16 file name of ProgramPath

// The command line without the program token, trimmed at the start (UTF-16).
String GetCommandLineArgs();
// Takes the next token off the front of line: leading white space skipped, then up to the next
// white space; a part that begins with a double quote runs to the closing quote, quotes kept.
String TakeCommandToken(String& line);

int64_t RandomInt63();  // a fresh non-negative 64-bit random number
void ReseedRandom();    // current state plus the tick count
