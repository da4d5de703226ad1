/*
 * Turns a shutdown kind and its option bits into one call of ExitWindowsEx or SetSuspendState,
 * made through a replaceable table. For ExitWindowsEx the shutdown privilege is switched on just
 * before the call and off right after it.
 */
#include "platform/Shutdown.h"

#include "platform/DynamicLibrary.h"
#include "platform/OsVersion.h"
#include "platform/Security.h"

namespace {
using SuspendFunction = BOOLEAN(WINAPI*)(BOOLEAN, BOOLEAN, BOOLEAN);

SuspendFunction BindSuspend() {
    // Keeps a successful binding for later calls. A failed one leaves null, so the next call tries
    // again.
    static SuspendFunction bound = nullptr;
    if (bound) return bound;
    DynamicLibrary& library = PowerLibrary();
    if (!library.IsLoaded() && !library.Load(library.LibraryName(), DynamicLibrary::kFromSystemFolder))
        return nullptr;
    if (!library.GetProc("SetSuspendState", &bound)) ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return bound;
}
}  // namespace

ShutdownCalls& CurrentShutdownCalls() {
    static ShutdownCalls calls;
    return calls;
}

bool ShutdownWindows(int type, uint32_t options, uint32_t reason) {
    ::SetLastError(0);
    const ShutdownCalls& calls = CurrentShutdownCalls();
    // Without the force option, only applications that do not respond are closed by force.
    UINT base = (options & kShutdownForce) ? EWX_FORCE : EWX_FORCEIFHUNG;
    UINT flags;
    switch (type) {
    case kShutDown:
        flags = EWX_SHUTDOWN | base;
        break;
    case kPowerOff:
        flags = EWX_POWEROFF | base;
        break;
    case kRestart:
        flags = EWX_REBOOT | base;
        break;
    case kLogOff:
        // Logging off is EWX_LOGOFF, which is 0, so the base flags alone ask for it.
        flags = base;
        break;
    case kRestartApplications:
        // EWX_RESTARTAPPS exists from Vista on; older systems get a plain restart.
        flags = base | (IsVistaOrLater() ? EWX_RESTARTAPPS : EWX_REBOOT);
        break;
    case kSuspend:
    case kHibernate: {
        SuspendFunction suspend = calls.setSuspendState ? calls.setSuspendState : BindSuspend();
        if (!suspend) return false;
        return suspend(type == kHibernate, (options & kShutdownForce) != 0,
                       (options & kShutdownNoWakeEvents) != 0) != FALSE;
    }
    default:
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    SetProcessPrivilege("SeShutdownPrivilege", true, nullptr);
    BOOL done = calls.exitWindowsEx(flags, reason);
    // Saved because dropping the privilege may overwrite it.
    DWORD error = ::GetLastError();
    SetProcessPrivilege("SeShutdownPrivilege", false, nullptr);
    ::SetLastError(error);
    return done != FALSE;
}
