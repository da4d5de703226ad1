/*
 * Brackets a system change with two calls to the restore-point function, tied together by the
 * sequence number that Begin stores and End sends back. Begin has to succeed first, since End
 * refuses while that number is 0. Both reach the function through Bound, which prefers an override
 * to the pointer Begin looked up.
 */
#include "platform/SystemRestore.h"

#include <cwchar>

#include "platform/DynamicLibrary.h"
#include "platform/LastError.h"
#include "platform/Security.h"

namespace {
SetRestorePointFunction g_override = nullptr;
SetRestorePointFunction g_bound = nullptr;

SetRestorePointFunction Bound() { return g_override ? g_override : g_bound; }

void Tell(String* reason, const char* text) {
    if (reason) reason->AssignCStr(text);
}
}  // namespace

SetRestorePointFunction SetRestorePointOverride(SetRestorePointFunction function) {
    SetRestorePointFunction previous = g_override;
    g_override = function;
    return previous;
}

bool SystemRestore::Begin(const wchar_t* description, String* reason) {
    String why;
    if (!InitComSecurity(why)) {
        if (reason) reason->AssignStrStr("Failed to initialize COM security: ", why.Chars());
        return false;
    }
    if (!g_override) {
        DynamicLibrary& library = RestorePointLibrary();
        if (!library.IsLoaded() && !library.Load(library.LibraryName(), DynamicLibrary::kFromSystemFolder)) {
            Tell(reason, "System Restore is not present.");
            return false;
        }
        // The pointer is shared by all objects, so a successful lookup serves every later Begin.
        if (!g_bound && !library.GetProc("SRSetRestorePointW", &g_bound)) {
            Tell(reason, "SRSetRestorePointW is not present.");
            return false;
        }
    }
    RESTOREPOINTINFOW point = {};
    point.dwEventType = BEGIN_SYSTEM_CHANGE;
    point.dwRestorePtType = APPLICATION_INSTALL;
    point.llSequenceNumber = 0;
    // wcsncpy writes no terminator when the text reaches the limit; stopping at 255 keeps the last
    // of the 256 elements zero.
    if (description) wcsncpy(point.szDescription, description, 255);  // the rest stays zero
    STATEMGRSTATUS status = {};
    if (Bound()(&point, &status)) {
        sequence_ = status.llSequenceNumber;
        return true;
    }
    if (reason) {
        if (status.nStatus == ERROR_SERVICE_DISABLED) {
            reason->AssignCStr("System Restore is turned off.");
        } else {
            reason->AssignFormat("Failed, code %u: %s", unsigned(status.nStatus),
                                 SystemErrorTextA(status.nStatus).Chars());
        }
    }
    return false;
}

bool SystemRestore::End() {
    // Null when Begin ran under an override that has since been removed and the library's function
    // was never looked up.
    SetRestorePointFunction call = Bound();
    if (sequence_ == 0 || !call) return false;
    RESTOREPOINTINFOW point = {};
    point.dwEventType = END_SYSTEM_CHANGE;
    point.dwRestorePtType = APPLICATION_INSTALL;
    point.llSequenceNumber = sequence_;
    // Cleared before the call, so a second End returns false without calling again, even if this
    // one fails.
    sequence_ = 0;
    STATEMGRSTATUS status = {};
    return call(&point, &status) != FALSE;
}
