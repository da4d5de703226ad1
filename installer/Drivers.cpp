/*
 * Installs driver packages through the Setup API and removes them again. InstallInfDrivers binds
 * the copy function at run time, then passes each listed INF file to InstallInf, which logs the
 * outcome and adds the path the system chose to the uninstall record. RemoveInfDrivers takes such
 * paths and hands their file names to the uninstall function. Both get their function pointers
 * from BindCalls.
 */
#include "installer/Drivers.h"

#include "core/CodePage.h"
#include "installer/FileCopy.h"
#include "installer/InstallLog.h"
#include "installer/MessageBoxes.h"
#include "installer/Registration.h"
#include "installer/RegistrationLists.h"
#include "installer/StepGuard.h"
#include "installer/UninstallRecord.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileOps.h"
#include "platform/LastError.h"
#include "platform/Path.h"

namespace {

// Null means that the real library is used; ScopedDriverCalls sets and restores it.
const DriverCalls* g_calls = nullptr;

const uint32_t kNoSignature = 0xE000022F;  // SPAPI_E_NO_CATALOG_FOR_OEM_INF

// The calls to use: the test's, else those bound from the library (which then stays loaded for
// the holder's lifetime). False when the wanted call is missing.
bool BindCalls(DynamicLibrary& library, DriverCalls& calls, bool copy) {
    calls = g_calls ? *g_calls : DriverCalls{};
    // Only the call for the wanted direction is looked at, so the other member may still be null
    // after success.
    if (copy ? calls.copyOemInf != nullptr : calls.uninstallOemInf != nullptr) return true;
    if (!library.Load("Setupapi.dll", DynamicLibrary::kFromSystemFolder)) return false;
    return copy ? library.GetProc("SetupCopyOEMInfW", &calls.copyOemInf)
                : library.GetProc("SetupUninstallOEMInfW", &calls.uninstallOemInf);
}

void InstallInf(const DriverCalls& calls, const String& inf) {
    SetStatusText(StatusFileText(inf).CharsW());
    LogConcatW(L"Installing driver \"", inf.CharsW(), L"\"...", static_cast<const wchar_t*>(nullptr));
    // Zeroed so that a buffer the call leaves unfilled reads as an empty path below.
    wchar_t destination[260] = {};
    if (!calls.copyOemInf(inf.CharsW(), nullptr, 1, 0, destination, 260, nullptr, nullptr)) {
        // Read at once, before the text lookup or the log can change the last error.
        uint32_t code = ::GetLastError();
        String text = SystemErrorText(code);
        // The system has no wording of its own for this Setup API code.
        bool noText = text.IsEmpty() || text.IsEqualW(String::FormatW(L"Error 0x%08X", code));
        if (noText && code == kNoSignature) text = String(L"The INF does not contain digital signature information.");
        LogFormatW(L"FAILED!  Code 0x%08X: %s\r\n", code, text.CharsW());
        return;
    }
    // Without a path there is nothing to record, so the uninstall record gets no entry for this
    // package.
    if (!destination[0]) {
        LogText("OK, but resulting filepath is unknown\r\n");
        return;
    }
    String path(destination);
    LogConcatW(L"OK\r\nFinal driver location: ", path.CharsW(), L"\r\n", static_cast<const wchar_t*>(nullptr));
    String path8;
    ToCodePage(path, path8, kAnsiCodePage);
    // One path for each line, in the same ANSI code page from which RemoveInfDrivers converts its
    // paths back.
    UninstallInf().Append(path8);
    UninstallInf().AppendBytes("\r\n", 2);
}

}  // namespace

// Keeps a pointer and no copy, so the calls must outlive this object. Restoring the previous
// pointer lets scopes nest.
ScopedDriverCalls::ScopedDriverCalls(const DriverCalls& calls) : previous_(g_calls) { g_calls = &calls; }
ScopedDriverCalls::~ScopedDriverCalls() { g_calls = previous_; }

void InstallInfDrivers() {
    PtrVector<String>& files = InfFiles();
    if (files.Count() == 0) return;
    // Declared outside the loop because the bound pointers are valid only while the library stays
    // loaded.
    DynamicLibrary library;
    DriverCalls calls;
    if (!BindCalls(library, calls, true)) {
        // BindCalls returns false for two reasons; whether the library is loaded tells a missing
        // function from a missing library.
        LogText(library.IsLoaded() ? "Cannot install INF files...unable to link to SetupCopyOEMInf()\r\n"
                                   : "Cannot install INF files...unable to open Setupapi.dll\r\n");
        return;
    }
    LogText("\r\n");
    for (int i = 0; i < files.Count(); ++i) {
        String inf;
        ToWide(*files.At(i), inf, kAnsiCodePage);
        auto work = [&] { InstallInf(calls, inf); };
        GuardItem(work, nullptr);
    }
}

void RemoveInfDrivers(const List<String>& installedPaths) {
    if (installedPaths.Count() == 0) return;
    DynamicLibrary library;
    DriverCalls calls;
    if (!BindCalls(library, calls, false)) return;
    Position at;
    for (const String* line = installedPaths.Begin(at); line; line = installedPaths.Next(at)) {
        // Blank lines, such as one left after a final line break, name no package.
        if (line->IsBlank()) continue;
        String path;
        ToWide(*line, path, kAnsiCodePage);
        auto work = [&] {
            SetReadOnly(path.CharsW(), false);
            // The call expects a bare name: "C:\Windows\INF\oem12.inf" is passed as "oem12.inf".
            calls.uninstallOemInf(FileNamePart(path).CharsW(), 1, nullptr);
        };
        RunGuardedCall(work);
    }
}
