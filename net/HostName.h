// Host-name rules and the conversion of international host names to their ASCII form.
#pragma once
#include "core/String.h"

// IsValidHostName flags.
enum : int {
    kHostNoDottedQuad = 0x1,      // a dotted IPv4 address must pass the name rules instead
    kHostOneLabel = 0x2,          // one-label names allowed; minimum length 2 instead of 4
    kHostNoLocalhost = 0x4,       // "localhost" is not the one-label exception
    kHostStripTrailingDot = 0x8,  // one trailing '.' is removed first
};

bool IsValidHostName(String name, int flags);
// ASCII letter or digit, '.', '-', or any byte above 127.
bool IsHostChar(int c);

// WideHostToAscii flags.
enum : int {
    kIdnStd3Rules = 0x1,        // the system's STD3 ASCII rules
    kIdnNoFallback = 0x2,       // on failure leave the output alone
    kIdnAllowUnassigned = 0x4,  // the system's allow-unassigned rule
};

// The host in the code page, through UTF-16, to its ASCII form (never with the fallback). On
// success the host is replaced; otherwise it stays as it was.
bool HostToAscii(String& host, int codePage, int flags);
// The system's IDN conversion (normaliz.dll, bound once). True with the ASCII form in out.
// Otherwise false, and unless kIdnNoFallback, out holds the input in the ANSI code page with
// "?" for what it lacks.
bool WideHostToAscii(const wchar_t* host, String& out, int flags);
