// COM servers (regsvr32, else the server's own DllRegisterServer) and type libraries.
#include "core/CodePage.h"
#include "installer/FileCopy.h"
#include "installer/InstallLog.h"
#include "installer/MessageBoxes.h"
#include "installer/Registration.h"
#include "installer/RegistrationLists.h"
#include "installer/StepGuard.h"
#include "platform/Gui.h"
#include "platform/LastError.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/SpecialFolders.h"
#include "platform/TypeLibrary.h"

namespace {

String WideOf(const String& path8) {
    String wide;
    ToWide(path8, wide, kAnsiCodePage);
    return wide;
}

// The server registers itself; what its entry point answers is not looked at.
bool CallRegistrationEntry(const String& file, const char* entryName) {
    HMODULE dll = ::LoadLibraryW(file.CharsW());
    if (!dll) return false;
    auto entry = reinterpret_cast<HRESULT(WINAPI*)()>(reinterpret_cast<void*>(::GetProcAddress(dll, entryName)));
    if (entry) entry();
    ::FreeLibrary(dll);
    return entry != nullptr;
}

// The loader in this process is the second try: it runs only when regsvr32 ends with a code other
// than 0. The code in the FAILED line is therefore regsvr32's, even when the second try failed
// too.
void RegisterComFile(const String& file) {
    LogFormatW(L"Registering COM File \"%s\"...", file.CharsW());
    SetStatusText(StatusFileText(file).CharsW());
    // The quotes keep a path with spaces as one argument, and /s stops regsvr32 from showing its
    // own message boxes.
    String command = String::FormatW(L"regsvr32.exe /s \"%s\"", file.CharsW());
    uint32_t code = RunProcess(command.CharsW(), kRunWait | kRunHidden, GetSystemDir().CharsW(), nullptr);
    if (code == 0 || CallRegistrationEntry(file, "DllRegisterServer")) LogText("OK\r\n");
    else LogFormat("FAILED, code %d\r\n", int(code));
}

void RegisterTypeLibraryFile(const String& file8) {
    String file = WideOf(file8);
    LogFormatW(L"Registering Type Library \"%s\"...", file.CharsW());
    SetStatusText(StatusFileText(file).CharsW());
    if (RegisterTypeLibrary(file8.Chars())) {
        LogText("OK\r\n");
    } else {
        // The error text is fetched before anything else is logged, since a later system call
        // could replace the last error.
        String reason = LastErrorText();
        LogConcatW(L"FAILED\r\n", reason.CharsW(), L"\r\n", static_cast<const wchar_t*>(nullptr));
    }
}

}  // namespace

void RegisterComFiles() {
    PtrVector<String>& files = ComFiles();
    for (int i = 0; i < files.Count(); ++i) {
        String file = WideOf(*files.At(i));
        // The line is built before the guarded work starts, so nothing has to be formatted after a
        // crash.
        String crashLine = String::FormatW(L"Crashed while registering COM file %s\r\n", FileNamePart(file).CharsW());
        // Each file has a guard of its own, which ties a crash to the file that caused it.
        auto work = [&] { RegisterComFile(file); };
        GuardItem(work, crashLine.CharsW());
    }
}

void RegisterTypeLibraries() {
    PtrVector<String>& files = TypeLibraryFiles();
    for (int i = 0; i < files.Count(); ++i) {
        const String& file8 = *files.At(i);
        String crashLine =
            String::FormatW(L"Crashed while registering TLB file %s\r\n", FileNamePart(WideOf(file8)).CharsW());
        auto work = [&] { RegisterTypeLibraryFile(file8); };
        GuardItem(work, crashLine.CharsW());
    }
    // The COM list counts here although RegisterComFiles handles it: the focus step below serves
    // both kinds, so this function belongs after that one.
    if (files.Count() == 0 && ComFiles().Count() == 0) return;
    // The servers' own windows may have taken the focus.
    PumpMessages();
    if (HWND main = OwnerWindow()) ::SetForegroundWindow(main);
}
