// Registration of type libraries (oleaut32, bound at run time).
#pragma once

// The path is an 8-bit path text ("|" + UTF-8, else the ANSI code page). False when oleaut32
// or a function is missing, the file is no type library, or the system refuses.
bool RegisterTypeLibrary(const char* path);
bool UnregisterTypeLibrary(const char* path);
