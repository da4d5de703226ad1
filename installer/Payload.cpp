#include "installer/Payload.h"

#include <cstdint>
#include <cstring>

#include "core/Fatal.h"
#include "installer/LangText.h"
#include "platform/Process.h"
#include "platform/Win.h"

namespace {

bool ReadAt(HANDLE file, uint32_t offset, void* out, DWORD size) {
    LARGE_INTEGER at;
    at.QuadPart = offset;
    DWORD got = 0;
    return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
           ::ReadFile(file, out, size, &got, nullptr) && got == size;
}

const char kNoPayload[] =
    "This program performs installations and uninstallations.\r\n"
    "There is no installation data present.\r\n"
    "No uninstallation parameters were specified.\r\n\r\n"
    "You should not delete this program or execute it directly.";

// The language text comes from the payload and is used as a format: it may hold "%%" and at
// most one "%d", nothing that would read arguments that are not there.
bool IsSafeNumberFormat(const String& text) {
    int conversions = 0;
    for (int i = 0; i < text.LengthW(); ++i) {
        if (text.CharAtW(i) != L'%') continue;
        wchar_t next = text.CharAtW(++i);
        if (next == L'%') continue;
        if (next != L'd' || ++conversions > 1) return false;
    }
    return true;
}

}  // namespace

[[noreturn]] void CorruptInstallerError(int number) {
    String text = GetLangText(13);
    if (text.IsEmpty() || !IsSafeNumberFormat(text))
        text = String(L"This installation program is corrupt.  This is usually caused by a faulty download, "
                      L"but it can also be caused by a virus on your computer.  The installation cannot "
                      L"proceed.\r\n\r\nDelete the corrupted installer (to prevent caching), then re-download "
                      L"it.  If the problem persists, check your system for viruses.\r\n\r\nError code: %d");
    FatalErrorW(text.CharsW(), number);
}

void OpenPayload() {
    String path = ProgramPath();
    HANDLE file = ::CreateFileW(path.CharsW(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD code = ::GetLastError();
        FatalErrorW(L"Error code 1: The installer could not open itself.\r\nFilename: %s\r\nError #%d: %s",
                    path.CharsW(), int(code), L"");
    }
    uint16_t lfanew = 0, sections = 0, optionalSize = 0;
    if (!ReadAt(file, 0x3C, &lfanew, 2) || lfanew < 64 || lfanew > 4096) CorruptInstallerError(43);
    if (!ReadAt(file, lfanew + 6u, &sections, 2) || sections < 4 || sections > 99) CorruptInstallerError(44);
    ReadAt(file, lfanew + 20u, &optionalSize, 2);
    uint32_t table = lfanew + 24u + optionalSize;
    int found = -1;
    for (int i = 0; i < sections && found < 0; ++i) {
        char name[9] = {};
        if (ReadAt(file, table + 40u * i, name, 8) && std::strcmp(name, ".setup") == 0) found = i;
    }
    if (found < 0) RaiseFatal(kNoPayload);
    // Reading the settings and the archive from the section is not part of this build.
    ::CloseHandle(file);
    FatalErrorW(L"The installation data of this program cannot be read by this version.");
}
