#include "platform/Process.h"

#include "core/Random.h"
#include "platform/Win.h"

bool GetModulePath(String& path) {
    wchar_t buffer[1024];
    DWORD n = ::GetModuleFileNameW(nullptr, buffer, 1024);
    if (n == 0) return false;
    path.AssignW(buffer, int(n > 1024 ? 1024 : n));
    return true;
}

String ProgramPath() {
    String path;
    GetModulePath(path);
    return path;
}

String ProgramFileName() {
    String path = ProgramPath();
    const wchar_t* text = path.CharsW();
    int n = path.LengthW(), start = n;
    while (start > 0 && text[start - 1] != L'\\' && text[start - 1] != L'/' && text[start - 1] != L':')
        --start;
    return path.MidW(start, INT_MAX);
}

namespace {
bool IsBlankW(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
}

String TakeCommandToken(String& line) {
    const wchar_t* text = line.CharsW();
    int n = line.LengthW(), start = 0;
    while (start < n && IsBlankW(text[start])) ++start;
    int end = start;
    bool quoted = false;
    while (end < n) {
        wchar_t c = text[end];
        if (c == L'"') quoted = !quoted;
        else if (!quoted && IsBlankW(c)) break;
        ++end;
    }
    String token = line.MidW(start, end - start);
    line.RemoveFirstW(end);
    return token;
}

String GetCommandLineArgs() {
    String line(::GetCommandLineW());
    TakeCommandToken(line);
    const wchar_t* text = line.CharsW();
    int skip = 0;
    while (skip < line.LengthW() && IsBlankW(text[skip])) ++skip;
    line.RemoveFirstW(skip);
    return line;
}

void ReseedRandom() { SeedRandom(RandomState() + ::GetTickCount()); }

int64_t RandomInt63() {
    ReseedRandom();
    return int64_t(RandomNext64() & 0x7FFFFFFFFFFFFFFFULL);
}
