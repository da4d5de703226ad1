// The IDN conversion lives in its own file: it is the only user of normaliz.dll.
#include "core/CodePage.h"
#include "net/HostName.h"
#include "platform/DynamicLibrary.h"

namespace {

using IdnToAsciiFunction = int(WINAPI*)(DWORD flags, const wchar_t* unicode, int unicodeLength,
                                        wchar_t* ascii, int asciiLength);

constexpr DWORD kSystemAllowUnassigned = 0x1;  // IDN_ALLOW_UNASSIGNED
constexpr DWORD kSystemStd3Rules = 0x2;        // IDN_USE_STD3_ASCII_RULES
constexpr int kIdnBufferUnits = 4096;
// The capacity told to the system, two units less than the buffer really has.
constexpr int kIdnLimitUnits = 4094;

// Bound once per process; a failed binding is not tried again.
IdnToAsciiFunction BoundIdnToAscii() {
    // The library object is static so that the function pointer stays usable after this call
    // returns. It is declared before the pointer because the initializer of the pointer loads it.
    static DynamicLibrary library;
    static IdnToAsciiFunction function = [] {
        IdnToAsciiFunction f = nullptr;
        if (library.Load("normaliz.dll", DynamicLibrary::kFromSystemFolder))
            library.GetProc("IdnToAscii", &f);
        return f;
    }();
    return function;
}

}  // namespace

// True only when the system did the conversion. On false, out holds a plain ANSI rendering with
// "?" as the substitute, unless kIdnNoFallback is set, which leaves out untouched.
bool WideHostToAscii(const wchar_t* host, String& out, int flags) {
    if (!host) host = L"";
    if (IdnToAsciiFunction idnToAscii = BoundIdnToAscii()) {
        DWORD systemFlags = 0;
        if (flags & kIdnStd3Rules) systemFlags |= kSystemStd3Rules;
        if (flags & kIdnAllowUnassigned) systemFlags |= kSystemAllowUnassigned;
        static_assert(kIdnLimitUnits < kIdnBufferUnits, "room for the terminator");
        wchar_t buffer[kIdnBufferUnits];
        const int n = idnToAscii(systemFlags, host, -1, buffer, kIdnLimitUnits);
        // For a three-letter result n is 4 and the last unit is the terminator, so units becomes
        // 3.
        if (n >= 1 && n <= kIdnLimitUnits) {
            // The system counts the terminator when the input length is -1.
            const int units = buffer[n - 1] == 0 ? n - 1 : n;
            char* p = out.SetLengthExact(units);
            for (int i = 0; i < units; ++i) p[i] = char(buffer[i] & 0xFF);
            return true;
        }
    }
    if (!(flags & kIdnNoFallback)) StringToCodePage(host, INT_MAX, out, kAnsiCodePage, "?");
    return false;
}

// Replaces host only after both conversions succeed. Adding kIdnNoFallback makes the inner call
// fail without a substitute text, so a false answer leaves host as it was.
bool HostToAscii(String& host, int codePage, int flags) {
    String wide;
    if (!CodePageStringToWide(host, wide, codePage)) return false;
    String ascii;
    if (!WideHostToAscii(wide.CharsW(), ascii, flags | kIdnNoFallback)) return false;
    host.MoveFrom(ascii);
    return true;
}
